// zel-update's command line: what each command takes, and what is refused with a reason.
#include "terminal/TerminalCommand.h"

#include "support/ScopedCatalogs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Action = TerminalCommand::Action;
using zeltest::ScopedCatalogs;

// Passed to ScopedCatalogs by the tests that compare English wording. A test without such a guard
// reads the catalogs of the run, which are Japanese.
const QStringList kEnglish{QStringLiteral("en")};

// The computer's own networks, as the parser is given them: a LAN, a /30 link, a /31 link
// and a VPN's /32.
const std::vector<InterfaceAddress> kSubnets = {
    {0xC0A80105, 0xFFFFFF00}, // 192.168.1.5/24
    {0x0A4D0001, 0xFFFFFF00}, // 10.77.0.1/24
    {0xAC100001, 0xFFFFFFFC}, // 172.16.0.1/30
    {0xAC100102, 0xFFFFFFFE}, // 172.16.1.2/31
    {0x0A080001, 0xFFFFFFFF}, // 10.8.0.1/32
};

// The list starts with the command itself, without a program name, so an empty `args` stands for a
// command line with nothing typed. kSubnets goes along on each call, and the refusals of own,
// network and broadcast addresses below follow from those five entries.
TerminalCommand Parse(const std::vector<const char*>& args) {
    QStringList list;
    for (const char* a : args) {
        list << QString::fromUtf8(a);
    }
    return ParseTerminalCommand(list, kSubnets);
}

TEST(TerminalCommand, ReadsEachCommandAndItsOptions) {
    const struct {
        std::vector<const char*> args;
        Action action;
        std::vector<std::uint32_t> addresses;
        std::optional<std::chrono::milliseconds> timeout;
        bool json;
        bool yes;
        std::optional<std::chrono::milliseconds> verify;
    } cases[] = {
        {{"probe"}, Action::Probe, {}, {}, false, false, {}},
        {{"probe", "--json", "--address", "10.77.0.2", "--address=192.168.1.20", "--timeout",
          "2.5"},
         Action::Probe,
         {0x0A4D0002, 0xC0A80114},
         2500ms,
         true,
         false,
         {}},
        {{"send"}, Action::Send, {}, {}, false, false, {}},
        {{"send", "--yes", "--address", "10.77.0.2"},
         Action::Send,
         {0x0A4D0002},
         {},
         false,
         true,
         {}},
        {{"send", "-y", "--verify"}, Action::Send, {}, {}, false, true, 90s},
        {{"--verify", "send"}, Action::Send, {}, {}, false, false, 90s},
        {{"send", "--verify=12"}, Action::Send, {}, {}, false, false, 12s},
        {{"send", "--verify", "--timeout=0.2"}, Action::Send, {}, 200ms, false, false, 90s},
        {{"history"}, Action::History, {}, {}, false, false, {}},
        {{"history", "--json"}, Action::History, {}, {}, true, false, {}},
    };
    for (const auto& c : cases) {
        const TerminalCommand command = Parse(c.args);
        // front() needs at least one argument in each case of this table. A case with an empty
        // list belongs in the refusal test, which traces by the reason instead.
        SCOPED_TRACE(c.args.front());
        // ASSERT leaves the whole test at the first wrong action, so the cases after it do not
        // run. The parser's own error is printed, which tells why a valid command line was
        // refused.
        ASSERT_EQ(command.action, c.action) << command.error.toStdString();
        EXPECT_EQ(command.addresses, c.addresses);
        EXPECT_EQ(command.timeout, c.timeout);
        EXPECT_EQ(command.json, c.json);
        EXPECT_EQ(command.yes, c.yes);
        EXPECT_EQ(command.verify, c.verify);
    }
}

// In English, as a user whose language is English reads them.
TEST(TerminalCommand, RefusesWhatMakesNoSenseAndSaysWhy) {
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the cases would then be read in the run's Japanese.
    const ScopedCatalogs english(kEnglish);
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{}, "name a command"},
        {{"update"}, "unknown command 'update'"},
        {{"probe", "send"}, "unexpected argument 'send'"},
        {{"probe", "--frobnicate"}, "frobnicate"},
        {{"probe", "--address"}, "address"},
        // A number after --verify is no time for it: the time goes with "=".
        {{"send", "--verify", "30"}, "unexpected argument '30'"},
        {{"send", "--address", "10.0.0.1", "--address", "10.0.0.2"}, "one --address"},
        // Not a unit's own address: unspecified, broadcast, multicast, reserved, no number.
        {{"probe", "--address", "0.0.0.0"}, "IPv4 address"},
        {{"probe", "--address", "255.255.255.255"}, "IPv4 address"},
        {{"probe", "--address", "224.0.0.1"}, "IPv4 address"},
        {{"probe", "--address", "240.0.0.1"}, "IPv4 address"},
        {{"probe", "--address", "10.77.0"}, "IPv4 address"},
        {{"probe", "--address", "10.77.0.256"}, "IPv4 address"},
        {{"probe", "--address", "010.77.0.2x"}, "IPv4 address"},
        {{"probe", "--address", "unit.local"}, "IPv4 address"},
        {{"probe", "--address", " 10.77.0.2"}, "IPv4 address"},
        {{"probe", "--address="}, "IPv4 address"},
        // Addresses that name no unit, each with its reason.
        {{"probe", "--address", "0.1.2.3"},
         "IPv4 address, e.g. 192.168.1.20, not '0.1.2.3': 0.0.0.0/8 names no host"},
        {{"probe", "--address", "127.0.0.1"}, "not '127.0.0.1': 127.0.0.0/8 is this computer"},
        {{"send", "--address", "127.1.2.3"}, "127.0.0.0/8 is this computer"},
        {{"probe", "--address", "192.168.1.255"},
         "not '192.168.1.255': that is the broadcast address of 192.168.1.0/24"},
        {{"probe", "--address", "10.77.0.2", "--address", "10.77.0.255"},
         "that is the broadcast address of 10.77.0.0/24"},
        {{"send", "--address", "192.168.1.0"},
         "not '192.168.1.0': that is the network address of 192.168.1.0/24"},
        {{"probe", "--address", "172.16.0.3"}, "the broadcast address of 172.16.0.0/30"},
        {{"probe", "--address", "172.16.0.0"}, "the network address of 172.16.0.0/30"},
        {{"probe", "--address", "255.255.255.255"}, "that is the broadcast address"},
        {{"probe", "--address", "224.0.0.1"}, "that is a multicast address"},
        {{"probe", "--address", "250.1.2.3"}, "that is a reserved address"},
        // This computer's own, on a LAN and on a VPN's /32.
        {{"send", "--address", "192.168.1.5"},
         "not '192.168.1.5': that is this computer's own address"},
        {{"probe", "--address", "10.8.0.1"}, "that is this computer's own address"},
        {{"probe", "--timeout=0"}, "--timeout wants seconds"},
        {{"probe", "--timeout=-1"}, "--timeout wants seconds"},
        {{"probe", "--timeout=soon"}, "--timeout wants seconds"},
        {{"probe", "--timeout=inf"}, "--timeout wants seconds"},
        {{"probe", "--timeout=nan"}, "--timeout wants seconds"},
        {{"probe", "--timeout=86401"}, "--timeout wants seconds"},
        {{"probe", "--timeout=0.0001"}, "--timeout wants seconds"},
        {{"send", "--verify=0"}, "--verify wants seconds"},
        {{"send", "--verify="}, "--verify wants seconds"},
        {{"probe", "--yes"}, "belong to send"},
        {{"probe", "--verify"}, "belong to send"},
        {{"send", "--json"}, "belongs to probe"},
        {{"probe", "--allow-reinstall"}, "belong to send"},
        {{"probe", "--allow-older"}, "belong to send"},
        {{"history", "--yes"}, "history takes only --json"},
        {{"history", "--address", "10.77.0.2"}, "history takes only --json"},
        {{"history", "--allow-older"}, "history takes only --json"},
        {{"history", "send"}, "unexpected argument 'send'"},
    };
    for (const auto& c : cases) {
        const TerminalCommand command = Parse(c.args);
        const std::string error = command.error.toStdString();
        // The trace shows the expected reason and not the first argument, because the first case
        // has no arguments at all.
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(command.action, Action::UsageError);
        // Both checks are EXPECT, so one wrong message does not hide those after it. The full
        // error is printed, as a failed search alone would not show what was said.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The run's own language: Qt's words for an option it does not know come from Qt's catalog.
TEST(TerminalCommand, SaysWhyInJapanese) {
    // No catalog guard stands here, so this test relies on the English guards of other tests
    // having ended with their scopes. Unlike the English cases, these give the whole message,
    // which also catches a sentence that is only partly translated.
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{}, "コマンドを指定してください: probe、send、history"},
        {{"update"}, "'update' というコマンドはありません（probe、send、history のどれかです）"},
        {{"probe", "--frobnicate"}, "'frobnicate' は未知のオプションです。"},
        {{"probe", "--address", "192.168.1.255"},
         "--address には機器の IPv4 アドレスを 192.168.1.20 のように指定してください。"
         "'192.168.1.255' は使えません: 192.168.1.0/24 のブロードキャストアドレスです。"},
        {{"probe", "--timeout=0"},
         "--timeout には 0 より大きい秒数を指定してください。'0' は使えません。"},
        {{"probe", "--yes"},
         "--yes、--verify、--allow-reinstall、--allow-older は send のオプションです"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.args).error.toStdString(), c.reason);
    }
}

// In a /31 network both addresses are hosts', and the one that is not this computer's may
// be a unit's; so may the host part of a wider network, and an address on no local network
// at all.
TEST(TerminalCommand, TakesEveryAddressThatMayBeAUnits) {
    for (const auto& [text, address] : std::vector<std::pair<const char*, std::uint32_t>>{
             {"172.16.1.3", 0xAC100103},
             {"10.8.0.2", 0x0A080002},
             {"172.16.0.2", 0xAC100002},
             {"192.168.1.254", 0xC0A801FE},
             {"192.168.2.255", 0xC0A802FF},
             {"1.0.0.0", 0x01000000},
             {"223.255.255.255", 0xDFFFFFFF},
         }) {
        const TerminalCommand command = Parse({"probe", "--address", text});
        ASSERT_EQ(command.action, Action::Probe) << text << ": " << command.error.toStdString();
        // Comparing with a vector of one also shows that the address was stored once and that
        // nothing was added beside it.
        EXPECT_EQ(command.addresses, std::vector<std::uint32_t>{address}) << text;
    }
}

// A reinstall and an older version are allowed each by its own option, and only those.
TEST(TerminalCommand, EachVersionAllowanceHasItsOwnOption) {
    // --yes answers the ordinary question but sets neither allowance, as the first case shows. The
    // options stand in different orders, so a result that depended on their position would fail
    // here.
    const struct {
        std::vector<const char*> args;
        bool reinstall;
        bool older;
    } cases[] = {
        {{"send", "--yes"}, false, false},
        {{"send", "--yes", "--allow-reinstall"}, true, false},
        {{"send", "--allow-older", "-y"}, false, true},
        {{"send", "--allow-older", "--allow-reinstall"}, true, true},
    };
    for (const auto& c : cases) {
        const TerminalCommand command = Parse(c.args);
        ASSERT_EQ(command.action, Action::Send) << command.error.toStdString();
        EXPECT_EQ(command.allowReinstall, c.reinstall);
        EXPECT_EQ(command.allowOlder, c.older);
    }
}

// Help and version win over an unknown option, and -v works without a command, although both
// command lines would otherwise be usage errors. Only the action is compared, so these cases say
// nothing of the other fields.
TEST(TerminalCommand, HelpAndVersionAreAnsweredBesideAnythingElse) {
    EXPECT_EQ(Parse({"--help", "--frobnicate"}).action, Action::Help);
    EXPECT_EQ(Parse({"send", "-h"}).action, Action::Help);
    EXPECT_EQ(Parse({"probe", "--version"}).action, Action::Version);
    EXPECT_EQ(Parse({"-v"}).action, Action::Version);
}

// No English catalog is installed, yet the expected words are English: this text is the same in
// either language. The program's version may be any three numbers, so a new release passes, while
// the image's version is fixed and must be changed here along with the image.
TEST(TerminalCommand, VersionNamesTheProgramAndTheBuiltInImage) {
    const std::string text = TerminalVersionText().toStdString();
    // The anchored pattern must match the whole text, including its closing line break. Without
    // anchors, extra text before or after the version would pass.
    const QRegularExpression version(QRegularExpression::anchoredPattern(
        R"(zel-update \d+\.\d+\.\d+ \(update image Ver\.1\.30\)\n)"));
    EXPECT_TRUE(version.match(QString::fromStdString(text)).hasMatch()) << text;
}

// The parts are searched for one by one and in no order, so the help may be rearranged freely. An
// exit status is looked for together with its first words, such as "3 no unit found", because a
// digit alone would be found almost anywhere.
TEST(TerminalCommand, HelpNamesEveryOptionAndExitStatus) {
    const ScopedCatalogs english(kEnglish);
    const std::string help = TerminalHelpText().toStdString();
    for (const char* part : {"probe",
                             "send",
                             "history",
                             "--address IP",
                             "--timeout S",
                             "--json",
                             "--yes",
                             "--verify[=S]",
                             "--allow-reinstall",
                             "--allow-older",
                             "history.jsonl",
                             "--help",
                             "--version",
                             "0 done",
                             "1 refused",
                             "2 usage",
                             "3 no unit found",
                             "4 another copy",
                             "5 not verified",
                             "6 UDP port 12104 in use",
                             "130 interrupted",
                             "12104",
                             "in as many passes as fit"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

// Either language names every command and option as it is typed, and fits a terminal of
// 80 columns, where a Japanese character takes two.
TEST(TerminalCommand, HelpInEitherLanguageFitsEightyColumns) {
    // One check serves both languages: what is typed at the prompt must not be translated. It
    // reads only the text it is given, so the caller decides the language by the catalogs
    // installed when that text is made.
    const auto check = [](const QString& help) {
        for (const char* part : {"zel-update probe", "zel-update send", "zel-update history",
                                 "--address IP", "--timeout S", "--json", "-y, --yes",
                                 "--verify[=S]", "--allow-reinstall", "--allow-older", "-h, --help",
                                 "-v, --version", "$XDG_STATE_HOME/zel-updater/history.jsonl",
                                 "Ver.1.30", "12104", "128+N", "zel-update(1)"}) {
            EXPECT_TRUE(help.contains(QLatin1String(part))) << part;
        }
        // Splitting at line breaks leaves an empty last piece when the text ends with one; it
        // counts as 0 columns and passes.
        for (const QString& line : help.split(u'\n')) {
            int columns = 0;
            // UCS-4 gives one value for each code point, where UTF-16 could give two and count
            // such a character twice.
            for (const char32_t c : line.toUcs4()) {
                // A simple estimate that errs on the wide side: a character such as the ellipsis,
                // U+2026, counts as two columns here. 40 kana make 80 columns and just pass; 41
                // make 82 and fail.
                columns += c >= 0x1100 ? 2 : 1;
            }
            EXPECT_LE(columns, 80) << line.toStdString();
        }
    };
    // This text must be taken before the English guard below exists, since the help is put into
    // words when the function is called.
    const QString japanese = TerminalHelpText();
    EXPECT_TRUE(japanese.startsWith(QStringLiteral("使い方: zel-update probe")))
        << japanese.toStdString();
    check(japanese);
    const ScopedCatalogs english(kEnglish);
    const QString help = TerminalHelpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: zel-update probe"))) << help.toStdString();
    check(help);
}

} // namespace
