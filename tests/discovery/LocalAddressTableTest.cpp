/*
 * Feeds CLocalAddressTable with scripted interface lists and checks what Read hands back, how
 * often it asks and when it pauses. The first test supplies both the reader and the pause, so it
 * takes no real waiting; the second supplies just the reader and measures the pauses the class
 * makes itself. The lambdas record into local variables, which are examined once Read has
 * returned.
 */
#include "discovery/CLocalAddressTable.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// InterfaceAddress is a global type, so gtest's argument-dependent lookup finds its printer in the
// global namespace.
void PrintTo(const InterfaceAddress& a, std::ostream* os) {
    *os << std::hex << "{0x" << a.address << ", 0x" << a.mask << "}" << std::dec;
}

namespace {

using Rows = std::vector<InterfaceAddress>;
using Answer = std::optional<Rows>;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kClassA = 0xFF000000;

TEST(LocalAddressTable, KeepsTheSystemsRowsInOrderWithoutLoopback) {
    const struct {
        const char* why;
        std::vector<Answer> answers; // one per call; the last repeats
        Rows expected;
        int expectedCalls;
        bool failed = false; // then the one entry is (0, 0)
    } cases[] = {
        {"only loopback", {Rows{{kLoopback, kClassA}}}, {}, 1},
        {"127.0.0.2 is not 127.0.0.1",
         {Rows{{kLoopback, kClassA}, {0x7F000002, kClassA}}},
         {{0x7F000002, kClassA}},
         1},
        {"0.0.0.0/0.0.0.0 is an entry like any other", {Rows{{0, 0}}}, {{0, 0}}, 1},
        {"two interfaces in the system's order",
         {Rows{{0xC0A80114, 0xFFFFFF00}, {kLoopback, kClassA}, {0x0A000005, kClassA}}},
         {{0xC0A80114, 0xFFFFFF00}, {0x0A000005, kClassA}},
         1},
        {"the same order the other way round",
         {Rows{{0x0A000005, kClassA}, {0xC0A80114, 0xFFFFFF00}}},
         {{0x0A000005, kClassA}, {0xC0A80114, 0xFFFFFF00}},
         1},
        {"a list caught empty is asked for again",
         {Rows{}, Rows{}, Rows{{0x0A4D0001, 0xFFFFFF00}}},
         {{0x0A4D0001, 0xFFFFFF00}},
         3},
        {"a list that stays empty costs ten attempts", {Rows{}}, {}, 10, true},
        {"an unreadable list ends the read at once", {std::nullopt}, {}, 1, true},
        {"an unreadable list after an empty one", {Rows{}, std::nullopt}, {}, 2, true},
    };
    for (const auto& c : cases) {
        int calls = 0;
        std::vector<std::pair<int, std::chrono::milliseconds>> pauses; // after which call
        CLocalAddressTable table(
            [&]() -> Answer {
                const auto i = static_cast<std::size_t>(calls++);
                // Calls past the end of the script get its last answer: with the single answer
                // Rows{} all ten calls see an empty list. Each case needs at least one answer, or
                // size() - 1 would wrap round.
                return c.answers[std::min(i, c.answers.size() - 1)];
            },
            [&](std::chrono::milliseconds pause) { pauses.emplace_back(calls, pause); });
        std::int32_t count = -1;
        const InterfaceAddress* entries = nullptr;
        table.Read(count, entries);

        EXPECT_EQ(calls, c.expectedCalls) << c.why;
        // A pause of 50 ms between two reads, none before the first or after the last.
        std::vector<std::pair<int, std::chrono::milliseconds>> expectedPauses;
        // Three expected calls give pauses recorded after calls 1 and 2; a single call gives none.
        for (int call = 1; call < c.expectedCalls; ++call) {
            expectedPauses.emplace_back(call, std::chrono::milliseconds(50));
        }
        EXPECT_EQ(pauses, expectedPauses) << c.why;
        ASSERT_NE(entries, nullptr) << c.why; // the array exists after any read
        EXPECT_EQ(Rows(entries, entries + count), c.expected) << c.why;
        if (c.failed) {
            // The count is 0 in these cases, yet the first element must still be readable and hold
            // (0, 0), so the array cannot be empty after a failed read.
            EXPECT_EQ(entries[0], (InterfaceAddress{0, 0})) << c.why;
        }
    }
}

// An empty list is read ten times over 450 ms, to wait out an interface that is coming
// up, not ten times in a row.
TEST(LocalAddressTable, TheRetriesOfAnEmptyListAreSpacedOut) {
    int calls = 0;
    std::vector<std::chrono::steady_clock::time_point> times;
    CLocalAddressTable table([&]() -> Answer {
        ++calls;
        times.push_back(std::chrono::steady_clock::now());
        return Rows{};
    });
    std::int32_t count = -1;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(calls, 10);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Each time is taken at the start of a read, so the difference covers the pause between
        // two reads. Only the lower limit is checked, since a busy machine may stretch a pause.
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(50)) << "read " << i;
    }
}

} // namespace
