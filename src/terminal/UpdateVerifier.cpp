#include "terminal/UpdateVerifier.h"

#include "discovery/DiscoveryDatagram.h"
#include "discovery/FinderSocket.h"
#include "terminal/Interruption.h"

#include <algorithm>
#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the wait looks for answers and for Ctrl+C.
constexpr milliseconds kLook{10};

} // namespace

UpdateVerifier::UpdateVerifier(const Interruption& interruption, milliseconds probePeriod)
    : m_interruption(interruption), m_probePeriod(probePeriod) {}

UpdateVerifier::End UpdateVerifier::Run(std::uint32_t address, std::uint16_t imageVersion,
                                        std::uint16_t before, milliseconds limit) {
    // The finder's port, as the unit answers there; the search before has given it back.
    const FinderSocket socket(DiscoveryDatagram::kFinderPort);
    if (socket.OpenError() == EADDRINUSE) {
        return End::PortInUse;
    }
    const DiscoveryDatagram::Datagram probe =
        DiscoveryDatagram::BuildProbe(DiscoveryDatagram::kAcceptBaseUnit);
    const Clock::time_point deadline = Clock::now() + limit;
    int unanswered = 0;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        const Clock::time_point periodEnd = std::min(now + m_probePeriod, deadline);
        errno = 0;
        const ssize_t sent = socket.SendTo(probe, address, DiscoveryDatagram::kUnitPort);
        // A host that no longer answers its neighbours is silent too.
        const bool probed = sent == static_cast<ssize_t>(probe.size()) || errno == EHOSTUNREACH;
        bool answered = false;
        for (;;) {
            DiscoveryDatagram::Datagram reply{};
            std::uint32_t sender = 0;
            for (ssize_t n = socket.ReceiveFrom(reply, sender); n >= 0;
                 n = socket.ReceiveFrom(reply, sender)) {
                const auto parsed = n == static_cast<ssize_t>(reply.size())
                                        ? DiscoveryDatagram::ParseReply(reply)
                                        : std::nullopt;
                if (sender != address || !parsed ||
                    parsed->unitType != DiscoveryDatagram::kBaseUnit) {
                    continue;
                }
                answered = true;
                m_heard = parsed->version;
                const bool proves = m_silent || parsed->version != before;
                if (proves && parsed->version >= imageVersion) {
                    return End::Verified;
                }
            }
            const auto left = std::chrono::ceil<milliseconds>(periodEnd - Clock::now());
            if (left.count() <= 0) {
                break;
            }
            if (m_interruption.Wait(std::min(left, kLook))) {
                return End::Interrupted;
            }
        }
        unanswered = answered ? 0 : unanswered + (probed ? 1 : 0);
        m_silent = m_silent || unanswered >= kSilentProbes;
    }
    return m_interruption.Requested() ? End::Interrupted : End::NotVerified;
}
