#include "core/HistoryReader.h"

#include <algorithm>
#include <iterator>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString kId = QStringLiteral("id");
constexpr QByteArrayView kIdOpening = R"({"id":")";

// How much of an id a line cut short must still show to name its attempt alone: ids are
// random (UUIDs), and eight hex digits tell one from the few hundred a file holds.
constexpr qsizetype kShortestIdPrefix = 8;

// The id that opens a line cut short, as far as it is there; `whole` when it ends there.
QString IdOfCutLine(QByteArrayView line, bool& whole) {
    whole = false;
    if (!line.startsWith(kIdOpening)) {
        return {};
    }
    QByteArrayView rest = line.sliced(kIdOpening.size());
    const qsizetype close = rest.indexOf('"');
    whole = close >= 0;
    rest = whole ? rest.first(close) : rest;
    // An escape makes it a string of another kind than ours: not worth undoing.
    if (rest.contains('\\')) {
        whole = false;
        return {};
    }
    return QString::fromUtf8(rest);
}

} // namespace

QByteArray HistoryLine(const QJsonObject& part) {
    QJsonObject rest = part;
    rest.remove(kId);
    // The id as a JSON string: the one element of an array, its brackets taken off.
    const QByteArray id = QJsonDocument(QJsonArray{part.value(kId)}).toJson(QJsonDocument::Compact);
    QByteArray line = "{\"id\":" + id.mid(1, id.size() - 2);
    const QByteArray others = QJsonDocument(rest).toJson(QJsonDocument::Compact);
    if (others.size() > 2) {
        line += ',' + others.mid(1);
    } else {
        line += '}';
    }
    return line + '\n';
}

void HistoryReader::Feed(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const auto end = std::ranges::find(bytes, '\n');
        const auto piece = static_cast<std::size_t>(end - bytes.begin());
        if (!m_tooLong) {
            if (static_cast<std::size_t>(m_line.size()) + piece > m_longestLine) {
                m_tooLong = true;
                m_line.clear();
            } else {
                m_line.append(bytes.data(), static_cast<qsizetype>(piece));
            }
        }
        if (end == bytes.end()) {
            return;
        }
        EndLine();
        bytes = bytes.subspan(piece + 1);
    }
}

HistoryContents HistoryReader::Finish() {
    if (m_tooLong || !m_line.isEmpty()) {
        EndLine();
    }
    HistoryContents contents = std::move(m_contents);
    *this = HistoryReader(m_longestLine);
    return contents;
}

HistoryContents HistoryReader::Parse(QByteArrayView text, std::size_t longestLine) {
    HistoryReader reader(longestLine);
    reader.Feed(std::span(text.data(), static_cast<std::size_t>(text.size())));
    return reader.Finish();
}

void HistoryReader::EndLine() {
    ++m_contents.lines;
    if (m_tooLong) {
        Damaged(HistoryDamage::Kind::TooLong);
    } else if (!m_line.trimmed().isEmpty()) {
        TakePart(m_line);
    }
    m_line.clear();
    m_tooLong = false;
}

void HistoryReader::TakePart(QByteArrayView line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // A part cut short by a full disk: its attempt may have gone on to its end.
        bool whole = false;
        const QString id = IdOfCutLine(line, whole);
        if (id.isEmpty() || (!whole && id.size() < kShortestIdPrefix)) {
            Damaged(HistoryDamage::Kind::NotAnObject);
            return;
        }
        if (const auto known = Attempt(id, whole); known != m_byId.end()) {
            m_contents.attempts[known->second].partLost = true;
        }
        Damaged(HistoryDamage::Kind::CutShort);
        return;
    }
    const QJsonObject part = document.object();
    const QString id = part.value(kId).toString();
    if (id.isEmpty()) {
        Damaged(HistoryDamage::Kind::NoId);
        return;
    }
    const auto known = m_byId.find(id);
    HistoryRecord record;
    HistoryRecord& target = known != m_byId.end() ? m_contents.attempts[known->second] : record;
    if (!target.Merge(part)) {
        Damaged(HistoryDamage::Kind::WrongField);
        return;
    }
    const auto bytes = static_cast<std::size_t>(line.size());
    m_heldBytes += bytes;
    if (known != m_byId.end()) {
        m_bytes[known->second] += bytes;
    } else {
        m_byId.emplace(id, m_contents.attempts.size());
        m_contents.attempts.push_back(std::move(record));
        m_bytes.push_back(bytes);
    }
    if (m_contents.attempts.size() > kMostAttempts || m_heldBytes > kMostHeldBytes) {
        LetOldestGo();
    }
}

std::map<QString, std::size_t>::const_iterator HistoryReader::Attempt(const QString& id,
                                                                      bool whole) const {
    if (whole) {
        return m_byId.find(id);
    }
    // The one attempt whose id begins so, if only one does.
    const auto first = m_byId.lower_bound(id);
    if (first == m_byId.end() || !first->first.startsWith(id)) {
        return m_byId.end();
    }
    const auto next = std::next(first);
    return next != m_byId.end() && next->first.startsWith(id) ? m_byId.end() : first;
}

void HistoryReader::Damaged(HistoryDamage::Kind kind) {
    if (m_contents.damaged.size() < kMostDamagedNamed) {
        m_contents.damaged.push_back({m_contents.lines, kind});
    } else {
        ++m_contents.moreDamaged;
    }
}

// A quarter at a time, so that a file far too long costs no more than a few passes over
// what is held.
void HistoryReader::LetOldestGo() {
    std::vector<HistoryRecord>& attempts = m_contents.attempts;
    std::size_t drop = 0;
    std::size_t dropped = 0;
    const std::size_t atLeast = attempts.size() / 4 + 1;
    while (drop < attempts.size() && (drop < atLeast || attempts.size() - drop > kMostAttempts ||
                                      m_heldBytes - dropped > kMostHeldBytes)) {
        dropped += m_bytes[drop];
        ++drop;
    }
    attempts.erase(attempts.begin(), attempts.begin() + static_cast<std::ptrdiff_t>(drop));
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(drop));
    m_heldBytes -= dropped;
    m_contents.olderAttempts += drop;
    m_byId.clear();
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        m_byId.emplace(attempts[i].id, i);
    }
}
