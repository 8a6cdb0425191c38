// The question before a reinstall or a downgrade on its own: which versions are asked
// about, in which words, and what each way of answering the real box gives.
#include "view/VersionQuestion.h"

#include "image/VersionChange.h"
#include "platform/MessageBox.h"
#include "platform/widgets/QtMessageBoxPresenter.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr std::uint16_t kImage = 0x0130;
constexpr unsigned kQuestionStyle =
    platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2;

TEST(VersionQuestion, OnlyTheImagesVersionOrANewerOneIsAskedAbout) {
    const struct {
        std::uint16_t unit;
        VersionChange change;
        const char* question;
    } cases[] = {
        {0x0000, VersionChange::Upgrade, ""},
        {0x0120, VersionChange::Upgrade, ""},
        {0x0129, VersionChange::Upgrade, ""},
        {0x0130, VersionChange::Reinstall,
         "この親機はすでに Ver.1.30 です。もう一度アップデートしますか？"},
        {0x0131, VersionChange::Downgrade,
         "この親機は Ver.1.31 で、このアップデート（Ver.1.30）より新しいバージョンです。"
         "古いバージョンに戻しますか？"},
        {0x0140, VersionChange::Downgrade,
         "この親機は Ver.1.40 で、このアップデート（Ver.1.30）より新しいバージョンです。"
         "古いバージョンに戻しますか？"},
        {0x0200, VersionChange::Downgrade,
         "この親機は Ver.2.00 で、このアップデート（Ver.1.30）より新しいバージョンです。"
         "古いバージョンに戻しますか？"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(ChangeOf(c.unit, kImage), c.change);
        EXPECT_EQ(VersionQuestion::QuestionText(c.change, c.unit, kImage),
                  QString::fromUtf8(c.question));
        // Answered with the default: an upgrade is not asked about and goes ahead; the
        // others are asked, in their words, and do not.
        const zeltest::MessageBoxRecorder boxes;
        EXPECT_EQ(VersionQuestion::MayInstall(c.unit, kImage), c.change == VersionChange::Upgrade);
        if (c.change == VersionChange::Upgrade) {
            EXPECT_TRUE(boxes.Calls().empty());
            continue;
        }
        ASSERT_EQ(boxes.Calls().size(), 1U);
        EXPECT_EQ(boxes.Calls()[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("ZELUpdater"));
        EXPECT_EQ(boxes.Calls()[0].style, kQuestionStyle);
    }
}

// Only a yes goes ahead: no, a box that gave no answer (no presenter, a loop that ended)
// and anything else do not.
TEST(VersionQuestion, OnlyYesGoesAhead) {
    const struct {
        int answer;
        bool goesAhead;
    } cases[] = {{platform::IDYES, true},
                 {platform::IDNO, false},
                 {platform::IDNONE, false},
                 {platform::IDOK, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const zeltest::MessageBoxRecorder boxes(
            {}, [&c](const platform::MessageBoxCall&) { return c.answer; });
        EXPECT_EQ(VersionQuestion::MayInstall(0x0130, kImage), c.goesAhead);
        EXPECT_EQ(VersionQuestion::MayInstall(0x0140, kImage), c.goesAhead);
    }
}

TEST(VersionQuestion, NothingSentIsSaidInABoxOfItsOwn) {
    const zeltest::MessageBoxRecorder boxes;
    VersionQuestion::TellNothingSent();
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("何も送信していません。"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("ZELUpdater"));
    EXPECT_EQ(boxes.Calls()[0].style, platform::MB_ICONINFORMATION);
}

// The real box of the window, as the user answers it: its buttons say はい and いいえ, No is
// the default, and Enter, Escape and the close box all say no; only Yes says yes.
TEST(QuestionBox, NoIsTheDefaultAndOnlyYesSaysYes) {
    platform::MessageBoxPresenter before = platform::SetMessageBoxPresenter({});
    platform::InstallQtMessageBoxPresenter();
    const struct {
        const char* how;
        std::function<void(QMessageBox&)> answer;
        int expected;
    } cases[] = {
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, platform::IDNO},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, platform::IDNO},
        {"close box", [](QMessageBox& box) { box.close(); }, platform::IDNO},
        {"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, platform::IDNO},
        {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, platform::IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QStringList buttons;
        QString defaultButton;
        std::optional<QMessageBox::Icon> icon;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            poll.stop();
            for (const QAbstractButton* button : box->buttons()) {
                buttons << button->text();
            }
            buttons.sort();
            defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : "";
            icon = box->icon();
            c.answer(*box);
        });
        poll.start(5);
        const int answer = platform::ShowMessageBox(QStringLiteral("question"),
                                                    QStringLiteral("ZELUpdater"), kQuestionStyle);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
        EXPECT_EQ(defaultButton, QStringLiteral("いいえ"));
        EXPECT_EQ(icon, QMessageBox::Question);
    }
    // A box with OK alone still gives OK, whatever closes it.
    QTimer::singleShot(50, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    EXPECT_EQ(platform::ShowMessageBox(QStringLiteral("note"), QStringLiteral("ZELUpdater"),
                                       platform::MB_ICONINFORMATION),
              platform::IDOK);
    platform::SetMessageBoxPresenter(std::move(before));
}

} // namespace
