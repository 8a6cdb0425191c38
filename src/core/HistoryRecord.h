#pragma once

#include "core/ProcessIdentity.h"

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One update attempt as the history keeps it. It is written in parts, one JSON line each,
// all with the attempt's id: what was known as the first block went out, how the transfer
// ended, and how a check of the unit afterwards went. Read back, the parts are merged in
// file order. An attempt that never got its end was cut (or still runs).
struct HistoryRecord {
    enum class Outcome {
        Unfinished, // no end written
        Done,       // every block accepted
        Refused,    // the unit answered a block with a status other than 200 or 204
        Failed,     // the client reported an error (no answer, a time-out, ...)
        Aborted,    // the user's deliberate abort
        // Nothing sent: the payload built into the program is not the one the build hashed.
        ImageDamaged,
        Declined, // the user said no before the first block: nothing was sent
    };
    enum class Verify { NotAsked, Verified, NotVerified, Interrupted };

    QString id;
    QString frontEnd; // "window" or "terminal"
    QString address;  // dotted decimal
    std::optional<int> unitType;
    QString versionBefore; // "Ver.1.20"; empty when the search did not say
    QString imageVersion;
    QDateTime started; // UTC
    ProcessIdentity writer;

    QDateTime ended; // invalid while unfinished
    Outcome outcome = Outcome::Unfinished;
    std::uint32_t acceptedBlocks = 0;
    std::uint32_t status = 0; // of the last request
    QString errorText;
    std::optional<std::int64_t> durationMs;

    Verify verify = Verify::NotAsked;
    QString verifyVersion; // what the unit last answered with
    QString verifyNote;    // why it was not taken as proof

    // A later part of it is in the file, but cut short (a full disk): whatever it said,
    // its end may have been written.
    bool partLost = false;

    // The parts as written, each with the id.
    QJsonObject StartPart() const;
    QJsonObject EndPart() const;
    QJsonObject VerifyPart() const;
    // Everything known, as one line (a trimmed file keeps attempts so).
    QJsonObject ToJson() const;

    // Takes the fields `part` carries. False, with the record unchanged, when one of them
    // has the wrong type or value.
    bool Merge(const QJsonObject& part);

    // Begun, unfinished, no part lost and its process gone: the transfer was cut.
    bool WasCut() const;
    // Unfinished as far as the file tells, but a part after its start was cut short (the
    // end, as a rule, on a full disk): it may have finished or not.
    bool EndUnknown() const;
    // Ended before the first block went out (declined, a damaged image): the unit was
    // left as it was.
    bool SentNothing() const;
    bool IsRunning() const;

    static QString OutcomeName(Outcome outcome);
    static QString VerifyName(Verify verify);

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};
