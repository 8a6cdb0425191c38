// The simulated unit's reading of requests, fed as one connection would feed it: each
// request is a head up to the blank line and as many body bytes as its Content-Length
// says, and the next request follows. One receiver judges them in order, as the unit does
// across connections. Beyond not crashing, a request the receiver takes must be a
// well-formed block.
#include "RequestHead.h"
#include "Require.h"
#include "UpdateReceiver.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

constexpr std::size_t kMaxBody = std::size_t{1024} * 1024; // as the unit reads
constexpr const char* kHost = "10.77.0.2";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    UpdateReceiver receiver;
    int nextBlock = 0;
    while (!input.empty()) {
        const std::size_t end = input.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            return 0; // the unit would wait for the rest of the head
        }
        const auto head = ParseRequestHead(input.substr(0, end));
        input.remove_prefix(end + 4);
        if (!head) {
            return 0; // answered 400 and dropped
        }
        const std::size_t length = std::min(head->BodyLength(kMaxBody), input.size());
        const std::string_view bodyText = input.substr(0, length);
        input.remove_prefix(length);
        const std::span<const std::uint8_t> body(
            reinterpret_cast<const std::uint8_t*>(bodyText.data()), bodyText.size());

        const UpdateReceiver::Verdict verdict = receiver.Check(*head, kHost, body);
        if (verdict.kind == UpdateReceiver::Verdict::Bad) {
            Require(!verdict.reason.empty());
            continue;
        }
        if (verdict.kind == UpdateReceiver::Verdict::Query) {
            // No block in it: nothing to take.
            Require(verdict.reason.empty() && body.empty());
            Require(head->method == "POST" && head->target == "/update");
            continue;
        }
        Require(verdict.reason.empty());
        Require(head->method == "POST" && head->target == "/update" && head->version == "HTTP/1.0");
        Require(body.size() == UpdateReceiver::kBodyLength);
        Require(body[0] == 0xAA && body[1] == 0x99);
        Require(verdict.block == (body[2] << 8 | body[3]));
        Require(verdict.block >= 0 && verdict.block < UpdateReceiver::kBlockCount);
        // Taken are the next block, a new start at 0, or the last one again.
        Require(verdict.block == nextBlock || verdict.block == 0 || verdict.block + 1 == nextBlock);
        const auto sha = receiver.Store(verdict.block, body);
        nextBlock = verdict.block + 1;
        Require(sha.has_value() == (nextBlock == UpdateReceiver::kBlockCount));
    }
    return 0;
}
