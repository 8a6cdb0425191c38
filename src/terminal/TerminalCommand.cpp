#include "terminal/TerminalCommand.h"

#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"

#include <arpa/inet.h>
#include <cmath>

#include <QCommandLineParser>

#ifndef ZEL_PROGRAM_VERSION
#error "ZEL_PROGRAM_VERSION must come from the build (the project version)"
#endif

namespace {

constexpr double kLongestSeconds = 24 * 3600;

// A unit's own IPv4 address in dotted decimal, host order. The unspecified, broadcast,
// multicast and reserved ranges name no unit: a probe there would reach other hosts, or
// none, and the reply's source could never be the address named.
std::optional<std::uint32_t> ParseUnitAddress(const QString& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.toLatin1().constData(), &address) != 1) {
        return std::nullopt;
    }
    const std::uint32_t host = ntohl(address.s_addr);
    if (host == 0 || host >= 0xE0000000U) {
        return std::nullopt;
    }
    return host;
}

// Seconds, decimals allowed: more than 0, at most a day.
std::optional<std::chrono::milliseconds> ParseSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestSeconds) {
        return std::nullopt;
    }
    const auto ms = std::chrono::milliseconds(std::llround(seconds * 1000));
    return ms.count() > 0 ? std::optional(ms) : std::nullopt;
}

// "--verify" alone takes the default time; QCommandLineParser knows no optional values.
QStringList WithVerifyDefault(const QStringList& arguments) {
    QStringList out;
    bool options = true;
    for (const QString& a : arguments) {
        if (a == QLatin1String("--")) {
            options = false;
        }
        out << (options && a == QLatin1String("--verify")
                    ? QStringLiteral("--verify=%1").arg(TerminalCommand::kDefaultVerify.count())
                    : a);
    }
    return out;
}

TerminalCommand Usage(QString error) {
    TerminalCommand command;
    command.action = TerminalCommand::Action::UsageError;
    command.error = std::move(error);
    return command;
}

QString VersionOfImage() {
    return CZELUpdaterDoc::FormatVersionText(
        UpdateImage::ReadVersion(UpdateImage::Embedded().data()));
}

} // namespace

TerminalCommand ParseTerminalCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption address(QStringLiteral("address"), {}, QStringLiteral("IP"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("S"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption yes(QStringList{QStringLiteral("y"), QStringLiteral("yes")});
    const QCommandLineOption verify(QStringLiteral("verify"), {}, QStringLiteral("S"));
    parser.addOptions({help, version, address, timeout, json, yes, verify});
    const bool parsed =
        parser.parse(QStringList{QStringLiteral("zel-update")} + WithVerifyDefault(arguments));

    // A request for help or the version is answered even beside a bad option.
    TerminalCommand command;
    if (parser.isSet(help)) {
        command.action = TerminalCommand::Action::Help;
        return command;
    }
    if (parser.isSet(version)) {
        command.action = TerminalCommand::Action::Version;
        return command;
    }
    if (!parsed) {
        return Usage(parser.errorText());
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        return Usage(QStringLiteral("name a command: probe or send"));
    }
    if (words.size() > 1) {
        return Usage(QStringLiteral("unexpected argument '%1'").arg(words[1]));
    }
    if (words[0] == QLatin1String("probe")) {
        command.action = TerminalCommand::Action::Probe;
    } else if (words[0] == QLatin1String("send")) {
        command.action = TerminalCommand::Action::Send;
    } else {
        return Usage(QStringLiteral("unknown command '%1' (probe or send)").arg(words[0]));
    }
    const bool probe = command.action == TerminalCommand::Action::Probe;

    for (const QString& text : parser.values(address)) {
        const auto parsedAddress = ParseUnitAddress(text);
        if (!parsedAddress) {
            return Usage(QStringLiteral("--address wants a unit's IPv4 address, e.g. 192.168.1.20, "
                                        "not '%1'")
                             .arg(text));
        }
        command.addresses.push_back(*parsedAddress);
    }
    if (!probe && command.addresses.size() > 1) {
        return Usage(QStringLiteral("send takes one --address"));
    }
    if (parser.isSet(timeout)) {
        command.timeout = ParseSeconds(parser.value(timeout));
        if (!command.timeout) {
            return Usage(QStringLiteral("--timeout wants seconds, more than 0, not '%1'")
                             .arg(parser.value(timeout)));
        }
    }
    command.json = parser.isSet(json);
    command.yes = parser.isSet(yes);
    if (parser.isSet(verify)) {
        command.verify = ParseSeconds(parser.value(verify));
        if (!command.verify) {
            return Usage(QStringLiteral("--verify wants seconds, more than 0, not '%1'")
                             .arg(parser.value(verify)));
        }
    }
    if (probe && (command.yes || command.verify)) {
        return Usage(QStringLiteral("--yes and --verify belong to send"));
    }
    if (!probe && command.json) {
        return Usage(QStringLiteral("--json belongs to probe"));
    }
    return command;
}

QString TerminalHelpText() {
    return QStringLiteral(
               "Usage: zel-update probe [--address IP]... [--timeout S] [--json]\n"
               "       zel-update send [--address IP] [--yes] [--verify[=S]] [--timeout S]\n"
               "       zel-update --help | --version\n"
               "Updates the firmware of the ZEL-K720T base unit from a terminal, with the "
               "built-in\nimage (%1), as the zel-updater window does.\n"
               "\n"
               "Commands:\n"
               "  probe          list every unit that answers the UDP probe: address, kind\n"
               "                 (base unit or child unit) and firmware version\n"
               "  send           find the base unit (the first that answers) and send it the\n"
               "                 image in 32 blocks, with a progress line\n"
               "\n"
               "Options:\n"
               "  --address IP   probe this address directly (unicast) instead of each\n"
               "                 interface's broadcast address; repeatable for probe. A unicast\n"
               "                 probe gets through a stateful host firewall\n"
               "  --timeout S    end the search after S seconds [one pass of about 6 s per\n"
               "                 interface or address]\n"
               "  --json         probe: one JSON object per unit\n"
               "  -y, --yes      send: do not ask; needed when standard input is no terminal\n"
               "  --verify[=S]   send: after the last block, probe the unit every 2 s until it\n"
               "                 answers with the new version or S seconds pass [%2]\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "Ctrl+C ends a search at once. While blocks are being sent, a first Ctrl+C only\n"
               "warns; a second one within 3 s aborts the request in flight. SIGHUP, SIGTERM,\n"
               "SIGQUIT and a closed output pipe end a search at once too, but never cut a\n"
               "transfer: the run ends once it is done, with the outcome's status.\n"
               "\n"
               "Exit status: 0 done (and verified, if asked); 1 refused or failed transfer;\n"
               "2 usage; 3 no unit found; 4 another copy of the updater (window or terminal)\n"
               "runs; 5 not verified; 130 interrupted; 128+N ended by signal N.\n"
               "The unit's replies come to UDP port 12104: a host firewall must let them in, or\n"
               "name the unit with --address. See zel-update(1).\n")
        .arg(VersionOfImage())
        .arg(TerminalCommand::kDefaultVerify.count());
}

QString TerminalVersionText() {
    return QStringLiteral("zel-update %1 (update image %2)\n")
        .arg(QStringLiteral(ZEL_PROGRAM_VERSION), VersionOfImage());
}
