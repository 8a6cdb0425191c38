#include "core/HistoryRecord.h"

#include <array>
#include <utility>

#include <QJsonValue>

namespace {

const QString kId = QStringLiteral("id");
const QString kFrontEnd = QStringLiteral("front_end");
const QString kAddress = QStringLiteral("address");
const QString kUnitType = QStringLiteral("unit_type");
const QString kVersionBefore = QStringLiteral("version_before");
const QString kImageVersion = QStringLiteral("image_version");
const QString kStarted = QStringLiteral("started");
const QString kProcess = QStringLiteral("process");
const QString kEnded = QStringLiteral("ended");
const QString kOutcome = QStringLiteral("outcome");
const QString kAcceptedBlocks = QStringLiteral("blocks_accepted");
const QString kStatus = QStringLiteral("status");
const QString kError = QStringLiteral("error");
const QString kDuration = QStringLiteral("duration_ms");
const QString kVerify = QStringLiteral("verify");
const QString kVerifyVersion = QStringLiteral("verify_version");
const QString kVerifyNote = QStringLiteral("verify_note");

constexpr std::array kOutcomes = {
    std::pair{HistoryRecord::Outcome::Done, "done"},
    std::pair{HistoryRecord::Outcome::Refused, "refused"},
    std::pair{HistoryRecord::Outcome::Failed, "failed"},
    std::pair{HistoryRecord::Outcome::Aborted, "aborted"},
    std::pair{HistoryRecord::Outcome::Declined, "declined"},
};
constexpr std::array kVerifies = {
    std::pair{HistoryRecord::Verify::Verified, "verified"},
    std::pair{HistoryRecord::Verify::NotVerified, "not_verified"},
    std::pair{HistoryRecord::Verify::Interrupted, "interrupted"},
};

QString Time(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Each reader takes one field if present and of the right kind; false when it is there
// but wrong.
bool ReadText(const QJsonObject& part, const QString& key, QString& target) {
    const QJsonValue value = part.value(key);
    if (value.isUndefined()) {
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    target = value.toString();
    return true;
}

template <typename Number>
bool ReadNumber(const QJsonObject& part, const QString& key, Number& target, double max) {
    const QJsonValue value = part.value(key);
    if (value.isUndefined()) {
        return true;
    }
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > max || number != static_cast<Number>(number)) {
        return false;
    }
    target = static_cast<Number>(number);
    return true;
}

bool ReadTime(const QJsonObject& part, const QString& key, QDateTime& target) {
    QString text;
    if (!part.contains(key)) {
        return true;
    }
    if (!ReadText(part, key, text)) {
        return false;
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return false;
    }
    target = time.toUTC();
    return true;
}

template <typename Enum, std::size_t N>
bool ReadName(const QJsonObject& part, const QString& key,
              const std::array<std::pair<Enum, const char*>, N>& names, Enum& target) {
    QString text;
    if (!part.contains(key)) {
        return true;
    }
    if (!ReadText(part, key, text)) {
        return false;
    }
    for (const auto& [value, name] : names) {
        if (text == QLatin1String(name)) {
            target = value;
            return true;
        }
    }
    return false;
}

template <typename Enum, std::size_t N>
QString NameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
    for (const auto& [v, name] : names) {
        if (v == value) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

} // namespace

QString HistoryRecord::OutcomeName(Outcome outcome) {
    return NameOf(kOutcomes, outcome);
}

QString HistoryRecord::VerifyName(Verify verify) {
    return NameOf(kVerifies, verify);
}

QJsonObject HistoryRecord::StartPart() const {
    QJsonObject part{
        {kId, id},
        {kFrontEnd, frontEnd},
        {kAddress, address},
        {kImageVersion, imageVersion},
        {kStarted, Time(started)},
        {kProcess, writer.ToJson()},
    };
    if (unitType) {
        part.insert(kUnitType, *unitType);
    }
    if (!versionBefore.isEmpty()) {
        part.insert(kVersionBefore, versionBefore);
    }
    return part;
}

QJsonObject HistoryRecord::EndPart() const {
    QJsonObject part{
        {kId, id},
        {kEnded, Time(ended)},
        {kOutcome, OutcomeName(outcome)},
        {kAcceptedBlocks, static_cast<double>(acceptedBlocks)},
        {kStatus, static_cast<double>(status)},
    };
    if (!errorText.isEmpty()) {
        part.insert(kError, errorText);
    }
    if (durationMs) {
        part.insert(kDuration, static_cast<double>(*durationMs));
    }
    return part;
}

QJsonObject HistoryRecord::VerifyPart() const {
    QJsonObject part{{kId, id}, {kVerify, VerifyName(verify)}};
    if (!verifyVersion.isEmpty()) {
        part.insert(kVerifyVersion, verifyVersion);
    }
    if (!verifyNote.isEmpty()) {
        part.insert(kVerifyNote, verifyNote);
    }
    return part;
}

QJsonObject HistoryRecord::ToJson() const {
    QJsonObject all = StartPart();
    if (outcome != Outcome::Unfinished) {
        const QJsonObject end = EndPart();
        for (auto it = end.begin(); it != end.end(); ++it) {
            all.insert(it.key(), it.value());
        }
    }
    if (verify != Verify::NotAsked) {
        const QJsonObject check = VerifyPart();
        for (auto it = check.begin(); it != check.end(); ++it) {
            all.insert(it.key(), it.value());
        }
    }
    return all;
}

bool HistoryRecord::Merge(const QJsonObject& part) {
    constexpr double kMaxBlocks = 1 << 16;
    constexpr double kMaxStatus = 999;
    constexpr double kMaxInteger = 9007199254740992.0; // 2^53: exact in a JSON number
    HistoryRecord next = *this;
    int unitTypeValue = next.unitType.value_or(0);
    std::int64_t duration = next.durationMs.value_or(0);
    bool ok = ReadText(part, kId, next.id) && !next.id.isEmpty() &&
              ReadText(part, kFrontEnd, next.frontEnd) && ReadText(part, kAddress, next.address) &&
              ReadNumber(part, kUnitType, unitTypeValue, 0xFF) &&
              ReadText(part, kVersionBefore, next.versionBefore) &&
              ReadText(part, kImageVersion, next.imageVersion) &&
              ReadTime(part, kStarted, next.started) && ReadTime(part, kEnded, next.ended) &&
              ReadName(part, kOutcome, kOutcomes, next.outcome) &&
              ReadNumber(part, kAcceptedBlocks, next.acceptedBlocks, kMaxBlocks) &&
              ReadNumber(part, kStatus, next.status, kMaxStatus) &&
              ReadText(part, kError, next.errorText) &&
              ReadNumber(part, kDuration, duration, kMaxInteger) &&
              ReadName(part, kVerify, kVerifies, next.verify) &&
              ReadText(part, kVerifyVersion, next.verifyVersion) &&
              ReadText(part, kVerifyNote, next.verifyNote);
    if (ok && part.contains(kProcess)) {
        ok = ProcessIdentity::FromJson(part.value(kProcess), next.writer);
    }
    if (!ok) {
        return false;
    }
    if (part.contains(kUnitType)) {
        next.unitType = unitTypeValue;
    }
    if (part.contains(kDuration)) {
        next.durationMs = duration;
    }
    *this = std::move(next);
    return true;
}

bool HistoryRecord::IsRunning() const {
    return outcome == Outcome::Unfinished && writer.IsRunning();
}

bool HistoryRecord::WasCut() const {
    return outcome == Outcome::Unfinished && !writer.IsRunning();
}

bool HistoryRecord::SentNothing() const {
    return outcome == Outcome::Declined;
}
