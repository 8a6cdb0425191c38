// The project's side of bench/transfer-vs-curl.sh.
//   zel-transfer-bench write-blocks DIR   the 32 request bodies, as files block00.bin ...
//   zel-transfer-bench send ADDRESS       one full transfer by CZELUpdaterDoc::SendImage;
//                                         exit status 0 only when every block was accepted
#include "image/CZELUpdaterDoc.h"
#include "image/TransferBlock.h"
#include "platform/MessageBox.h"
#include "support/PrivateNetwork.h"

#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QCoreApplication>

#include <curl/curl.h>

namespace {

// Stops at the first file that fails and leaves those already written; `dir` must exist, as
// ofstream creates no directories.
int WriteBlocks(const std::string& dir) {
    const auto image = UpdateImage::Embedded();
    std::array<std::uint8_t, TransferBlock::kFrameSize> frame{};
    for (std::uint16_t n = 0; n < UpdateImage::kBlockCount; ++n) {
        // The frame buffer is reused, and block n takes its payload from n * kBlockPayloadSize, so
        // block 0 starts at the image's first byte.
        TransferBlock::Build(frame, image.data(), n * UpdateImage::kBlockPayloadSize, n);
        char name[32];
        std::snprintf(name, sizeof name, "/block%02u.bin", static_cast<unsigned>(n));
        std::ofstream file(dir + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        // A failed open or write leaves the stream failed, and flushing brings out errors on
        // buffered bytes, which the destructor would swallow.
        if (!file.flush()) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}

int Send(const char* dotted) {
    in_addr address{};
    if (::inet_pton(AF_INET, dotted, &address) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", dotted);
        return 2;
    }
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return 1;
    }
    // Answers OK at once, so a message box cannot hold up the timed transfer.
    platform::SetMessageBoxPresenter(
        [](const platform::MessageBoxCall&) { return int{platform::IDOK}; });
    CZELUpdaterDoc doc;
    const auto start = std::chrono::steady_clock::now();
    // inet_pton stores network byte order; SendImage takes the address as a host-order number,
    // with the first dotted part in the top byte.
    doc.SendImage(ntohl(address.s_addr));
    const auto took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("transfer %.2f ms\n", took.count());
    curl_global_cleanup();
    // The time is printed for a failed transfer too, so only the exit status tells whether the
    // figure counts.
    return doc.GetSentBytes() == UpdateImage::kPayloadSize ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    // With any other argument count the command stays empty, matches neither branch and ends at
    // the usage text, so argv[2] is read only when present.
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "write-blocks") {
        return WriteBlocks(argv[2]);
    }
    if (command == "send") {
        // It posts the image to whoever has the address: only on the test LAN.
        zeltest::RequirePrivateNetwork();
        return Send(argv[2]);
    }
    std::fprintf(stderr, "usage: %s write-blocks DIR | send ADDRESS\n", argv[0]);
    return 2;
}
