#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

class Interruption;

// After the last block: probes the unit's address until its answer proves that it took
// the image, or the time is up. A unit may still answer from its old firmware before it
// restarts, so an answer proves something only when it comes after the unit has visibly
// restarted (it stopped answering, then answered again), or when it names a version other
// than the one the unit had before the update. Such an answer verifies the update when it
// comes from a base unit with the image's version or later.
class UpdateVerifier {
public:
    // PortInUse: another program holds the finder's port, where the unit answers, so no
    // answer could come; nothing was sent.
    enum class End { Verified, NotVerified, Interrupted, PortInUse };

    // One probe per period, so that even a short restart shows as silence.
    static constexpr std::chrono::milliseconds kProbePeriod{250};
    // Probes in a row that get no answer before the unit counts as having stopped
    // answering: one lost datagram, or one slow answer, is no restart.
    static constexpr int kSilentProbes = 2;

    explicit UpdateVerifier(const Interruption& interruption,
                            std::chrono::milliseconds probePeriod = kProbePeriod);

    // `before` is the version the unit reported before the update.
    End Run(std::uint32_t address, std::uint16_t imageVersion, std::uint16_t before,
            std::chrono::milliseconds limit);

    // The version the unit last answered with, whatever it was.
    std::optional<std::uint16_t> Heard() const { return m_heard; }
    // Whether the unit stopped answering at some point of the wait.
    bool WentSilent() const { return m_silent; }

private:
    const Interruption& m_interruption;
    std::chrono::milliseconds m_probePeriod;
    std::optional<std::uint16_t> m_heard;
    bool m_silent = false;
};
