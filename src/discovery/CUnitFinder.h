#pragma once

#include "discovery/DiscoveryDatagram.h"
#include "discovery/FinderRuntime.h"
#include "discovery/FinderSocket.h"
#include "discovery/InterfaceAddress.h"
#include "discovery/PassNeighbours.h"
#include "discovery/SearchResult.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <utility>

// Finds one unit on the local IPv4 network: a worker thread sends the probe from UDP port
// 12104 to port 12103 at the directed broadcast address of each interface in turn and
// takes the first valid reply of a wanted unit type from a sender on one of the
// interfaces' subnets. Its sender is the result.
//
// After each probe the worker listens for five slots of time. Within a slot it reads every
// queued datagram at once and waits only while the queue is empty, so replies that are
// not wanted (other units, junk) never make probes go out faster.
//
// A broadcast that brings no accepted reply is followed by a unicast probe, from the same
// socket, to each neighbour the kernel lists on that interface's subnet (PassNeighbours).
// A stateful host firewall drops a unit's answer to a broadcast, as it comes from an
// address the probe did not go to; but the unit asked for our hardware address before it
// answered, so the kernel lists it, and its answer to a probe sent to its own address is
// one the firewall lets in. These probes cost no wait: their replies are heard in the
// slots of the next broadcast, and judged as every reply is.
//
// Start, Stop, GetResult and the destructor belong to the owner's thread. The owner keeps
// the interface table alive and unchanged until the worker has ended.
class CUnitFinder {
public:
    static constexpr int kProbesPerPass = 20;
    static constexpr int kReceiveSlots = 5;         // each FinderRuntime::receiveWait long
    static constexpr std::int64_t kPassSeconds = 6; // a pass ends once this many have passed

    // Opens the socket; a port that cannot be bound leaves a search that finds nothing.
    CUnitFinder();
    explicit CUnitFinder(FinderRuntime runtime);
    // Waits for the worker without asking it to stop: the owner calls Stop first.
    ~CUnitFinder();
    CUnitFinder(const CUnitFinder&) = delete;
    CUnitFinder& operator=(const CUnitFinder&) = delete;
    CUnitFinder(CUnitFinder&&) = delete;
    CUnitFinder& operator=(CUnitFinder&&) = delete;

    // Starts a search and returns at once; does nothing while one runs. `interfaceTable`
    // holds at least `interfaceCount` entries; with none, the probe goes to
    // 255.255.255.255. A thread that cannot be started leaves the finder idle.
    void Start(std::uint32_t searchFlags, std::uint16_t versionBound, std::int32_t interfaceCount,
               const InterfaceAddress* interfaceTable);
    // Asks the worker to end and returns once it has; at once when no search runs.
    void Stop();
    // The unit found so far; address 0 while there is none. Any time.
    void GetResult(SearchResult& result) const;

    // Called on the worker for every valid reply from a sender the subnet check admits,
    // before the search flags judge it: a front end that lists every unit searches with
    // flags that accept nothing and hears them all here. Set while no search runs.
    using ReplyObserver = std::function<void(const SearchResult&)>;
    void SetReplyObserver(ReplyObserver observer) { m_replyObserver = std::move(observer); }

    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    // Why the port could not be had (errno), 0 when the socket is bound.
    int PortError() const { return m_socket.OpenError(); }
    bool IsStopRequested() const { return m_bStopRequested.load(std::memory_order_acquire); }

private:
    static void SearchWorker(CUnitFinder* finder);
    void Search();
    // What one read of the socket brought.
    enum class Receipt { None, Rejected, Accepted };

    bool SearchPass(int pass);
    bool ReceiveSlot();
    void ProbeNeighbours(PassNeighbours& neighbours);
    Receipt ReceiveReply();
    std::span<const InterfaceAddress> Interfaces() const;
    bool ParseReply(int& unitType, std::uint16_t& version) const;
    bool AcceptReply();
    void ReportReply(std::uint32_t sender) const;

    const FinderRuntime m_runtime;
    FinderSocket m_socket;
    DiscoveryDatagram::Datagram m_replyBuffer{}; // worker only
    DiscoveryDatagram::Datagram m_probe{};       // built by Start before the worker runs
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStopRequested{false};
    std::thread m_worker;
    std::uint32_t m_nSearchFlags = 0;
    std::uint16_t m_wVersionBound = 0;
    // The found members: unit type and version are written before the address, which is
    // published last (release) and read first (acquire).
    std::atomic<std::uint32_t> m_nFoundAddress{0};
    std::atomic<std::int32_t> m_nFoundUnitType{DiscoveryDatagram::kBaseUnit};
    std::atomic<std::uint16_t> m_wFoundVersion{0};
    std::int32_t m_nInterfaceCount = 0;
    const InterfaceAddress* m_pInterfaceTable = nullptr; // borrowed
    ReplyObserver m_replyObserver;                       // set before Start, worker only after
};
