/*
 * Runs ParseCommandLine over a table of argument lists, given without the program name, and
 * compares the action, fault and file with each row. The rows also settle which outcome wins when
 * several apply: help beats version and an unknown option, and version beats a surplus of files.
 * Nothing is opened here, so the rows can name files that do not exist.
 */
#include "app/CommandLine.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;
using Fault = CommandLine::Fault;

TEST(CommandLine, ReadsFilesOptionsAndMistakes) {
    const struct {
        QStringList args;
        Action action = Action::Run;
        Fault fault = Fault::None;
        // Tells no file from an empty name: an empty list gives nullopt, while one empty argument
        // gives a file called "".
        std::optional<QString> file;
    } cases[] = {
        {{}, Action::Run, Fault::None, std::nullopt},
        {{"update.DAT"}, Action::Run, Fault::None, "update.DAT"},
        {{"-"}, Action::Run, Fault::None, "-"},                 // a file named "-"
        {{""}, Action::Run, Fault::None, ""},                   // opened, and refused there
        {{"--", "--help"}, Action::Run, Fault::None, "--help"}, // options end at "--"
        {{"--", "--"}, Action::Run, Fault::None, "--"},         // only the first one ends them
        {{"--", "-x"}, Action::Run, Fault::None, "-x"},
        {{"--help"}, Action::Help, Fault::None, std::nullopt},
        {{"-h"}, Action::Help, Fault::None, std::nullopt},
        {{"--version"}, Action::Version, Fault::None, std::nullopt},
        {{"-v"}, Action::Version, Fault::None, std::nullopt},
        {{"--version", "--help"}, Action::Help, Fault::None, std::nullopt},
        {{"--bogus", "--help"}, Action::Help, Fault::None, std::nullopt}, // help wins
        {{"a", "b", "--version"}, Action::Version, Fault::None, std::nullopt},
        {{"--bogus"}, Action::UsageError, Fault::UnknownOption, std::nullopt},
        {{"-x"}, Action::UsageError, Fault::UnknownOption, std::nullopt},
        {{"-hx"}, Action::Help, Fault::None, std::nullopt},        // short options bundle
        {{"--help=yes"}, Action::Help, Fault::None, std::nullopt}, // a value it does not take
        {{"update.DAT", "--bogus"}, Action::UsageError, Fault::UnknownOption, std::nullopt},
        {{"a", "b"}, Action::UsageError, Fault::TooManyFiles, std::nullopt},
        {{"--", "a", "b"}, Action::UsageError, Fault::TooManyFiles, std::nullopt},
        {{"--", "a", "--"}, Action::UsageError, Fault::TooManyFiles, std::nullopt},
    };
    for (const auto& c : cases) {
        // The brackets keep a row without arguments visible in a failure message. The empty list
        // and the single empty argument both print as [], so the compared values have to tell
        // those two apart.
        const std::string name = "[" + c.args.join(u' ').toStdString() + "]";
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action) << name;
        EXPECT_EQ(line.fault, c.fault) << name;
        // Outside a run the file stays unset, even if a name was read: "update.DAT" followed by
        // "--bogus" gives no file.
        EXPECT_EQ(line.file, c.file) << name;
        // A usage error always says what was wrong; nothing else carries a fault text.
        EXPECT_EQ(line.faultText.isEmpty(), c.fault == Fault::None) << name;
    }
}

} // namespace
