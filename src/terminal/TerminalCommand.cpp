/*
 * Turns the command line into a TerminalCommand and builds the help and version texts. Parsing
 * stops at the first thing it refuses and returns, through Usage, a command that carries only the
 * error text for the user. Help and version are settled first, then syntax errors and the command
 * word; history returns early, while probe and send share the checks of values and then of options
 * that belong to the other command. The user's texts pass through one translation context.
 */
#include "terminal/TerminalCommand.h"

#include "core/Product.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/SystemAddressList.h"
#include "discovery/UnitAddress.h"
#include "platform/AddressText.h"

#include <bit>
#include <cmath>

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// A day, 86400 seconds. The bound also keeps the conversion to milliseconds small, at most
// 86400000, far from any overflow.
constexpr double kLongestSeconds = 24 * 3600;

// Looks the text up at run time, so the literals are wrapped in QT_TRANSLATE_NOOP for the
// translation tools to collect. The context there must be the same "TerminalCommand" as here, or
// the lookup finds nothing and the source text is shown.
QString Tr(const char* source) {
    return QCoreApplication::translate("TerminalCommand", source);
}

QString Subnet(const InterfaceAddress& subnet) {
    return QStringLiteral("%1/%2")
        .arg(platform::AddressText(subnet.address))
        .arg(std::popcount(subnet.mask));
}

// Why an address names no unit: a probe there would reach other hosts, or none, and the
// reply's source could never be the address named. Empty when it may be a unit's.
QString AddressRefusal(const QString& text, const UnitAddressCheck& check) {
    // Stays empty for text that is no address at all; the message is then the general one, without
    // a reason.
    QString why;
    // Has no default, so a compiler can warn about a problem added later without its case. Such a
    // value would fall through to the general message.
    switch (check.problem) {
    case UnitAddressProblem::None:
        return {};
    case UnitAddressProblem::NotAnAddress:
        break;
    case UnitAddressProblem::ThisNetwork:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "0.0.0.0/8 はホストを指しません"));
        break;
    case UnitAddressProblem::Loopback:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "127.0.0.0/8 はこのコンピューター自身です"));
        break;
    case UnitAddressProblem::Multicast:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "マルチキャストアドレスです"));
        break;
    case UnitAddressProblem::Reserved:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "予約済みのアドレスです"));
        break;
    case UnitAddressProblem::LimitedBroadcast:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "ブロードキャストアドレスです"));
        break;
    case UnitAddressProblem::SubnetBroadcast:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "%1 のブロードキャストアドレスです"))
                  .arg(Subnet(check.subnet));
        break;
    case UnitAddressProblem::SubnetNetwork:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "%1 のネットワークアドレスです"))
                  .arg(Subnet(check.subnet));
        break;
    case UnitAddressProblem::OwnAddress:
        why = Tr(QT_TRANSLATE_NOOP("TerminalCommand", "このコンピューター自身のアドレスです"));
        break;
    }
    if (why.isEmpty()) {
        return Tr(QT_TRANSLATE_NOOP("TerminalCommand",
                                    "--address には機器の IPv4 アドレスを 192.168.1.20 のように"
                                    "指定してください。'%1' は使えません。"))
            .arg(text);
    }
    // Both markers are filled in one call, so a percent sign in the typed text cannot be taken for
    // the place of the reason.
    return Tr(QT_TRANSLATE_NOOP("TerminalCommand",
                                "--address には機器の IPv4 アドレスを 192.168.1.20 のように"
                                "指定してください。'%1' は使えません: %2。"))
        .arg(text, why);
}

std::vector<InterfaceAddress> LocalSubnets() {
    return AddressesOf(ReadSystemAddressRowsOrEmpty());
}

// Seconds, decimals allowed: more than 0, at most a day.
std::optional<std::chrono::milliseconds> ParseSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestSeconds) {
        return std::nullopt;
    }
    const auto ms = std::chrono::milliseconds(std::llround(seconds * 1000));
    // A positive value can still round to nothing: 0.0004 s is 0.4 ms and becomes 0, which is
    // refused like a typed 0.
    return ms.count() > 0 ? std::optional(ms) : std::nullopt;
}

// "--verify" alone takes the default time; QCommandLineParser knows no optional values.
QStringList WithVerifyDefault(const QStringList& arguments) {
    QStringList out;
    // After "--" the words are positional, so a later "--verify" must stay untouched.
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

// Starts from a fresh command, so options read before the mistake was found do not travel with the
// error.
TerminalCommand Usage(QString error) {
    TerminalCommand command;
    command.action = TerminalCommand::Action::UsageError;
    command.error = std::move(error);
    return command;
}

} // namespace

// Reads the computer's addresses on every call, even when only help is asked for, because the
// argument is evaluated before the parsing starts.
TerminalCommand ParseTerminalCommand(const QStringList& arguments) {
    return ParseTerminalCommand(arguments, LocalSubnets());
}

// `arguments` must not contain the program's name; it is put in front below. The subnets come from
// the caller, so the address checks can be run against a given list instead of the real
// interfaces.
TerminalCommand ParseTerminalCommand(const QStringList& arguments,
                                     std::span<const InterfaceAddress> localSubnets) {
    // The options carry no descriptions because the help is written by hand in TerminalHelpText; a
    // new option has to be added there as well. Those with a value name, such as "S", demand a
    // value, and the others are plain switches.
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
    // The parser skips the first element as the program's name; without it the command word would
    // be lost. parse only reports failure, whereas process would print a message and end the
    // program itself.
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
        return Usage(Tr(QT_TRANSLATE_NOOP("TerminalCommand",
                                          "コマンドを指定してください: probe、send、history")));
    }
    // Tested before the command word is looked up, so "foo bar" is reported as having the extra
    // argument "bar", not as an unknown command.
    if (words.size() > 1) {
        return Usage(
            Tr(QT_TRANSLATE_NOOP("TerminalCommand", "余分な引数 '%1' があります")).arg(words[1]));
    }
    if (words[0] == QLatin1String("probe")) {
        command.action = TerminalCommand::Action::Probe;
    } else if (words[0] == QLatin1String("send")) {
        command.action = TerminalCommand::Action::Send;
    } else if (words[0] == QLatin1String("history")) {
        command.action = TerminalCommand::Action::History;
    } else {
        return Usage(Tr(QT_TRANSLATE_NOOP(
                            "TerminalCommand",
                            "'%1' というコマンドはありません（probe、send、history のどれかです）"))
                         .arg(words[0]));
    }
    // From here on the action is one of the three commands, and once history has returned below,
    // not probe means send.
    const bool probe = command.action == TerminalCommand::Action::Probe;
    const bool history = command.action == TerminalCommand::Action::History;
    if (history) {
        // Looks at whether an option was given and not at its value, so "history --timeout x" is
        // told that the option does not belong there. A new option that history does not take must
        // join this list.
        for (const QCommandLineOption* option :
             {&address, &timeout, &yes, &verify, &allowReinstall, &allowOlder}) {
            if (parser.isSet(*option)) {
                return Usage(Tr(QT_TRANSLATE_NOOP(
                    "TerminalCommand", "history に付けられるオプションは --json だけです")));
            }
        }
        command.json = parser.isSet(json);
        return command;
    }

    // Keeps the order typed and does not remove repeats. The first address refused ends the
    // parsing, with the reason from the check.
    for (const QString& text : parser.values(address)) {
        const UnitAddressCheck check = CheckUnitAddress(text.toStdString(), localSubnets);
        if (check.problem != UnitAddressProblem::None) {
            return Usage(AddressRefusal(text, check));
        }
        command.addresses.push_back(check.address);
    }
    // Counts occurrences, not different addresses: the same address given twice to send is refused
    // too.
    if (!probe && command.addresses.size() > 1) {
        return Usage(Tr(
            QT_TRANSLATE_NOOP("TerminalCommand", "send に付けられる --address は 1 つだけです")));
    }
    // An empty timeout in the result means that none was given. A value that cannot be used also
    // comes back empty, but only inside this branch, where it becomes an error. If the option is
    // repeated, the last value counts.
    if (parser.isSet(timeout)) {
        command.timeout = ParseSeconds(parser.value(timeout));
        if (!command.timeout) {
            return Usage(
                Tr(QT_TRANSLATE_NOOP(
                       "TerminalCommand",
                       "--timeout には 0 より大きい秒数を指定してください。'%1' は使えません。"))
                    .arg(parser.value(timeout)));
        }
    }
    command.json = parser.isSet(json);
    command.yes = parser.isSet(yes);
    // Both switches are accepted without --yes, where SendCommand does not consult them and asks
    // the user instead.
    command.allowReinstall = parser.isSet(allowReinstall);
    command.allowOlder = parser.isSet(allowOlder);
    // Thanks to the rewriting before the parse, a bare --verify arrives here with the default
    // number of seconds and goes through the same check as a typed one.
    if (parser.isSet(verify)) {
        command.verify = ParseSeconds(parser.value(verify));
        if (!command.verify) {
            return Usage(
                Tr(QT_TRANSLATE_NOOP(
                       "TerminalCommand",
                       "--verify には 0 より大きい秒数を指定してください。'%1' は使えません。"))
                    .arg(parser.value(verify)));
        }
    }
    // Comes after the values are read, so "probe --verify=x" is told about the bad number first,
    // and "probe --verify=5" about the wrong command.
    if (probe && (command.yes || command.verify || command.allowReinstall || command.allowOlder)) {
        return Usage(Tr(QT_TRANSLATE_NOOP(
            "TerminalCommand",
            "--yes、--verify、--allow-reinstall、--allow-older は send のオプションです")));
    }
    if (!probe && command.json) {
        return Usage(Tr(
            QT_TRANSLATE_NOOP("TerminalCommand", "--json は probe と history のオプションです")));
    }
    return command;
}

// The image version, the finder's port, the default wait and the history path are filled in
// through markers. Other figures, such as the block count, the polling interval and the exit
// statuses, are plain words inside the translated texts, so a change to one of them in the code
// needs a change here and in the translations.
QString TerminalHelpText() {
    // Goes into two sections, the exit statuses and the closing note on the firewall, so both name
    // the port that the finder really uses.
    const QString port = QString::number(DiscoveryDatagram::kFinderPort);
    // A section each, so that a change of one leaves the others' translations as they are.
    const QStringList sections{
        Tr(QT_TRANSLATE_NOOP(
               "TerminalCommand",
               "使い方: zel-update probe [--address IP]... [--timeout S] [--json]\n"
               "        zel-update send [--address IP] [--yes] [--allow-reinstall]\n"
               "                        [--allow-older] [--verify[=S]] [--timeout S]\n"
               "        zel-update history [--json]\n"
               "        zel-update --help | --version\n"
               "ZEL-K720T の親機のファームウェアを、内蔵のイメージ（%1）で端末から\n"
               "アップデートします。zel-updater のウィンドウと同じ処理です。\n"))
            .arg(product::ImageVersionText()),
        Tr(QT_TRANSLATE_NOOP(
               "TerminalCommand",
               "コマンド:\n"
               "  probe          UDP の問い合わせに応答するすべての機器を、アドレス、\n"
               "                 種類（親機または子機）、ファームウェアのバージョンとともに\n"
               "                 一覧表示します\n"
               "  send           親機を探し、イメージを 32 ブロックに分けて送ります。進み\n"
               "                 具合を 1 行で表示します。複数の親機が応答したときは、\n"
               "                 一覧にして、どれをアップデートするかを尋ねます\n"
               "  history        ウィンドウと zel-update によるアップデートの記録を一覧表示\n"
               "                 します（%1）\n"))
            .arg(QStringLiteral("$XDG_STATE_HOME/zel-updater/history.jsonl")),
        Tr(QT_TRANSLATE_NOOP(
               "TerminalCommand",
               "オプション:\n"
               "  --address IP   各インターフェースのブロードキャストアドレスの代わりに、\n"
               "                 このアドレスへ直接（ユニキャストで）問い合わせます。probe\n"
               "                 では繰り返し指定できます。ユニキャストの問い合わせは\n"
               "                 ステートフルなファイアウォールを通ります。指定できない\n"
               "                 のは、ローカルネットワーク自身のアドレスとブロードキャスト\n"
               "                 アドレス、ループバック、0.0.0.0/8、マルチキャスト、\n"
               "                 予約済みのアドレスです\n"
               "  --timeout S    合わせて S 秒間探します。時間が残るかぎり検索を繰り返し、\n"
               "                 send は親機が応答すると止まります［既定: インターフェース\n"
               "                 またはアドレスごとに約 6 秒。毎回すべてに問い合わせます］\n"
               "  --json         probe: 機器ごとに、history: 記録ごとに 1 行の JSON オブジェクト\n"
               "  -y, --yes      send: 確認しません。標準入力が端末でないときに必要です。\n"
               "                 複数の親機が応答したときは何も送りません（終了ステータス\n"
               "                 8。--address で選んでください）。\n"
               "                 親機がすでにイメージと同じか新しいバージョンで動作している\n"
               "                 ときは、次のオプションがない限り何も送りません（終了\n"
               "                 ステータス 2）:\n"
               "  --allow-reinstall  send: --yes とともに、同じバージョンを再インストールします\n"
               "  --allow-older  send: --yes とともに、より古いバージョンに戻します\n"
               "  --verify[=S]   send: 最後のブロックのあと、0.25 秒ごとに親機に問い合わせ、\n"
               "                 新しいバージョンで応答するのを待ちます。数えるのは、再起動\n"
               "                 （応答が途絶える）後の応答か、更新前と違うバージョンの応答\n"
               "                 だけです。S 秒で打ち切ります［%1 秒］\n"
               "  -h, --help     このヘルプを表示して終了します\n"
               "  -v, --version  バージョンを表示して終了します\n"))
            .arg(TerminalCommand::kDefaultVerify.count()),
        Tr(QT_TRANSLATE_NOOP(
            "TerminalCommand",
            "Ctrl+C で検索はすぐに終わります。ブロックの送信中は、1 回目の Ctrl+C では\n"
            "警告を表示するだけで、3 秒以内に 2 回目を押すと送信中の要求を中止します。\n"
            "SIGHUP、SIGTERM、SIGQUIT や出力先のパイプが閉じられたときも検索はすぐに\n"
            "終わりますが、転送は打ち切りません。転送が終わってから、その結果の終了\n"
            "ステータスで終了します。\n")),
        Tr(QT_TRANSLATE_NOOP(
               "TerminalCommand",
               "終了ステータス: 0 完了（--verify では確認済み）; 1 拒否、または転送の失敗;\n"
               "2 使い方の誤り、または再インストールや古いバージョンのインストールを見送った;\n"
               "3 機器が見つからない; 4 アップデーターの別のコピー（ウィンドウまたは\n"
               "端末）が実行中; 5 未確認; 6 UDP ポート %1 を別のプログラムが使用中;\n"
               "7 組み込みのアップデートデータが壊れている（何も送っていない）;\n"
               "8 複数の親機が応答した（send --yes で --address なし）; 130 中断;\n"
               "128+N シグナル N で終了。\n"
               "history: 0 一覧を表示（空のときも）; 1 記録を読めなかった。\n"))
            .arg(port),
        Tr(QT_TRANSLATE_NOOP(
               "TerminalCommand",
               "親機の応答は UDP ポート %1 に届きます。ファイアウォールでこのポートを\n"
               "開けるか、--address で親機を指定してください。詳しくは zel-update(1) を\n"
               "ご覧ください。\n"))
            .arg(port),
    };
    // The sections end with a line end of their own, so the one added between them leaves a blank
    // line, and the text finishes with a single one.
    return sections.join(u'\n');
}

// Gives two separate versions: that of the program and that of the built-in image which send would
// install. The text brings its own line end, like the help.
QString TerminalVersionText() {
    return QStringLiteral("zel-update %1 (update image %2)\n")
        .arg(product::ProgramVersion(), product::ImageVersionText());
}
