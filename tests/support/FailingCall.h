#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace zeltest {

// What a sandbox does to a program: one system call fails with an error of its choice.
// `work` runs on a thread of its own on which the call `call` fails with `error` (where its
// first argument is `firstArgument`, if given); every process that `work` starts inherits
// that, and every other thread of the test is untouched. A seccomp filter.
struct FailingCall {
    long call = 0;
    int error = 0;
    std::optional<std::uint32_t> firstArgument;
};

// False when the filter could not be installed; `work` has not run then.
bool RunWhereCallFails(const FailingCall& failing, const std::function<void()>& work);

} // namespace zeltest
