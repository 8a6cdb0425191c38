#pragma once

#include <cstdint>

#include <QJsonObject>
#include <QString>

// A process as the kernel knows it: its id, when it started (clock ticks since boot) and
// the boot it belongs to. Ids are reused, so the id alone cannot tell whether the process
// that began an update still runs.
struct ProcessIdentity {
    std::int64_t pid = 0;
    std::uint64_t startTicks = 0;
    QString bootId;

    // This process; fields stay empty where /proc does not tell.
    static ProcessIdentity Current();
    // Whether the process still runs: same boot, and the id names a process that started
    // at the same tick.
    bool IsRunning() const;

    QJsonObject ToJson() const;
    // False when `value` is no such object.
    static bool FromJson(const QJsonValue& value, ProcessIdentity& identity);

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};
