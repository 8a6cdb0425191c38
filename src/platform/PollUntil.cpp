#include "platform/PollUntil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace platform {

int PollUntil(std::span<pollfd> fds, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return 0;
        }
        const int ready = ::poll(fds.data(), fds.size(),
                                 static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
        if (ready >= 0 || errno != EINTR) {
            return ready;
        }
    }
}

} // namespace platform
