#include "terminal/TerminalCommand.h"

#include "core/Product.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/SystemAddressList.h"
#include "discovery/UnitAddress.h"
#include "platform/AddressText.h"

#include <bit>
#include <cmath>

#include <QCommandLineParser>

namespace {

constexpr double kLongestSeconds = 24 * 3600;

QString Subnet(const InterfaceAddress& subnet) {
    return QStringLiteral("%1/%2")
        .arg(platform::AddressText(subnet.address))
        .arg(std::popcount(subnet.mask));
}

// Why an address names no unit: a probe there would reach other hosts, or none, and the
// reply's source could never be the address named. Empty when it may be a unit's.
QString AddressRefusal(const QString& text, const UnitAddressCheck& check) {
    QString why;
    switch (check.problem) {
    case UnitAddressProblem::None:
        return {};
    case UnitAddressProblem::NotAnAddress:
        break;
    case UnitAddressProblem::ThisNetwork:
        why = QStringLiteral("0.0.0.0/8 names no host");
        break;
    case UnitAddressProblem::Loopback:
        why = QStringLiteral("127.0.0.0/8 is this computer itself");
        break;
    case UnitAddressProblem::Multicast:
        why = QStringLiteral("that is a multicast address");
        break;
    case UnitAddressProblem::Reserved:
        why = QStringLiteral("that is a reserved address");
        break;
    case UnitAddressProblem::LimitedBroadcast:
        why = QStringLiteral("that is the broadcast address");
        break;
    case UnitAddressProblem::SubnetBroadcast:
        why = QStringLiteral("that is the broadcast address of %1").arg(Subnet(check.subnet));
        break;
    case UnitAddressProblem::SubnetNetwork:
        why = QStringLiteral("that is the network address of %1").arg(Subnet(check.subnet));
        break;
    }
    QString refusal =
        QStringLiteral("--address wants a unit's IPv4 address, e.g. 192.168.1.20, not '%1'")
            .arg(text);
    return why.isEmpty() ? refusal : refusal + QStringLiteral(": ") + why;
}

std::vector<InterfaceAddress> LocalSubnets() {
    return AddressesOf(ReadLocalLinks());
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

} // namespace

TerminalCommand ParseTerminalCommand(const QStringList& arguments) {
    return ParseTerminalCommand(arguments, LocalSubnets());
}

TerminalCommand ParseTerminalCommand(const QStringList& arguments,
                                     std::span<const InterfaceAddress> localSubnets) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption address(QStringLiteral("address"), {}, QStringLiteral("IP"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("S"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption yes(QStringList{QStringLiteral("y"), QStringLiteral("yes")});
    const QCommandLineOption verify(QStringLiteral("verify"), {}, QStringLiteral("S"));
    const QCommandLineOption allowReinstall(QStringLiteral("allow-reinstall"));
    const QCommandLineOption allowOlder(QStringLiteral("allow-older"));
    parser.addOptions(
        {help, version, address, timeout, json, yes, verify, allowReinstall, allowOlder});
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
        return Usage(QStringLiteral("name a command: probe, send or history"));
    }
    if (words.size() > 1) {
        return Usage(QStringLiteral("unexpected argument '%1'").arg(words[1]));
    }
    if (words[0] == QLatin1String("probe")) {
        command.action = TerminalCommand::Action::Probe;
    } else if (words[0] == QLatin1String("send")) {
        command.action = TerminalCommand::Action::Send;
    } else if (words[0] == QLatin1String("history")) {
        command.action = TerminalCommand::Action::History;
    } else {
        return Usage(QStringLiteral("unknown command '%1' (probe, send or history)").arg(words[0]));
    }
    const bool probe = command.action == TerminalCommand::Action::Probe;
    const bool history = command.action == TerminalCommand::Action::History;
    if (history) {
        for (const QCommandLineOption* option :
             {&address, &timeout, &yes, &verify, &allowReinstall, &allowOlder}) {
            if (parser.isSet(*option)) {
                return Usage(QStringLiteral("history takes only --json"));
            }
        }
        command.json = parser.isSet(json);
        return command;
    }

    for (const QString& text : parser.values(address)) {
        const UnitAddressCheck check = CheckUnitAddress(text.toStdString(), localSubnets);
        if (check.problem != UnitAddressProblem::None) {
            return Usage(AddressRefusal(text, check));
        }
        command.addresses.push_back(check.address);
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
    command.allowReinstall = parser.isSet(allowReinstall);
    command.allowOlder = parser.isSet(allowOlder);
    if (parser.isSet(verify)) {
        command.verify = ParseSeconds(parser.value(verify));
        if (!command.verify) {
            return Usage(QStringLiteral("--verify wants seconds, more than 0, not '%1'")
                             .arg(parser.value(verify)));
        }
    }
    if (probe && (command.yes || command.verify || command.allowReinstall || command.allowOlder)) {
        return Usage(
            QStringLiteral("--yes, --verify, --allow-reinstall and --allow-older belong to send"));
    }
    if (!probe && command.json) {
        return Usage(QStringLiteral("--json belongs to probe and history"));
    }
    return command;
}

QString TerminalHelpText() {
    return QStringLiteral(
               "Usage: zel-update probe [--address IP]... [--timeout S] [--json]\n"
               "       zel-update send [--address IP] [--yes] [--allow-reinstall] "
               "[--allow-older]\n"
               "                       [--verify[=S]] [--timeout S]\n"
               "       zel-update history [--json]\n"
               "       zel-update --help | --version\n"
               "Updates the firmware of the ZEL-K720T base unit from a terminal, with the "
               "built-in\nimage (%1), as the zel-updater window does.\n"
               "\n"
               "Commands:\n"
               "  probe          list every unit that answers the UDP probe: address, kind\n"
               "                 (base unit or child unit) and firmware version\n"
               "  send           find the base unit (the first that answers) and send it the\n"
               "                 image in 32 blocks, with a progress line\n"
               "  history        list the update attempts of the window and of zel-update,\n"
               "                 from %3\n"
               "\n"
               "Options:\n"
               "  --address IP   probe this address directly (unicast) instead of each\n"
               "                 interface's broadcast address; repeatable for probe. A unicast\n"
               "                 probe gets through a stateful host firewall. Refused: a local\n"
               "                 network's own or broadcast address, loopback, 0.0.0.0/8,\n"
               "                 multicast and reserved addresses\n"
               "  --timeout S    search for S seconds in all, in as many passes as fit; send\n"
               "                 stops at the first base unit [one pass of about 6 s per\n"
               "                 interface or address]\n"
               "  --json         probe: one JSON object per unit; history: per attempt\n"
               "  -y, --yes      send: do not ask; needed when standard input is no terminal.\n"
               "                 A unit that already runs the image's version, or a newer\n"
               "                 one, is then left alone (status 2) unless:\n"
               "  --allow-reinstall  send: with --yes, install the same version again\n"
               "  --allow-older  send: with --yes, install over a newer version\n"
               "  --verify[=S]   send: after the last block, probe the unit every 0.25 s until\n"
               "                 it answers with the new version, after a restart (it went\n"
               "                 silent) or with a version other than before; or S seconds pass\n"
               "                 [%2]\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "Ctrl+C ends a search at once. While blocks are being sent, a first Ctrl+C only\n"
               "warns; a second one within 3 s aborts the request in flight. SIGHUP, SIGTERM,\n"
               "SIGQUIT and a closed output pipe end a search at once too, but never cut a\n"
               "transfer: the run ends once it is done, with the outcome's status.\n"
               "\n"
               "Exit status: 0 done (and verified, if asked); 1 refused or failed transfer;\n"
               "2 usage, or a reinstall or older version refused; 3 no unit found;\n"
               "4 another copy of the updater (window or terminal) runs; 5 not verified;\n"
               "6 UDP port %4 in use by another program; 130 interrupted;\n"
               "128+N ended by signal N.\n"
               "history: 0 listed (also when empty); 1 the history could not be read.\n"
               "The unit's replies come to UDP port %4: a host firewall must let them in, or\n"
               "name the unit with --address. See zel-update(1).\n")
        .arg(product::ImageVersionText())
        .arg(TerminalCommand::kDefaultVerify.count())
        .arg(QStringLiteral("$XDG_STATE_HOME/zel-updater/history.jsonl"))
        .arg(DiscoveryDatagram::kFinderPort);
}

QString TerminalVersionText() {
    return QStringLiteral("zel-update %1 (update image %2)\n")
        .arg(product::ProgramVersion(), product::ImageVersionText());
}
