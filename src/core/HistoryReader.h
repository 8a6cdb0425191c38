#pragma once

#include "core/HistoryContents.h"

#include <cstddef>
#include <map>
#include <span>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

// Reads the update history's lines as the bytes come, whatever another program or a full
// disk left in the file. A line is held only up to kLongestLine: a longer one is skipped
// unread, and the lines after it count on, so that each damaged line is named by its
// number in the whole file. Each part is merged into its attempt. Memory stays bounded:
// past kMostAttempts attempts, or kMostHeldBytes of the lines they came from, the oldest
// are let go (counted), and only the first kMostDamagedNamed damaged lines are named.
class HistoryReader {
public:
    static constexpr std::size_t kLongestLine = std::size_t{64} * 1024; // a part takes < 2 KiB
    static constexpr std::size_t kMostAttempts = 4096;                  // the file keeps 200
    static constexpr std::size_t kMostHeldBytes =
        std::size_t{8} * 1024 * 1024; // 200 attempts < 1 MiB
    static constexpr std::size_t kMostDamagedNamed = 100;

    // `longestLine`: the longest line read (a test may make it short).
    explicit HistoryReader(std::size_t longestLine = kLongestLine) : m_longestLine(longestLine) {}

    // The next bytes of the file.
    void Feed(std::span<const char> bytes);
    // The end of the file: a last line without its line end counts too.
    HistoryContents Finish();

    // The whole of a file's text at once.
    static HistoryContents Parse(QByteArrayView text, std::size_t longestLine = kLongestLine);

private:
    void EndLine();
    void TakePart(QByteArrayView line);
    // The attempt of `id`, or, when only the start of it is there, the one attempt whose id
    // begins so.
    std::map<QString, std::size_t>::const_iterator Attempt(const QString& id, bool whole) const;
    void Damaged(HistoryDamage::Kind kind);
    void LetOldestGo();

    std::size_t m_longestLine;
    QByteArray m_line;
    bool m_tooLong = false;
    HistoryContents m_contents;
    std::map<QString, std::size_t> m_byId; // the attempt's index in m_contents.attempts
    std::vector<std::size_t> m_bytes;      // the bytes of the lines of each attempt
    std::size_t m_heldBytes = 0;
};

// One part as a line of the file, its line end included: the attempt's id comes first, so
// that a line cut short still names its attempt.
QByteArray HistoryLine(const QJsonObject& part);
