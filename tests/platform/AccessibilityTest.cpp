// What a screen reader gets of the widgets, in-process: a label's name and text, a
// read-only field's state, a box's text, the application's name, an announcement's
// notification. The events that tell of a change reach a screen reader only through the
// desktop's accessibility bus: tests/app/screen_reader_test.py runs the real program there.
#include "platform/widgets/Accessibility.h"

#include "platform/widgets/AccessibleLabel.h"
#include "platform/widgets/Announcer.h"
#include "platform/widgets/QtMessageBoxPresenter.h"

#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The program's accessible widgets, from before the first widget: the toolkit makes a
// widget's accessible object as early as its first text, and keeps it.
class Accessibility : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A static local is set once in the process, so the installation is not repeated when the
        // suite is run again in the same process.
        static const bool installed = [] {
            platform::InstallAccessibility();
            return true;
        }();
        (void)installed;
    }
};

// The toolkit makes the interface at the first query, keeps it and owns it: callers must not
// delete it, nor use it once the object is gone. The result can be null.
QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString WholeText(QAccessibleInterface* accessible) {
    QAccessibleTextInterface* text = accessible->textInterface();
    return text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

// One label and what must be read from it. The name has each run of white space as a single space,
// while the text keeps it: "failed.\r\n\tStatus" is named "failed. Status".
struct LabelCase {
    const char* what;
    QString shown;
    Qt::TextFormat format;
    bool buddy;
    QString name; // what the name says, on one line
    QString text; // what the Text interface reads, with its lines
};

TEST_F(Accessibility, ALabelGivesItsTextAsNameAndThroughTheTextInterface) {
    const std::vector<LabelCase> cases = {
        {"lines", QStringLiteral("届きません。\nufw allow 12104/udp\nfirewall-cmd"), Qt::PlainText,
         false, QStringLiteral("届きません。 ufw allow 12104/udp firewall-cmd"),
         QStringLiteral("届きません。\nufw allow 12104/udp\nfirewall-cmd")},
        {"a carriage return and a tab", QStringLiteral("failed.\r\n\tStatus = 500"), Qt::PlainText,
         false, QStringLiteral("failed. Status = 500"),
         QStringLiteral("failed.\r\n\tStatus = 500")},
        {"a mnemonic of a label for a field", QStringLiteral("IPアドレス(&I):"), Qt::PlainText,
         true, QStringLiteral("IPアドレス(I):"), QStringLiteral("IPアドレス(I):")},
        {"an ampersand shown", QStringLiteral("A && B"), Qt::PlainText, true,
         QStringLiteral("A & B"), QStringLiteral("A & B")},
        {"no mnemonic without a field", QStringLiteral("A & B"), Qt::PlainText, false,
         QStringLiteral("A & B"), QStringLiteral("A & B")},
        {"rich text", QStringLiteral("<b>Ver.1.30</b> です"), Qt::AutoText, false,
         QStringLiteral("Ver.1.30 です"), QStringLiteral("Ver.1.30 です")},
        {"empty", QString(), Qt::PlainText, false, QString(), QString()},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        QLabel label(&window);
        QLineEdit field(&window);
        label.setTextFormat(c.format);
        label.setText(c.shown);
        // A label takes an ampersand as a mnemonic mark only while it has a buddy: with one, "A &&
        // B" reads "A & B"; without one, "A & B" stays as written. The field exists in every case,
        // so a mere neighbour must not be reported as labelled.
        if (c.buddy) {
            label.setBuddy(&field);
        }
        QAccessibleInterface* accessible = Accessible(&label);
        // Stops the test here, as everything below goes through this pointer.
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::StaticText);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name);
        EXPECT_EQ(WholeText(accessible), c.text);
        EXPECT_TRUE(accessible->state().readOnly);
        EXPECT_FALSE(accessible->state().editable);
        // The field it labels is labelled by it, from both sides.
        const auto labelled = accessible->relations(QAccessible::Labelled);
        EXPECT_EQ(labelled.size(), c.buddy ? 1 : 0);
        // The count above is an EXPECT, after which the test runs on, so an empty list has to be
        // kept away from front().
        if (c.buddy && !labelled.isEmpty()) {
            EXPECT_EQ(labelled.front().first->object(), &field);
        }
    }
}

// Offsets count characters and the end is exclusive. An end of -1 means the end of the text, an
// end past it is cut back to 9, a start below 0 becomes 0, and a range wholly behind the text is
// empty.
TEST_F(Accessibility, TheTextInterfaceReadsPartsWithinTheText) {
    QLabel label(QStringLiteral("ufw allow"));
    QAccessibleTextInterface* text = Accessible(&label)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 9);
    EXPECT_EQ(text->text(0, 3), QStringLiteral("ufw"));
    EXPECT_EQ(text->text(4, -1), QStringLiteral("allow"));
    EXPECT_EQ(text->text(4, 100), QStringLiteral("allow"));
    EXPECT_EQ(text->text(-5, 3), QStringLiteral("ufw"));
    EXPECT_EQ(text->text(20, 30), QString());
    // -1 is no valid offset, so a call that leaves these two unset cannot pass for one that found
    // a word.
    int start = -1;
    int end = -1;
    // Offset 5 is the first "l" of "allow", inside the word: the answer must reach back to its
    // start at 4 and on to 9, one past its last letter.
    EXPECT_EQ(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("allow"));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 9);
}

// Where a screen reader's magnifier or mouse review finds a character: each line of the
// text starts at the label's left edge, one line below the last.
TEST_F(Accessibility, EachLineOfALabelsTextStartsAtItsLeftEdge) {
    QWidget window;
    QLabel label(QStringLiteral("ufw\nallow 12104/udp"), &window);
    window.show();
    QAccessibleTextInterface* text = Accessible(&label)->textInterface();
    ASSERT_NE(text, nullptr);
    // Character rectangles are in screen coordinates, so the label's corner is mapped to the
    // screen before they are compared.
    const QPoint left = label.mapToGlobal(label.contentsRect().topLeft());
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(4); // the "a" that begins the second line
    EXPECT_EQ(first.topLeft(), left);
    EXPECT_EQ(second.left(), left.x());
    // The line break is character 3 and takes no line of its own: the second line lies exactly one
    // line spacing below the first.
    EXPECT_EQ(second.top(), left.y() + QFontMetrics(label.font()).lineSpacing());
    // The next character lies further right, so a rectangle belongs to one character and not to
    // the whole line.
    EXPECT_GT(text->characterRect(1).left(), first.left());
    // The way back: the middle of a character's rectangle must give that character's offset again,
    // on the second line as well as on the first.
    EXPECT_EQ(text->offsetAtPoint(first.center()), 0);
    EXPECT_EQ(text->offsetAtPoint(second.center()), 4);
}

TEST_F(Accessibility, ALabelThatShowsAPictureAloneIsAPicture) {
    QLabel icon;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    icon.setPixmap(picture);
    // With a picture and no text the role changes from the StaticText of the labels above to
    // Graphic.
    EXPECT_EQ(Accessible(&icon)->role(), QAccessible::Graphic);
}

TEST_F(Accessibility, AReadOnlyFieldIsNotEditableAndAFieldForInputKeepsItsEditing) {
    QLineEdit shown(QStringLiteral("Ver.1.20 → Ver.1.30"));
    shown.setReadOnly(true);
    QAccessibleInterface* readOnly = Accessible(&shown);
    // The role stays that of a text field; that nothing can be typed is told by the state and by
    // the missing editing interface, while the text can still be read.
    EXPECT_EQ(readOnly->role(), QAccessible::EditableText);
    EXPECT_TRUE(readOnly->state().readOnly);
    EXPECT_FALSE(readOnly->state().editable);
    EXPECT_EQ(readOnly->editableTextInterface(), nullptr);
    EXPECT_EQ(WholeText(readOnly), QStringLiteral("Ver.1.20 → Ver.1.30"));

    // The counterpart: a field left as the toolkit makes it must keep its editing interface, so
    // the read-only treatment may not reach every field.
    QLineEdit typed(QStringLiteral("192.168.1.20"));
    QAccessibleInterface* input = Accessible(&typed);
    EXPECT_TRUE(input->state().editable);
    EXPECT_NE(input->editableTextInterface(), nullptr);
    EXPECT_EQ(WholeText(input), QStringLiteral("192.168.1.20"));
}

TEST_F(Accessibility, TheApplicationGoesByTheProgramsName) {
    // This is a setting of the whole process, not of one widget, and the name is asked of the
    // application object.
    QGuiApplication::setDesktopFileName(QStringLiteral("zel-updater"));
    EXPECT_EQ(Accessible(QCoreApplication::instance())->text(QAccessible::Name),
              QStringLiteral("zel-updater"));
}

TEST_F(Accessibility, AnAnnouncementIsANotificationNamedByItsWordsThatTakesNoRoom) {
    QWidget window;
    platform::Announcer announcer(&window);
    // Taken before anything is announced, so the same object has to give the new words later.
    QAccessibleInterface* accessible = Accessible(&announcer);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    announcer.Announce(QStringLiteral("見つかりませんでした。\nufw allow 12104/udp"));
    // The name is one line, as with labels: the line break between the two sentences becomes a
    // space.
    EXPECT_EQ(accessible->text(QAccessible::Name),
              QStringLiteral("見つかりませんでした。 ufw allow 12104/udp"));
    // With no size and no focus the widget neither shows in the window nor becomes a stop for the
    // Tab key.
    EXPECT_EQ(announcer.size(), QSize(0, 0));
    EXPECT_EQ(announcer.focusPolicy(), Qt::NoFocus);
    announcer.Announce({});
    EXPECT_EQ(accessible->text(QAccessible::Name),
              QStringLiteral("見つかりませんでした。 ufw allow 12104/udp"))
        << "nothing to say changes nothing";
}

TEST_F(Accessibility, ABoxShowsALineBreakOfAnotherPlatformAsOne) {
    // The box is only built, neither shown nor run, so the test does not wait for anyone to close
    // it. The carriage return must be gone from its text and the line feed kept.
    const auto box = platform::MakeQtMessageBox(
        {QStringLiteral("アップデートできませんでした。\r\nStatus = 500"),
         QStringLiteral("アップデート失敗"),
         platform::MB_ICONWARNING,
         {}});
    EXPECT_EQ(box->text(), QStringLiteral("アップデートできませんでした。\nStatus = 500"));
}

} // namespace
