#include "terminal/UpdateVerifier.h"

#include "discovery/DiscoveryDatagram.h"
#include "terminal/Interruption.h"

#include <utility>

UpdateVerifier::UpdateVerifier(const Interruption& interruption, FinderRuntime runtime)
    : m_interruption(interruption), m_search(interruption, std::move(runtime)) {
    m_search.SetReplyObserver([this](const SearchResult& unit) {
        if (unit.unitType == DiscoveryDatagram::kBaseUnit) {
            m_nHeard.store(unit.version, std::memory_order_release);
        }
    });
}

FinderRuntime UpdateVerifier::Runtime() {
    FinderRuntime runtime;
    runtime.receiveWait = kReceiveSlot;
    return runtime;
}

UpdateVerifier::End UpdateVerifier::Run(std::uint32_t address, std::uint16_t version,
                                        std::chrono::milliseconds limit) {
    constexpr std::uint32_t kBaseUnitAtLeast =
        DiscoveryDatagram::kAcceptBaseUnit | DiscoveryDatagram::kVersionAtLeast;
    const std::vector<InterfaceAddress> target = SearchTargets({address});
    const auto deadline = UnitSearch::Clock::now() + limit;
    // One pass probes a few times; the next begins while time is left.
    for (;;) {
        switch (m_search.Run(kBaseUnitAtLeast, version, target, deadline)) {
        case UnitSearch::End::Found:
            return End::Verified;
        case UnitSearch::End::Interrupted:
            return End::Interrupted;
        case UnitSearch::End::NotFound:
            break;
        }
        if (UnitSearch::Clock::now() >= deadline) {
            return End::NotVerified;
        }
        // A pass that could not even begin must not make this loop spin.
        if (m_interruption.Wait(UnitSearch::kPollPeriod)) {
            return End::Interrupted;
        }
    }
}

std::optional<std::uint16_t> UpdateVerifier::Heard() const {
    const int heard = m_nHeard.load(std::memory_order_acquire);
    return heard >= 0 ? std::optional(static_cast<std::uint16_t>(heard)) : std::nullopt;
}
