// The program's message boxes as windows: whose dialog each is, before and while the
// main window shows, and wide enough for their captions to show the title whole, in
// both languages; the advice under a failure's text as the box shows it.
#include "platform/Texts.h"
#include "platform/widgets/QtMessageBoxPresenter.h"
#include "support/ScopedCatalogs.h"

#include <optional>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using platform::Text;

std::unique_ptr<QMessageBox> Shown(const platform::MessageBoxCall& call) {
    auto box = platform::MakeQtMessageBox(call);
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    return box;
}

TEST(MessageBoxWindow, ADialogOfTheMainWindowOnceItShowsWhicheverWindowIsActive) {
    const platform::MessageBoxCall call{
        QStringLiteral("text"), QStringLiteral("caption"), platform::MB_OK, {}};
    {
        // Before the main window shows: a window of its own.
        QMainWindow hidden;
        const auto box = Shown(call);
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->windowHandle()->transientParent(), nullptr);
    }
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Another dialog of the program's is the active window: the box is still the main
    // window's, which the display server keeps it over.
    QDialog other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    const auto box = Shown(call);
    EXPECT_EQ(box->parentWidget(), &main);
    EXPECT_EQ(box->windowHandle()->transientParent(), main.windowHandle());
}

class MessageBoxTitle : public ::testing::TestWithParam<const char*> {};

// Qt's own Wayland caption draws the title 14 pixels high, centred, and keeps 77 pixels
// on the right for its buttons: the box is at least as wide as the title and twice that.
TEST_P(MessageBoxTitle, EachBoxIsWideEnoughForItsTitle) {
    std::optional<zeltest::ScopedCatalogs> catalogs;
    if (QString::fromLatin1(GetParam()) != QLatin1String("ja")) {
        catalogs.emplace(QStringList{QString::fromLatin1(GetParam())});
    }
    QFont caption = QGuiApplication::font();
    caption.setPixelSize(14);
    caption.setBold(true);
    for (const Text title : {Text::UpdateDoneCaption, Text::UpdateFailedCaption, Text::AppTitle}) {
        const QString text = platform::Tr(title);
        const auto box = Shown({platform::Tr(Text::UpdateDone), text, platform::MB_OK, {}});
        EXPECT_GE(box->width(), QFontMetrics(caption).horizontalAdvance(text) + 2 * 77)
            << text.toStdString();
    }
}

TEST_P(MessageBoxTitle, TheAdviceStandsUnderTheTextAsWritten) {
    std::optional<zeltest::ScopedCatalogs> catalogs;
    if (QString::fromLatin1(GetParam()) != QLatin1String("ja")) {
        catalogs.emplace(QStringList{QString::fromLatin1(GetParam())});
    }
    // Text that would read as markup is shown as it is.
    const QString advice = platform::Tr(Text::BlockRefused).arg(6).arg(32) + u'\n' +
                           platform::Tr(Text::FailureNextStep);
    const auto box =
        Shown({platform::Tr(Text::UpdateFailed), platform::Tr(Text::UpdateFailedCaption),
               platform::MB_ICONWARNING, advice + QStringLiteral(" <b>x</b>")});
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), advice + QStringLiteral(" <b>x</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    EXPECT_LT(text->geometry().bottom(), label->geometry().top()) << "under the text";
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageBoxTitle, ::testing::Values("ja", "en"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
