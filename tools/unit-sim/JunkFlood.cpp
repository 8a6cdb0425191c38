#include "JunkFlood.h"

#include "JunkDatagram.h"
#include "SimLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Endpoint(const sockaddr_in& address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size());
    return std::string(text.data()) + ":" + std::to_string(ntohs(address.sin_port));
}

} // namespace

JunkFlood::JunkFlood(const sockaddr_in& target, int periodMs, SimLog& log)
    : m_target(target), m_periodMs(periodMs), m_log(log) {}

JunkFlood::~JunkFlood() {
    Stop();
}

bool JunkFlood::Start() {
    m_wake.Reset(::eventfd(0, EFD_CLOEXEC));
    m_socket.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!m_wake.Valid() || !m_socket.Valid()) {
        m_log.Event("error", {{"side", "flood"}, {"reason", std::strerror(errno)}});
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    m_log.Event("flood-started",
                {{"to", Endpoint(m_target)}, {"every-ms", std::to_string(m_periodMs)}});
    return true;
}

void JunkFlood::Stop() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake.Get(), &one, sizeof one);
        m_thread.join();
        m_log.Event("flood-stopped", {{"sent", std::to_string(m_sent)}});
    }
}

void JunkFlood::Run() {
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds period(m_periodMs);
    // On a fixed schedule, so the rate holds however long a send takes.
    Clock::time_point next = Clock::now();
    for (int index = 0;; ++index) {
        const auto junk = JunkDatagram(index);
        if (::sendto(m_socket.Get(), junk.data(), junk.size(), 0,
                     reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target) >= 0) {
            ++m_sent;
        }
        next += period;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        pollfd wake{m_wake.Get(), POLLIN, 0};
        if (::poll(&wake, 1, static_cast<int>(std::max<long long>(left.count(), 0))) > 0) {
            return;
        }
    }
}
