#include "discovery/CUnitFinder.h"

#include "discovery/InterfaceSubnet.h"
#include "platform/Application.h"

#include <chrono>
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
}

void CUnitFinder::SearchWorker(CUnitFinder* finder) {
    const platform::WorkerScope inWorkerCount;
    finder->Search();
    // Cleared before the worker count is lowered, as the scope ends after it.
    finder->m_bRunning.store(false, std::memory_order_release);
}

void CUnitFinder::Search() {
    const int passes = m_nInterfaceCount > 0 ? m_nInterfaceCount : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (!SearchPass(pass)) {
            return;
        }
    }
}

// Probes one interface's network. False when the search is over (stopped or found).
bool CUnitFinder::SearchPass(int pass) {
    const std::int64_t t0 = m_runtime.wholeSeconds();
    const InterfaceAddress* entry = m_nInterfaceCount > 0 ? &m_pInterfaceTable[pass] : nullptr;
    const std::uint32_t destination =
        entry != nullptr ? entry->address | ~entry->mask : 0xFFFFFFFFU;
    PassNeighbours neighbours(entry);
    for (int probe = 0; probe < kProbesPerPass; ++probe) {
        if (IsStopRequested()) {
            return false;
        }
        // A clock set back does not end the pass.
        if (m_runtime.wholeSeconds() - t0 >= kPassSeconds) {
            return true;
        }
        const ssize_t sent = m_socket.SendTo(m_probe, destination, DiscoveryDatagram::kUnitPort);
        if (sent != static_cast<ssize_t>(m_probe.size())) {
            m_socket.Wait(m_runtime.sendFailurePause, false);
        } else {
            for (int slot = 0; slot < kReceiveSlots; ++slot) {
                if (IsStopRequested()) {
                    return false;
                }
                if (ReceiveSlot()) {
                    return false;
                }
            }
        }
        ProbeNeighbours(neighbours);
    }
    return true;
}

// Probes, unicast, the neighbours of the pass's subnet not yet probed in this pass. Sends
// that fail cost no pause.
void CUnitFinder::ProbeNeighbours(PassNeighbours& neighbours) {
    if (!neighbours.Wanted() || !m_runtime.neighbours) {
        return;
    }
    const std::vector<std::uint32_t> table = m_runtime.neighbours();
    for (const std::uint32_t address : neighbours.Next(table)) {
        if (IsStopRequested()) {
            return;
        }
        m_socket.SendTo(m_probe, address, DiscoveryDatagram::kUnitPort);
    }
}

// One slot of receiveWait: reads every queued datagram at once, each rejected one consumed
// and the next read, and waits only while the queue is empty, up to the end of the slot.
// True when a reply was accepted. The end of the slot is looked at between reads, so a
// flood keeps the worker no longer than the slot lasts.
bool CUnitFinder::ReceiveSlot() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + m_runtime.receiveWait;
    while (!IsStopRequested()) {
        const Receipt receipt = ReceiveReply();
        if (receipt == Receipt::Accepted) {
            return true;
        }
        const Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero()) {
            return false;
        }
        if (receipt == Receipt::None) {
            m_socket.Wait(std::chrono::ceil<std::chrono::milliseconds>(left), true);
        }
    }
    return false;
}

// Takes one queued datagram. Accepted: a reply the search wants, from a sender on one of
// the interfaces' subnets, and the sender is now the found address.
CUnitFinder::Receipt CUnitFinder::ReceiveReply() {
    std::uint32_t sender = 0;
    const ssize_t length = m_socket.ReceiveFrom(m_replyBuffer, sender);
    if (length < 0) {
        return Receipt::None;
    }
    // The sender is checked first: AcceptReply stores the unit type and version.
    if (length != static_cast<ssize_t>(m_replyBuffer.size()) ||
        !IsOnInterfaceSubnet(sender, Interfaces())) {
        return Receipt::Rejected;
    }
    ReportReply(sender);
    if (!AcceptReply()) {
        return Receipt::Rejected;
    }
    m_nFoundAddress.store(sender, std::memory_order_release);
    return Receipt::Accepted;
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

void CUnitFinder::ReportReply(std::uint32_t sender) const {
    int unitType = 0;
    std::uint16_t version = 0;
    if (m_replyObserver && ParseReply(unitType, version)) {
        m_replyObserver(SearchResult{sender, unitType, version});
    }
}

bool CUnitFinder::AcceptReply() {
    int unitType = 0;
    std::uint16_t version = 0;
    if (!ParseReply(unitType, version) ||
        !DiscoveryDatagram::Accepts(m_nSearchFlags, m_wVersionBound, {unitType, version})) {
        return false;
    }
    m_nFoundUnitType.store(unitType, std::memory_order_relaxed);
    m_wFoundVersion.store(version, std::memory_order_relaxed);
    return true;
}
