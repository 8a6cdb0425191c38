#include "platform/systembus/SleepInhibitor.h"

#include "platform/AddressText.h"
#include "platform/TerminalText.h"
#include "platform/Texts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QScopeGuard>

namespace platform {
namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// Where the system bus is when the environment does not say, as libdbus has it.
const QString kDefaultAddress = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");
const QString kConnectionName = QStringLiteral("zel-sleep-lock");

QString SystemBusAddress() {
    const QString set = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return set.isEmpty() ? kDefaultAddress : set;
}

// The socket of an address that is one socket path alone ("unix:path=PATH"); empty for
// any other address, which libdbus reads.
QString PlainSocketPath(const QString& address) {
    const QString transport = QStringLiteral("unix:path=");
    const bool plain = address.startsWith(transport) && !address.contains(u',') &&
                       !address.contains(u';') && !address.contains(u'%');
    return plain ? address.mid(transport.size()) : QString();
}

// libdbus says "Failed to connect to socket PATH: REASON"; the path and the reason are what
// the user needs.
QString NoBusDetail(const QString& message) {
    const QString said = QStringLiteral("Failed to connect to socket ");
    return message.startsWith(said) ? message.mid(said.size()) : message;
}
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
    const QString address = SystemBusAddress();
    // Qt D-Bus starts a thread of its own at the first connection; a bus whose socket is not
    // there, as in a container, needs none.
    const QString socket = PlainSocketPath(address);
    struct stat status {};
    if (!socket.isEmpty() && ::stat(QFile::encodeName(socket).constData(), &status) != 0) {
        Warn(SleepLockFailure::Kind::NoBus,
             socket + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The system bus's own connection (QDBusConnection::systemBus) registers with the bus
    // before it returns, and waits without a limit for a daemon that takes the connection
    // and then says nothing, a hung one. A connection as to a peer does not wait, and the
    // registration (Hello) is then a call of ours, with the time limit of every call here.
    const QDBusConnection bus = QDBusConnection::connectToPeer(address, kConnectionName);
    // It serves this request alone: the lock lives on in its descriptor.
    const auto drop = qScopeGuard([] { QDBusConnection::disconnectFromPeer(kConnectionName); });
    if (!bus.isConnected()) {
        Warn(SleepLockFailure::Kind::NoBus, NoBusDetail(bus.lastError().message()));
        return;
    }
    const QDBusMessage hello =
        bus.call(QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("Hello")),
                 QDBus::Block, static_cast<int>(m_timeout.count()));
    if (hello.type() != QDBusMessage::ReplyMessage) {
        if (QDBusError(hello).type() == QDBusError::NoReply) {
            Warn(SleepLockFailure::Kind::BusSilent);
        } else {
            Warn(SleepLockFailure::Kind::NoBus, hello.errorMessage());
        }
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:shutdown") << QStringLiteral("zel-updater") << why
         << QStringLiteral("block");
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
    if (std::exchange(m_warned, true) || !m_warn) {
        return;
    }
    m_warn(SleepLockFailure{kind, detail});
}

} // namespace platform
