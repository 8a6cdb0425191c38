#pragma once

#include <string>
#include <vector>

namespace zeltest {

// Runs `nft ARGS...` on the program side of the test LAN; true when it succeeded. What
// nft says goes to the test's standard error.
bool Nft(std::vector<std::string> args);
// Loads `rules`, a ruleset in nft's own syntax, from a file of the test's own.
bool NftRules(const std::string& rules, const std::string& name);

} // namespace zeltest
