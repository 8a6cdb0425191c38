#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Data built into the executable, found by type name (case-insensitive) and number.
// The bytes stay valid and unchanged for the life of the process; an unknown
// resource gives an empty span.
std::span<const std::uint8_t> FindResource(std::string_view type, int id);

} // namespace platform
