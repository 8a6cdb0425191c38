#include "core/ProcessIdentity.h"

#include "core/JsonNumber.h"

#include <limits>

#include <QFile>
#include <QJsonValue>

namespace {

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(4096);
}

// Field 22 of /proc/PID/stat: the start time. The command name before it may hold spaces
// and parentheses, so counting starts after its closing one.
std::uint64_t StartTicks(const QString& pid) {
    const QByteArray stat = ReadSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return 0;
    }
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr qsizetype kStartTimeAfterName = 19; // fields 3 (state) to 22
    if (fields.size() <= kStartTimeAfterName) {
        return 0;
    }
    bool ok = false;
    const std::uint64_t ticks = fields[kStartTimeAfterName].toULongLong(&ok);
    return ok ? ticks : 0;
}

QString BootId() {
    return QString::fromLatin1(ReadSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")))
        .trimmed();
}

} // namespace

ProcessIdentity ProcessIdentity::Current() {
    ProcessIdentity identity;
    // The id as this /proc counts it, which in a pid namespace of its own need not be
    // getpid()'s; readers look it up in the same /proc.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self"));
    bool ok = false;
    const qint64 pid = self.section(u'/', -1).toLongLong(&ok);
    if (!ok || pid <= 0) {
        return identity;
    }
    identity.pid = pid;
    identity.startTicks = StartTicks(QString::number(pid));
    identity.bootId = BootId();
    return identity;
}

bool ProcessIdentity::IsRunning() const {
    if (pid <= 0 || startTicks == 0 || bootId.isEmpty() || bootId != BootId()) {
        return false;
    }
    return StartTicks(QString::number(pid)) == startTicks;
}

QJsonObject ProcessIdentity::ToJson() const {
    return QJsonObject{
        {QStringLiteral("pid"), static_cast<double>(pid)},
        {QStringLiteral("start"), static_cast<double>(startTicks)},
        {QStringLiteral("boot"), bootId},
    };
}

bool ProcessIdentity::FromJson(const QJsonValue& value, ProcessIdentity& identity) {
    // A damaged file may hold any number: each is bounded before it becomes an integer.
    constexpr double kMaxPid = std::numeric_limits<std::int32_t>::max(); // pid_t
    constexpr double kMaxTicks = 9007199254740992.0; // 2^53: exact in a JSON number
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject object = value.toObject();
    const auto pid = WholeNumber<std::int64_t>(object.value(QStringLiteral("pid")), kMaxPid);
    const auto start = WholeNumber<std::uint64_t>(object.value(QStringLiteral("start")), kMaxTicks);
    const QJsonValue boot = object.value(QStringLiteral("boot"));
    if (!pid || !start || !boot.isString()) {
        return false;
    }
    identity.pid = *pid;
    identity.startTicks = *start;
    identity.bootId = boot.toString();
    return true;
}
