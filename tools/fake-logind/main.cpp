// zel-fake-logind: stands in for systemd-logind on a private bus, for the tests. It owns
// org.freedesktop.login1 and answers Manager.Inhibit as logind does, with a descriptor: the
// write end of a pipe whose read end it watches, so it sees the caller let the lock go.
//
//   usage: zel-fake-logind --address=BUS [--delay-ms=N]
//
// --delay-ms holds each answer back, as a logind that hangs would. One flushed line per
// event on stdout (`why` percent-encoded, so that no value holds a space):
//   ready name=org.freedesktop.login1
//   inhibit id=1 what=sleep:shutdown who=zel-updater mode=block why=Updating%20the...
//   released id=1
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

void Log(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// One lock handed out: the read end of its pipe, watched for the caller's close.
class Lock {
public:
    Lock(int id, int readEnd) : m_id(id), m_readEnd(readEnd) {}
    ~Lock() { ::close(m_readEnd); }
    Q_DISABLE_COPY_MOVE(Lock)

    // Once every copy of the write end is closed, the read end gives end of file.
    void Watch(QObject* context) {
        m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, context, [this] {
            char byte = 0;
            const ssize_t n = ::read(m_readEnd, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                m_notifier->setEnabled(false);
                Log(QStringLiteral("released id=%1").arg(m_id));
            }
        });
    }

private:
    int m_id;
    int m_readEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class Manager final : public QDBusVirtualObject {
public:
    explicit Manager(int delayMs) : m_delayMs(delayMs) {}

    QString introspect(const QString& /*path*/) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.login1.Manager\">"
            "<method name=\"Inhibit\"><arg name=\"what\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"who\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"why\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"mode\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"fd\" type=\"h\" direction=\"out\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface || message.member() != QLatin1String("Inhibit") ||
            message.signature() != QLatin1String("ssss")) {
            return false;
        }
        const QList<QVariant> args = message.arguments();
        const int id = ++m_lastId;
        Log(QStringLiteral("inhibit id=%1 what=%2 who=%3 mode=%4 why=%5")
                .arg(id)
                .arg(args[0].toString(), args[1].toString(), args[3].toString(),
                     QString::fromLatin1(QUrl::toPercentEncoding(args[2].toString()))));
        if (m_delayMs > 0) {
            QThread::msleep(static_cast<unsigned long>(m_delayMs));
        }
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no pipe")));
            return true;
        }
        auto lock = std::make_unique<Lock>(id, ends[0]);
        lock->Watch(this);
        m_locks[id] = std::move(lock);
        {
            // The reply holds a copy of the write end until it has gone out; then only
            // the caller has one.
            const QDBusMessage reply =
                message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
            ::close(ends[1]);
            connection.send(reply);
        }
        return true;
    }

private:
    int m_delayMs;
    int m_lastId = 0;
    std::map<int, std::unique_ptr<Lock>> m_locks;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption address(QStringLiteral("address"), {}, QStringLiteral("BUS"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), {}, QStringLiteral("N"), "0");
    parser.addOptions({address, delay});
    parser.process(app);
    if (!parser.isSet(address)) {
        std::fprintf(stderr, "usage: zel-fake-logind --address=BUS [--delay-ms=N]\n");
        return 2;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(parser.value(address), QStringLiteral("fake-logind"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "zel-fake-logind: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    if (!QDBusUnixFileDescriptor::isSupported() ||
        !bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing)) {
        std::fprintf(stderr, "zel-fake-logind: the bus passes no descriptors\n");
        return 1;
    }
    Manager manager(parser.value(delay).toInt());
    if (!bus.registerVirtualObject(kPath, &manager) || !bus.registerService(kService)) {
        std::fprintf(stderr, "zel-fake-logind: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Log(QStringLiteral("ready name=%1").arg(kService));
    return QCoreApplication::exec();
}
