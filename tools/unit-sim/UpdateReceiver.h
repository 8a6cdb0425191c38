#pragma once

#include "RequestHead.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The unit's side of the block upload: checks each request as a strict unit would and
// puts the accepted blocks back together into the payload.
class UpdateReceiver {
public:
    static constexpr int kBlockCount = 32;
    static constexpr std::size_t kBlockPayload = 20480;
    static constexpr std::size_t kBodyLength = 6 + kBlockPayload;

    struct Verdict {
        // Query: a request with no body at all, which brings no block and asks for an
        // answer, as the HTTP client's modes other than the upload send it.
        enum Kind { Ok, Repeat, Bad, Query } kind = Bad;
        int block = -1;     // the block number, once the body had one
        std::string reason; // why it is bad
    };

    UpdateReceiver();

    // `host` is what the Host header must say: the address the unit was reached on.
    Verdict Check(const RequestHead& head, const std::string& host,
                  std::span<const std::uint8_t> body) const;
    // Keeps block `block` (checked Ok); block 0 starts a new payload. Returns the
    // payload's SHA-256 in hex once all blocks are in.
    std::optional<std::string> Store(int block, std::span<const std::uint8_t> body);

private:
    std::string CheckHeaders(const RequestHead& head, const std::string& host) const;
    std::string CheckBlock(int block, std::span<const std::uint8_t> body) const;

    std::vector<std::uint8_t> m_payload; // from the first block 0 on
    int m_nextBlock = 0;
};
