// The search dialog's not-found state: below the texts it names the likely cause and takes
// the unit's address, which it probes by unicast.
#include "discovery/CDlgProg.h"
#include "discovery/DiscoveryDatagram.h"
#include "support/Keyboard.h"
#include "support/PrivateNetwork.h"
#include "support/SimulatedUnit.h"
#include "support/StderrCapture.h"
#include "support/Subprocess.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <cstdlib>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Child;
using zeltest::SimulatedUnit;
using zeltest::UnitHost;

QString Line(const CDlgProg& d, const char* name) {
    return Child<QLabel>(d, name)->text();
}
QPushButton* Back(const CDlgProg& d) {
    return Child<QPushButton>(d, "cancelButton");
}
QPushButton* SearchAgain(const CDlgProg& d) {
    return Child<QPushButton>(d, "retryButton");
}
QLineEdit* Field(const CDlgProg& d) {
    return Child<QLineEdit>(d, "addressField");
}
QPushButton* SearchButton(const CDlgProg& d) {
    return Child<QPushButton>(d, "addressButton");
}
QString Cause(const CDlgProg& d) {
    return Line(d, "causeLabel");
}
QString Message(const CDlgProg& d) {
    return Line(d, "addressMessage");
}
bool PanelShown(const CDlgProg& d) {
    return Child<QWidget>(d, "notFoundPanel")->isVisible();
}

// In the not-found state: the time is up, the button goes back, the additions show.
bool NotFound(const CDlgProg& d) {
    return d.TimerId() == 0 && Back(d)->text() == QStringLiteral("戻る") && PanelShown(d);
}

// A table whose only network exists nowhere in the namespace: the search's probes go
// nowhere, and whatever reaches the test LAN was sent for a typed address.
CLocalAddressTable::Source Elsewhere() {
    return [] { return std::optional(std::vector<InterfaceAddress>{{0x0A630001U, 0xFFFFFF00U}}); };
}

// Runs the dialog with a short tick; `step` runs every few milliseconds inside its loop.
int RunDialog(CDlgProg& dialog, const std::function<void()>& step) {
    dialog.SetTickPeriod(5ms);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, step);
    poll.start(2);
    return dialog.exec();
}

const QString kFirewallCause = QStringLiteral(
    "このコンピューターのファイアウォールが、UDPポート12104に届く応答を止めている可能性があり"
    "ます。管理者（root）として次のどちらかを実行すると受け取れるようになります。\n"
    "ufw allow 12104/udp\n"
    "firewall-cmd --add-port=12104/udp\n"
    "ファイアウォールの設定を変えない場合は、親機のIPアドレス（ルーターの機器一覧などで確認"
    "できます）を下に入力してください。");

// Addresses that cannot be a unit's get a message under the field, and nothing is sent:
// neither unit on the test LAN hears a thing, nor a socket on this computer's side that
// hears the units' port on every local address. Then a unit's own address, typed with
// spaces around it, is probed and the dialog closes with it.
TEST(NotFoundState, AnAddressThatCannotBeAUnitsGetsAMessageAndNothingIsSent) {
    SimulatedUnit a({}, UnitHost::A);
    SimulatedUnit b({"--no-http"}, UnitHost::B);
    ASSERT_TRUE(a.Ready() && b.Ready());
    // A probe to one of this computer's own addresses would end here.
    const zeltest::UdpPeer here(0, DiscoveryDatagram::kUnitPort);
    ASSERT_TRUE(here.IsOpen());
    const QString broadcast = QStringLiteral(" はブロードキャストアドレスです。"
                                             "親機そのもののアドレスを入力してください。");
    const QString notIpv4 = QStringLiteral("IPv4アドレスを「192.168.1.20」のような形で入力して"
                                           "ください。");
    const QString unusable = QStringLiteral(" は機器に割り当てられるアドレスではありません。"
                                            "親機のアドレスを入力してください。");
    const QString own = QStringLiteral(" はこのコンピューター自身のアドレスです。"
                                       "親機のアドレスを入力してください。");
    const struct {
        const char* typed;
        QString message;
    } cases[] = {
        // The test LAN's, from the system's interfaces; the table's own.
        {"10.77.0.255", QStringLiteral("10.77.0.255") + broadcast},
        {"10.99.0.255", QStringLiteral("10.99.0.255") + broadcast},
        {"10.77.0.0", QStringLiteral("10.77.0.0 はネットワークアドレスです。"
                                     "親機そのもののアドレスを入力してください。")},
        {"255.255.255.255", QStringLiteral("255.255.255.255") + broadcast},
        {"127.0.0.1", QStringLiteral("127.0.0.1 はこのコンピューター自身を指すアドレスです。"
                                     "親機のアドレスを入力してください。")},
        // This computer's own: on the test LAN, the table's, and the VPN's /32.
        {"10.77.0.1", QStringLiteral("10.77.0.1") + own},
        {"10.99.0.1", QStringLiteral("10.99.0.1") + own},
        {"10.8.0.6", QStringLiteral("10.8.0.6") + own},
        {"0.0.0.0", QStringLiteral("0.0.0.0") + unusable},
        {"224.0.0.251", QStringLiteral("224.0.0.251") + unusable},
        {"hello", notIpv4},
        {"10.77.0", notIpv4},
        {"10.77.0.2; ls", notIpv4},
        {"", notIpv4},
    };
    CDlgProg dialog(1, nullptr, Elsewhere());
    bool checked = false;
    bool silence = false;
    std::size_t heardHere = 0;
    RunDialog(dialog, [&] {
        if (checked || !NotFound(dialog)) {
            return;
        }
        checked = true;
        // Whatever the search itself sent is not counted.
        here.ReceiveAll(0ms);
        bool enter = false;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            Field(dialog)->setText(QString::fromUtf8(c.typed));
            // The button and Enter in the field do the same.
            if (enter) {
                QTest::keyClick(Field(dialog), Qt::Key_Return);
            } else {
                SearchButton(dialog)->click();
            }
            enter = !enter;
            EXPECT_EQ(Message(dialog), c.message);
            EXPECT_TRUE(NotFound(dialog)) << "the dialog left the not-found state";
            EXPECT_EQ(Field(dialog)->text(), QString::fromUtf8(c.typed));
        }
        // Typing again clears the message.
        QTest::keyClicks(Field(dialog), QStringLiteral("x"));
        EXPECT_EQ(Message(dialog), QString());
        silence = a.Events("received", 300ms).empty() && b.Events("received", 0ms).empty();
        heardHere = here.ReceiveAll(0ms).size();
        Field(dialog)->setText(QStringLiteral("  10.77.0.2 "));
        SearchButton(dialog)->click();
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(silence) << "a refused address was probed";
    EXPECT_EQ(heardHere, 0U) << "one of this computer's own addresses was probed";
    EXPECT_EQ(dialog.GetFoundAddress(), SimulatedUnit::Address(UnitHost::A));
    const auto probes = a.Events("received");
    ASSERT_FALSE(probes.empty());
    for (const auto& p : probes) {
        EXPECT_EQ(p["to"], "10.77.0.2");
        EXPECT_EQ(p["bytes"], "5245504c590100010100ffffffffffff");
    }
    EXPECT_TRUE(b.Events("received").empty());
}

// Nothing answered; then the unit comes up, and "アップデート" (clicked, or Enter, which
// presses it as the default) runs the whole search again: the searching texts, a fresh
// time limit of the same length, a broadcast on the LAN, and the dialog closes with the
// unit.
TEST(NotFoundState, SearchAgainFindsAUnitThatCameUpMeanwhile) {
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "click");
        std::unique_ptr<SimulatedUnit> unit;
        CDlgProg dialog(1); // the system's interfaces: the test LAN
        QStringList searching;
        QList<int> bar;
        int firstLimit = -1;
        bool pressed = false;
        dialog.SetTickPeriod(20ms);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pressed || !NotFound(dialog)) {
                return;
            }
            pressed = true;
            firstLimit = dialog.TickLimit();
            unit = std::make_unique<SimulatedUnit>(std::vector<std::string>{"--no-http"});
            ASSERT_TRUE(unit->Ready());
            if (enter) {
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            } else {
                SearchAgain(dialog)->click();
            }
            searching = {dialog.windowTitle(), Line(dialog, "lineLabel1"),
                         Line(dialog, "lineLabel2"), Line(dialog, "lineLabel3"),
                         Back(dialog)->text()};
            const auto* progress = Child<QProgressBar>(dialog, "progressBar");
            bar = {dialog.TickLimit(), progress->maximum(), progress->value()};
            EXPECT_NE(dialog.TimerId(), 0);
            EXPECT_FALSE(PanelShown(dialog));
            EXPECT_FALSE(SearchAgain(dialog)->isVisible());
        });
        poll.start(2);
        dialog.exec();
        ASSERT_TRUE(pressed);
        EXPECT_EQ(dialog.GetFoundAddress(), SimulatedUnit::Address());
        EXPECT_EQ(searching,
                  QStringList({QStringLiteral("アップデート対象を探しています。"), QString(),
                               QStringLiteral("LANに接続されている親機を探しています。"),
                               QStringLiteral("しばらくお待ちください。"),
                               QStringLiteral("キャンセル")}));
        // One interface's 28 ticks for each of the system's, as the first search had.
        EXPECT_EQ(firstLimit % 28, 0);
        EXPECT_GE(firstLimit, 28);
        EXPECT_EQ(bar, QList<int>({firstLimit, firstLimit, 0}));
        const auto probes = unit->Events("received");
        EXPECT_TRUE(std::ranges::any_of(probes, [](const auto& p) {
            return p["to"] == "10.77.0.255";
        })) << "the search again did not broadcast on the LAN";
    }
}

// A typed address where nothing answers: the searching state again, one interface's time,
// then back to the not-found state with its cause, and a word about the address.
TEST(NotFoundState, AnAddressThatDoesNotAnswerLeadsBackToTheNotFoundState) {
    SimulatedUnit silent({"--reply=silent", "--no-http"}, UnitHost::B);
    ASSERT_TRUE(silent.Ready());
    CDlgProg dialog(1, nullptr, Elsewhere());
    int stage = 0;
    QString firstCause;
    QStringList searching;
    RunDialog(dialog, [&] {
        if (stage == 0 && NotFound(dialog)) {
            stage = 1;
            firstCause = Cause(dialog);
            Field(dialog)->setText(QStringLiteral("10.77.0.3"));
            SearchButton(dialog)->click();
            searching = {dialog.windowTitle(), Line(dialog, "lineLabel1"),
                         Line(dialog, "lineLabel2"), Line(dialog, "lineLabel3"),
                         Back(dialog)->text()};
            EXPECT_FALSE(PanelShown(dialog));
            EXPECT_NE(dialog.TimerId(), 0);
            EXPECT_EQ(dialog.TickLimit(), 28);
            EXPECT_EQ(Child<QProgressBar>(dialog, "progressBar")->maximum(), 28);
            EXPECT_EQ(Child<QProgressBar>(dialog, "progressBar")->value(), 0);
        } else if (stage == 1 && NotFound(dialog)) {
            stage = 2;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("親機が見つかりませんでした。"));
            EXPECT_EQ(Line(dialog, "lineLabel1"),
                      QStringLiteral("親機が見つかりませんでした。"
                                     "親機がLANに接続されているかご確認ください。"));
            EXPECT_EQ(Line(dialog, "lineLabel2"),
                      QStringLiteral("ボタンを押すと元のウィンドウに戻ります。"));
            EXPECT_EQ(Line(dialog, "lineLabel3"),
                      QStringLiteral("親機を接続したら、再度アップデートボタンを押してください。"));
            EXPECT_EQ(Child<QProgressBar>(dialog, "progressBar")->value(), 28);
            EXPECT_EQ(Cause(dialog), kFirewallCause);
            EXPECT_EQ(Message(dialog), QStringLiteral("10.77.0.3 から応答がありませんでした。"
                                                      "アドレスと親機の電源をご確認ください。"));
            EXPECT_EQ(Field(dialog)->text(), QStringLiteral("10.77.0.3"));
            Back(dialog)->click();
        }
    });
    ASSERT_EQ(stage, 2);
    EXPECT_EQ(dialog.GetFoundAddress(), 0U);
    // Nothing holds the port, the test LAN is up: the firewall is the likely cause, and
    // its commands can be selected and copied.
    EXPECT_EQ(firstCause, kFirewallCause);
    EXPECT_TRUE(Child<QLabel>(dialog, "causeLabel")->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    EXPECT_TRUE(Child<QLabel>(dialog, "causeLabel")->textInteractionFlags() &
                Qt::TextSelectableByKeyboard);
    // While it asks, line 1 names the address.
    EXPECT_EQ(searching, QStringList({QStringLiteral("アップデート対象を探しています。"),
                                      QStringLiteral("10.77.0.3 に問い合わせています…"),
                                      QStringLiteral("LANに接続されている親機を探しています。"),
                                      QStringLiteral("しばらくお待ちください。"),
                                      QStringLiteral("キャンセル")}));
    const auto probes = silent.Events("received");
    ASSERT_FALSE(probes.empty()) << "the typed address was not probed";
    for (const auto& p : probes) {
        EXPECT_EQ(p["to"], "10.77.0.3");
    }
}

// Another program holds the finder's port: no answer can reach the dialog, and the cause
// line says so, naming the program, instead of blaming a firewall. A typed address meets
// the same port.
TEST(NotFoundState, APortHeldByAnotherProgramIsTheCauseAndTheProgramIsNamed) {
    const char* sim = std::getenv("ZEL_UNIT_SIM");
    ASSERT_NE(sim, nullptr);
    // On the program's side of the LAN, answering on the finder's port.
    zeltest::Subprocess squatter({sim, "--udp-port=12104", "--no-http"});
    ASSERT_TRUE(squatter.WaitForLine([](const std::string& l) { return l == "ready"; }, 10s));
    SimulatedUnit a({}, UnitHost::A);
    ASSERT_TRUE(a.Ready());
    const QString cause =
        QStringLiteral("UDPポート12104を別のプログラム「zel-unit-sim」（PID %1）が使用しているため"
                       "、応答を受け取れません。そのプログラムを終了してから、もう一度お試しくだ"
                       "さい。")
            .arg(squatter.Pid());
    std::vector<std::string> stderrLines;
    QStringList causes;
    {
        const zeltest::StderrCapture capture;
        CDlgProg dialog(1);
        int stage = 0;
        RunDialog(dialog, [&] {
            if (!NotFound(dialog)) {
                return;
            }
            causes << Cause(dialog);
            if (stage++ == 0) {
                Field(dialog)->setText(QStringLiteral("10.77.0.2"));
                SearchButton(dialog)->click();
            } else {
                Back(dialog)->click();
            }
        });
        EXPECT_EQ(dialog.GetFoundAddress(), 0U);
        stderrLines = capture.Lines();
    }
    EXPECT_EQ(causes, QStringList({cause, cause}));
    // Standard error has the dialog's words, after the program's name.
    const std::string hint = "zel-updater: " + cause.toStdString();
    EXPECT_EQ(std::count(stderrLines.begin(), stderrLines.end(), hint), 2);
    EXPECT_TRUE(a.Events("received").empty());
}

// With no interface to search, the cause is the computer's connection.
TEST(NotFoundState, NoInterfaceToSearchIsTheCause) {
    CDlgProg dialog(1, nullptr, [] { return std::optional(std::vector<InterfaceAddress>{}); });
    QString cause;
    RunDialog(dialog, [&] {
        if (NotFound(dialog)) {
            cause = Cause(dialog);
            Back(dialog)->click();
        }
    });
    EXPECT_EQ(cause, QStringLiteral("IPv4アドレスを持つネットワークインターフェースが有効になって"
                                    "いないため、LAN上の機器に届きません。LANケーブルやWi-Fiの"
                                    "接続をご確認ください。"));
}

// A noisy device on host B floods the finder's port and no unit answers: the cause is the
// flood, with how many came, not a firewall; on standard error as well.
TEST(NotFoundState, AFloodOfOtherDatagramsIsTheCauseNotAFirewall) {
    SimulatedUnit flood({"--reply=silent", "--no-http",
                         "--flood-to=" + zeltest::LanAddress() + ":12104", "--flood-every-ms=2"},
                        UnitHost::B);
    ASSERT_TRUE(flood.Ready());
    const zeltest::StderrCapture stderrCapture;
    CDlgProg dialog(1);
    QString cause;
    RunDialog(dialog, [&] {
        if (NotFound(dialog)) {
            cause = Cause(dialog);
            Back(dialog)->click();
        }
    });
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        QStringLiteral("UDPポート12104にデータグラムが [1-9][0-9]* 個届きましたが、親機の応答は"
                       "ありませんでした。届いているので、ファイアウォールは止めていません。"
                       "ネットワーク上の別の機器がこのポートに送っています。親機の電源と、"
                       "このLANへの接続をご確認ください。")));
    EXPECT_TRUE(expected.match(cause).hasMatch()) << cause.toStdString();
    const std::vector<std::string> lines = stderrCapture.Lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line.starts_with("zel-updater: UDPポート12104にデータグラムが");
    }));
    EXPECT_TRUE(std::ranges::none_of(
        lines, [](const std::string& line) { return line.find("firewall") != std::string::npos; }));
}

// The additions show only in the not-found state, and a screen reader can name them.
TEST(NotFoundState, TheFieldAndTheButtonAreNamedAndShowOnlyWhenNothingWasFound) {
    CDlgProg dialog(1, nullptr, Elsewhere());
    bool hiddenWhileSearching = false;
    bool shown = false;
    bool againHiddenWhileSearching = false;
    QString causeShown;
    QString causeHeard;
    QTimer::singleShot(0, &dialog, [&] {
        hiddenWhileSearching = !PanelShown(dialog);
        againHiddenWhileSearching = !SearchAgain(dialog)->isVisible();
    });
    RunDialog(dialog, [&] {
        if (NotFound(dialog)) {
            auto* cause = Child<QLabel>(dialog, "causeLabel");
            shown = Field(dialog)->isVisible() && SearchButton(dialog)->isVisible() &&
                    cause->isVisible() && SearchAgain(dialog)->isVisible();
            causeShown = cause->text();
            causeHeard = QAccessible::queryAccessibleInterface(cause)->text(QAccessible::Name);
            Back(dialog)->click();
        }
    });
    EXPECT_TRUE(hiddenWhileSearching);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(againHiddenWhileSearching);
    EXPECT_EQ(SearchButton(dialog)->text(), QStringLiteral("アドレスを指定して探す"));
    EXPECT_EQ(SearchButton(dialog)->accessibleName(), QStringLiteral("アドレスを指定して探す"));
    EXPECT_FALSE(SearchButton(dialog)->accessibleDescription().isEmpty());
    EXPECT_EQ(Field(dialog)->accessibleName(), QStringLiteral("親機のIPアドレス"));
    EXPECT_FALSE(Field(dialog)->accessibleDescription().isEmpty());
    EXPECT_EQ(Child<QLabel>(dialog, "addressLabel")->buddy(), Field(dialog));
    // The cause is what a screen reader says of its label, not a heading in its place.
    EXPECT_EQ(causeHeard, causeShown);
    EXPECT_FALSE(causeShown.isEmpty());
    // The way to search again stands beside the way back.
    EXPECT_EQ(SearchAgain(dialog)->text(), QStringLiteral("アップデート"));
    EXPECT_FALSE(SearchAgain(dialog)->accessibleDescription().isEmpty());
}

} // namespace
