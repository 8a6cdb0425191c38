/*
 * Runs nft as a subprocess, directly or on a ruleset first written to GoogleTest's temporary
 * directory; only exit status 0 within ten seconds counts as success.
 */
#include "support/NftCommand.h"

#include "support/Subprocess.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

namespace zeltest {

bool Nft(std::vector<std::string> args) {
    args.insert(args.begin(), "nft");
    Subprocess nft(args);
    const auto status = nft.Wait(std::chrono::seconds(10));
    for (const std::string& line : nft.Lines()) {
        std::fprintf(stderr, "nft: %s\n", line.c_str());
    }
    return status && *status == 0;
}

bool NftRules(const std::string& rules, const std::string& name) {
    const std::string path = ::testing::TempDir() + name + ".nft";
    std::ofstream file(path);
    file << rules;
    file.close();
    // Tested after the close, so a failed write or flush keeps nft from being run on an incomplete
    // file.
    return file && Nft({"-f", path});
}

} // namespace zeltest
