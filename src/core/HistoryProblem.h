#pragma once

#include <string>
#include <utility>

// Why the update history could not be read or written, kept apart from its wording so
// that each front end words it in its own language (HistoryNotices).
struct HistoryProblem {
    enum class Kind {
        None,
        NoPlace,          // neither XDG_STATE_HOME nor HOME names a directory
        System,           // a call failed: `error` says why
        SymbolicLink,     // not followed
        OtherUser,        // the file or directory belongs to another user
        NotRegularFile,   // a FIFO, a directory, a device ...
        ReplacedTooOften, // the file kept being replaced while this waited for its lock
    };
    Kind kind = Kind::None;
    std::string path; // what it is about
    int error = 0;    // System: the errno value

    static HistoryProblem Failure(std::string path, int error) {
        return {Kind::System, std::move(path), error};
    }
    static HistoryProblem Of(Kind kind, std::string path) { return {kind, std::move(path), 0}; }

    bool Failed() const { return kind != Kind::None; }
};
