/*
 * Checks which paths OpenAndCloseUnread accepts and what it says about the others. It returns an
 * empty string for success, otherwise a message made of the path, a fixed line and the reason, so
 * the table needs just the reason to check both ends of the text.
 */
#include "app/DocumentFile.h"

#include "support/Fixtures.h"

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OpenAndCloseUnread, AcceptsOnlyReadablePlainFilesAndNeverBlocks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("update.DAT"));
    ASSERT_TRUE(zeltest::WriteFile(plain, "data"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToPlain = dir.filePath(QStringLiteral("link"));
    // A symbolic link has to be judged by its target and not refused for being a link.
    ASSERT_TRUE(QFile::link(plain, linkToPlain));

    const struct {
        QString path;
        const char* reason; // empty: opens
    } cases[] = {
        {plain, ""},
        {linkToPlain, ""},
        {QStringLiteral("/nonexistent/zel/update.DAT"), "ファイルが見つかりません。"},
        {dir.filePath(QStringLiteral("missing.DAT")), "ファイルが見つかりません。"},
        {dir.path(), "通常のファイルではありません。"},                  // a directory
        {fifo, "通常のファイルではありません。"},                        // would block on open
        {QStringLiteral("/dev/zero"), "通常のファイルではありません。"}, // a device
    };
    for (const auto& c : cases) {
        const QString message = OpenAndCloseUnread(c.path);
        if (QString::fromUtf8(c.reason).isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << c.path.toStdString() << ": " << message.toStdString();
        } else {
            EXPECT_TRUE(message.startsWith(c.path + QStringLiteral(" を開けませんでした。\n")))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith(QString::fromUtf8(c.reason))) << message.toStdString();
        }
    }
    // Opened unread: the file is as it was.
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("data"));
}

} // namespace
