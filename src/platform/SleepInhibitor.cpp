/*
 * Takes a logind inhibitor lock over the system bus and keeps the descriptor that stands for it.
 * Hold probes the bus, connects through Qt, calls Inhibit and duplicates the descriptor in the
 * reply; a failure on the way leaves m_lockFd at -1 and goes to Warn, so the caller carries on
 * without the lock. Release, also run by the destructor, closes the descriptor.
 */
#include "platform/SleepInhibitor.h"

#include "platform/AddressText.h"
#include "platform/SystemBusProbe.h"

#include <fcntl.h>
#include <unistd.h>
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

SleepInhibitor::SleepInhibitor(std::function<void(const QString&)> warn,
                               std::chrono::milliseconds timeout)
    : m_warn(std::move(warn)), m_timeout(timeout) {}

SleepInhibitor::~SleepInhibitor() {
    Release();
}

QString SleepInhibitor::Reason(std::uint32_t address) {
    return QStringLiteral("Updating the firmware of the base unit at %1; cut short, the unit "
                          "would be left with part of an image")
        .arg(AddressText(address));
}

void SleepInhibitor::Hold(const QString& why) {
    // A second Hold keeps the first lock and its reason; after Release or a failure, Hold asks
    // again.
    if (Held()) {
        return;
    }
    // Qt D-Bus would wait for ever on a daemon that hangs, and needs not start its thread
    // for a bus that is not there.
    const SystemBusProbe probe = ProbeSystemBus(m_timeout);
    if (probe.state == SystemBusProbe::State::Silent) {
        Warn(QStringLiteral("the system bus does not answer"));
        return;
    }
    if (probe.state == SystemBusProbe::State::Absent) {
        Warn(QStringLiteral("no system bus (%1)").arg(QString::fromLocal8Bit(probe.detail)));
        return;
    }
    // Reached for Answers and also for Unknown, where the probe could not test the address and Qt
    // has to try it.
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        Warn(QStringLiteral("no system bus (%1)").arg(bus.lastError().message()));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    // The arguments are what, who, why and mode; "block" refuses the action while the lock is
    // held, where "delay" would only postpone it.
    call << QStringLiteral("sleep:shutdown") << QStringLiteral("zel-updater") << why
         << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(m_timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        Warn(QStringLiteral("logind did not grant it (%1)").arg(reply.errorMessage()));
        return;
    }
    const QList<QVariant> answer = reply.arguments();
    // An empty reply, or a value of another type, yields an invalid descriptor object, which
    // becomes -1 below.
    const auto fd = answer.isEmpty() ? QDBusUnixFileDescriptor()
                                     : qvariant_cast<QDBusUnixFileDescriptor>(answer.front());
    // Our own copy: the reply's goes with it.
    const int own = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
    if (own < 0) {
        Warn(QStringLiteral("logind's answer held no descriptor"));
        return;
    }
    m_lockFd = own;
}

void SleepInhibitor::Release() {
    if (m_lockFd >= 0) {
        ::close(std::exchange(m_lockFd, -1));
    }
}

void SleepInhibitor::Warn(const QString& why) {
    // The flag is set even when there is no callback to tell.
    if (std::exchange(m_warned, true) || !m_warn) {
        return;
    }
    m_warn(QString(why).replace(u'\n', u' '));
}

} // namespace platform
