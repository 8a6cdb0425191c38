#include "terminal/ProbeCommand.h"

#include "discovery/NotFoundCause.h"
#include "discovery/SystemAddressList.h"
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
    const std::vector<InterfaceAddress> targets = SearchTargets(command.addresses);
    const std::vector<SystemAddressRow> links = ReadSystemAddressRowsOrEmpty();
    // With the port held elsewhere no answer can come: said at once, not after the passes.
    if (search.PortError() != 0) {
        const auto cause =
            NotFoundCause::Diagnose(search.PortError(), static_cast<int>(targets.size()), links);
        if (cause.kind == NotFoundCause::Kind::PortInUse) {
            console.Err(texts.PortInUse(cause));
            return kExitPortInUse;
        }
    }
    search.SetReplyObserver([&listing](const SearchResult& unit) { listing.Add(unit); });
    std::optional<UnitSearch::Clock::time_point> deadline;
    if (command.timeout) {
        deadline = UnitSearch::Clock::now() + *command.timeout;
    }
    console.Note(texts.Listening(command.timeout));
    const UnitSearch::End end = search.Run(kAcceptNothing, 0, targets, deadline);
    // What was heard before a Ctrl+C is listed all the same.
    const std::vector<SearchResult> units = listing.Units();
    for (const SearchResult& unit : units) {
        const std::optional<std::string> link = LinkNameFor(unit.address, links);
        console.Out(command.json ? TerminalTexts::UnitJson(unit, link)
                                 : texts.UnitLine(unit, link));
    }
    if (end == UnitSearch::End::Interrupted) {
        console.Note(texts.EndedBy(interruption.Signal()));
        return interruption.ExitStatus();
    }
    if (units.empty()) {
        console.Err(texts.NotFound(NotFoundCause::Diagnose(search.PortError(),
                                                           static_cast<int>(targets.size()), links,
                                                           search.Traffic()),
                                   command.addresses));
        return kExitNotFound;
    }
    return kExitDone;
}
