#pragma once

#include "discovery/DiscoveryDatagram.h"
#include "discovery/FinderRuntime.h"
#include "discovery/FinderSocket.h"
#include "discovery/FinderTraffic.h"
#include "discovery/FoundUnits.h"
#include "discovery/InterfaceAddress.h"
#include "discovery/ProbeRound.h"
#include "discovery/SearchResult.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include <QtGlobal>

// Finds the units on the local IPv4 network: a worker thread sends the probe from UDP port
// 12104 to port 12103 and takes the valid replies of a wanted unit type from senders on
// one of the interfaces' subnets. The first one's sender is the result.
//
// The search goes in rounds. A round sends the probe to the directed broadcast address of
// every interface at once, so a unit is found as soon on the last interface listed as on
// the first, then listens for five slots of time. Within a slot it reads every queued
// datagram at once and waits only while the queue is empty, so replies that are not
// wanted (other units, junk) never make probes go out faster. A pass is a stretch of
// rounds of about six seconds (the whole-second clock) or at most kRoundsPerPass rounds;
// the search has one pass per interface, as long as the search dialog waits for it.
//
// With each round's broadcasts go unicast probes, from the same socket, to the neighbours
// the kernel lists on the interfaces' subnets (ProbeRound). A stateful host firewall drops
// a unit's answer to a broadcast, as it comes from an address the probe did not go to;
// but the unit asked for our hardware address before it answered, so the kernel lists
// it, and its answer to a probe sent to its own address is one the firewall lets in.
// These probes cost no wait: their replies are heard in the same slots, and judged as
// every reply is.
//
// Several units may answer one round. Once the first is accepted the worker listens on to
// the end of that round, and at least kSlotsAfterFirst slots, keeps every other unit that
// answers (GetFoundUnits), and then ends by itself.
//
// Start, Stop, GetResult, GetFoundUnits and the destructor belong to the owner's thread.
// The owner keeps the interface table alive and unchanged until the worker has ended.
class CUnitFinder {
public:
    static constexpr int kRoundsPerPass = 20;
    static constexpr int kReceiveSlots = 5;         // each FinderRuntime::receiveWait long
    static constexpr int kSlotsAfterFirst = 3;      // listened for after the first unit
    static constexpr std::int64_t kPassSeconds = 6; // a pass ends once this many have passed

    // Opens the socket; a port that cannot be bound leaves a search that finds nothing.
    CUnitFinder();
    explicit CUnitFinder(FinderRuntime runtime);
    // Waits for the worker without asking it to stop: the owner calls Stop first.
    ~CUnitFinder();
    Q_DISABLE_COPY_MOVE(CUnitFinder)

    // Starts a search and returns at once; does nothing while one runs. `interfaceTable`
    // holds at least `interfaceCount` entries; with none, the probe goes to
    // 255.255.255.255. A thread that cannot be started leaves the finder idle.
    void Start(std::uint32_t searchFlags, std::uint16_t versionBound, std::int32_t interfaceCount,
               const InterfaceAddress* interfaceTable);
    // Asks the worker to end and returns once it has; at once when no search runs.
    void Stop();
    // The first unit accepted; address 0 while there is none. Any time. Once set, it
    // stays through later searches.
    void GetResult(SearchResult& result) const;
    // Every unit accepted so far, one per address, in the order they answered: the first
    // is GetResult's. Any time; complete once an address is there and !IsRunning().
    std::vector<SearchResult> GetFoundUnits() const { return m_foundUnits.All(); }

    // Called on the worker for every valid reply from a sender the subnet check admits,
    // before the search flags judge it: a front end that lists every unit searches with
    // flags that accept nothing and hears them all here. Set while no search runs.
    using ReplyObserver = std::function<void(const SearchResult&)>;
    void SetReplyObserver(ReplyObserver observer) { m_replyObserver = std::move(observer); }

    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    // Why the port could not be had (errno), 0 when the socket is bound.
    int PortError() const { return m_socket.OpenError(); }
    bool IsStopRequested() const { return m_bStopRequested.load(std::memory_order_acquire); }
    // What came to the port in every search of this finder so far. Any time.
    FinderTraffic Traffic() const;

private:
    static void SearchWorker(CUnitFinder* finder);
    void Search();
    // What one read of the socket brought.
    enum class Receipt { None, Rejected, Accepted };

    bool SearchPass(ProbeRound& round);
    bool SendRound(ProbeRound& round);
    bool ReceiveRound();
    Receipt ReceiveReply();
    std::span<const InterfaceAddress> Interfaces() const;
    bool ParseReply(int& unitType, std::uint16_t& version) const;
    bool AcceptReply(int unitType, std::uint16_t version) const;
    void TakeUnit(const SearchResult& unit);

    const FinderRuntime m_runtime;
    FinderSocket m_socket;
    DiscoveryDatagram::Datagram m_replyBuffer{}; // worker only
    DiscoveryDatagram::Datagram m_probe{};       // built by Start before the worker runs
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStopRequested{false};
    std::thread m_worker;
    std::uint32_t m_nSearchFlags = 0;
    std::uint16_t m_wVersionBound = 0;
    // The found members: unit type, version and interface are written before the address,
    // which is published last (release) and read first (acquire).
    std::atomic<std::uint32_t> m_nFoundAddress{0};
    std::atomic<std::int32_t> m_nFoundUnitType{DiscoveryDatagram::kBaseUnit};
    std::atomic<std::uint16_t> m_wFoundVersion{0};
    std::atomic<std::uint32_t> m_foundInterface{0};
    std::int32_t m_nInterfaceCount = 0;
    const InterfaceAddress* m_pInterfaceTable = nullptr; // borrowed
    ReplyObserver m_replyObserver;                       // set before Start, worker only after
    FoundUnits m_foundUnits;
    std::atomic<std::uint64_t> m_datagrams{0};
    std::atomic<std::uint64_t> m_unitReplies{0};
};
