// The project's side of bench/transfer-vs-curl.sh.
//   zel-transfer-bench write-blocks DIR   the 32 request bodies, as files block00.bin ...
//   zel-transfer-bench send ADDRESS       one full transfer by CZELUpdaterDoc::SendImage;
//                                         exit status 0 only when every block was accepted
#include "image/CZELUpdaterDoc.h"
#include "image/TransferBlock.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include <curl/curl.h>

namespace {

int WriteBlocks(const std::string& dir) {
    const auto image = UpdateImage::Embedded();
    std::array<std::uint8_t, TransferBlock::kFrameSize> frame{};
    for (std::uint16_t n = 0; n < UpdateImage::kBlockCount; ++n) {
        TransferBlock::Build(frame, image.data(), n * UpdateImage::kBlockPayloadSize, n);
        char name[32];
        std::snprintf(name, sizeof name, "/block%02u.bin", static_cast<unsigned>(n));
        FILE* file = std::fopen((dir + name).c_str(), "wb");
        if (file == nullptr || std::fwrite(frame.data(), frame.size(), 1, file) != 1) {
            std::perror(name);
            return 1;
        }
        std::fclose(file);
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
    platform::SetMessageBoxPresenter([](const platform::MessageBoxCall&) { return int{platform::IDOK}; });
    CZELUpdaterDoc doc;
    const auto start = std::chrono::steady_clock::now();
    doc.SendImage(ntohl(address.s_addr));
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("transfer %.2f ms\n", took.count());
    curl_global_cleanup();
    return doc.GetSentBytes() == UpdateImage::kPayloadSize ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "write-blocks") {
        return WriteBlocks(argv[2]);
    }
    if (command == "send") {
        return Send(argv[2]);
    }
    std::fprintf(stderr, "usage: %s write-blocks DIR | send ADDRESS\n", argv[0]);
    return 2;
}
