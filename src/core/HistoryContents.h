#pragma once

#include "core/HistoryProblem.h"
#include "core/HistoryRecord.h"

#include <cstddef>
#include <vector>

// A line of the history file that holds no part of an attempt, skipped.
struct HistoryDamage {
    enum class Kind {
        NotAnObject, // not JSON, or JSON but no object
        NoId,        // an object without the attempt's id
        WrongField,  // a field of the wrong kind or value
        TooLong,     // longer than any part is: not read at all
        CutShort,    // a part of a known attempt that ends too early (a full disk)
    };
    std::size_t line = 0; // counted from 1, in the whole file
    Kind kind = Kind::NotAnObject;

    friend bool operator==(const HistoryDamage&, const HistoryDamage&) = default;
};

// The update history as read: the attempts, and what could not be read.
struct HistoryContents {
    std::vector<HistoryRecord> attempts; // oldest first, parts merged
    // The first damaged lines, each skipped; `moreDamaged` counts the rest.
    std::vector<HistoryDamage> damaged;
    std::size_t moreDamaged = 0;
    // Attempts older than those held, in a file far beyond its usual size.
    std::size_t olderAttempts = 0;
    std::size_t lines = 0; // in the whole file
    HistoryProblem error;  // the file could not be read
    bool exists = false;

    // The attempts not known to have finished, each the last attempt of its unit: those
    // that were cut, and those whose end may or may not have been written. An update of
    // the same unit that ran after it settles one.
    std::vector<HistoryRecord> UnfinishedAttempts() const;
};
