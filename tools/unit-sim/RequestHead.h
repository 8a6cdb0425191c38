#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The head of one HTTP request as the simulated unit read it.
struct RequestHead {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers; // in the order received

    // Values of the headers named `name` (case-insensitive).
    std::vector<std::string> Values(std::string_view name) const;
    // How many body bytes to read: what the one Content-Length header says, at most `max`.
    // 0 without one, with several, or with anything but up to 8 decimal digits.
    std::size_t BodyLength(std::size_t max) const;
};

// Parses `head` (without the blank line that ends it); nothing when the request line
// does not have three parts or a header line has no colon.
std::optional<RequestHead> ParseRequestHead(std::string_view head);
