#include "app/CommandLine.h"

#include "core/Product.h"
#include "discovery/DiscoveryDatagram.h"
#include "platform/Texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The context must be the same "CommandLine" that the QT_TRANSLATE_NOOP marks name, or the lookup
// misses. With no translator installed the source text comes back unchanged.
QString Tr(const char* source) {
    return QCoreApplication::translate("CommandLine", source);
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // parse() takes the first element for the program's name and skips it, so without this
    // placeholder the first real argument would be lost. Unlike process(), it reports a bad option
    // by returning false and does not exit.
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
        // After "--" a dash no longer marks an option: "-- -x" gives one file named "-x", while "a
        // b" gives two and ends here.
        line.action = CommandLine::Action::UsageError;
        line.fault = CommandLine::Fault::TooManyFiles;
        line.faultText = platform::Tr(platform::Text::OneFileOnly);
    } else if (!parser.positionalArguments().isEmpty()) {
        line.file = parser.positionalArguments().constFirst();
    }
    return line;
}

QString HelpText() {
    // A section each, so that a change of one leaves the others' translations as they are.
    // First what the program does and what it needs; the rest is in the manual page.
    const QStringList sections{
        Tr(QT_TRANSLATE_NOOP(
               "CommandLine",
               "ZEL-K720T の親機のファームウェアを、このプログラムが持つ %1 に\n"
               "アップデートします。このコンピューターが親機と同じ LAN につながっていて、\n"
               "親機の電源が入っている必要があります。親機は LAN 上で自動的に見つけます。\n"))
            .arg(product::ImageVersionText()),
        Tr(QT_TRANSLATE_NOOP("CommandLine", "使い方: zel-updater [オプション]\n"
                                            "  -h, --help     このヘルプを表示して終了します\n"
                                            "  -v, --version  バージョンを表示して終了します\n")),
        Tr(QT_TRANSLATE_NOOP(
               "CommandLine",
               "終了ステータス: 0 完了（ほかのコピーがすでに実行中のときも）; 1 起動の失敗、\n"
               "またはディスプレイがない; 2 使い方の誤り; 128+N シグナル N で終了。転送中に\n"
               "受け取ったシグナルでは、転送が終わってから、結果を標準エラー出力に書いて\n"
               "0 か 1 で終了します。\n"
               "親機の応答は UDP ポート %1 に届きます。ファイアウォールでこのポートを\n"
               "開けてください。指定できるファイル、同時に 1 つだけ実行されること、\n"
               "シグナル、ファイアウォールについては zel-updater(1) をご覧ください。\n"))
            .arg(DiscoveryDatagram::kFinderPort),
    };
    return sections.join(u'\n');
}

QString VersionText() {
    return QStringLiteral("zel-updater %1 (update image %2)\n")
        .arg(product::ProgramVersion(), product::ImageVersionText());
}
