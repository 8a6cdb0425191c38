#include "discovery/CUnitFinder.h"

#include "discovery/InterfaceSubnet.h"
#include "platform/Application.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

CUnitFinder::CUnitFinder() : CUnitFinder(FinderRuntime{}) {}

CUnitFinder::CUnitFinder(FinderRuntime runtime)
    : m_runtime(std::move(runtime)), m_socket(DiscoveryDatagram::kFinderPort) {}

CUnitFinder::~CUnitFinder() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CUnitFinder::Start(std::uint32_t searchFlags, std::uint16_t versionBound,
                        std::int32_t interfaceCount, const InterfaceAddress* interfaceTable) {
    if (m_bRunning.load(std::memory_order_acquire)) {
        return;
    }
    // A search that ended on its own still has its thread object.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_probe = DiscoveryDatagram::BuildProbe(searchFlags);
    m_nSearchFlags = searchFlags;
    m_wVersionBound = versionBound;
    // Without a table there is nothing to read: probe the limited broadcast address.
    m_nInterfaceCount = interfaceTable != nullptr ? interfaceCount : 0;
    m_pInterfaceTable = interfaceTable;
    m_bStopRequested.store(false, std::memory_order_release);
    m_bRunning.store(true, std::memory_order_release);
    try {
        m_worker = m_runtime.startThread([this] { SearchWorker(this); });
    } catch (const std::system_error&) {
        m_worker = std::thread();
    }
    // No worker: nothing will ever clear the flag, and Stop must not wait.
    if (!m_worker.joinable()) {
        m_bRunning.store(false, std::memory_order_release);
    }
}

void CUnitFinder::Stop() {
    m_bStopRequested.store(true, std::memory_order_release);
    m_socket.Wake();
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_socket.ClearWake();
    m_bStopRequested.store(false, std::memory_order_release);
}

void CUnitFinder::GetResult(SearchResult& result) const {
    result.address = m_nFoundAddress.load(std::memory_order_acquire);
    result.unitType = m_nFoundUnitType.load(std::memory_order_relaxed);
    result.version = m_wFoundVersion.load(std::memory_order_relaxed);
    result.interfaceAddress = m_foundInterface.load(std::memory_order_relaxed);
}

FinderTraffic CUnitFinder::Traffic() const {
    return {m_datagrams.load(std::memory_order_relaxed),
            m_unitReplies.load(std::memory_order_relaxed)};
}

void CUnitFinder::SearchWorker(CUnitFinder* finder) {
    const platform::WorkerScope inWorkerCount;
    finder->Search();
    // Cleared before the worker count is lowered, as the scope ends after it.
    finder->m_bRunning.store(false, std::memory_order_release);
}

void CUnitFinder::Search() {
    const int passes = m_nInterfaceCount > 0 ? m_nInterfaceCount : 1;
    ProbeRound round(Interfaces());
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            round.NewPass();
        }
        if (!SearchPass(round)) {
            return;
        }
    }
}

// One pass of rounds over every interface. False when the search is over (stopped, or a
// unit was found and the listening after it is done).
bool CUnitFinder::SearchPass(ProbeRound& round) {
    const std::int64_t t0 = m_runtime.wholeSeconds();
    for (int count = 0; count < kRoundsPerPass; ++count) {
        if (IsStopRequested()) {
            return false;
        }
        // A clock set back does not end the pass.
        if (m_runtime.wholeSeconds() - t0 >= kPassSeconds) {
            return true;
        }
        const bool sent = SendRound(round);
        if (IsStopRequested()) {
            return false;
        }
        if (!sent) {
            m_socket.Wait(m_runtime.sendFailurePause, false);
        } else if (ReceiveRound()) {
            return false;
        }
    }
    return true;
}

// Sends the probe to every broadcast address of the round, then to the neighbours not yet
// probed in this pass. True when any of them went out. A send that fails costs no pause
// of its own: the round pauses once when none went out.
bool CUnitFinder::SendRound(ProbeRound& round) {
    const auto send = [this](std::uint32_t address) {
        return m_socket.SendTo(m_probe, address, DiscoveryDatagram::kUnitPort) ==
               static_cast<ssize_t>(m_probe.size());
    };
    bool sent = false;
    for (const std::uint32_t broadcast : round.Broadcasts()) {
        if (IsStopRequested()) {
            return sent;
        }
        sent = send(broadcast) || sent;
    }
    if (!round.WantsNeighbours() || !m_runtime.neighbours) {
        return sent;
    }
    const std::vector<std::uint32_t> listed = m_runtime.neighbours();
    for (const std::uint32_t address : round.NextNeighbours(listed)) {
        if (IsStopRequested()) {
            return sent;
        }
        sent = send(address) || sent;
    }
    return sent;
}

// Listens for the round's kReceiveSlots slots: reads every queued datagram at once, each
// rejected one consumed and the next read, and waits only while the queue is empty. The
// end is looked at between reads, so a flood keeps the worker no longer than the round
// lasts. Once a unit is accepted the listening goes on to the end of the round, and at
// least kSlotsAfterFirst slots. True when a unit was accepted in this round.
bool CUnitFinder::ReceiveRound() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + kReceiveSlots * m_runtime.receiveWait;
    bool accepted = false;
    while (!IsStopRequested()) {
        const Receipt receipt = ReceiveReply();
        if (receipt == Receipt::Accepted && !accepted) {
            accepted = true;
            end = std::max(end, Clock::now() + kSlotsAfterFirst * m_runtime.receiveWait);
        }
        const Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero()) {
            break;
        }
        if (receipt == Receipt::None) {
            m_socket.Wait(std::chrono::ceil<std::chrono::milliseconds>(left), true);
        }
    }
    return accepted;
}

// Takes one queued datagram. Accepted: a reply the search wants, from a sender on one of
// the interfaces' subnets; the unit is kept.
CUnitFinder::Receipt CUnitFinder::ReceiveReply() {
    std::uint32_t sender = 0;
    const ssize_t length = m_socket.ReceiveFrom(m_replyBuffer, sender);
    if (length < 0) {
        return Receipt::None;
    }
    m_datagrams.fetch_add(1, std::memory_order_relaxed);
    int unitType = 0;
    std::uint16_t version = 0;
    if (length != static_cast<ssize_t>(m_replyBuffer.size()) || !ParseReply(unitType, version)) {
        return Receipt::Rejected;
    }
    m_unitReplies.fetch_add(1, std::memory_order_relaxed);
    const std::optional<std::uint32_t> local = AdmittingInterface(sender, Interfaces());
    if (!local) {
        return Receipt::Rejected;
    }
    const SearchResult unit{sender, unitType, version, *local};
    if (m_replyObserver) {
        m_replyObserver(unit);
    }
    if (!AcceptReply(unitType, version)) {
        return Receipt::Rejected;
    }
    TakeUnit(unit);
    return Receipt::Accepted;
}

// The first unit accepted becomes the found members; every one joins the found units,
// before the address is published, so a reader that sees it sees the first unit listed.
void CUnitFinder::TakeUnit(const SearchResult& unit) {
    m_foundUnits.Add(unit);
    if (m_nFoundAddress.load(std::memory_order_relaxed) != 0) {
        return;
    }
    m_nFoundUnitType.store(unit.unitType, std::memory_order_relaxed);
    m_wFoundVersion.store(unit.version, std::memory_order_relaxed);
    m_foundInterface.store(unit.interfaceAddress, std::memory_order_relaxed);
    m_nFoundAddress.store(unit.address, std::memory_order_release);
}

std::span<const InterfaceAddress> CUnitFinder::Interfaces() const {
    if (m_nInterfaceCount <= 0) {
        return {};
    }
    return {m_pInterfaceTable, static_cast<std::size_t>(m_nInterfaceCount)};
}

bool CUnitFinder::ParseReply(int& unitType, std::uint16_t& version) const {
    const auto reply = DiscoveryDatagram::ParseReply(m_replyBuffer);
    if (!reply) {
        return false;
    }
    unitType = reply->unitType;
    version = reply->version;
    return true;
}

// Validity is ParseReply's; this is the search flags' word.
bool CUnitFinder::AcceptReply(int unitType, std::uint16_t version) const {
    return DiscoveryDatagram::Accepts(m_nSearchFlags, m_wVersionBound, {unitType, version});
}
