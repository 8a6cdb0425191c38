#pragma once

#include <QString>

namespace platform {

// Every text the program shows outside its forms, by name. Texts of the string table the
// program was first written for keep its number as their value, for a reader who knows
// them by number; nothing looks a text up by number.
enum class Text : unsigned {
    DocumentTemplate = 128, // seven fields split by '\n'; the first is the window title
    UpdateFailed = 134,
    UpdateFailedCaption = 135,
    UpdateDone = 136,
    UpdateDoneCaption = 137,
    SearchingBaseUnit = 140,
    PleaseWait = 141,
    BaseUnitNotFound = 142,
    PressToGoBack = 143,
    ConnectBaseUnitAndRetry = 144,
    GoBack = 145,
    BaseUnitNotFoundCaption = 146,
    SocketInitFailed = 147,
    SearchingChildUnit = 149,
    ChildUnitNotFoundCaption = 150,
    ChildUnitNotFound = 151,
    ConnectChildUnitAndRetry = 152,
    ModelName = 154,
    CannotOpenFile = 300, // %1: the file's name
    FileNotFound = 301,
    NoPermission = 302,
    NotRegularFile = 303,
    OneFileOnly = 304,
    Usage = 305,
    FileMenu = 400,
    ExitItem = 401,
    HelpMenu = 402,
    AboutItem = 403,
    AppTitle = 57344,
    BadUrl, // the HTTP client's own text
    // The search dialog's not-found state: the likely cause, then the address field's.
    PortInUseByProgram, // %1 the port, %2 the program, %3 its process id
    PortInUseByUser,    // %1 the port, %2 the user whose program holds it
    PortInUse,          // %1 the port
    NoInterface,
    FirewallMayDrop, // %1 the port; the commands follow on lines of their own
    TypeTheAddressInstead,
    AddressNotIpv4,
    AddressIsBroadcast, // %1 the address typed, as the following three
    AddressIsNetwork,
    AddressIsLoopback,
    AddressIsUnusable,
    NoAnswerAtAddress,
    // Notes on standard error, either program's. Where no lock against sleep and shutdown
    // could be had: %1 why.
    NoSleepLock,
    HistoryNotKept,  // %1 why
    LockUnavailable, // %1 why: one of the lock's own texts at the end
    // An update that did not finish: %1 the unit's address, %2 when it started (one of the
    // two after it); or the unit's address unknown, %1 when it started.
    CutAtAddress,
    CutOfUnit,
    StartedAt, // %1 the date and time
    StartedAtUnknownTime,
    SignalNumber, // %1 a signal with no name
    // The window's own: a signal held back until the transfer's end (%1 its name); no
    // display; no font for the window's texts.
    HeldBackTillTheEnd,
    NoDisplay,
    NoJapaneseFont,
    // The check of the built-in image before the first block: the window's box and
    // zel-update's message when the payload is not the one the build hashed.
    ImageDamaged,
    // The machine-wide single-instance lock: the call that failed (%1 its error, one of
    // the five after them), as LockUnavailable's %1.
    LockNoSocket,
    LockNameNotBound,
    LockErrorTooManyFiles,
    LockErrorNoMemory,
    LockErrorNotPermitted,
    LockErrorNoUnixSockets,
    LockErrorNumber, // %1 the error's name, as EIO
    // The update history's reasons and the records it cannot settle, and the sleep lock's
    // reasons: each worded here, as the sentences they stand in are. Why the history
    // cannot be read or written: no place for it; else %1 the path.
    HistoryNoPlace,
    HistorySymbolicLink,
    HistoryOtherUser,
    HistoryNotRegularFile,
    HistoryReplacedTooOften,
    // A damaged line of the history, skipped: %1 its number (%2 the longest read, in KiB).
    HistoryLineNotAnObject,
    HistoryLineNoId,
    HistoryLineWrongField,
    HistoryLineTooLong,
    HistoryLineCutShort,
    // A part after the start could not be written: %1 why.
    HistoryEndNotKept,
    HistoryCheckNotKept,
    // An update whose end line was cut short: %1 the unit's address, %2 when it started,
    // %3 the image's version; or the unit's address unknown, %1 when, %2 the version.
    MayNotHaveFinishedAtAddress,
    MayNotHaveFinishedOfUnit,
    // Why no lock against sleep could be had: %1 the bus's or logind's own words.
    SleepBusSilent,
    SleepNoBus,
    SleepNotGranted,
    SleepNoDescriptor,
    // What logind shows as the lock's reason: %1 the unit's address.
    SleepLockReason,
    // The HTTP client's: an answer whose head never became whole.
    AnswerHeadCut,
    // The window before and during a transfer: the unit's version beside its address (%1
    // the unit's, %2 the image's); the questions before a reinstall (%1 the version) and
    // before going back (%1 the unit's, %2 the image's), their buttons, and what a no
    // leaves; the status line under the bar (%1 the block, %2 how many; while sending %1
    // that and %2 the warning) and a close request refused.
    UnitVersionChange,
    ReinstallQuestion,
    DowngradeQuestion,
    YesButton,
    NoButton,
    NothingSent,
    BlockOfBlocks,
    WhileSending,
    KeepPowerOn,
    CannotCloseNow,
    // Searching every interface at once: the not-found cause when datagrams came to the
    // finder's port but none was a unit's reply (%1 the port, %2 how many came).
    OnlyOtherDatagrams,
    // Searching again and choosing among several units: the address a typed search asks
    // (%1), a typed address of this computer's own (%1), the list of base units that
    // answered (its caption and label, its columns, a row's spoken text: %1 address, %2
    // version, %3 interface) and the File menu's entry that searches again.
    AskingAddress,
    AddressIsOwn,
    SeveralUnitsCaption,
    SeveralUnitsAnswered,
    UnitAddressColumn,
    UnitVersionColumn,
    UnitInterfaceColumn,
    UnitRow,
    FindAndUpdateItem,
    // The failure box's advice under its text: the block the unit refused, or gave no
    // whole answer to (%1 the block, from 1, %2 how many), and what to do next.
    BlockRefused,
    BlockNotAnswered,
    FailureNextStep,
};

// The text in the user's language: the installed catalog's translation, else the
// Japanese source text. Any thread may call it once the catalogs are installed.
QString Tr(Text id);

// The Japanese source text, untranslated: what the catalogs translate.
const char* SourceText(Text id);

// The translation context of these texts in the catalogs.
inline constexpr const char* kTextContext = "Texts";

} // namespace platform
