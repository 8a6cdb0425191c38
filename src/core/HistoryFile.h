#pragma once

#include "core/HistoryRecord.h"
#include "platform/TerminalText.h"

#include <cstddef>
#include <string>
#include <vector>

#include <QJsonObject>

// The update history of one user: one JSON object per line in
// $XDG_STATE_HOME/zel-updater/history.jsonl (~/.local/state/... by default), shared by the
// window and zel-update. Every write appends under an exclusive flock, as two programs may
// write at once, and reaches the disk (fsync) before it returns: a record must survive the
// power cut it is there to tell of. The directory is made private (0700); the file and
// the directory are never reached through a symbolic link, and must belong to the user.
// The file keeps the last `keptAttempts` attempts: when it holds more, it is rewritten,
// one line per attempt, to a new file that replaces it (rename).
class HistoryFile {
public:
    static constexpr std::size_t kKeptAttempts = 200;
    static constexpr const char* kFileName = "history.jsonl";

    // The user's: from XDG_STATE_HOME (when absolute) or HOME. An empty directory when
    // neither says where.
    static HistoryFile ForUser();

    // `directory` is the one that holds the file (".../zel-updater").
    explicit HistoryFile(std::string directory, std::size_t keptAttempts = kKeptAttempts);

    const std::string& Directory() const { return m_directory; }
    std::string Path() const;

    // Appends `part` as one line; `beginsAttempt` for the first part of an attempt, which
    // first trims the file when it is full. Empty on success, else what went wrong.
    std::string Append(const QJsonObject& part, bool beginsAttempt) const;

    struct Contents {
        std::vector<HistoryRecord> attempts; // oldest first, parts merged
        std::vector<std::string> damaged;    // "line 3: ...", each skipped
        std::string error;                   // the file could not be read
        bool exists = false;

        // The attempts whose transfer was cut, each the last attempt of its unit: an
        // update of the same unit that ran after one that was cut settles it, one that
        // sent nothing does not.
        std::vector<HistoryRecord> CutAttempts() const;
    };
    // The history as it is now (under a shared lock).
    Contents Read() const;
    // Parses the lines of a history file.
    static Contents Parse(const QByteArray& text);

private:
    std::string m_directory;
    std::size_t m_keptAttempts;
};

// What either front end says at its start about an update that was cut, in the language of
// `text`: "192.168.1.20 のアップデート（2025-05-01 10:00:03 に開始）は完了していません。…".
QString CutNotice(const HistoryRecord& attempt, const platform::TerminalText& text);
