#include "discovery/CDlgProg.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/NotFoundTexts.h"
#include "discovery/SystemAddressList.h"
#include "platform/TerminalText.h"
#include "support/Fixtures.h"
#include "support/HostFirewall.h"
#include "support/SimulatedUnit.h"
#include "support/StderrCapture.h"

#include <algorithm>
#include <string>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The text of one of the dialog's three lines ("lineLabel1" to "lineLabel3").
QString Line(const CDlgProg& d, const char* name) {
    return d.findChild<QLabel*>(QString::fromLatin1(name))->text();
}
QPushButton* Button(const CDlgProg& d) {
    return d.findChild<QPushButton*>(QStringLiteral("cancelButton"));
}
QProgressBar* Bar(const CDlgProg& d) {
    return d.findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

// Interfaces of a table with `n` entries; the first is the test LAN, the others are
// networks that exist nowhere in the namespace, so probes to them fail at once.
CLocalAddressTable::Source Interfaces(int n) {
    return [n] {
        std::vector<InterfaceAddress> rows;
        rows.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            rows.push_back({0x0A4D0001U + (static_cast<unsigned>(i) << 16), 0xFFFFFF00U});
        }
        return std::optional(rows);
    };
}

TEST(SearchDialog, ClosesItselfWithTheAddressOfTheUnitThatAnswers) {
    const zeltest::SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    CDlgProg dialog(1);
    QString caption;
    QString line2;
    QString line3;
    QTimer::singleShot(0, &dialog, [&] {
        caption = dialog.windowTitle();
        line2 = Line(dialog, "lineLabel2");
        line3 = Line(dialog, "lineLabel3");
    });
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(dialog.GetFoundAddress(), zeltest::SimulatedUnit::Address());
    EXPECT_EQ(caption, QStringLiteral("アップデート対象を探しています。"));
    EXPECT_EQ(line2, QStringLiteral("LANに接続されている親機を探しています。"));
    EXPECT_EQ(line3, QStringLiteral("しばらくお待ちください。"));
    // The unit answers within the first tick: the bar never moved.
    EXPECT_EQ(Bar(dialog)->value(), 0);
}

TEST(SearchDialog, NotFoundTextsByMode) {
    const struct {
        std::uint32_t mode;
        const char* searching;
        const char* line1;
        const char* line3;
        const char* caption;
    } cases[] = {
        {1, "LANに接続されている親機を探しています。",
         "親機が見つかりませんでした。親機がLANに接続されているかご確認ください。",
         "親機を接続したら、再度アップデートボタンを押してください。",
         "親機が見つかりませんでした。"},
        {2, "子機を探しています。",
         "子機が見つかりませんでした。子機が接続されているかご確認ください。",
         "子機を接続したら、再度アップデートボタンを押してください。",
         "子機が見つかりませんでした。"},
        {7, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CDlgProg dialog(c.mode, nullptr, Interfaces(3));
        dialog.SetTickPeriod(5ms);
        QString searchingLine1 = QStringLiteral("unset");
        QString searchingLine2;
        QString searchingButton;
        QTimer::singleShot(0, &dialog, [&] {
            searchingLine1 = Line(dialog, "lineLabel1");
            searchingLine2 = Line(dialog, "lineLabel2");
            searchingButton = Button(dialog)->text();
        });
        QTimer poll;
        bool notFound = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (Button(dialog)->text() == QStringLiteral("戻る")) {
                poll.stop();
                notFound = true;
                EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
                EXPECT_EQ(Line(dialog, "lineLabel1"), QString::fromUtf8(c.line1));
                EXPECT_EQ(Line(dialog, "lineLabel2"),
                          QStringLiteral("ボタンを押すと元のウィンドウに戻ります。"));
                EXPECT_EQ(Line(dialog, "lineLabel3"), QString::fromUtf8(c.line3));
                EXPECT_EQ(dialog.TickLimit(), 84);
                EXPECT_EQ(Bar(dialog)->maximum(), 84);
                EXPECT_EQ(Bar(dialog)->value(), 84);
                // No further tick comes once the limit is reached.
                QTest::qWait(50);
                EXPECT_EQ(Bar(dialog)->value(), 84);
                Button(dialog)->click();
            }
        });
        poll.start(2);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(notFound);
        EXPECT_EQ(dialog.GetFoundAddress(), 0U);
        EXPECT_TRUE(searchingLine1.isEmpty());
        EXPECT_EQ(searchingLine2, QString::fromUtf8(c.searching));
        EXPECT_EQ(searchingButton, QStringLiteral("キャンセル"));
    }
}

// The bar spans 28 ticks per interface, 28 with none. The limit is kept in 16 bits: past
// 1170 interfaces it stays at the largest it can be, and the search runs on, where a limit
// that wrapped round to a negative number would end it at its first tick.
TEST(SearchDialog, TheBarSpansTwentyEightTicksPerInterfaceAndTheSearchRunsWhateverTheirNumber) {
    const struct {
        int interfaces;
        int range;
    } cases[] = {{0, 28}, {1, 28}, {2, 56}, {3, 84}, {1170, 32760}, {1171, 32767}, {1200, 32767}};
    for (const auto& c : cases) {
        CDlgProg dialog(1, nullptr, Interfaces(c.interfaces));
        // Ticks only where the range leaves half a minute of them before the search ends.
        dialog.SetTickPeriod(c.range > 30000 ? 1ms : 1h);
        bool searching = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &dialog, [&] {
            const bool stillSearching = Button(dialog)->text() == QStringLiteral("キャンセル");
            if (c.range <= 30000 || Bar(dialog)->value() >= 3 || !stillSearching) {
                look.stop();
                searching = stillSearching;
                dialog.reject();
            }
        });
        look.start(1);
        dialog.exec();
        EXPECT_EQ(Bar(dialog)->minimum(), 0) << c.interfaces;
        EXPECT_EQ(Bar(dialog)->maximum(), c.range) << c.interfaces;
        EXPECT_TRUE(searching) << c.interfaces;
    }
}

// It opens as the main window's dialog: a display server that places windows itself
// (Wayland) puts it over the window it belongs to.
TEST(SearchDialog, OpensCentredOverTheMainWindowModalToTheWholeApplication) {
    QMainWindow main;
    main.setGeometry(120, 90, 320, 170);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Without a parent, as the update sequence makes it.
    CDlgProg dialog(1, nullptr, Interfaces(1));
    QPoint centre;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TimerType timerType = Qt::CoarseTimer;
    int interval = 0;
    const QWindow* belongsTo = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        centre = dialog.frameGeometry().center();
        belongsTo = dialog.windowHandle()->transientParent();
        modality = dialog.windowModality();
        for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(&dialog)) {
            if (timer.timerId == dialog.TimerId()) {
                timerType = timer.timerType;
                interval = timer.interval;
            }
        }
        dialog.reject();
    });
    dialog.exec();
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 1);
    EXPECT_EQ(belongsTo, main.windowHandle());
    EXPECT_EQ(modality, Qt::ApplicationModal);
    // The ticks add up to the time limit: a precise timer of 250 ms.
    EXPECT_EQ(timerType, Qt::PreciseTimer);
    EXPECT_EQ(interval, 250);
}

TEST(SearchDialog, CancelWhileSearchingStopsTheSearchWithNoResult) {
    // Both ways the user can cancel: the button and Escape.
    for (const bool escape : {false, true}) {
        CDlgProg dialog(1, nullptr, Interfaces(1));
        QTimer::singleShot(300, &dialog, [&] {
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                Button(dialog)->click();
            }
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // The finder's worker ends within about one of its pauses.
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_EQ(dialog.GetFoundAddress(), 0U);
        EXPECT_EQ(Button(dialog)->text(), QStringLiteral("キャンセル"));
    }
}

TEST(SearchDialog, UnitAnsweringAfterNotFoundIsNotTakenOver) {
    CDlgProg dialog(1, nullptr, Interfaces(1));
    dialog.SetTickPeriod(5ms);
    std::unique_ptr<zeltest::SimulatedUnit> unit;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Button(dialog)->text() == QStringLiteral("戻る")) {
            poll.stop();
            // The finder still runs its pass; a reply now is never taken over.
            unit = std::make_unique<zeltest::SimulatedUnit>();
            QTest::qWait(1200);
            Button(dialog)->click();
        }
    });
    poll.start(2);
    dialog.exec();
    EXPECT_EQ(dialog.GetFoundAddress(), 0U);
}

// Behind a stateful host firewall the unit's answer to a broadcast is dropped: it comes
// from the unit's own address, not the broadcast address the probe went to. The unit is
// still found, at the real tick and within two seconds, by the probe to its own address
// that follows; with the finder's port open it is found by the broadcast. Only a search
// that finds nothing at all writes the firewall hint.
TEST(SearchDialog, BehindAHostFirewallTheUnitIsFoundAndOnlyANotFoundWritesTheHint) {
    const struct {
        const char* why;
        bool openFindersPort;
        std::vector<std::string> unitOptions;
        std::uint32_t found;
    } cases[] = {
        {"stateful firewall, inbound policy drop", false, {}, zeltest::SimulatedUnit::Address()},
        {"the same with the finder's port open", true, {}, zeltest::SimulatedUnit::Address()},
        {"stateful firewall and a unit that never answers", false, {"--reply=silent"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const zeltest::HostFirewall firewall(c.openFindersPort);
        ASSERT_TRUE(firewall.Active()) << "nft could not set up the firewall";
        zeltest::SimulatedUnit unit(c.unitOptions);
        ASSERT_TRUE(unit.Ready());
        std::vector<std::string> stderrLines;
        qint64 took = -1;
        {
            const zeltest::StderrCapture capture;
            CDlgProg dialog(1); // the system's interfaces: the test LAN
            if (c.found == 0) {
                dialog.SetTickPeriod(20ms);
            }
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (Button(dialog)->text() == QStringLiteral("戻る")) {
                    poll.stop();
                    stderrLines = capture.Lines(); // as the not-found state begins
                    Button(dialog)->click();
                }
            });
            poll.start(2);
            QElapsedTimer clock;
            clock.start();
            dialog.exec();
            took = clock.elapsed();
            EXPECT_EQ(dialog.GetFoundAddress(), c.found);
            if (c.found != 0) {
                stderrLines = capture.Lines();
            }
        }
        if (c.found != 0) {
            std::printf("[ figures  ] %s: the search dialog closed with the unit after %lld ms\n",
                        c.why, static_cast<long long>(took));
            EXPECT_LT(took, 2000);
        }
        // The hint in the terminal's words (Japanese here), its commands on lines of their own.
        const QStringList hint = QString::fromStdString(NotFoundHint("zel-updater", NotFoundCause{},
                                                                     platform::TerminalText(true)))
                                     .split(u'\n');
        ASSERT_EQ(hint.size(), 3);
        const auto first =
            std::find(stderrLines.begin(), stderrLines.end(), hint.front().toStdString());
        EXPECT_EQ(std::count(stderrLines.begin(), stderrLines.end(), hint.front().toStdString()),
                  c.found == 0 ? 1 : 0);
        if (first != stderrLines.end()) {
            const std::vector<std::string> written(first, std::min(first + 3, stderrLines.end()));
            EXPECT_EQ(written,
                      (std::vector<std::string>{hint[0].toStdString(), hint[1].toStdString(),
                                                hint[2].toStdString()}));
        }
        if (c.unitOptions.empty()) {
            const auto sent = unit.Events("sent");
            ASSERT_FALSE(sent.empty()) << "the unit never answered";
            EXPECT_EQ(sent.front()["result"], "ok");
        }
    }
}

// The test network lists a bridge with nothing on it, a /32 and an empty LAN ahead of the
// unit's LAN, as a desktop with Docker, a VPN and a virtual machine's network does. The
// first two are not searched; the empty LAN is, but every round probes it and the unit's
// LAN alike: the unit is found at the first tick, and a search that finds nothing has the
// time limit of the two LANs.
TEST(SearchDialog, InterfacesThatCannotReachAUnitCostNoTime) {
    const auto rows = ReadSystemAddressRows();
    ASSERT_TRUE(rows.has_value());
    std::vector<std::string> names;
    for (const SystemAddressRow& row : *rows) {
        names.push_back(row.name);
    }
    const std::vector<std::string> order = {"lo", "ztdock0", "ztvpn0", "ztvm0", "ztbr0"};
    ASSERT_EQ(names, order) << "the test network does not have its decoys ahead of the LAN";
    {
        zeltest::SimulatedUnit unit;
        ASSERT_TRUE(unit.Ready());
        CDlgProg dialog(1);
        QElapsedTimer clock;
        clock.start();
        dialog.exec();
        const qint64 took = clock.elapsed();
        std::printf("[ figures  ] decoy interfaces ahead of the LAN: unit found after %lld ms\n",
                    static_cast<long long>(took));
        EXPECT_EQ(dialog.GetFoundAddress(), zeltest::SimulatedUnit::Address());
        EXPECT_LT(took, 1500);
        EXPECT_EQ(dialog.TickLimit(), 56);
        const auto received = unit.Events("received");
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.front()["to"], "10.77.0.255");
    }
    // Nobody answers: not found after 2 × 28 ticks, here of 10 ms (14 s at the real tick, as
    // whole_update_test times it).
    CDlgProg dialog(1);
    dialog.SetTickPeriod(10ms);
    qint64 notFoundAfter = -1;
    QElapsedTimer clock;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Button(dialog)->text() == QStringLiteral("戻る")) {
            poll.stop();
            notFoundAfter = clock.elapsed();
            Button(dialog)->click();
        }
    });
    poll.start(2);
    clock.start();
    dialog.exec();
    EXPECT_EQ(dialog.GetFoundAddress(), 0U);
    EXPECT_EQ(dialog.TickLimit(), 56);
    EXPECT_EQ(Bar(dialog)->maximum(), 56);
    EXPECT_GE(notFoundAfter, 56 * 10 - 15);
    EXPECT_LT(notFoundAfter, 84 * 10);
}

} // namespace
