#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The program's command line: at most one file, "--" to end the options, and the two
// options a terminal user expects. It is read before any application object exists, so
// --help and --version answer without a display.
struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    enum class Fault { None, UnknownOption, TooManyFiles };

    Action action = Action::Run;
    std::optional<QString> file; // the one file argument (Run), if any
    Fault fault = Fault::None;   // why (UsageError)
    QString faultText;           // the same in words, for the terminal
};

// `arguments` are those after the program name.
CommandLine ParseCommandLine(const QStringList& arguments);

// What --help prints: what the program does and needs, usage, options and exit codes.
QString HelpText();
// What --version prints: the program's version and the version of its built-in image.
QString VersionText();
