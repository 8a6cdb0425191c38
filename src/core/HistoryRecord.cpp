/*
 * Turns an update attempt into JSON parts and folds such parts back into a record. The part
 * writers leave out what is not known, and ToJson lays their results over each other to give one
 * object. Merge goes the other way: it passes the part through the small readers, which accept a
 * missing key and refuse a wrong value, and works on a copy so that a refused part changes
 * nothing. The questions at the end are answered from the merged outcome, the lost-part flag and
 * whether the writing process still runs.
 */
#include "core/HistoryRecord.h"

#include "core/JsonNumber.h"

#include <array>
#include <utility>

#include <QJsonValue>

namespace {

// These keys are the file format, shared by the writers and Merge. Renaming one would not make
// older lines fail in most cases: the readers would take the old field as absent and its value
// would be silently dropped.
const QString kId = QStringLiteral("id");
const QString kFrontEnd = QStringLiteral("front_end");
const QString kAddress = QStringLiteral("address");
const QString kUnitType = QStringLiteral("unit_type");
const QString kVersionBefore = QStringLiteral("version_before");
const QString kImageVersion = QStringLiteral("image_version");
const QString kStarted = QStringLiteral("started");
const QString kProcess = QStringLiteral("process");
const QString kEnded = QStringLiteral("ended");
const QString kOutcome = QStringLiteral("outcome");
const QString kAcceptedBlocks = QStringLiteral("blocks_accepted");
const QString kStatus = QStringLiteral("status");
const QString kError = QStringLiteral("error");
const QString kDuration = QStringLiteral("duration_ms");
const QString kVerify = QStringLiteral("verify");
const QString kVerifyVersion = QStringLiteral("verify_version");
const QString kVerifyNote = QStringLiteral("verify_note");
const QString kPartLost = QStringLiteral("part_lost");

// Unfinished has no entry, so it has no written name: NameOf gives an empty string for it, and
// ReadName cannot produce it from any text.
constexpr std::array kOutcomes = {
    std::pair{HistoryRecord::Outcome::Done, "done"},
    std::pair{HistoryRecord::Outcome::Refused, "refused"},
    std::pair{HistoryRecord::Outcome::Failed, "failed"},
    std::pair{HistoryRecord::Outcome::Aborted, "aborted"},
    std::pair{HistoryRecord::Outcome::ImageDamaged, "image-damaged"},
    std::pair{HistoryRecord::Outcome::Declined, "declined"},
};
// NotAsked is left out in the same way; VerifyPart omits the key instead.
constexpr std::array kVerifies = {
    std::pair{HistoryRecord::Verify::Verified, "verified"},
    std::pair{HistoryRecord::Verify::NotVerified, "not_verified"},
    std::pair{HistoryRecord::Verify::Interrupted, "interrupted"},
};

// Always in UTC with milliseconds, so 14:00:00.250 at +02:00 is written as 12:00:00.250Z.
QString Time(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Each reader takes one field if present and of the right kind; false when it is there
// but wrong.
bool ReadText(const QJsonObject& part, const QString& key, QString& target) {
    const QJsonValue value = part.value(key);
    if (value.isUndefined()) {
        return true;
    }
    // An explicit JSON null is present but not a string, so it is refused, unlike a missing key.
    if (!value.isString()) {
        return false;
    }
    target = value.toString();
    return true;
}

// `max` must fit `Number`, since WholeNumber casts after checking against it. With a max of 255, 7
// is taken, while 256, -1 and 2.5 are refused and leave `target` as it was.
template <typename Number>
bool ReadNumber(const QJsonObject& part, const QString& key, Number& target, double max) {
    const QJsonValue value = part.value(key);
    if (value.isUndefined()) {
        return true;
    }
    const std::optional<Number> number = WholeNumber<Number>(value, max);
    if (!number) {
        return false;
    }
    target = *number;
    return true;
}

// Only true and false count; a number 0 or 1 is refused.
bool ReadFlag(const QJsonObject& part, const QString& key, bool& target) {
    const QJsonValue value = part.value(key);
    if (value.isUndefined()) {
        return true;
    }
    if (!value.isBool()) {
        return false;
    }
    target = value.toBool();
    return true;
}

bool ReadTime(const QJsonObject& part, const QString& key, QDateTime& target) {
    QString text;
    // Absence is tested here because ReadText also returns true for a missing key, and the empty
    // text it leaves would then fail as a time.
    if (!part.contains(key)) {
        return true;
    }
    if (!ReadText(part, key, text)) {
        return false;
    }
    // A text without an offset is read as local time, then brought to UTC like the others.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
    // Only a time that reads back as written: a rewrite of the file keeps every record (a
    // local time late on 9999-12-31 is in the year 10000 in UTC, which cannot be written).
    if (!time.isValid() || QDateTime::fromString(Time(time), Qt::ISODateWithMs) != time) {
        return false;
    }
    target = time;
    return true;
}

// The comparison is exact and case-sensitive: "done" matches, "Done" does not. An unknown name
// makes Merge refuse the whole part, not just this field.
template <typename Enum, std::size_t N>
bool ReadName(const QJsonObject& part, const QString& key,
              const std::array<std::pair<Enum, const char*>, N>& names, Enum& target) {
    QString text;
    if (!part.contains(key)) {
        return true;
    }
    if (!ReadText(part, key, text)) {
        return false;
    }
    for (const auto& [value, name] : names) {
        if (text == QLatin1String(name)) {
            target = value;
            return true;
        }
    }
    return false;
}

// Returns an empty string for a value without an entry, so callers must test for that value before
// writing the name.
template <typename Enum, std::size_t N>
QString NameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
    for (const auto& [v, name] : names) {
        if (v == value) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

} // namespace

QString HistoryRecord::OutcomeName(Outcome outcome) {
    return NameOf(kOutcomes, outcome);
}

QString HistoryRecord::VerifyName(Verify verify) {
    return NameOf(kVerifies, verify);
}

// Each part holds what is known of it: a time or a name that is not there is left out, as
// an empty one could not be read back.
QJsonObject HistoryRecord::StartPart() const {
    QJsonObject part{
        {kId, id},
        {kFrontEnd, frontEnd},
        {kAddress, address},
        {kImageVersion, imageVersion},
        {kProcess, writer.ToJson()},
    };
    if (started.isValid()) {
        part.insert(kStarted, Time(started));
    }
    // Tests whether the type is known, not its value: a type of 0 is written.
    if (unitType) {
        part.insert(kUnitType, *unitType);
    }
    if (!versionBefore.isEmpty()) {
        part.insert(kVersionBefore, versionBefore);
    }
    return part;
}

// The block count and the status are written even when 0, so merging this part replaces whatever
// counts the record held before.
QJsonObject HistoryRecord::EndPart() const {
    QJsonObject part{
        {kId, id},
        {kAcceptedBlocks, static_cast<double>(acceptedBlocks)},
        {kStatus, static_cast<double>(status)},
    };
    if (ended.isValid()) {
        part.insert(kEnded, Time(ended));
    }
    // Writing Unfinished would give an empty name, which ReadName refuses, and the whole line
    // would be lost on reading.
    if (outcome != Outcome::Unfinished) {
        part.insert(kOutcome, OutcomeName(outcome));
    }
    if (!errorText.isEmpty()) {
        part.insert(kError, errorText);
    }
    // A duration of 0 is written as well, since only an unset one is unknown.
    if (durationMs) {
        part.insert(kDuration, static_cast<double>(*durationMs));
    }
    return part;
}

QJsonObject HistoryRecord::VerifyPart() const {
    QJsonObject part{{kId, id}};
    if (verify != Verify::NotAsked) {
        part.insert(kVerify, VerifyName(verify));
    }
    if (!verifyVersion.isEmpty()) {
        part.insert(kVerifyVersion, verifyVersion);
    }
    if (!verifyNote.isEmpty()) {
        part.insert(kVerifyNote, verifyNote);
    }
    return part;
}

QJsonObject HistoryRecord::ToJson() const {
    QJsonObject all = StartPart();
    // Inserting replaces a key that is already there, so the id carried by each part appears once.
    const auto take = [&all](const QJsonObject& part) {
        for (auto it = part.begin(); it != part.end(); ++it) {
            all.insert(it.key(), it.value());
        }
    };
    // Whatever of the other parts was read, even without the part's main field: a rewrite
    // keeps what the file held.
    if (outcome != Outcome::Unfinished || ended.isValid() || acceptedBlocks != 0 || status != 0 ||
        !errorText.isEmpty() || durationMs) {
        // If only an error text was read, this also adds a block count and status of 0. Those
        // equal the defaults, so the record reads back the same.
        take(EndPart());
    }
    if (verify != Verify::NotAsked || !verifyVersion.isEmpty() || !verifyNote.isEmpty()) {
        take(VerifyPart());
    }
    // Kept through a rewrite: the damaged line that told it goes.
    if (partLost) {
        all.insert(kPartLost, true);
    }
    return all;
}

// Fields the part lacks keep their earlier values and fields it has replace them, so the order of
// merging matters. The id is taken over without comparing it with the one held: the caller must
// pick the right record first, as HistoryReader does by its id map.
bool HistoryRecord::Merge(const QJsonObject& part) {
    constexpr double kMaxBlocks = 1 << 16;
    constexpr double kMaxStatus = 999;
    constexpr double kMaxInteger = 9007199254740992.0; // 2^53: exact in a JSON number
    HistoryRecord next = *this;
    // The readers fill plain numbers, not optionals. These stand in for the optional fields and
    // are copied back only when the key is there; otherwise an unknown value would turn into a
    // known 0.
    int unitTypeValue = next.unitType.value_or(0);
    std::int64_t duration = next.durationMs.value_or(0);
    // The empty test is what makes the id required, as ReadText accepts a missing one. A record
    // that already has an id passes even if the part has none.
    bool ok = ReadText(part, kId, next.id) && !next.id.isEmpty() &&
              ReadText(part, kFrontEnd, next.frontEnd) && ReadText(part, kAddress, next.address) &&
              ReadNumber(part, kUnitType, unitTypeValue, 0xFF) &&
              ReadText(part, kVersionBefore, next.versionBefore) &&
              ReadText(part, kImageVersion, next.imageVersion) &&
              ReadTime(part, kStarted, next.started) && ReadTime(part, kEnded, next.ended) &&
              ReadName(part, kOutcome, kOutcomes, next.outcome) &&
              ReadNumber(part, kAcceptedBlocks, next.acceptedBlocks, kMaxBlocks) &&
              ReadNumber(part, kStatus, next.status, kMaxStatus) &&
              ReadText(part, kError, next.errorText) &&
              ReadNumber(part, kDuration, duration, kMaxInteger) &&
              ReadName(part, kVerify, kVerifies, next.verify) &&
              ReadText(part, kVerifyVersion, next.verifyVersion) &&
              ReadText(part, kVerifyNote, next.verifyNote) &&
              ReadFlag(part, kPartLost, next.partLost);
    if (ok && part.contains(kProcess)) {
        ok = ProcessIdentity::FromJson(part.value(kProcess), next.writer);
    }
    if (!ok) {
        return false;
    }
    if (part.contains(kUnitType)) {
        next.unitType = unitTypeValue;
    }
    if (part.contains(kDuration)) {
        next.durationMs = duration;
    }
    *this = std::move(next);
    return true;
}

// The outcome is tested first, so a finished attempt costs no look into /proc.
bool HistoryRecord::IsRunning() const {
    return outcome == Outcome::Unfinished && writer.IsRunning();
}

// For an unfinished attempt whose process is gone, partLost decides between this and EndUnknown,
// so both are never true for the same state. Without a valid start time and with no part lost,
// neither is true.
bool HistoryRecord::WasCut() const {
    return outcome == Outcome::Unfinished && !partLost && started.isValid() && !writer.IsRunning();
}

bool HistoryRecord::EndUnknown() const {
    return outcome == Outcome::Unfinished && partLost && !writer.IsRunning();
}

// Goes by the outcome alone: an aborted or failed attempt with 0 accepted blocks still gives
// false.
bool HistoryRecord::SentNothing() const {
    return outcome == Outcome::Declined || outcome == Outcome::ImageDamaged;
}
