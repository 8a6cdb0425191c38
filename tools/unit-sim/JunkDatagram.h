#pragma once

#include <cstdint>
#include <vector>

// The `index`-th of a cycle of datagrams no finder may take for a reply: empty, too short
// or too long, or of the right length with a unit type that no unit has.
std::vector<std::uint8_t> JunkDatagram(int index);
