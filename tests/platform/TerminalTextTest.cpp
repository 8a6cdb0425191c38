// What a line on a terminal says, by the terminal: the installed catalogs' language where
// the locale is UTF-8, English in ASCII elsewhere, whatever is installed.
#include "platform/TerminalText.h"

#include "support/ScopedCatalogs.h"

#include <csignal>
#include <optional>
#include <string>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using platform::TerminalText;
using platform::Text;

struct Case {
    const char* name = "";
    bool utf8 = true;
    QStringList installed; // the catalogs installed meanwhile; none: Japanese
    const char* noSleepLock = "";
    const char* signal64 = "";
};

TEST(TerminalText, SpeaksTheCatalogsLanguageOnUtf8AndAsciiEnglishElsewhere) {
    const Case cases[] = {
        {"Japanese",
         true,
         {},
         "アップデート中のスリープとシャットダウンを止められません（x）。"
         "アップデートは続けます。",
         "シグナル 64"},
        {"English",
         true,
         {QStringLiteral("en")},
         "sleep and shutdown are not held off during the update: x; the update goes on",
         "signal 64"},
        {"ASCII, Japanese installed",
         false,
         {},
         "sleep and shutdown are not held off during the update: x; the update goes on",
         "signal 64"},
        {"ASCII, English installed",
         false,
         {QStringLiteral("en")},
         "sleep and shutdown are not held off during the update: x; the update goes on",
         "signal 64"},
    };
    for (const Case& c : cases) {
        std::optional<zeltest::ScopedCatalogs> catalogs;
        if (!c.installed.isEmpty()) {
            catalogs.emplace(c.installed);
        }
        const TerminalText text(c.utf8);
        EXPECT_EQ(text.Printable(text.Tr(Text::NoSleepLock).arg(QStringLiteral("x"))),
                  c.noSleepLock)
            << c.name;
        // A signal with a name is called by it in every language.
        EXPECT_EQ(text.SignalName(SIGTERM), "SIGTERM") << c.name;
        EXPECT_EQ(text.SignalName(64), c.signal64) << c.name;
    }
}

TEST(TerminalText, AsciiKeepsWhatItCanAndMarksTheRest) {
    const QString text = QStringLiteral("a → b… [█░] ‘q’ “d” – 親機");
    EXPECT_EQ(TerminalText(false).Printable(text), "a -> b... [#-] 'q' \"d\" - ??");
    EXPECT_EQ(TerminalText(true).Printable(text), text.toStdString());
    EXPECT_EQ(TerminalText(false).Printable(std::string("親")), "?");
}

} // namespace
