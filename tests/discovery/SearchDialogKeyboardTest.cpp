// The search dialog from the keyboard: in each state one default button, which Enter
// presses; Tab reaches every control; the focus ring shows before the first key.
#include "discovery/CDlgProg.h"
#include "support/Keyboard.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"

#include <memory>
#include <string>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Press;

QPushButton* Button(const CDlgProg& d, const char* name) {
    return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The dialog's default button, and that it is the only one.
QString DefaultButton(const CDlgProg& d) {
    QStringList defaults;
    for (const QPushButton* b : d.findChildren<QPushButton*>()) {
        if (b->isDefault() && b->isVisible()) {
            defaults << b->objectName();
        }
    }
    return defaults.join(u',');
}

bool NotFound(const CDlgProg& d) {
    return d.TimerId() == 0 && Button(d, "cancelButton")->text() == QStringLiteral("戻る");
}

// A table whose only network exists nowhere in the namespace: nothing can answer.
CLocalAddressTable::Source Elsewhere() {
    return [] { return std::optional(std::vector<InterfaceAddress>{{0x0A630001U, 0xFFFFFF00U}}); };
}

// The names of the widgets that Tab (or Shift+Tab) visits from the focus, until it is
// back, one after the other.
std::string TabRound(CDlgProg& d, Qt::Key key) {
    QStringList visited;
    const QWidget* start = d.focusWidget();
    for (int i = 0; i < 20; ++i) {
        visited << (d.focusWidget() != nullptr ? d.focusWidget()->objectName() : QString());
        Press(d, key);
        if (d.focusWidget() == start) {
            break;
        }
    }
    return visited.join(u' ').toStdString();
}

// Enter and the keypad's Enter while searching press the cancel button, the default:
// the search stops with no result. Escape does the same.
TEST(SearchDialogKeyboard, EnterWhileSearchingCancels) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        CDlgProg dialog(1, nullptr, Elsewhere());
        QString byDefault;
        QString focus;
        QTimer::singleShot(50, &dialog, [&] {
            byDefault = DefaultButton(dialog);
            focus = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : "";
            Press(dialog, key);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(byDefault, QStringLiteral("cancelButton"));
        EXPECT_EQ(focus, QStringLiteral("cancelButton"));
        EXPECT_EQ(dialog.GetFoundAddress(), 0U);
    }
}

// When nothing was found, "アップデート" is the default and has the focus; Tab goes round
// every control the state shows, in the order they stand, and Shift+Tab the other way.
TEST(SearchDialogKeyboard, NotFoundDefaultsToSearchingAgainAndTabReachesEveryControl) {
    CDlgProg dialog(1, nullptr, Elsewhere());
    dialog.SetTickPeriod(5ms);
    std::string byDefault;
    std::string forward;
    std::string backward;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!NotFound(dialog)) {
            return;
        }
        poll.stop();
        byDefault = DefaultButton(dialog).toStdString();
        forward = TabRound(dialog, Qt::Key_Tab);
        backward = TabRound(dialog, Qt::Key_Backtab);
        dialog.reject();
    });
    poll.start(2);
    dialog.exec();
    EXPECT_EQ(byDefault, "retryButton");
    EXPECT_EQ(forward, "retryButton cancelButton causeLabel addressField addressButton");
    EXPECT_EQ(backward, "retryButton addressButton addressField causeLabel cancelButton");
}

// Enter on a focused button presses that button, not the default: Tab to "戻る", then
// Enter, goes back with no result; Enter in the address field asks that address alone.
TEST(SearchDialogKeyboard, EnterPressesTheFocusedButtonAndInTheFieldSearchesItsAddress) {
    {
        CDlgProg dialog(1, nullptr, Elsewhere());
        dialog.SetTickPeriod(5ms);
        bool pressed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!pressed && NotFound(dialog)) {
                pressed = true;
                Press(dialog, Qt::Key_Tab);
                Press(dialog, Qt::Key_Return);
            }
        });
        poll.start(2);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(dialog.TimerId(), 0) << "a search began";
    }
    CDlgProg dialog(1, nullptr, Elsewhere());
    dialog.SetTickPeriod(5ms);
    QString line1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (line1.isEmpty() && NotFound(dialog)) {
            auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("addressField"));
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("10.77.0.9"));
            Press(dialog, Qt::Key_Return);
            line1 = dialog.findChild<QLabel*>(QStringLiteral("lineLabel1"))->text();
            dialog.reject();
        }
    });
    poll.start(2);
    dialog.exec();
    // Asking the one address, not the whole search again.
    EXPECT_EQ(line1, QStringLiteral("10.77.0.9 に問い合わせています…"));
}

// The Windows style as a desktop that hides keyboard cues until a key is used: the focus
// ring shows only once the window knows that the keyboard is in use, as on many desktops.
// (Fusion draws a focused button and the default button alike.)
class CuesHiddenStyle : public QProxyStyle {
public:
    CuesHiddenStyle() : QProxyStyle(QStringLiteral("Windows")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        return hint == SH_UnderlineShortcut ? 0
                                            : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The focus ring is drawn as soon as the dialog shows, before any key: the focused button
// looks different from the same button once the dialog forgets that the keyboard is in use.
TEST(SearchDialogKeyboard, TheFocusRingShowsFromTheStart) {
    CDlgProg dialog(1, nullptr, Elsewhere());
    CuesHiddenStyle style;
    QPushButton* cancel = Button(dialog, "cancelButton");
    cancel->setStyle(&style);
    QImage withRing;
    QImage withoutRing;
    bool focused = false;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.activateWindow();
        focused = QTest::qWaitForWindowActive(&dialog) && cancel->hasFocus();
        withRing = cancel->grab().toImage();
        dialog.setAttribute(Qt::WA_KeyboardFocusChange, false);
        withoutRing = cancel->grab().toImage();
        dialog.reject();
    });
    dialog.exec();
    cancel->setStyle(nullptr);
    ASSERT_TRUE(focused);
    ASSERT_FALSE(withRing.isNull());
    EXPECT_EQ(withRing.size(), withoutRing.size());
    EXPECT_NE(withRing, withoutRing) << "no focus ring on the focused button";
}

} // namespace
