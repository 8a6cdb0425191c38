/*
 * Takes a logind lock that blocks sleep and shutdown, and keeps it for as long as its file
 * descriptor stays open. Hold probes the bus, connects through Qt, calls Inhibit and copies the
 * descriptor from the reply, in that order; the first step to fail goes to Warn and ends the
 * attempt without a lock. Hold returns nothing, so a caller learns of a failure only through the
 * warn callback, which hears of the first one alone.
 */
#include "platform/SleepInhibitor.h"

#include "platform/AddressText.h"
#include "platform/SystemBusProbe.h"
#include "platform/TerminalText.h"
#include "platform/Texts.h"

#include <fcntl.h>
#include <utility>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace platform {
namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

QString SleepLockFailure::Describe(const TerminalText& text) const {
    QString reason;
    switch (kind) {
    case Kind::BusSilent:
        reason = text.Tr(Text::SleepBusSilent);
        break;
    case Kind::NoBus:
        reason = text.Tr(Text::SleepNoBus).arg(detail);
        break;
    case Kind::NotGranted:
        reason = text.Tr(Text::SleepNotGranted).arg(detail);
        break;
    case Kind::NoDescriptor:
        reason = text.Tr(Text::SleepNoDescriptor);
        break;
    }
    // The detail may carry line breaks from the bus's own message; as spaces they keep the reason
    // on one line.
    return reason.replace(u'\n', u' ');
}

SleepInhibitor::SleepInhibitor(std::function<void(const SleepLockFailure&)> warn,
                               std::chrono::milliseconds timeout)
    : m_warn(std::move(warn)), m_timeout(timeout) {}

SleepInhibitor::~SleepInhibitor() {
    Release();
}

QString SleepInhibitor::Reason(std::uint32_t address) {
    return Tr(Text::SleepLockReason).arg(AddressText(address));
}

void SleepInhibitor::Hold(const QString& why) {
    if (Held()) {
        return;
    }
    // Qt D-Bus would wait for ever on a daemon that hangs, and needs not start its thread
    // for a bus that is not there.
    const SystemBusProbe probe = ProbeSystemBus(m_timeout);
    // Answers and Unknown both go on: an address that could not be probed is left for Qt to try.
    if (probe.state == SystemBusProbe::State::Silent) {
        Warn(SleepLockFailure::Kind::BusSilent);
        return;
    }
    if (probe.state == SystemBusProbe::State::Absent) {
        Warn(SleepLockFailure::Kind::NoBus, QString::fromLocal8Bit(probe.detail));
        return;
    }
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        Warn(SleepLockFailure::Kind::NoBus, bus.lastError().message());
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    // Inhibit takes what, who, why and mode; "block" refuses sleep and shutdown while the lock
    // lives, where "delay" would only put them off.
    call << QStringLiteral("sleep:shutdown") << QStringLiteral("zel-updater") << why
         << QStringLiteral("block");
    // The time limit starts afresh here; what the probe used is not taken off.
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(m_timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        Warn(SleepLockFailure::Kind::NotGranted, reply.errorMessage());
        return;
    }
    const QList<QVariant> answer = reply.arguments();
    const auto fd = answer.isEmpty() ? QDBusUnixFileDescriptor()
                                     : qvariant_cast<QDBusUnixFileDescriptor>(answer.front());
    // Our own copy: the reply's goes with it.
    const int own = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
    if (own < 0) {
        Warn(SleepLockFailure::Kind::NoDescriptor);
        return;
    }
    m_lock.Reset(own);
}

void SleepInhibitor::Release() {
    m_lock.Reset();
}

void SleepInhibitor::Warn(SleepLockFailure::Kind kind, const QString& detail) {
    // The flag is set even without a callback, and Release does not clear it.
    if (std::exchange(m_warned, true) || !m_warn) {
        return;
    }
    m_warn(SleepLockFailure{kind, detail});
}

} // namespace platform
