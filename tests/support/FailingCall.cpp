#include "support/FailingCall.h"

#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <thread>
#include <vector>

namespace zeltest {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "FailingCall knows the system-call architecture of x86-64 and AArch64 only"
#endif

sock_filter Load(std::size_t offset) {
    return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offset));
}
// Goes on at the next instruction when the loaded word is `value`, else skips `skip`.
sock_filter SkipUnless(std::uint32_t value, std::uint8_t skip) {
    return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip);
}
sock_filter Return(std::uint32_t action) {
    return BPF_STMT(BPF_RET | BPF_K, action);
}

bool Install(const FailingCall& failing) {
    const std::uint32_t fail =
        SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(failing.error) & SECCOMP_RET_DATA);
    // Every test that fails skips to the last instruction, which allows the call. The low
    // word of the first argument comes first: these architectures are little-endian.
    std::vector<sock_filter> program = {
        Load(offsetof(seccomp_data, arch)),
        SkipUnless(kArch, failing.firstArgument ? 5 : 3),
        Load(offsetof(seccomp_data, nr)),
        SkipUnless(static_cast<std::uint32_t>(failing.call), failing.firstArgument ? 3 : 1),
    };
    if (failing.firstArgument) {
        program.push_back(Load(offsetof(seccomp_data, args)));
        program.push_back(SkipUnless(*failing.firstArgument, 1));
    }
    program.push_back(Return(fail));
    program.push_back(Return(SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // No filter applies to the thread that installs it without this, unless it is root.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

bool RunWhereCallFails(const FailingCall& failing, const std::function<void()>& work) {
    bool installed = false;
    std::thread([&] {
        installed = Install(failing);
        if (installed) {
            work();
        }
    }).join();
    return installed;
}

} // namespace zeltest
