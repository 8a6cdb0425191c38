#pragma once

#include "discovery/InterfaceAddress.h"
#include "discovery/PassNeighbours.h"

#include <cstdint>
#include <span>
#include <vector>

// Where one probe round of the finder sends its probe: the directed broadcast address of
// every interface searched, each address once, in the table's order (255.255.255.255 when
// there is none), and then the neighbours the kernel lists on those subnets, each at most
// once per pass (PassNeighbours, one for each broadcast address).
class ProbeRound {
public:
    explicit ProbeRound(std::span<const InterfaceAddress> interfaces);

    const std::vector<std::uint32_t>& Broadcasts() const { return m_broadcasts; }
    // Whether any subnet has neighbours to probe: else the kernel need not be asked.
    bool WantsNeighbours() const { return m_wantsNeighbours; }
    // Of the neighbours the kernel lists now, those still to be probed in this pass, over
    // every subnet; they count as probed from here on.
    std::vector<std::uint32_t> NextNeighbours(std::span<const std::uint32_t> listed);
    // A pass begins: every neighbour may be probed once more.
    void NewPass();

private:
    std::vector<InterfaceAddress> m_subnets; // the first entry of each broadcast address
    std::vector<std::uint32_t> m_broadcasts;
    std::vector<PassNeighbours> m_neighbours;
    bool m_wantsNeighbours = false;
};
