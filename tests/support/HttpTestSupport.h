#pragma once

#include "http/CHttp.h"
#include "http/HttpTiming.h"
#include "image/TransferBlock.h"
#include "image/UpdateImage.h"
#include "support/SimulatedUnit.h"
#include "support/WorkerCounter.h"

#include <array>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace zeltest {

using namespace std::chrono_literals;

// The client's times, scaled down: a hang is given up by the watchdog, never by the
// transfer time-out.
inline http::HttpTiming ScaledTiming() {
    http::HttpTiming timing;
    timing.watchdog = 500ms;
    timing.transferTimeout = 20s;
    timing.pause = 50ms;
    timing.abortBound = 2s;
    return timing;
}

// Block `n` of the built-in image, as the transfer frames it.
inline std::array<std::uint8_t, TransferBlock::kFrameSize> Frame(std::uint16_t n) {
    std::array<std::uint8_t, TransferBlock::kFrameSize> frame{};
    TransferBlock::Build(frame, UpdateImage::Embedded().data(), n * UpdateImage::kBlockPayloadSize,
                         n);
    return frame;
}

inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// One request and what came back of it.
struct Outcome {
    std::uint32_t status = 0xDEAD;
    std::int32_t result = -1;
    std::uint32_t length = 0;
    std::string error;
    std::chrono::milliseconds took{};
};

inline Outcome Send(CHttp& http, std::int32_t mode, std::uint32_t address, const char* path,
                    std::uint8_t* data, std::uint32_t length) {
    Outcome o;
    o.length = length;
    const auto start = std::chrono::steady_clock::now();
    http.Request(mode, address, path, data, &o.length, &o.status, &o.result);
    o.took = Since(start);
    o.error = http.GetErrorText();
    return o;
}

// Block 0 of the built-in image, as the transfer sends it, to `address` (unit host A).
inline Outcome SendBlock0(CHttp& http, std::uint32_t address = SimulatedUnit::Address()) {
    auto frame = Frame(0);
    return Send(http, http::kModeSend, address, "update", frame.data(), TransferBlock::kFrameSize);
}

// Every worker a test starts has ended before the next test.
class WorkerTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_workers.WaitIdle()) << "a worker still runs"; }
    WorkerCounter m_workers;
};

} // namespace zeltest
