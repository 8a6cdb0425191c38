// The cost of the check of the built-in image before the first block: the SHA-256 of the
// payload against the digest the build took, paired with building the 32 frames and their
// checksums from the same bytes, which every transfer does anyway. The two take turns
// (random interleaving), so that a machine that speeds up or slows down meets both alike.
//
// usage: zel-image-check-bench [GOOGLE-BENCHMARK-FLAGS...]
//        (by default 30 repetitions, interleaved, aggregates only)
#include "image/PayloadDigest.h"
#include "image/TransferBlock.h"
#include "image/UpdateImage.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

void PayloadCheck(benchmark::State& state) {
    const std::uint8_t* image = UpdateImage::Embedded().data();
    for (auto _ : state) {
        bool intact = PayloadDigest::Of(image) == PayloadDigest::BuiltIn();
        benchmark::DoNotOptimize(intact);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            UpdateImage::kPayloadSize);
}
BENCHMARK(PayloadCheck)->Unit(benchmark::kMillisecond);

void BuildThe32Frames(benchmark::State& state) {
    const std::uint8_t* image = UpdateImage::Embedded().data();
    std::array<std::uint8_t, TransferBlock::kFrameSize> frame{};
    for (auto _ : state) {
        for (std::uint16_t n = 0; n < UpdateImage::kBlockCount; ++n) {
            TransferBlock::Build(frame, image, n * UpdateImage::kBlockPayloadSize, n);
            benchmark::DoNotOptimize(frame.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            UpdateImage::kPayloadSize);
}
BENCHMARK(BuildThe32Frames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The defaults first: a flag given on the command line comes later and wins.
    std::vector<std::string> args{argv[0], "--benchmark_repetitions=30",
                                  "--benchmark_enable_random_interleaving=true",
                                  "--benchmark_report_aggregates_only=true"};
    args.insert(args.end(), argv + 1, argv + argc);
    std::vector<char*> pointers;
    pointers.reserve(args.size() + 1);
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    int count = static_cast<int>(pointers.size());
    pointers.push_back(nullptr);
    benchmark::Initialize(&count, pointers.data());
    if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
