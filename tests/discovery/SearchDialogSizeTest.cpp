// The search dialog's size from state to state. Where the program places its windows (X)
// each state takes its own size and the dialog is centred again; where the compositor
// places them (Wayland), the dialog keeps the size of its largest state from the start,
// and every state fits in it.
#include "discovery/CDlgProg.h"
#include "support/Keyboard.h"
#include "support/ScopedCatalogs.h"
#include "support/SimulatedUnit.h"

#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Child;
using zeltest::SimulatedUnit;
using zeltest::UnitHost;

// A table whose only network exists nowhere in the namespace: nothing answers there.
CLocalAddressTable::Source Elsewhere() {
    return [] { return std::optional(std::vector<InterfaceAddress>{{0x0A630001U, 0xFFFFFF00U}}); };
}

bool NotFound(const CDlgProg& d) {
    return d.TimerId() == 0 && Child<QWidget>(d, "notFoundPanel")->isVisible();
}

// The form's controls that show but are cut by the dialog's edge or squeezed below the
// least they need (a wrapped text below its height for its width): what a state that
// needed more room than the dialog has would do to them.
std::vector<std::string> LeftOut(const QDialog& dialog) {
    std::vector<std::string> out;
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisibleTo(&dialog)) {
            continue;
        }
        const QRect place(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        // The least a layout gives it: its own minimum, else its hint's.
        const QWidgetItem item(const_cast<QWidget*>(w));
        const QSize least = item.minimumSize();
        const bool squeezed =
            w->width() < least.width() ||
            w->height() <
                (item.hasHeightForWidth() ? item.heightForWidth(w->width()) : least.height());
        if (!dialog.rect().contains(place) || squeezed) {
            out.push_back(name.toStdString() + " at " + std::to_string(place.y()) + ", " +
                          std::to_string(place.height()) + " high");
        }
    }
    return out;
}

struct Seen {
    std::string state;
    QSize size;
    QRect frame;
    std::vector<std::string> leftOut;
};

// Runs the dialog with a short tick; `step` runs every few milliseconds inside its loop.
void RunDialog(CDlgProg& dialog, const std::function<void()>& step) {
    dialog.SetTickPeriod(5ms);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, step);
    poll.start(2);
    QTimer::singleShot(20s, &dialog, [&] {
        ADD_FAILURE() << "the dialog was still open after 20 s";
        dialog.reject();
    });
    dialog.exec();
}

// Searching, nothing found, an address refused, a typed address asked that does not
// answer, the search again: what the dialog looked like in each.
std::vector<Seen> EveryStateOfASearchThatFindsNothing(CDlgProg& dialog) {
    std::vector<Seen> seen;
    const auto look = [&](const char* state) {
        // What the state changed laid out first, the panel's layout before the dialog's.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        seen.push_back({state, dialog.size(), dialog.frameGeometry(), LeftOut(dialog)});
    };
    auto* field = Child<QLineEdit>(dialog, "addressField");
    auto* search = Child<QPushButton>(dialog, "addressButton");
    int stage = 0;
    RunDialog(dialog, [&] {
        if (stage == 0) {
            look("searching");
            stage = 1;
        } else if (stage == 1 && NotFound(dialog)) {
            look("not found");
            field->setText(QStringLiteral("hello"));
            search->click();
            look("an address refused");
            // Nothing on the test LAN has this address.
            field->setText(QStringLiteral("10.77.0.9"));
            search->click();
            look("asking an address");
            stage = 2;
        } else if (stage == 2 && NotFound(dialog)) {
            look("no answer at the address");
            Child<QPushButton>(dialog, "retryButton")->click();
            look("searching again");
            stage = 3;
        } else if (stage == 3 && NotFound(dialog)) {
            look("not found again");
            Child<QPushButton>(dialog, "cancelButton")->click();
            stage = 4;
        }
    });
    EXPECT_EQ(stage, 4);
    return seen;
}

// With the size of its largest state, kept from the start, every state of a search that
// finds nothing fits, in both languages.
TEST(SearchDialogSize, TheSizeKeptHoldsEveryState) {
    for (const QString& language : {QStringLiteral("ja"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        const zeltest::ScopedCatalogs catalogs({language});
        CDlgProg dialog(1, nullptr, Elsewhere());
        dialog.KeepLargestSize();
        const QSize kept = dialog.size();
        for (const Seen& s : EveryStateOfASearchThatFindsNothing(dialog)) {
            EXPECT_EQ(s.size, kept) << s.state;
            EXPECT_EQ(s.leftOut, std::vector<std::string>{}) << s.state;
        }
        // More than the search alone needs: the room of the states after it.
        CDlgProg bare(1, nullptr, Elsewhere());
        bare.adjustSize();
        EXPECT_GT(kept.height(), bare.height());
    }
}

// And so does the list of two units.
TEST(SearchDialogSize, TheListFitsTheSizeKept) {
    SimulatedUnit a({"--unit-version=0x0120", "--no-http"}, UnitHost::A);
    SimulatedUnit b({"--unit-version=0x0110", "--no-http"}, UnitHost::B);
    ASSERT_TRUE(a.Ready() && b.Ready());
    CDlgProg dialog(1); // the system's interfaces: the test LAN
    dialog.KeepLargestSize();
    const QSize kept = dialog.size();
    std::vector<Seen> seen;
    RunDialog(dialog, [&] {
        if (seen.empty() && Child<QTreeWidget>(dialog, "unitList")->isVisible()) {
            seen.push_back({"the list", dialog.size(), {}, LeftOut(dialog)});
            dialog.reject();
        }
    });
    ASSERT_EQ(seen.size(), 1U) << "no list of two units";
    EXPECT_EQ(seen[0].size, kept);
    EXPECT_EQ(seen[0].leftOut, std::vector<std::string>{});
}

// Where the program places its windows, the dialog is as large as its state needs: the
// not-found state is taller than the search, and centred over the main window again;
// searching again, it is as small as it opened.
TEST(SearchDialogSize, ElsewhereEachStateTakesItsOwnSizeCentredOverTheMainWindow) {
    QMainWindow main;
    main.setGeometry(120, 200, 320, 170);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    CDlgProg dialog(1, nullptr, Elsewhere());
    const std::vector<Seen> seen = EveryStateOfASearchThatFindsNothing(dialog);
    ASSERT_EQ(seen.size(), 7U);
    const Seen& searching = seen[0];
    const Seen& notFound = seen[1];
    EXPECT_GT(notFound.size.height(), searching.size.height() + 50);
    EXPECT_EQ(seen[5].size, searching.size) << seen[5].state;
    for (const Seen& s : seen) {
        EXPECT_LE((s.frame.center() - main.frameGeometry().center()).manhattanLength(), 1)
            << s.state;
        EXPECT_EQ(s.leftOut, std::vector<std::string>{}) << s.state;
    }
}

} // namespace
