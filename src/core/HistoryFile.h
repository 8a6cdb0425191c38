#pragma once

#include "core/HistoryContents.h"
#include "core/HistoryProblem.h"

#include <cstddef>
#include <string>

#include <QByteArrayView>
#include <QJsonObject>

// The update history of one user: one JSON object per line in
// $XDG_STATE_HOME/zel-updater/history.jsonl (~/.local/state/... by default), shared by the
// window and zel-update. Every write appends under an exclusive flock, as two programs may
// write at once, and reaches the disk (fsync) before it returns: a record must survive the
// power cut it is there to tell of. The directory is made private (0700); the file and
// the directory are never reached through a symbolic link, and must belong to the user;
// the file must be a regular one, and is opened without waiting (a FIFO would hold the
// open for ever). The file keeps the last `keptAttempts` attempts: when it holds more, or
// far more lines or bytes than they take, it is rewritten, one line per attempt, to a new
// file that replaces it (rename). It is read line by line (HistoryReader).
class HistoryFile {
public:
    static constexpr std::size_t kKeptAttempts = 200;
    static constexpr const char* kFileName = "history.jsonl";

    using Contents = HistoryContents;

    // The user's: from XDG_STATE_HOME (when absolute) or HOME. An empty directory when
    // neither says where.
    static HistoryFile ForUser();

    // `directory` is the one that holds the file (".../zel-updater").
    explicit HistoryFile(std::string directory, std::size_t keptAttempts = kKeptAttempts);

    const std::string& Directory() const { return m_directory; }
    std::string Path() const;

    // Writes `part` as one line at the end. `beginsAttempt` for the first part of an
    // attempt, which first rewrites the file to its last attempts when it is full. What
    // went wrong, if anything.
    HistoryProblem Record(const QJsonObject& part, bool beginsAttempt) const;

    // The history as it is now (under a shared lock).
    Contents Read() const;
    // Parses the lines of a history file.
    static Contents Parse(QByteArrayView text);

private:
    std::string m_directory;
    std::size_t m_keptAttempts;
};
