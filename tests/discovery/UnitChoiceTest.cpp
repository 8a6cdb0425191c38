// Several base units answer: the search dialog lists them and the user chooses one.
#include "discovery/UnitChoice.h"

#include "discovery/CDlgProg.h"
#include "support/Keyboard.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"
#include "support/UdpPeer.h"

#include <functional>
#include <memory>
#include <string>

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Child;
using zeltest::Press;
using zeltest::SimulatedUnit;
using zeltest::UnitHost;

QTreeWidget* List(const CDlgProg& d) {
    return Child<QTreeWidget>(d, "unitList");
}
bool Choosing(const CDlgProg& d) {
    return List(d)->isVisible();
}

// The rows of the list as the user reads them: the cells of each, split by " | ".
QStringList Rows(const CDlgProg& d) {
    QStringList rows;
    for (int i = 0; i < List(d)->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = List(d)->topLevelItem(i);
        rows << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
    }
    return rows;
}

// Two base units on the test LAN at different versions.
class TwoUnits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_a.Ready() && m_b.Ready()); }
    // Runs the dialog over the system's interfaces; `act` runs once when the list shows.
    SearchResult Run(CDlgProg& dialog, const std::function<void()>& act) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!m_listed && Choosing(dialog)) {
                m_listed = true;
                act();
            }
        });
        poll.start(5);
        // A way out that does not work fails the test instead of keeping the dialog open.
        QTimer::singleShot(20s, &dialog, [&] {
            ADD_FAILURE() << "the dialog was still open after 20 s";
            dialog.reject();
        });
        dialog.exec();
        return dialog.GetFoundUnit();
    }

    SimulatedUnit m_a{{"--unit-version=0x0120", "--no-http"}, UnitHost::A};
    SimulatedUnit m_b{{"--unit-version=0x0140", "--no-http"}, UnitHost::B};
    bool m_listed = false;
};

// The list: both units in the order they answered, each with its version and the
// interface it answered on; the label and caption say why; the first row is selected, the
// list has the focus and "この親機をアップデート" is the default. Nothing else of the
// search shows.
TEST_F(TwoUnits, TheDialogListsBothWithTheFirstSelectedAndUpdateAsTheDefault) {
    CDlgProg dialog(1);
    QStringList rows;
    QStringList spoken;
    QString caption;
    QString label;
    QString selected;
    QString focus;
    bool chooseIsDefault = false;
    bool searchingHidden = false;
    QString back;
    const SearchResult chosen = Run(dialog, [&] {
        rows = Rows(dialog);
        for (int i = 0; i < List(dialog)->topLevelItemCount(); ++i) {
            spoken << List(dialog)->topLevelItem(i)->data(0, Qt::AccessibleTextRole).toString();
        }
        caption = dialog.windowTitle();
        label = Child<QLabel>(dialog, "lineLabel1")->text();
        selected = List(dialog)->selectedItems().value(0)->text(0);
        focus = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
        chooseIsDefault = Child<QPushButton>(dialog, "chooseButton")->isDefault() &&
                          !Child<QPushButton>(dialog, "cancelButton")->isDefault();
        searchingHidden = !Child<QProgressBar>(dialog, "progressBar")->isVisible() &&
                          !Child<QPushButton>(dialog, "retryButton")->isVisible() &&
                          !Child<QWidget>(dialog, "notFoundPanel")->isVisible();
        back = Child<QPushButton>(dialog, "cancelButton")->text();
        dialog.reject();
    });
    ASSERT_TRUE(m_listed);
    EXPECT_EQ(chosen.address, 0U);
    ASSERT_EQ(rows.size(), 2);
    // Either may answer first; each row is one unit.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"10.77.0.2 | Ver.1.20 | ztbr0", "10.77.0.3 | Ver.1.40 | ztbr0"}));
    spoken.sort();
    EXPECT_EQ(spoken,
              QStringList({"親機 10.77.0.2、ファームウェア Ver.1.20、インターフェース ztbr0",
                           "親機 10.77.0.3、ファームウェア Ver.1.40、インターフェース ztbr0"}));
    EXPECT_EQ(caption, QStringLiteral("複数の親機が見つかりました。"));
    EXPECT_EQ(label,
              QStringLiteral("複数の親機が見つかりました。アップデートする親機を選んでください。"));
    EXPECT_TRUE(selected == "10.77.0.2" || selected == "10.77.0.3") << selected.toStdString();
    EXPECT_EQ(selected, List(dialog)->topLevelItem(0)->text(0));
    EXPECT_EQ(focus, QStringLiteral("unitList"));
    EXPECT_TRUE(chooseIsDefault);
    EXPECT_TRUE(searchingHidden);
    EXPECT_EQ(back, QStringLiteral("戻る"));
    EXPECT_EQ(Child<QPushButton>(dialog, "chooseButton")->text(),
              QStringLiteral("この親機をアップデート"));
    EXPECT_EQ(List(dialog)->accessibleName(), QStringLiteral("見つかった親機"));
    EXPECT_FALSE(List(dialog)->accessibleDescription().isEmpty());
    const QHeaderView* header = List(dialog)->header();
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(List(dialog)->headerItem()->text(1), QStringLiteral("ファームウェア"));
}

// The ways through the list by keyboard and mouse: each ends the dialog with the unit the
// user meant, or with none.
TEST_F(TwoUnits, EachWayOutOfTheListGivesTheUnitMeantOrNone) {
    const struct {
        const char* way;
        int row; // the row whose unit comes out; -1 for none
        std::function<void(CDlgProg&)> act;
    } cases[] = {
        {"Enter", 0, [](CDlgProg& d) { Press(d, Qt::Key_Return); }},
        {"Down, then Enter", 1,
         [](CDlgProg& d) {
             Press(d, Qt::Key_Down);
             Press(d, Qt::Key_Return);
         }},
        {"Down, then the button", 1,
         [](CDlgProg& d) {
             Press(d, Qt::Key_Down);
             Child<QPushButton>(d, "chooseButton")->click();
         }},
        {"a double click on the second row", 1,
         [](CDlgProg& d) {
             QTreeWidget* list = List(d);
             const QRect cell = list->visualItemRect(list->topLevelItem(1));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"Escape", -1, [](CDlgProg& d) { Press(d, Qt::Key_Escape); }},
        {"Down, then Escape", -1,
         [](CDlgProg& d) {
             Press(d, Qt::Key_Down);
             Press(d, Qt::Key_Escape);
         }},
        {"戻る", -1, [](CDlgProg& d) { Child<QPushButton>(d, "cancelButton")->click(); }},
        {"Tab to 戻る, then Enter", -1,
         [](CDlgProg& d) {
             Press(d, Qt::Key_Tab);
             Press(d, Qt::Key_Tab);
             Press(d, Qt::Key_Return);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        m_listed = false;
        CDlgProg dialog(1);
        std::vector<std::string> rowAddresses;
        const SearchResult chosen = Run(dialog, [&] {
            for (int i = 0; i < List(dialog)->topLevelItemCount(); ++i) {
                rowAddresses.push_back(List(dialog)->topLevelItem(i)->text(0).toStdString());
            }
            c.act(dialog);
        });
        ASSERT_TRUE(m_listed);
        ASSERT_EQ(rowAddresses.size(), 2U);
        // The dialog's own result says whether it ended with a unit.
        EXPECT_EQ(dialog.result(), c.row < 0 ? CDlgProg::NoUnit : CDlgProg::UnitFound);
        if (c.row < 0) {
            EXPECT_EQ(chosen.address, 0U);
            EXPECT_EQ(dialog.GetFoundAddress(), 0U);
            continue;
        }
        const std::string& meant = rowAddresses[static_cast<std::size_t>(c.row)];
        const bool isA = meant == "10.77.0.2";
        EXPECT_EQ(chosen.address, SimulatedUnit::Address(isA ? UnitHost::A : UnitHost::B));
        EXPECT_EQ(dialog.GetFoundAddress(), chosen.address);
        EXPECT_EQ(chosen.version, isA ? 0x0120 : 0x0140);
        EXPECT_EQ(chosen.unitType, 0x80);
        EXPECT_EQ(chosen.interfaceAddress, zeltest::Ipv4("10.77.0.1"));
    }
}

// One base unit and a child unit: no list, the dialog closes with the base unit as
// before.
TEST(OneUnit, NoListAndTheDialogClosesWithIt) {
    SimulatedUnit base({"--unit-version=0x0120", "--no-http"}, UnitHost::A);
    SimulatedUnit child({"--unit-type=0x81", "--no-http"}, UnitHost::B);
    ASSERT_TRUE(base.Ready() && child.Ready());
    CDlgProg dialog(1);
    bool listed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { listed = listed || Choosing(dialog); });
    poll.start(5);
    dialog.exec();
    EXPECT_FALSE(listed);
    EXPECT_EQ(dialog.GetFoundUnit().address, SimulatedUnit::Address(UnitHost::A));
    EXPECT_EQ(dialog.GetFoundUnit().version, 0x0120);
}

// A unit's interface comes from the address it answered on, else from the interface that
// leads to it; versions are written as the main window writes them.
TEST(UnitChoiceRows, TheInterfaceByItsAddressElseByTheUnitsSubnet) {
    const std::vector<SystemAddressRow> links = {
        {{0x7F000001, 0xFF000000}, 0, "lo"},
        {{0xC0A80105, 0xFFFFFF00}, 0, "wlan0"}, // 192.168.1.5/24
        {{0x0A4D0001, 0xFFFFFF00}, 0, "eth0"},  // 10.77.0.1/24
    };
    const struct {
        const char* why = nullptr; // on which interface the unit answered
        SearchResult unit;
        const char* shown = nullptr; // the row as Rows writes it: address | version | interface
    } cases[] = {
        {"on eth0", {0x0A4D0002, 0x80, 0x0120, 0x0A4D0001}, "10.77.0.2 | Ver.1.20 | eth0"},
        {"on wlan0", {0xC0A80114, 0x80, 0x0140, 0xC0A80105}, "192.168.1.20 | Ver.1.40 | wlan0"},
        {"probed by its address", {0x0A4D0009, 0x80, 0x0130, 0}, "10.77.0.9 | Ver.1.30 | eth0"},
        {"on one gone", {0xC0A80107, 0x80, 0x0105, 0x0A000001}, "192.168.1.7 | Ver.1.05 | wlan0"},
    };
    std::vector<SearchResult> units;
    for (const auto& c : cases) {
        units.push_back(c.unit);
    }
    const std::vector<UnitChoiceRow> rows = UnitChoiceRows(units, links);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].why);
        EXPECT_EQ(rows[i].address + " | " + rows[i].version + " | " + rows[i].interfaceName,
                  QString::fromUtf8(cases[i].shown));
        EXPECT_EQ(rows[i].spoken,
                  QStringLiteral("親機 %1、ファームウェア %2、インターフェース %3")
                      .arg(rows[i].address, rows[i].version, rows[i].interfaceName));
    }
}

} // namespace
