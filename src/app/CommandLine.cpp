#include "app/CommandLine.h"

#include "core/Product.h"
#include "discovery/DiscoveryDatagram.h"

#include <QCommandLineParser>

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    const bool parsed = parser.parse(QStringList{QStringLiteral("zel-updater")} + arguments);

    CommandLine line;
    // A request for help or the version is answered even beside a bad option.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
    } else if (!parsed) {
        line.action = CommandLine::Action::UsageError;
        line.fault = CommandLine::Fault::UnknownOption;
        line.faultText = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        line.action = CommandLine::Action::UsageError;
        line.fault = CommandLine::Fault::TooManyFiles;
        line.faultText = QStringLiteral("only one file may be named.");
    } else if (!parser.positionalArguments().isEmpty()) {
        line.file = parser.positionalArguments().constFirst();
    }
    return line;
}

QString HelpText() {
    return QStringLiteral(
               "Usage: zel-updater [OPTION] [FILE]\n"
               "Updates the firmware of the ZEL-K720T base unit on the local network: finds the\n"
               "unit with a UDP broadcast probe and sends it the built-in update image (%1).\n"
               "\n"
               "Arguments:\n"
               "  FILE           a file to open; it is opened and closed unread, the built-in\n"
               "                 image is what is sent\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "  --             end of options: the next argument is the file\n"
               "\n"
               "One copy runs per user; a second copy ends at once and silently. The lock is an\n"
               "flock on $XDG_RUNTIME_DIR/%2.lock (without a safe runtime directory, in\n"
               "${TMPDIR:-/tmp}/zel-updater-<uid>/), shared by all of the user's sessions.\n"
               "\n"
               "Exit status: 0 done, or a second copy; 1 failed start or no display; 2 usage\n"
               "error; 128+N ended by signal N. A signal during the transfer ends the program\n"
               "only once the transfer is done, with the outcome on standard error and 0 or 1.\n"
               "The unit's replies come to UDP port %3: a host firewall must let them in.\n"
               "See zel-updater(1).\n")
        .arg(product::ImageVersionText(), QLatin1String(product::kLockName))
        .arg(DiscoveryDatagram::kFinderPort);
}

QString VersionText() {
    return QStringLiteral("zel-updater %1 (update image %2)\n")
        .arg(product::ProgramVersion(), product::ImageVersionText());
}
