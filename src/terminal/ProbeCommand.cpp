#include "terminal/ProbeCommand.h"

#include "terminal/Console.h"
#include "terminal/ExitCode.h"
#include "terminal/Interruption.h"
#include "terminal/TerminalCommand.h"
#include "terminal/TerminalTexts.h"
#include "terminal/UnitListing.h"
#include "terminal/UnitSearch.h"

#include <optional>

namespace {
constexpr std::uint32_t kAcceptNothing = 0; // probes for either kind, takes no reply
}

int RunProbe(const TerminalCommand& command, Console& console, const TerminalTexts& texts,
             const Interruption& interruption, FinderRuntime runtime) {
    UnitListing listing;
    UnitSearch search(interruption, std::move(runtime));
    search.SetReplyObserver([&listing](const SearchResult& unit) { listing.Add(unit); });
    std::optional<UnitSearch::Clock::time_point> deadline;
    if (command.timeout) {
        deadline = UnitSearch::Clock::now() + *command.timeout;
    }
    console.Note(texts.Listening());
    const UnitSearch::End end =
        search.Run(kAcceptNothing, 0, SearchTargets(command.addresses), deadline);
    // What was heard before a Ctrl+C is listed all the same.
    const std::vector<SearchResult> units = listing.Units();
    for (const SearchResult& unit : units) {
        console.Out(command.json ? TerminalTexts::UnitJson(unit) : texts.UnitLine(unit));
    }
    if (end == UnitSearch::End::Interrupted) {
        console.Note(texts.EndedBy(interruption.Signal()));
        return interruption.ExitStatus();
    }
    if (units.empty()) {
        console.Err(texts.NotFound());
        return kExitNotFound;
    }
    return kExitDone;
}
