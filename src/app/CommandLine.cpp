#include "app/CommandLine.h"

#include "core/Product.h"
#include "discovery/DiscoveryDatagram.h"
#include "platform/Texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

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
        line.faultText = platform::Tr(platform::Text::OneFileOnly);
    } else if (!parser.positionalArguments().isEmpty()) {
        line.file = parser.positionalArguments().constFirst();
    }
    return line;
}

QString HelpText() {
    // A section each, so that a change of one leaves the others' translations as they are.
    const QStringList sections{
        Tr(QT_TRANSLATE_NOOP(
               "CommandLine",
               "使い方: zel-updater [オプション] [ファイル]\n"
               "ローカルネットワーク上の ZEL-K720T の親機のファームウェアをアップデートします。\n"
               "UDP のブロードキャストで親機を探し、内蔵のアップデートイメージ（%1）を\n"
               "送ります。\n"))
            .arg(product::ImageVersionText()),
        Tr(QT_TRANSLATE_NOOP("CommandLine",
                             "引数:\n"
                             "  ファイル       開くファイル。開いて読まずに閉じます。送るのは\n"
                             "                 内蔵のイメージです\n")),
        Tr(QT_TRANSLATE_NOOP("CommandLine",
                             "オプション:\n"
                             "  -h, --help     このヘルプを表示して終了します\n"
                             "  -v, --version  バージョンを表示して終了します\n"
                             "  --             オプションの終わり: 次の引数はファイルです\n")),
        Tr(QT_TRANSLATE_NOOP(
               "CommandLine",
               "実行できるのは、だれが起動しても、このコンピューターで 1 つだけです。\n"
               "2 つ目はすぐに、何も表示せずに終了します。ロックは抽象 Unix ソケットの\n"
               "名前 @%1 で、ネットワーク名前空間ごとに 1 つです。\n"))
            .arg(QLatin1String(product::kLockName)),
        Tr(QT_TRANSLATE_NOOP(
               "CommandLine",
               "終了ステータス: 0 完了、または 2 つ目のコピー; 1 起動の失敗、または\n"
               "ディスプレイがない; 2 使い方の誤り; 128+N シグナル N で終了。転送中に\n"
               "受け取ったシグナルでは、転送が終わってから、結果を標準エラー出力に書いて\n"
               "0 か 1 で終了します。\n"
               "親機の応答は UDP ポート %1 に届きます。ファイアウォールでこのポートを\n"
               "開けてください。詳しくは zel-updater(1) をご覧ください。\n"))
            .arg(DiscoveryDatagram::kFinderPort),
    };
    return sections.join(u'\n');
}

QString VersionText() {
    return QStringLiteral("zel-updater %1 (update image %2)\n")
        .arg(product::ProgramVersion(), product::ImageVersionText());
}
