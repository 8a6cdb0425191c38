/*
 * Turns history problems, damaged lines and unfinished attempts into text in the language of the
 * caller's TerminalText. The kind or state picks a message, and a path, line number, address,
 * start time or version fills its placeholders. The functions keep no state and print nothing; the
 * caller decides where the text goes.
 */
#include "core/HistoryNotices.h"

#include "core/HistoryReader.h"

#include <cstring>

namespace {

using platform::Text;

QString Path(const HistoryProblem& problem) {
    return QString::fromStdString(problem.path);
}

} // namespace

QString HistoryProblemText(const HistoryProblem& problem, const platform::TerminalText& text) {
    using Kind = HistoryProblem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return {};
    // The path is empty or relative here, so the message goes without it.
    case Kind::NoPlace:
        return text.Tr(Text::HistoryNoPlace);
    case Kind::System:
        // The system's own words, in the locale's language where the system has them.
        return Path(problem) + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(problem.error));
    case Kind::SymbolicLink:
        return text.Tr(Text::HistorySymbolicLink).arg(Path(problem));
    case Kind::OtherUser:
        return text.Tr(Text::HistoryOtherUser).arg(Path(problem));
    case Kind::NotRegularFile:
        return text.Tr(Text::HistoryNotRegularFile).arg(Path(problem));
    case Kind::ReplacedTooOften:
        return text.Tr(Text::HistoryReplacedTooOften).arg(Path(problem));
    }
    return {};
}

QString HistoryDamageText(const HistoryDamage& damage, const platform::TerminalText& text) {
    using Kind = HistoryDamage::Kind;
    const QString line = QString::number(damage.line);
    switch (damage.kind) {
    case Kind::NotAnObject:
        return text.Tr(Text::HistoryLineNotAnObject).arg(line);
    case Kind::NoId:
        return text.Tr(Text::HistoryLineNoId).arg(line);
    case Kind::WrongField:
        return text.Tr(Text::HistoryLineWrongField).arg(line);
    // The limit is shown in units of 1024 bytes, rounded down: 65536 would read 64.
    case Kind::TooLong:
        return text.Tr(Text::HistoryLineTooLong)
            .arg(line, QString::number(HistoryReader::kLongestLine / 1024));
    case Kind::CutShort:
        return text.Tr(Text::HistoryLineCutShort).arg(line);
    }
    return {};
}

// An attempt that is not EndUnknown is worded as cut without asking WasCut, so pass only attempts
// that UnfinishedAttempts would select.
QString UnfinishedNotice(const HistoryRecord& attempt, const platform::TerminalText& text) {
    // The start is shown in local time: 01:00:03 UTC reads 10:00:03 at UTC+9. An invalid time gets
    // its own wording.
    const QString started = attempt.started.isValid()
                                ? text.Tr(Text::StartedAt)
                                      .arg(attempt.started.toLocalTime().toString(
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                : text.Tr(Text::StartedAtUnknownTime);
    if (attempt.EndUnknown()) {
        const QString version =
            attempt.imageVersion.isEmpty() ? QStringLiteral("?") : attempt.imageVersion;
        if (attempt.address.isEmpty()) {
            return text.Tr(Text::MayNotHaveFinishedOfUnit).arg(started, version);
        }
        // One arg call fills all three places in a single pass, so a percent sequence inside the
        // address is not taken for a placeholder.
        return text.Tr(Text::MayNotHaveFinishedAtAddress).arg(attempt.address, started, version);
    }
    if (attempt.address.isEmpty()) {
        return text.Tr(Text::CutOfUnit).arg(started);
    }
    return text.Tr(Text::CutAtAddress).arg(attempt.address, started);
}
