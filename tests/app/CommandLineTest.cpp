/*
 * Checks two decisions by tables of cases: what a command line asks for, and whether the Qt
 * platform to be used has a display to draw on. ParseCommandLine turns the arguments into an
 * action, a fault and at most one file. HasDisplay gets the same kind of list plus a function that
 * looks up environment variables, so the rows supply their own environment and the test machine's
 * display has no say.
 */
#include "app/CommandLine.h"

#include "app/DisplayCheck.h"

#include <map>
#include <optional>

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;
using Fault = CommandLine::Fault;

// The rows fix an order of precedence: help beats version, version beats too many files, and a
// plain run is what remains. So "--bogus --help" shows help although one option is unknown, and "a
// b --version" shows the version although two files are named. After the first "--" everything
// counts as a file, which makes "-- a --" two files and thus a fault.
TEST(CommandLine, ReadsFilesOptionsAndMistakes) {
    const struct {
        QStringList args;
        Action action = Action::Run;
        Fault fault = Fault::None;
        // Unset and empty differ: no argument gives nullopt, while an argument of "" is a file
        // with an empty name. A row that does not run expects nullopt even when it named a file.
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
        // The brackets keep a row without arguments visible in a failure message.
        const std::string name = "[" + c.args.join(u' ').toStdString() + "]";
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action) << name;
        EXPECT_EQ(line.fault, c.fault) << name;
        EXPECT_EQ(line.file, c.file) << name;
        // A usage error always says what was wrong; nothing else carries a fault text.
        EXPECT_EQ(line.faultText.isEmpty(), c.fault == Fault::None) << name;
    }
}

// The platform list comes from the -platform argument if there is one, otherwise from
// QT_QPA_PLATFORM, and one usable entry is enough. With "wayland;xcb" and DISPLAY=:0, wayland
// lacks its variable but xcb has its own, so the answer is true. Text after a colon is options and
// does not count. A list with no names in it, such as ";", is treated as none, and then a
// non-empty DISPLAY or WAYLAND_DISPLAY decides.
TEST(CommandLine, ADisplayIsWhatThePlatformToBeUsedNeeds) {
    const struct {
        const char* why;
        QStringList args;
        std::map<std::string, QByteArray> env;
        bool display;
    } cases[] = {
        {"nothing at all", {}, {}, false},
        {"an X display", {}, {{"DISPLAY", ":0"}}, true},
        {"a Wayland display", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"empty variables", {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        // A platform named that needs a display server which is not there.
        {"xcb without DISPLAY", {}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {"wayland without WAYLAND_DISPLAY", {}, {{"QT_QPA_PLATFORM", "wayland"}}, false},
        {"wayland-egl", {}, {{"QT_QPA_PLATFORM", "wayland-egl"}}, false},
        {"xcb with options", {}, {{"QT_QPA_PLATFORM", "xcb:nograb"}}, false},
        {"a list of both", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        {"xcb, only Wayland there",
         {},
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}},
         false},
        {"xcb with DISPLAY", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, true},
        {"wayland with WAYLAND_DISPLAY",
         {},
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "w"}},
         true},
        {"a list, the second there",
         {},
         {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}},
         true},
        // Platforms that draw without a display server.
        {"offscreen", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {"minimal", {}, {{"QT_QPA_PLATFORM", "minimal"}}, true},
        {"vnc with options", {}, {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {"linuxfb", {}, {{"QT_QPA_PLATFORM", "linuxfb"}}, true},
        {"eglfs", {}, {{"QT_QPA_PLATFORM", "eglfs"}}, true},
        {"xcb, then offscreen", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true},
        {"only separators", {}, {{"QT_QPA_PLATFORM", ";"}}, false},
        {"only separators, X there", {}, {{"QT_QPA_PLATFORM", ";"}, {"DISPLAY", ":0"}}, true},
        // The argument wins over the environment.
        {"-platform offscreen", {"-platform", "offscreen"}, {}, true},
        {"--platform minimal", {"--platform", "minimal"}, {}, true},
        {"-platform xcb", {"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {"-platform offscreen over xcb",
         {"-platform", "offscreen"},
         {{"QT_QPA_PLATFORM", "xcb"}},
         true},
        {"-platform without a name", {"-platform"}, {}, false},
        {"a file named offscreen", {"offscreen"}, {}, false},
    };
    for (const auto& c : cases) {
        // Answers as qgetenv does: an unset variable gives a null QByteArray, a set but empty one
        // an empty array. The rows expect both to mean no display.
        const auto environment = [&c](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? QByteArray() : it->second;
        };
        EXPECT_EQ(HasDisplay(c.args, environment), c.display) << c.why;
    }
    // The option is found after a file as well as in first place, with one dash or two; "-p" is no
    // short form of it.
    EXPECT_TRUE(NamesPlatform({"a.DAT", "-platform", "xcb"}));
    EXPECT_TRUE(NamesPlatform({"--platform", "xcb"}));
    EXPECT_FALSE(NamesPlatform({"a.DAT", "-p", "--bogus"}));
}

} // namespace
