#pragma once

#include "WorkerCounter.h"
#include "http/HttpTiming.h"
#include "image/TransferBlock.h"
#include "image/UpdateImage.h"

#include <array>
#include <chrono>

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

// Every worker a test starts has ended before the next test.
class WorkerTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_workers.WaitIdle()) << "a worker still runs"; }
    WorkerCounter m_workers;
};

} // namespace zeltest
