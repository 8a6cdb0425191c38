#pragma once

#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <functional>

#include <QString>

namespace platform {

class TerminalText;

// Why no lock against sleep could be had. `detail` is the bus's or logind's own words.
struct SleepLockFailure {
    enum class Kind { BusSilent, NoBus, NotGranted, NoDescriptor };
    Kind kind = Kind::NoBus;
    QString detail;

    // The reason in the language of `text`, on one line.
    QString Describe(const TerminalText& text) const;
};

// Keeps the computer from sleeping or shutting down while blocks are being sent: either
// would leave the unit with part of an image. systemd-logind grants this as an inhibitor
// lock on the system bus, held for as long as the descriptor it hands out stays open.
// Without a system bus or logind (a container, another init) the transfer goes on all the
// same, and the user is told once.
class SleepInhibitor {
public:
    // Long enough for the bus and logind, which answer at once; short enough that a bus or
    // a logind that hangs holds the first block back only a little: about this for the
    // bus's first answer, and this again for logind's.
    static constexpr std::chrono::milliseconds kCallTimeout{500};

    // `warn` gets the reason when no lock can be had, at most once, for one line to show.
    explicit SleepInhibitor(std::function<void(const SleepLockFailure&)> warn,
                            std::chrono::milliseconds timeout = kCallTimeout);
    ~SleepInhibitor();
    Q_DISABLE_COPY_MOVE(SleepInhibitor)

    // Asks logind for the lock, giving `why` as the reason that a logout dialog shows.
    void Hold(const QString& why);
    // Lets it go: closes the descriptor.
    void Release();
    bool Held() const { return m_lock.Valid(); }

    // The reason given for an update of the unit at `address` (host order), in the
    // language of the catalogs installed.
    static QString Reason(std::uint32_t address);

private:
    void Warn(SleepLockFailure::Kind kind, const QString& detail = {});

    std::function<void(const SleepLockFailure&)> m_warn;
    std::chrono::milliseconds m_timeout;
    bool m_warned = false;
    UniqueFd m_lock;
};

} // namespace platform
