#include "support/FakeLogind.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>

namespace zeltest {
namespace {

using namespace std::chrono_literals;

// A bus for this test alone: anyone may own any name and call anything, and descriptors
// pass, as on the system bus for logind.
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

} // namespace

FakeLogind::FakeLogind(const std::vector<std::string>& options, bool logind) {
    if (!m_dir.isValid()) {
        return;
    }
    const QString socket = m_dir.filePath(QStringLiteral("system_bus_socket"));
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QString::fromLatin1(kConfig).arg(socket).toUtf8()) < 0) {
        return;
    }
    // Closing flushes QFile's buffer, so the daemon started below reads a complete configuration.
    file.close();
    m_address = "unix:path=" + socket.toStdString();
    // The daemon prints its address once it listens.
    m_bus = std::make_unique<Subprocess>(std::vector<std::string>{
        "dbus-daemon", "--nofork", "--print-address", "--config-file=" + config.toStdString()});
    if (!m_bus->Started() ||
        !m_bus->WaitForLine([](const std::string& l) { return l.starts_with("unix:"); }, 10s)) {
        std::fprintf(stderr, "dbus-daemon did not start (is it installed?)\n");
        return;
    }
    // A bus alone counts as ready. m_logind stays null, so Said() answers false and Lines() comes
    // back empty.
    if (!logind) {
        m_ready = true;
        return;
    }
    const char* tool = std::getenv("ZEL_FAKE_LOGIND");
    std::vector<std::string> argv{tool != nullptr ? tool : "zel-fake-logind",
                                  "--address=" + m_address};
    argv.insert(argv.end(), options.begin(), options.end());
    m_logind = std::make_unique<Subprocess>(argv);
    m_ready =
        m_logind->Started() &&
        m_logind->WaitForLine([](const std::string& l) { return l.starts_with("ready"); }, 10s)
            .has_value();
    if (!m_ready) {
        std::fprintf(stderr, "zel-fake-logind did not start:\n");
        for (const std::string& line : m_logind->Lines()) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
    }
}

FakeLogind::~FakeLogind() {
    m_logind.reset();
    if (m_bus) {
        m_bus->Stop();
    }
}

bool FakeLogind::Said(const std::string& text, std::chrono::milliseconds timeout) {
    if (!m_logind) {
        return false;
    }
    const auto has = [&](const std::string& line) { return line.find(text) != std::string::npos; };
    // Lines that an earlier call already read come first, so text found there costs no waiting.
    // Only then does the timeout start to run.
    for (const std::string& line : m_logind->Lines()) {
        if (has(line)) {
            return true;
        }
    }
    return m_logind->WaitForLine(has, timeout).has_value();
}

std::vector<std::string> FakeLogind::Lines(std::chrono::milliseconds quiet) {
    if (!m_logind) {
        return {};
    }
    // The quiet time starts anew with each line: at 100 ms, lines that come 50 ms apart are all
    // collected, and the call takes longer than 100 ms in total.
    while (m_logind->ReadLine(quiet)) {
    }
    return m_logind->Lines();
}

SilentBus::SilentBus() : m_path(m_dir.filePath(QStringLiteral("bus")).toStdString()) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, which the copy below includes: with Linux's
    // 108-byte sun_path, 107 characters fit and 108 do not.
    if (!m_dir.isValid() || m_path.size() >= sizeof where.sun_path) {
        return;
    }
    std::memcpy(where.sun_path, m_path.c_str(), m_path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Listening is enough: the kernel completes each connection, and nobody ever reads it.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
        ::listen(fd, 16) == 0) {
        // m_fd is set only once the socket listens, so Ready() stays false after a failure in any
        // step.
        m_fd = fd;
    } else if (fd >= 0) {
        ::close(fd);
    }
}

SilentBus::~SilentBus() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

} // namespace zeltest

namespace zeltest {

::testing::AssertionResult FakeLogind::HoldsOneLockFor(const std::string& address) {
    const std::vector<std::string> lines = Lines();
    // Exactly two lines are required, so a second lock or a release already logged fails the check
    // too. The test also protects the access to lines[1] below.
    if (lines.size() != 2) {
        return ::testing::AssertionFailure()
               << lines.size() << " lines, not the greeting and one call";
    }
    const std::string call = "inhibit id=1 what=sleep:shutdown who=zel-updater mode=block "
                             "why=Updating%20the%20firmware%20of%20the%20base%20unit%20at%20" +
                             address;
    if (!lines[1].starts_with(call)) {
        return ::testing::AssertionFailure() << lines[1];
    }
    return ::testing::AssertionSuccess();
}

} // namespace zeltest
