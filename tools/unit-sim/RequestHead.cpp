/*
 * Splits the text of a request head into a request line and headers, and answers lookups on the
 * result. ParseRequestHead fills the struct in one pass over the text; Values then scans the
 * header list on each call, and BodyLength builds on it. Names keep the case they came in, so case
 * is ignored at lookup and not while parsing.
 */
#include "RequestHead.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::vector<std::string> RequestHead::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [n, v] : headers) {
        if (SameName(n, name)) {
            values.push_back(v);
        }
    }
    return values;
}

std::size_t RequestHead::BodyLength(std::size_t max) const {
    const auto lengths = Values("Content-Length");
    // The limit of eight digits keeps the number below 100000000, so stoul cannot throw.
    if (lengths.size() != 1 || lengths[0].empty() || lengths[0].size() > 8 ||
        lengths[0].find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::min<std::size_t>(std::stoul(lengths[0]), max);
}

std::optional<RequestHead> ParseRequestHead(std::string_view head) {
    RequestHead parsed;
    bool first = true;
    while (!head.empty()) {
        const std::size_t end = head.find("\r\n");
        const std::string_view line = head.substr(0, end);
        // Without a CRLF, the rest of the text is the last line.
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
        if (first) {
            first = false;
            const std::size_t a = line.find(' ');
            const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
            // Exactly two spaces are allowed: "GET / HTTP/1.0" gives a = 3 and b = 5, while a
            // doubled space counts as a third and is refused.
            if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos) {
                return std::nullopt;
            }
            parsed.method = line.substr(0, a);
            parsed.target = line.substr(a + 1, b - a - 1);
            parsed.version = line.substr(b + 1);
            continue;
        }
        const std::size_t colon = line.find(':');
        // An empty line has no colon either, so a blank line within the head refuses it.
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        parsed.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    if (first) {
        return std::nullopt;
    }
    return parsed;
}
