// What every window and message box shows in the language of the run. The test is
// registered once per language setting (tests/gui/tests.cmake); ZEL_EXPECT_LANGUAGE=en
// says that the run's setting asks for English, anything else Japanese.
#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "discovery/CDlgProg.h"
#include "discovery/NotFoundTexts.h"
#include "discovery/UnitChoice.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/Texts.h"
#include "platform/Translations.h"
#include "platform/widgets/QtMessageBoxPresenter.h"
#include "support/CannedClient.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"
#include "view/VersionQuestion.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Shown = std::map<std::string, QString>;

// An unset variable reads as an empty byte array, so the comparison is false and the Japanese
// column is used. The match is exact: "EN" or "en_US" also selects Japanese. This picks only the
// expected texts and does not switch the program's language.
bool RunExpectsEnglish() {
    return qgetenv("ZEL_EXPECT_LANGUAGE") == "en";
}

// Looks up a descendant at any depth by its object name and its type T, so it also finds menus'
// actions and hidden widgets. ASSERT_ macros cannot be used in a function that returns a value, so
// a miss records a nonfatal failure carrying the name and hands back null. The names and types
// passed in must therefore follow those the window gives its children.
template <class T> T* Child(const QObject& parent, const char* name) {
    auto* child = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The frame holds on to the document it is given, so the document is declared first and outlives
// it. This frame is never shown, so unlike ReadStatusLine it has no first paint to guard against;
// the texts are read straight from the child objects.
void ReadMainWindow(Shown& shown) {
    CZELUpdaterDoc doc;
    const CMainFrame frame(doc);
    frame.GetActiveView()->OnInitialUpdate();
    shown["main.caption"] = frame.windowTitle();
    shown["main.fileMenu"] = Child<QMenu>(frame, "menuFile")->title();
    shown["main.exitItem"] = Child<QAction>(frame, "actionExit")->text();
    shown["main.findAndUpdateItem"] = Child<QAction>(frame, "actionFindAndUpdate")->text();
    shown["main.helpMenu"] = Child<QMenu>(frame, "menuHelp")->title();
    shown["main.aboutItem"] = Child<QAction>(frame, "actionAbout")->text();
    shown["main.group"] = Child<QGroupBox>(frame, "firmwareGroup")->title();
    shown["main.addressLabel"] = Child<QLabel>(frame, "addressLabel")->text();
    auto* firmware = Child<QLineEdit>(frame, "firmwareEdit");
    shown["main.firmware"] = firmware->text();
    shown["main.firmware.name"] = firmware->accessibleName();
    shown["main.address.name"] = Child<QLineEdit>(frame, "addressEdit")->accessibleName();
    shown["main.unitVersion.name"] = Child<QLineEdit>(frame, "unitVersionEdit")->accessibleName();
    shown["main.status.name"] = Child<QLineEdit>(frame, "transferStatusEdit")->accessibleName();
    shown["main.progress.name"] = Child<QProgressBar>(frame, "progressBar")->accessibleName();
    // Qt's own texts: the context menu of a read-only field.
    const std::unique_ptr<QMenu> menu(firmware->createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Qt puts a shortcut after a tab in the action's text, so "&Copy\tCtrl+C" is cut to
            // "&Copy". Without the cut, the expected text would depend on the platform's key
            // bindings.
            items << action->text().section(u'\t', 0, 0);
        }
    }
    shown["qt.fieldMenu"] = items.join(QStringLiteral(" | "));
}

// The status line once 12 blocks are in (the client here gives no moment while a block
// is on its way; each block comes a display frame after the one before, so the line is
// set with every move of the bar), and after a close request it refused.
void ReadStatusLine(Shown& shown) {
    // The texts have to be picked up while SendImage is still running, so the reading is done from
    // the client's request callback and only the width check waits until the transfer is over.
    CZELUpdaterDoc doc;
    CMainFrame frame(doc);
    // Shown below: its first paint must start no search.
    frame.GetActiveView()->SetSearchStep([] { return 0U; });
    frame.GetActiveView()->OnInitialUpdate();
    // The view reads this variable instead of the real clock. It moves only when the request
    // callback moves it, so what the status line shows does not depend on how fast the machine
    // runs.
    auto now = std::chrono::steady_clock::now();
    frame.GetActiveView()->SetFrameClock([&now] { return now; });
    auto* status = Child<QLineEdit>(frame, "transferStatusEdit");
    zeltest::CannedClient client(32);
    client.OnRequest([&](const zeltest::CannedClient::Asked& asked) {
        // Moved on before the status is read: with the clock standing still, the blocks would all
        // fall into one display frame and the line might not have followed the bar.
        now += ProgressPacer::kFrame;
        // Blocks count from 0, so the request for block 12 comes once blocks 0 to 11 are in, which
        // is why the expected line says 12/32.
        if (asked.block == 12) {
            shown["status.sending"] = status->text();
            // The refusal replaces the text on the same status line, so the sending text has to be
            // stored before this call. The transfer goes on afterwards, as the close is refused.
            frame.close();
            shown["status.closeRefused"] = status->text();
        }
    });
    // The transfer ends by showing its outcome box, as the "done" case in ReadMessageBoxes relies
    // on. The recorder has to be in place before SendImage so that no real box waits for a user;
    // its calls are not checked here.
    const zeltest::MessageBoxRecorder boxes;
    // The address is a plain number with the first octet highest: 0x0A4D0002 is 10.77.0.2.
    doc.SendImage(0x0A4D0002U, client);
    // Each whole on the line, in either language: "yes", or the first that is cut.
    frame.show();
    // Measured after show(), when the layout has given the field its size. Four pixels are kept
    // back: with a contents width of 300, a text 296 wide still fits and one 297 wide counts as
    // cut.
    const int room = status->contentsRect().width() - 4;
    // Both language columns expect "yes", so when a text is too wide the failed comparison prints
    // that very text instead of a bare false.
    shown["status.fits"] = QStringLiteral("yes");
    for (const char* key : {"status.sending", "status.closeRefused"}) {
        if (status->fontMetrics().horizontalAdvance(shown[key]) > room) {
            shown["status.fits"] = shown[key];
            break;
        }
    }
}

// The box is only constructed, not run, so everything read here has to be set by its constructor.
void ReadAboutBox(Shown& shown) {
    const CAboutBox box;
    shown["about.caption"] = box.windowTitle();
    shown["about.version"] = Child<QLabel>(box, "versionLabel")->text();
    shown["about.copyright"] = Child<QLabel>(box, "copyrightLabel")->text();
    shown["about.ok"] = Child<QPushButton>(box, "okButton")->text();
    shown["about.icon.name"] = Child<QLabel>(box, "iconLabel")->accessibleName();
}

// The search dialog for `mode`, while it searches and once it has found nothing.
void ReadSearchDialog(std::uint32_t mode, Shown& shown) {
    // The dialog gets its list of interfaces from this function. The optional holds a value, an
    // empty list, so the result is "no interfaces", whatever network the test machine has. That is
    // what leads to the expected cause about no interface being up.
    CDlgProg dialog(mode, nullptr, [] { return std::optional(std::vector<InterfaceAddress>{}); });
    // Short ticks bring the end of the search, and with it the not-found state, within a short
    // test run.
    dialog.SetTickPeriod(5ms);
    const std::string key = "search" + std::to_string(mode);
    // The dialog uses the same labels and the same button for both states; the button's text goes
    // from "Cancel" to "Back", for example. Each state must therefore be read while it is showing,
    // and the state name goes into the key, as in "search1.notFound.button".
    const auto read = [&](const std::string& state) {
        const std::string prefix = key + "." + state + ".";
        shown[prefix + "caption"] = dialog.windowTitle();
        for (const char* line : {"lineLabel1", "lineLabel2", "lineLabel3"}) {
            shown[prefix + line] = Child<QLabel>(dialog, line)->text();
        }
        shown[prefix + "button"] = Child<QPushButton>(dialog, "cancelButton")->text();
    };
    bool searching = false;
    // A zero timeout runs once exec() below has started its event loop, so this reads the dialog
    // while it is searching.
    QTimer::singleShot(0, &dialog, [&] {
        read("searching");
        searching = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The tick timer stops when the time is up.
        if (searching && dialog.TimerId() == 0) {
            // Stopped first so that the block below runs once for each dialog.
            poll.stop();
            read("notFound");
            // Below the texts: the cause (no interface to search here) and the field.
            const std::string more = key + ".notFound.";
            shown[more + "cause"] = Child<QLabel>(dialog, "causeLabel")->text();
            shown[more + "retryButton"] = Child<QPushButton>(dialog, "retryButton")->text();
            // The list of several units, hidden here: its button, name and columns.
            shown[key + ".chooseButton"] = Child<QPushButton>(dialog, "chooseButton")->text();
            auto* list = Child<QTreeWidget>(dialog, "unitList");
            shown[key + ".list.name"] = list->accessibleName();
            const QTreeWidgetItem* header = list->headerItem();
            // The three headings are joined into one text, so a changed column order fails the
            // comparison as well as a changed word.
            shown[key + ".list.columns"] =
                header->text(0) + " | " + header->text(1) + " | " + header->text(2);
            shown[more + "addressLabel"] = Child<QLabel>(dialog, "addressLabel")->text();
            auto* field = Child<QLineEdit>(dialog, "addressField");
            shown[more + "addressField.name"] = field->accessibleName();
            shown[more + "addressField.placeholder"] = field->placeholderText();
            auto* button = Child<QPushButton>(dialog, "addressButton");
            shown[more + "addressButton"] = button->text();
            shown[more + "addressButton.name"] = button->accessibleName();
            // "unit" is not an IPv4 address, so the click brings up the message about the expected
            // form instead of starting to ask an address. click() runs the handler before it
            // returns, so the message can be read on the next line.
            field->setText(QStringLiteral("unit"));
            button->click();
            shown[more + "message"] = Child<QLabel>(dialog, "addressMessage")->text();
            // Ends the exec() below. Nobody is there to press the button, so without this the
            // dialog would stay open and the test would hang.
            dialog.reject();
        }
    });
    poll.start(2);
    // Blocks until reject() is called above. The handlers hold references to this function's
    // locals, which is sound because they run inside this call.
    dialog.exec();
}

// Every cause the not-found state can name, and every word about a typed address.
void ReadNotFoundTexts(Shown& shown) {
    using Kind = NotFoundCause::Kind;
    // The three port cases go from most to least known about the holder. With a process, the text
    // names program and PID, "zel-unit-sim (PID 4321)". With a user alone, it names the user: the
    // row expects 65534 to come out as nobody, so the test machine must know that ID by this name.
    // With no holder it says just "another program".
    shown["cause.portByProgram"] =
        NotFoundCauseText({Kind::PortInUse, PortHolder{0, 4321, "zel-unit-sim"}});
    shown["cause.portByUser"] = NotFoundCauseText({Kind::PortInUse, PortHolder{65534, 0, {}}});
    shown["cause.port"] = NotFoundCauseText({Kind::PortInUse, std::nullopt});
    shown["cause.firewall"] = NotFoundCauseText({Kind::Firewall, std::nullopt});
    const auto message = [](UnitAddressProblem problem) {
        return UnitAddressMessage({0x0A4D00FF, problem, {}});
    };
    shown["address.broadcast"] = message(UnitAddressProblem::SubnetBroadcast);
    shown["address.network"] = message(UnitAddressProblem::SubnetNetwork);
    shown["address.loopback"] = message(UnitAddressProblem::Loopback);
    // The key is named after the message, not the problem: the text says the address is not one a
    // device can have, without the word multicast.
    shown["address.unusable"] = message(UnitAddressProblem::Multicast);
    shown["address.noAnswer"] = NoAnswerMessage(0x0A4D0009);
    shown["address.own"] = message(UnitAddressProblem::OwnAddress);
    // The translated text has a place for the address, which arg() fills in.
    shown["address.asking"] = platform::Tr(platform::Text::AskingAddress).arg("10.77.0.9");
    shown["choice.caption"] = platform::Tr(platform::Text::SeveralUnitsCaption);
    shown["choice.label"] = platform::Tr(platform::Text::SeveralUnitsAnswered);
    const SearchResult unit{0x0A4D0003, 0x80, 0x0120, 0x0A4D0001};
    const SystemAddressRow lan{{0x0A4D0001, 0xFFFFFF00}, 0, "eth0"};
    // Each pair of pointer and count passes a single object as a list of one. One unit in gives
    // one row out, which front() needs.
    shown["choice.row"] = UnitChoiceRows({&unit, 1}, {&lan, 1}).front().spoken;
}

// Provokes the boxes one at a time and stores what each would have shown. A fatal failure in here
// leaves only the inner function, so the caller has to wrap this call in ASSERT_NO_FATAL_FAILURE
// to stop the test.
void ReadMessageBoxes(Shown& shown) {
    // Each call has its own recorder, so the count starts at zero and boxes from an earlier case
    // cannot be mistaken for this one's. The action passed in must show exactly one box.
    const auto box = [&](const std::string& key, const std::function<void()>& show) {
        const zeltest::MessageBoxRecorder boxes;
        show();
        // Fatal because the lines below take the first call, which does not exist if no box was
        // shown.
        ASSERT_EQ(boxes.Calls().size(), 1U) << key;
        shown["box." + key + ".text"] = boxes.Calls()[0].text;
        shown["box." + key + ".caption"] = boxes.Calls()[0].caption;
    };
    // The first version is the unit's, the second the update's, with 0x0130 reading as 1.30. Equal
    // versions ask about updating again; 0x0140 against 0x0130 asks about going back. The answer
    // is ignored, as only the wording matters here.
    box("reinstall", [] { VersionQuestion::MayInstall(0x0130, 0x0130); });
    box("downgrade", [] { VersionQuestion::MayInstall(0x0140, 0x0130); });
    box("nothingSent", [] { VersionQuestion::TellNothingSent(); });
    // The question's buttons, on the box the window shows.
    const auto question = platform::MakeQtMessageBox(
        {QString(), QString(), platform::MB_YESNO | platform::MB_DEFBUTTON2});
    // The box is built but not run. MB_YESNO is what puts both buttons on it, and button() would
    // give null for one it does not have.
    shown["box.question.yes"] = question->button(QMessageBox::Yes)->text();
    shown["box.question.no"] = question->button(QMessageBox::No)->text();
    // A client good for all 32 blocks lets the transfer finish and brings the completion box. The
    // "failed" case below allows none and answers 500, the number that then appears in its text.
    box("done", [] {
        CZELUpdaterDoc doc;
        zeltest::CannedClient client(32);
        doc.SendImage(0x0A4D0002U, client);
    });
    box("failed", [] {
        CZELUpdaterDoc doc;
        zeltest::CannedClient client(0, 500);
        doc.SendImage(0x0A4D0002U, client);
    });
    // Runs a start that must fail: the network's readiness is fixed by the caller, InitInstance
    // has to return false, and ExitInstance still follows before the program object goes.
    const auto start = [](const QStringList& args, bool networkReady) {
        CZELUpdaterApp app(args);
        app.SetNetworkInit([networkReady] { return networkReady; });
        EXPECT_FALSE(app.InitInstance());
        app.ExitInstance();
    };
    // Only this case fails at the network. The two below report it as ready, so that the box they
    // record is the one about the files.
    box("socket", [&] { start({}, false); });
    box("missingFile", [&] { start({QStringLiteral("/nonexistent/zel.DAT")}, true); });
    // Neither file needs to exist: the single box expected is the usage text, so the number of
    // arguments has to be checked before a file is opened.
    box("twoFiles", [&] { start({QStringLiteral("a.DAT"), QStringLiteral("b.DAT")}, true); });
}

// One expected text: the key the Read functions store it under and its wording in both languages,
// as UTF-8. The test goes through the rows, not through what was stored, so a newly read text is
// compared only once it has a row here.
struct Row {
    const char* key;
    const char* japanese;
    const char* english;
};

// Everything the user reads, in both languages. The Japanese texts are exactly those the
// program was written with.
const Row kRows[] = {
    {"main.caption", "ZEL-K720T firmware updater", "ZEL-K720T firmware updater"},
    {"main.fileMenu", "ファイル(&F)", "&File"},
    {"main.exitItem", "アプリケーションの終了(&X)", "E&xit"},
    {"main.findAndUpdateItem", "親機を探してアップデート(&U)", "&Find the unit and update"},
    {"main.helpMenu", "ヘルプ(&H)", "&Help"},
    {"main.aboutItem", "バージョン情報(&A)...", "&About..."},
    {"main.group", "ファームウェア情報", "Firmware"},
    {"main.addressLabel", "IPアドレス", "IP address"},
    {"main.firmware", "ZEL-K720T  Ver.1.30", "ZEL-K720T  Ver.1.30"},
    {"main.firmware.name", "ファームウェアのバージョン", "Firmware version"},
    {"main.address.name", "親機のIPアドレス", "Base unit IP address"},
    {"main.progress.name", "アップデートの進み具合", "Update progress"},
    {"main.unitVersion.name", "親機のファームウェアのバージョン", "Base unit firmware version"},
    {"main.status.name", "アップデートの状況", "Update status"},
    {"status.sending", "ブロック 12/32　電源を切らないでください",
     "Block 12/32   Do not switch the unit off"},
    {"status.closeRefused", "アップデート中は閉じられません。",
     "The window cannot close while the update runs."},
    {"status.fits", "yes", "yes"},
    {"box.reinstall.text", "この親機はすでに Ver.1.30 です。もう一度アップデートしますか？",
     "This base unit already runs Ver.1.30. Update it again?"},
    {"box.reinstall.caption", "ZELUpdater", "ZELUpdater"},
    {"box.downgrade.text",
     "この親機は Ver.1.40 で、このアップデート（Ver.1.30）より新しいバージョンです。"
     "古いバージョンに戻しますか？",
     "This base unit runs Ver.1.40, a newer version than this update (Ver.1.30). Go back to "
     "the older version?"},
    {"box.question.yes", "はい", "Yes"},
    {"box.question.no", "いいえ", "No"},
    {"box.nothingSent.text", "何も送信していません。", "Nothing was sent."},
    {"box.nothingSent.caption", "ZELUpdater", "ZELUpdater"},
    {"qt.fieldMenu", "コピー(&C) | すべてを選択", "&Copy | Select All"},
    {"about.caption", "バージョン情報 ZEL-K720T firmware updater",
     "About ZEL-K720T firmware updater"},
    {"about.version", "ZEL-K720T firmware updater Version 1.30",
     "ZEL-K720T firmware updater Version 1.30"},
    {"about.copyright", "Copyright (C) ZEL Home Systems", "Copyright (C) ZEL Home Systems"},
    {"about.ok", "OK", "OK"},
    {"about.icon.name", "プログラムのアイコン", "Program icon"},
    {"search1.searching.caption", "アップデート対象を探しています。",
     "Searching for the unit to update."},
    {"search1.searching.lineLabel1", "", ""},
    {"search1.searching.lineLabel2", "LANに接続されている親機を探しています。",
     "Looking for the base unit on the LAN."},
    {"search1.searching.lineLabel3", "しばらくお待ちください。", "Please wait."},
    {"search1.searching.button", "キャンセル", "Cancel"},
    {"search1.notFound.caption", "親機が見つかりませんでした。", "The base unit was not found."},
    {"search1.notFound.lineLabel1",
     "親機が見つかりませんでした。親機がLANに接続されているかご確認ください。",
     "The base unit was not found. Check that the base unit is connected to the LAN."},
    {"search1.notFound.lineLabel2", "ボタンを押すと元のウィンドウに戻ります。",
     "Press Back to return to the main window."},
    {"search1.notFound.lineLabel3", "親機を接続したら、再度アップデートボタンを押してください。",
     "Once the base unit is connected, press the Update button again."},
    {"search1.notFound.button", "戻る", "Back"},
    {"search1.notFound.cause",
     "IPv4アドレスを持つネットワークインターフェースが有効になっていないため、LAN上の機器に"
     "届きません。LANケーブルやWi-Fiの接続をご確認ください。",
     "No network interface is up with an IPv4 address, so nothing on the LAN can be reached. "
     "Check the network cable or the Wi-Fi connection."},
    {"search1.notFound.addressLabel", "IPアドレス(&I):", "&IP address:"},
    {"search1.notFound.addressField.name", "親機のIPアドレス", "Base unit IP address"},
    {"search1.notFound.addressField.placeholder", "例: 192.168.1.20", "e.g. 192.168.1.20"},
    {"search1.notFound.addressButton", "アドレスを指定して探す", "Search this address"},
    {"search1.notFound.addressButton.name", "アドレスを指定して探す", "Search this address"},
    {"search1.notFound.message", "IPv4アドレスを「192.168.1.20」のような形で入力してください。",
     "Type an IPv4 address, such as 192.168.1.20."},
    {"cause.portByProgram",
     "UDPポート12104を別のプログラム「zel-unit-sim」（PID 4321）が使用しているため、応答を受け"
     "取れません。そのプログラムを終了してから、もう一度お試しください。",
     "UDP port 12104 is in use by another program, zel-unit-sim (PID 4321), so no answer can "
     "reach this one. Quit that program and try again."},
    {"cause.portByUser",
     "UDPポート12104をユーザー「nobody」のプログラムが使用しているため、応答を受け取れません。"
     "そのプログラムを終了してもらってから、もう一度お試しください。",
     "UDP port 12104 is in use by a program of the user nobody, so no answer can reach this "
     "one. Have that program quit and try again."},
    {"cause.port",
     "UDPポート12104を別のプログラムが使用しているため、応答を受け取れません。そのプログラムを"
     "終了してから、もう一度お試しください。",
     "UDP port 12104 is in use by another program, so no answer can reach this one. Quit that "
     "program and try again."},
    {"cause.firewall",
     "このコンピューターのファイアウォールが、UDPポート12104に届く応答を止めている可能性があり"
     "ます。管理者（root）として次のどちらかを実行すると受け取れるようになります。\n"
     "ufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp\n"
     "ファイアウォールの設定を変えない場合は、親機のIPアドレス（ルーターの機器一覧などで確認"
     "できます）を下に入力してください。",
     "A firewall on this computer may be dropping the answers that come to UDP port 12104. To "
     "let them in, run one of these as root:\n"
     "ufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp\n"
     "Or, leaving the firewall as it is, type the unit's IP address below (the router's list "
     "of devices shows it)."},
    {"address.broadcast",
     "10.77.0.255 はブロードキャストアドレスです。親機そのもののアドレスを入力してください。",
     "10.77.0.255 is a broadcast address. Type the unit's own address."},
    {"address.network",
     "10.77.0.255 はネットワークアドレスです。親機そのもののアドレスを入力してください。",
     "10.77.0.255 is a network address. Type the unit's own address."},
    {"address.loopback",
     "10.77.0.255 はこのコンピューター自身を指すアドレスです。親機のアドレスを入力してください。",
     "10.77.0.255 points to this computer itself. Type the unit's address."},
    {"address.unusable",
     "10.77.0.255 は機器に割り当てられるアドレスではありません。親機のアドレスを入力して"
     "ください。",
     "10.77.0.255 is not an address a device can have. Type the unit's address."},
    {"address.noAnswer",
     "10.77.0.9 から応答がありませんでした。アドレスと親機の電源をご確認ください。",
     "No answer came from 10.77.0.9. Check the address and that the unit is switched on."},
    {"search1.notFound.retryButton", "アップデート", "Update"},
    {"search1.chooseButton", "この親機をアップデート", "Update this unit"},
    {"search1.list.name", "見つかった親機", "Base units found"},
    {"search1.list.columns", "IPアドレス | ファームウェア | インターフェース",
     "IP address | Firmware | Interface"},
    {"address.own",
     "10.77.0.255 はこのコンピューター自身のアドレスです。親機のアドレスを入力してください。",
     "10.77.0.255 is this computer's own address. Type the unit's address."},
    {"address.asking", "10.77.0.9 に問い合わせています…", "Asking 10.77.0.9…"},
    {"choice.caption", "複数の親機が見つかりました。", "Several base units were found."},
    {"choice.label", "複数の親機が見つかりました。アップデートする親機を選んでください。",
     "Several base units answered. Choose the one to update."},
    {"choice.row", "親機 10.77.0.3、ファームウェア Ver.1.20、インターフェース eth0",
     "Base unit 10.77.0.3, firmware Ver.1.20, interface eth0"},
    {"search2.searching.lineLabel2", "子機を探しています。", "Looking for the child unit."},
    {"search2.notFound.caption", "子機が見つかりませんでした。", "The child unit was not found."},
    {"search2.notFound.lineLabel1",
     "子機が見つかりませんでした。子機が接続されているかご確認ください。",
     "The child unit was not found. Check that the child unit is connected."},
    {"search2.notFound.lineLabel3", "子機を接続したら、再度アップデートボタンを押してください。",
     "Once the child unit is connected, press the Update button again."},
    {"box.done.text", "アップデートを完了しました。", "The update is complete."},
    {"box.done.caption", "アップデート完了", "Update complete"},
    {"box.failed.text", "アップデートできませんでした。\r\nStatus = 500",
     "The update failed. \r\nStatus = 500"},
    {"box.failed.caption", "アップデート失敗", "Update failed"},
    {"box.socket.text", "ソケットの初期化に失敗しました。", "The socket could not be initialised."},
    {"box.socket.caption", "ZELUpdater", "ZELUpdater"},
    {"box.missingFile.text",
     "/nonexistent/zel.DAT を開けませんでした。\nファイルが見つかりません。",
     "Cannot open /nonexistent/zel.DAT.\nThe file does not exist."},
    {"box.twoFiles.text",
     "コマンドラインに指定できるファイルは 1 つだけです。\n使い方: zel-updater [ファイル]",
     "Only one file may be named on the command line.\nUsage: zel-updater [FILE]"},
};

using Language = zeltest::WithPrivateRuntimeDir;

// The readers fill one map under separate key prefixes, and the map is compared with the table
// afterwards. One process checks one language only, so both columns are covered only by running
// the test under both settings.
TEST_F(Language, EveryWindowAndBoxSpeaksTheLanguageOfTheRun) {
    Shown shown;
    ReadMainWindow(shown);
    ReadStatusLine(shown);
    ReadAboutBox(shown);
    ReadSearchDialog(1, shown);
    ReadSearchDialog(2, shown);
    ReadNotFoundTexts(shown);
    // Stops here if a box did not come up as expected, before the missing entries cause further
    // failures in the loop.
    ASSERT_NO_FATAL_FAILURE(ReadMessageBoxes(shown));
    const bool english = RunExpectsEnglish();
    for (const Row& row : kRows) {
        // find() keeps a missing key apart from an empty text. Indexing the map would add an empty
        // string, and a row that expects one, such as search1.searching.lineLabel1, would then
        // pass without having been read.
        const auto it = shown.find(row.key);
        ASSERT_NE(it, shown.end()) << row.key;
        // Not fatal, so one run lists every wrong text by its key, whereas a key that was never
        // stored ends the test above.
        EXPECT_EQ(it->second, QString::fromUtf8(english ? row.english : row.japanese)) << row.key;
    }
}

// Checks the choice of language by itself, from given lists and independent of the run's setting.
// The first entry decides: "ja" or "de" before "en" gives no English, and neither does "C",
// "POSIX" or an empty list. A region may follow "en" after a hyphen or an underscore.
TEST(UiLanguages, EnglishOnlyWhenItIsTheFirstChoice) {
    const struct {
        QStringList uiLanguages;
        bool english = false;
    } cases[] = {
        {{QStringLiteral("en")}, true},
        {{QStringLiteral("en-US"), QStringLiteral("ja")}, true},
        {{QStringLiteral("en_GB")}, true},
        {{QStringLiteral("ja"), QStringLiteral("en")}, false},
        {{QStringLiteral("de"), QStringLiteral("en")}, false},
        {{QStringLiteral("C")}, false},
        {{QStringLiteral("POSIX")}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        // The list is printed joined with colons, so a failure shows which case it was; the empty
        // list prints as nothing.
        EXPECT_EQ(platform::PrefersEnglish(c.uiLanguages), c.english)
            << c.uiLanguages.join(u':').toStdString();
    }
}

} // namespace
