// The firewall profiles shipped for the finder's port and the hint that points to it:
// all of them must name the port the finder really listens on.
#include "discovery/DiscoveryDatagram.h"
#include "discovery/NotFoundTexts.h"
#include "platform/TerminalText.h"

#include <cstdlib>
#include <map>
#include <string>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The expected strings are built from this constant, so changing the port alone makes a profile
// that still has the old number fail.
const QString kPort = QString::number(DiscoveryDatagram::kFinderPort);

// Looks below ZEL_SOURCE_DIR, or the current directory if that is unset. A fatal assertion cannot
// be used in a function that returns a value, so an unreadable file records a failure and yields
// an empty array, which the callers' own assertions then stop on.
QByteArray ReadProfile(const char* name) {
    const char* source = std::getenv("ZEL_SOURCE_DIR");
    QFile file(QString::fromUtf8(source != nullptr ? source : ".") + "/res/firewall/" + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    return file.readAll();
}

TEST(FirewallProfile, TheFirewalldServiceIsWellFormedAndOpensTheFindersPort) {
    QXmlStreamReader xml(ReadProfile("zel-updater.xml"));
    std::map<QString, QString> texts;
    QStringList ports;
    QString root;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = xml.name().toString();
        // The root has to be caught before the last branch: readElementText() on it would meet a
        // child element and raise an error.
        if (root.isEmpty()) {
            root = name;
        } else if (name == "port") {
            ports << xml.attributes().value("protocol").toString() + "/" +
                         xml.attributes().value("port").toString();
        } else {
            texts[name] = xml.readElementText();
        }
    }
    // A parse error also makes atEnd() true, so the loop ends on malformed XML and the error shows
    // up here.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    EXPECT_EQ(root, "service");
    EXPECT_FALSE(texts["short"].trimmed().isEmpty());
    EXPECT_FALSE(texts["description"].trimmed().isEmpty());
    // The whole list is compared, so a second port or another protocol fails too.
    EXPECT_EQ(ports, QStringList{"udp/" + kPort});
}

TEST(FirewallProfile, TheUfwProfileOpensTheFindersPort) {
    const QStringList lines =
        QString::fromUtf8(ReadProfile("zel-updater.ufw")).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The section name is what `ufw allow zel-updater` refers to.
    EXPECT_EQ(lines.front(), "[zel-updater]");
    std::map<QString, QString> keys;
    for (const QString& line : lines.mid(1)) {
        const auto eq = line.indexOf('=');
        // Refuses both a line without '=' (-1) and one with an empty key (0).
        ASSERT_GT(eq, 0) << "not a key: " << line.toStdString();
        EXPECT_TRUE(keys.emplace(line.left(eq), line.mid(eq + 1)).second)
            << "twice: " << line.toStdString();
    }
    EXPECT_FALSE(keys["title"].isEmpty());
    EXPECT_FALSE(keys["description"].isEmpty());
    EXPECT_EQ(keys["ports"], kPort + "/udp");
    // The lookups above insert a missing key, so all three names are in the map by now; a larger
    // count means the profile has some further key.
    EXPECT_EQ(keys.size(), 3U);
}

// The hint a program writes when no other cause is known names the program, the port and
// the commands that open it, each command on a line of its own to be copied; in Japanese,
// or in English in ASCII where the terminal cannot show Japanese.
TEST(FirewallProfile, TheNotFoundHintGivesTheCommandsThatOpenTheFindersPort) {
    const std::string japanese =
        NotFoundHint("zel-updater", NotFoundCause{}, platform::TerminalText(true));
    const std::string ascii =
        NotFoundHint("zel-updater", NotFoundCause{}, platform::TerminalText(false));
    EXPECT_EQ(
        japanese,
        "zel-updater: このコンピューターのファイアウォールが、UDPポート12104に届く応答を止めて"
        "いる可能性があります。管理者（root）として次のどちらかを実行すると受け取れるように"
        "なります。\nufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp");
    EXPECT_EQ(ascii, "zel-updater: A firewall on this computer may be dropping the answers that "
                     "come to UDP port 12104. To let them in, run one of these as root:\n"
                     "ufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp");
    // The port is the finder's, wherever the port is set.
    for (const std::string& hint : {japanese, ascii}) {
        const QStringList lines = QString::fromStdString(hint).split(u'\n');
        EXPECT_TRUE(lines.contains("ufw allow " + kPort + "/udp")) << hint;
        EXPECT_TRUE(lines.contains("firewall-cmd --add-port=" + kPort + "/udp")) << hint;
    }
}

} // namespace
