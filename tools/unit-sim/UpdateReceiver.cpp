#include "UpdateReceiver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QByteArrayView>
#include <QCryptographicHash>

namespace {

// The unit accepts exactly these headers, each once.
constexpr std::array<const char*, 4> kHeaders = {"Host", "User-Agent", "Content-Type",
                                                 "Content-Length"};

bool Named(const std::string& name, const char* expected) {
    return name.size() == std::strlen(expected) &&
           std::equal(name.begin(), name.end(), expected, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Frame: AA 99, block (BE16), checksum (BE16) over the block number and the payload's
// big-endian 16-bit words.
unsigned ExpectedChecksum(int block, std::span<const std::uint8_t> payload) {
    // The sum wraps at 16 bits: block 1 with the words FFFF and 0002 gives 0, then 2.
    unsigned total = static_cast<unsigned>(block);
    for (std::size_t at = 0; at + 1 < payload.size(); at += 2) {
        total = (total + (payload[at] * 256U + payload[at + 1])) & 0xFFFFU;
    }
    return total;
}

} // namespace

UpdateReceiver::UpdateReceiver() = default;

UpdateReceiver::Verdict UpdateReceiver::Check(const RequestHead& head, const std::string& host,
                                              std::span<const std::uint8_t> body) const {
    Verdict verdict;
    if (head.method != "POST" || head.target != "/update" || head.version != "HTTP/1.0") {
        verdict.reason = "request-line";
        return verdict;
    }
    const std::vector<std::string> lengths = head.Values("Content-Length");
    if (body.empty() && (lengths.empty() || (lengths.size() == 1 && lengths.front() == "0"))) {
        verdict.kind = Verdict::Query;
        return verdict;
    }
    if (verdict.reason = CheckHeaders(head, host); !verdict.reason.empty()) {
        return verdict;
    }
    if (body.size() != kBodyLength) {
        verdict.reason = "length";
        return verdict;
    }
    if (body[0] != 0xAA || body[1] != 0x99) {
        verdict.reason = "marker";
        return verdict;
    }
    verdict.block = body[2] << 8 | body[3];
    if (verdict.reason = CheckBlock(verdict.block, body); !verdict.reason.empty()) {
        return verdict;
    }
    // A block sent again after the client gave up waiting for the answer to it.
    const bool repeat = verdict.block + 1 == m_nextBlock && verdict.block != 0;
    verdict.kind = repeat ? Verdict::Repeat : Verdict::Ok;
    return verdict;
}

std::string UpdateReceiver::CheckHeaders(const RequestHead& head, const std::string& host) const {
    for (const auto& header : head.headers) {
        if (std::ranges::none_of(kHeaders, [&](const char* h) { return Named(header.first, h); })) {
            return "header:" + header.first;
        }
    }
    for (const char* name : kHeaders) {
        // Exactly one value per name is required, so front() below has a value to return.
        const std::vector<std::string> values = head.Values(name);
        if (values.size() != 1) {
            return (values.empty() ? "missing:" : "duplicate:") + std::string(name);
        }
    }
    if (head.Values("Host").front() != host) {
        return "host";
    }
    if (head.Values("User-Agent").front() != "ZELUpdater") {
        return "user-agent";
    }
    if (head.Values("Content-Type").front() != "application/octet-stream") {
        return "content-type";
    }
    if (head.Values("Content-Length").front() != std::to_string(kBodyLength)) {
        return "length";
    }
    return {};
}

std::string UpdateReceiver::CheckBlock(int block, std::span<const std::uint8_t> body) const {
    const auto payload = body.subspan(6);
    // Compared before the order, so a block number damaged on the way shows up as a checksum
    // fault.
    if ((body[4] << 8 | body[5]) != static_cast<int>(ExpectedChecksum(block, payload))) {
        return "checksum";
    }
    if (block >= kBlockCount) {
        return "order";
    }
    if (block == m_nextBlock || block == 0) {
        return {}; // the next one, or the start of a new payload
    }
    if (block + 1 != m_nextBlock) {
        return "order";
    }
    // Only the block just before m_nextBlock gets here, and not block 0, so Store has already
    // sized m_payload and filled this part. Block 2, for example, starts at byte 40960.
    const auto stored = std::span(m_payload).subspan(block * kBlockPayload, kBlockPayload);
    return std::ranges::equal(stored, payload) ? std::string() : "repeat-differs";
}

std::optional<std::string> UpdateReceiver::Store(int block, std::span<const std::uint8_t> body) {
    if (block == 0) {
        // Made on the first block: a receiver that is only asked to judge needs none.
        m_payload.assign(kBlockCount * kBlockPayload, 0);
    }
    std::ranges::copy(body.subspan(6), m_payload.begin() + block * kBlockPayload);
    // After block 31 this is 32: block 31 may still be repeated, and block 0 begins the next
    // payload.
    m_nextBlock = block + 1;
    if (m_nextBlock < kBlockCount) {
        return std::nullopt;
    }
    const QByteArrayView all(m_payload.data(), static_cast<qsizetype>(m_payload.size()));
    return QCryptographicHash::hash(all, QCryptographicHash::Sha256).toHex().toStdString();
}
