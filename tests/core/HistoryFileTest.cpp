// The update history on disk: what a record keeps, what a damaged file still gives, how
// far it grows, which attempts were cut, two writers at once, and a disk that fills.
#include "core/HistoryFile.h"

#include "core/HistoryNotices.h"
#include "core/HistoryReader.h"
#include "core/TransferHistory.h"
#include "image/CZELUpdaterDoc.h"
#include "image/PayloadDigest.h"
#include "image/UpdateImage.h"
#include "support/CannedClient.h"
#include "support/SmallDisk.h"

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = HistoryRecord::Outcome;
using Verify = HistoryRecord::Verify;

// A process that has ended: its id no longer names a process that started then.
ProcessIdentity Gone() {
    ProcessIdentity gone = ProcessIdentity::Current();
    gone.startTicks += 1;
    return gone;
}

HistoryRecord Started(const QString& id, const QString& address, const ProcessIdentity& writer) {
    HistoryRecord record;
    record.id = id;
    record.frontEnd = QStringLiteral("terminal");
    record.address = address;
    record.unitType = 0x80;
    record.versionBefore = QStringLiteral("Ver.1.20");
    record.imageVersion = QStringLiteral("Ver.1.30");
    record.started = QDateTime(QDate(2025, 5, 1), QTime(10, 0, 3, 250), Qt::UTC);
    record.writer = writer;
    return record;
}

HistoryRecord Ended(HistoryRecord record) {
    record.ended = record.started.addMSecs(412);
    record.outcome = Outcome::Done;
    record.acceptedBlocks = 32;
    record.status = 200;
    record.durationMs = 412;
    return record;
}

class History : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Dir() const {
        return m_dir.filePath(QStringLiteral("state/zel-updater")).toStdString();
    }
    HistoryFile File(std::size_t kept = HistoryFile::kKeptAttempts) const {
        return HistoryFile(Dir(), kept);
    }
    QByteArray Bytes() const { return Bytes(File()); }
    static QByteArray Bytes(const HistoryFile& history) {
        QFile file(QString::fromStdString(history.Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void AppendRaw(const QByteArray& bytes) const { AppendRaw(File(), bytes); }
    static void AppendRaw(const HistoryFile& history, const QByteArray& bytes) {
        QFile file(QString::fromStdString(history.Path()));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    // One whole attempt: its start, then its end.
    static void Record(const HistoryFile& file, const HistoryRecord& record) {
        ASSERT_FALSE(file.Record(record.StartPart(), true).Failed());
        ASSERT_FALSE(file.Record(Ended(record).EndPart(), false).Failed());
    }

    QTemporaryDir m_dir;
};

void ExpectSame(const HistoryRecord& read, const HistoryRecord& written) {
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.frontEnd, written.frontEnd);
    EXPECT_EQ(read.address, written.address);
    EXPECT_EQ(read.unitType, written.unitType);
    EXPECT_EQ(read.versionBefore, written.versionBefore);
    EXPECT_EQ(read.imageVersion, written.imageVersion);
    EXPECT_EQ(read.started, written.started);
    EXPECT_EQ(read.writer, written.writer);
    EXPECT_EQ(read.ended, written.ended);
    EXPECT_EQ(read.outcome, written.outcome);
    EXPECT_EQ(read.acceptedBlocks, written.acceptedBlocks);
    EXPECT_EQ(read.status, written.status);
    EXPECT_EQ(read.errorText, written.errorText);
    EXPECT_EQ(read.durationMs, written.durationMs);
    EXPECT_EQ(read.verify, written.verify);
    EXPECT_EQ(read.verifyVersion, written.verifyVersion);
    EXPECT_EQ(read.verifyNote, written.verifyNote);
}

// Each part adds to the one attempt; read back, the attempt holds all of them, and a file
// that does not exist yet is an empty history, not a fault.
TEST_F(History, PartsWrittenOneByOneReadBackAsOneAttempt) {
    const HistoryFile file = File();
    const HistoryFile::Contents none = file.Read();
    EXPECT_FALSE(none.exists);
    EXPECT_FALSE(none.error.Failed());
    EXPECT_TRUE(none.attempts.empty());

    HistoryRecord record = Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone());
    ASSERT_FALSE(file.Record(record.StartPart(), true).Failed());
    HistoryFile::Contents read = file.Read();
    ASSERT_EQ(read.attempts.size(), 1U);
    ExpectSame(read.attempts[0], record);
    EXPECT_EQ(read.attempts[0].outcome, Outcome::Unfinished);

    record.ended = record.started.addSecs(3);
    record.outcome = Outcome::Failed;
    record.acceptedBlocks = 7;
    record.status = 0;
    record.errorText = QStringLiteral("タイムアウト: no answer");
    record.durationMs = 3000;
    ASSERT_FALSE(file.Record(record.EndPart(), false).Failed());
    record.verify = Verify::NotVerified;
    record.verifyVersion = QStringLiteral("Ver.1.20");
    record.verifyNote = QStringLiteral("it never stopped answering");
    ASSERT_FALSE(file.Record(record.VerifyPart(), false).Failed());

    read = file.Read();
    EXPECT_TRUE(read.exists);
    EXPECT_TRUE(read.damaged.empty());
    ASSERT_EQ(read.attempts.size(), 1U);
    ExpectSame(read.attempts[0], record);
    // One line per part, each a JSON object that names its attempt first: a line cut short
    // still tells whose it was.
    const QList<QByteArray> lines = Bytes().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
        EXPECT_TRUE(line.startsWith(R"({"id":"a1",)")) << line.toStdString();
    }
}

// Lines that are no record are skipped, each named by its line, and never hide the records
// around them; a record appended after a line cut short by a full disk is whole.
TEST_F(History, DamagedLinesAreSkippedAndNamed) {
    using Kind = HistoryDamage::Kind;
    const HistoryFile file = File();
    Record(file, Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone()));
    const struct {
        const char* line;
        Kind kind;
    } damaged[] = {
        {"not json at all", Kind::NotAnObject},
        {"[1,2,3]", Kind::NotAnObject},
        {R"({"front_end":"window"})", Kind::NoId},
        {R"({"id":"a1","blocks_accepted":"many"})", Kind::WrongField},
        {R"({"id":"a1","outcome":"exploded"})", Kind::WrongField},
        {R"({"id":"a1","started":"yesterday"})", Kind::WrongField},
        // In the year 10000 in UTC: it could not be written back.
        {R"({"id":"a1","started":"9999-12-31T23:59:59.999-10:00"})", Kind::WrongField},
        {R"({"id":"a1","blocks_accepted":-3})", Kind::WrongField},
        {R"({"id":"a9","process":{"pid":"x"}})", Kind::WrongField},
        {R"({"id":"a1","part_lost":"yes"})", Kind::WrongField},
        // Cut inside its id: it cannot say whose it was.
        {R"({"id":"a)", Kind::NotAnObject},
    };
    for (const auto& d : damaged) {
        AppendRaw(QByteArray(d.line) + '\n');
    }
    AppendRaw(QByteArrayLiteral(R"({"id":"a2","front_end":"win)")); // cut, no line end
    Record(file, Started(QStringLiteral("a3"), QStringLiteral("10.77.0.3"), Gone()));

    const HistoryFile::Contents read = file.Read();
    ASSERT_EQ(read.attempts.size(), 2U);
    ExpectSame(read.attempts[0],
               Ended(Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone())));
    ExpectSame(read.attempts[1],
               Ended(Started(QStringLiteral("a3"), QStringLiteral("10.77.0.3"), Gone())));
    ASSERT_EQ(read.damaged.size(), std::size(damaged) + 1);
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(damaged[i].line);
        EXPECT_EQ(read.damaged[i], (HistoryDamage{i + 3, damaged[i].kind}));
    }
    // A part of an attempt not (yet) read, cut short.
    EXPECT_EQ(read.damaged.back(), (HistoryDamage{std::size(damaged) + 3, Kind::CutShort}));
    EXPECT_EQ(read.lines, std::size(damaged) + 5);
}

// Numbers that no record holds are refused before they become integers: a cast of a double
// beyond the integer's range is undefined (the sanitizers' stage reports one), and the
// record must not take a wrapped value either.
TEST_F(History, NumbersBeyondTheirRangeAreRefusedNotCast) {
    const struct {
        const char* part;
        bool taken;
    } cases[] = {
        {R"("process":{"pid":1e300,"start":5,"boot":"b"})", false},
        {R"("process":{"pid":-1,"start":5,"boot":"b"})", false},
        {R"("process":{"pid":2147483648,"start":5,"boot":"b"})", false},
        {R"("process":{"pid":1.5,"start":5,"boot":"b"})", false},
        {R"("process":{"pid":12,"start":1e300,"boot":"b"})", false},
        {R"("process":{"pid":12,"start":18446744073709551616,"boot":"b"})", false},
        {R"("process":{"pid":12,"start":9007199254740994,"boot":"b"})", false},
        {R"("process":{"pid":12,"start":-0.5,"boot":"b"})", false},
        {R"("process":{"pid":12,"start":5})", false},
        {R"("unit_type":1e300)", false},
        {R"("blocks_accepted":1e300)", false},
        {R"("blocks_accepted":4294967296)", false},
        {R"("status":1e300)", false},
        {R"("duration_ms":1e300)", false},
        {R"("duration_ms":-1e300)", false},
        {R"("duration_ms":1e-300)", false},
        // The largest each may hold.
        {R"("process":{"pid":2147483647,"start":9007199254740992,"boot":"b"})", true},
        {R"("unit_type":255,"blocks_accepted":65536,"status":999)", true},
        {R"("duration_ms":9007199254740992)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const HistoryFile::Contents read =
            HistoryFile::Parse(QByteArray(R"({"id":"a1",)") + c.part + "}\n");
        EXPECT_EQ(read.attempts.size(), c.taken ? 1U : 0U);
        if (!c.taken) {
            EXPECT_EQ(read.damaged,
                      (std::vector<HistoryDamage>{{1, HistoryDamage::Kind::WrongField}}));
        }
    }
    const HistoryFile::Contents largest = HistoryFile::Parse(
        R"({"id":"a1","process":{"pid":2147483647,"start":9007199254740992,"boot":"b"}})");
    ASSERT_EQ(largest.attempts.size(), 1U);
    EXPECT_EQ(largest.attempts[0].writer.pid, 2147483647);
    EXPECT_EQ(largest.attempts[0].writer.startTicks, 9007199254740992U);
}

// A line longer than any part is skipped unread, named by its number in the whole file, and
// hides nothing: the records before and after it are read, a cut one before it is still
// told of, and the rewrite that the next start makes keeps them all.
TEST_F(History, ALongLineHidesNoRecordAndTheRewriteKeepsThemAll) {
    const HistoryFile file = File();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir())));
    const HistoryRecord a1 = Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone());
    const HistoryRecord cut = Started(QStringLiteral("a2"), QStringLiteral("10.77.0.3"), Gone());
    const HistoryRecord a3 = Started(QStringLiteral("a3"), QStringLiteral("10.77.0.2"), Gone());
    AppendRaw(HistoryLine(a1.StartPart()) + HistoryLine(Ended(a1).EndPart()));
    AppendRaw(HistoryLine(cut.StartPart()));
    // Far longer than the file ever held before it was read line by line (4 MiB).
    AppendRaw(QByteArray(5 << 20, 'x') + '\n');
    AppendRaw(HistoryLine(a3.StartPart()) + HistoryLine(Ended(a3).EndPart()));
    AppendRaw(QByteArray(HistoryReader::kLongestLine + 1, ' ')); // the last line, unended

    const auto check = [&](std::size_t attempts) {
        const HistoryFile::Contents read = file.Read();
        ASSERT_EQ(read.attempts.size(), attempts);
        EXPECT_EQ(read.attempts[0].id, QStringLiteral("a1"));
        EXPECT_EQ(read.attempts[0].outcome, Outcome::Done);
        EXPECT_EQ(read.attempts[1].id, QStringLiteral("a2"));
        EXPECT_EQ(read.attempts[2].id, QStringLiteral("a3"));
        EXPECT_EQ(read.attempts[2].outcome, Outcome::Done);
        const std::vector<HistoryRecord> unfinished = read.UnfinishedAttempts();
        ASSERT_EQ(unfinished.size(), 1U);
        EXPECT_EQ(unfinished[0].id, cut.id);
    };
    check(3);
    const HistoryFile::Contents read = file.Read();
    EXPECT_EQ(read.damaged, (std::vector<HistoryDamage>{{4, HistoryDamage::Kind::TooLong},
                                                        {7, HistoryDamage::Kind::TooLong}}));
    const platform::TerminalText english(false);
    EXPECT_EQ(HistoryDamageText(read.damaged[0], english).toStdString(),
              "line 4: longer than 64 KiB, not read");

    // The next attempt's start rewrites a file so large: every record is kept, the long
    // lines go.
    Record(file, Started(QStringLiteral("a4"), QStringLiteral("10.77.0.4"), Gone()));
    EXPECT_LT(Bytes().size(), 4096);
    check(4);
    EXPECT_TRUE(file.Read().damaged.empty());
}

// However large a file grows by another hand, a reader holds a bounded part of it: the
// newest attempts, the first damaged lines named and the rest counted.
TEST_F(History, AFileFarTooLargeCostsBoundedMemory) {
    QByteArray text;
    constexpr std::size_t kAttempts = HistoryReader::kMostAttempts + 1000;
    for (std::size_t i = 0; i < kAttempts; ++i) {
        text += HistoryLine(
            Ended(Started(QStringLiteral("a%1").arg(i), QStringLiteral("10.77.0.2"), Gone()))
                .ToJson());
        text += "damaged\n";
    }
    const HistoryFile::Contents read = HistoryFile::Parse(text);
    EXPECT_LE(read.attempts.size(), HistoryReader::kMostAttempts);
    EXPECT_GE(read.attempts.size(), HistoryFile::kKeptAttempts);
    EXPECT_EQ(read.attempts.size() + read.olderAttempts, kAttempts);
    EXPECT_EQ(read.attempts.back().id, QStringLiteral("a%1").arg(kAttempts - 1));
    EXPECT_EQ(read.damaged.size(), HistoryReader::kMostDamagedNamed);
    EXPECT_EQ(read.damaged.size() + read.moreDamaged, kAttempts);
    EXPECT_EQ(read.damaged.back().line, 2 * HistoryReader::kMostDamagedNamed);
    EXPECT_EQ(read.lines, 2 * kAttempts);
}

// Read in pieces of any size, as the file comes, the history reads as it does at once.
TEST_F(History, ReadInPiecesItReadsAsAWhole) {
    QByteArray text;
    for (int i = 0; i < 20; ++i) {
        const HistoryRecord record =
            Ended(Started(QStringLiteral("a%1").arg(i), QStringLiteral("10.77.0.2"), Gone()));
        text += HistoryLine(record.StartPart());
        text += i % 3 == 0 ? QByteArray(HistoryReader::kLongestLine + i, 'y') + '\n'
                           : QByteArray("\n  \n");
        text += HistoryLine(record.EndPart()).chopped(i % 4 == 0 ? 9 : 0);
    }
    const HistoryFile::Contents whole = HistoryFile::Parse(text);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, HistoryReader::kLongestLine + 1}) {
        SCOPED_TRACE(piece);
        HistoryReader reader;
        for (qsizetype at = 0; at < text.size(); at += static_cast<qsizetype>(piece)) {
            const QByteArray part = text.mid(at, static_cast<qsizetype>(piece));
            reader.Feed(std::span(part.constData(), static_cast<std::size_t>(part.size())));
        }
        const HistoryFile::Contents read = reader.Finish();
        EXPECT_EQ(read.attempts, whole.attempts);
        EXPECT_EQ(read.damaged, whole.damaged);
        EXPECT_EQ(read.lines, whole.lines);
    }
    EXPECT_EQ(whole.attempts.size(), 20U);
    EXPECT_FALSE(whole.damaged.empty());
}

// The file keeps the last attempts only: once full, it is rewritten with one line per
// attempt, and the newest attempts are all there, whole.
TEST_F(History, KeepsTheLastAttempts) {
    constexpr std::size_t kKept = 5;
    const HistoryFile file = File(kKept);
    std::vector<QString> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(QStringLiteral("attempt-%1").arg(i));
        Record(file, Started(ids.back(), QStringLiteral("10.77.0.2"), Gone()));
        EXPECT_LE(file.Read().attempts.size(), kKept);
    }
    const HistoryFile::Contents read = file.Read();
    ASSERT_EQ(read.attempts.size(), kKept);
    for (std::size_t i = 0; i < kKept; ++i) {
        EXPECT_EQ(read.attempts[i].id, ids[ids.size() - kKept + i]);
        EXPECT_EQ(read.attempts[i].outcome, Outcome::Done);
        EXPECT_EQ(read.attempts[i].acceptedBlocks, 32U);
    }
    // The kept attempts in one line each, then the newest one's two parts.
    EXPECT_EQ(Bytes().count('\n'), static_cast<qsizetype>(kKept - 1 + 2));
    // Damaged lines go with a rewrite too.
    AppendRaw("garbage\n");
    Record(file, Started(QStringLiteral("last"), QStringLiteral("10.77.0.2"), Gone()));
    EXPECT_TRUE(file.Read().damaged.empty());
    EXPECT_EQ(file.Read().attempts.back().id, QStringLiteral("last"));
}

// An attempt with no end whose process is gone was cut; one whose process still runs is
// running. Only the last attempt of each unit counts: a later update of the unit settles
// a cut one.
TEST_F(History, AStartWithoutAnEndIsACutUnlessItsProcessRunsOrALaterUpdateFollowed) {
    const HistoryFile file = File();
    const HistoryRecord cutThenDone =
        Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone());
    ASSERT_FALSE(file.Record(cutThenDone.StartPart(), true).Failed());
    EXPECT_EQ(file.Read().UnfinishedAttempts().size(), 1U);
    Record(file, Started(QStringLiteral("a2"), QStringLiteral("10.77.0.2"), Gone()));
    EXPECT_TRUE(file.Read().UnfinishedAttempts().empty());

    const HistoryRecord cut = Started(QStringLiteral("a3"), QStringLiteral("192.168.1.20"), Gone());
    ASSERT_FALSE(file.Record(cut.StartPart(), true).Failed());
    const HistoryRecord running =
        Started(QStringLiteral("a4"), QStringLiteral("10.77.0.3"), ProcessIdentity::Current());
    ASSERT_FALSE(file.Record(running.StartPart(), true).Failed());
    // A process that /proc could not name proves nothing: its attempt counts as cut.
    const HistoryRecord unknown = Started(QStringLiteral("a5"), QStringLiteral("10.77.0.4"), {});
    ASSERT_FALSE(file.Record(unknown.StartPart(), true).Failed());

    const HistoryFile::Contents read = file.Read();
    ASSERT_EQ(read.attempts.size(), 5U);
    EXPECT_TRUE(read.attempts[3].IsRunning());
    EXPECT_FALSE(read.attempts[3].WasCut());
    const std::vector<HistoryRecord> cuts = read.UnfinishedAttempts();
    ASSERT_EQ(cuts.size(), 2U);
    EXPECT_EQ(cuts[0].id, QStringLiteral("a3"));
    EXPECT_EQ(cuts[1].id, QStringLiteral("a5"));
    const std::string when =
        cut.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // English, as a terminal that is not UTF-8 gets it.
    const platform::TerminalText english(false);
    EXPECT_EQ(UnfinishedNotice(cuts[0], english).toStdString(),
              "the update of 192.168.1.20 started at " + when +
                  " did not finish: run the update again");
    EXPECT_EQ(TransferHistory::UnfinishedNotices(file, english),
              (std::vector<QString>{UnfinishedNotice(cuts[0], english),
                                    UnfinishedNotice(cuts[1], english)}));
}

// Two writers at once, each with its own open file as two programs would have, while the
// file is rewritten again and again: no line is torn, no part goes astray into a file
// that was replaced, and every kept attempt is whole.
TEST_F(History, TwoWritersAtOnceLoseNothingTheyKeep) {
    for (const std::size_t kept : {std::size_t{7}, HistoryFile::kKeptAttempts}) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(QDir(QString::fromStdString(Dir())).removeRecursively());
        constexpr std::size_t kEach = 60;
        const auto writer = [this, kept](const QString& name) {
            const HistoryFile file = File(kept);
            for (std::size_t i = 0; i < kEach; ++i) {
                const HistoryRecord record =
                    Started(QStringLiteral("%1-%2").arg(name).arg(i), name, Gone());
                EXPECT_FALSE(file.Record(record.StartPart(), true).Failed());
                EXPECT_FALSE(file.Record(Ended(record).EndPart(), false).Failed());
            }
        };
        std::thread a(writer, QStringLiteral("10.77.0.2"));
        std::thread b(writer, QStringLiteral("10.77.0.3"));
        a.join();
        b.join();

        const HistoryFile::Contents read = File(kept).Read();
        EXPECT_TRUE(read.damaged.empty()) << read.damaged.front().line;
        EXPECT_EQ(read.attempts.size(), std::min<std::size_t>(kept, 2 * kEach));
        std::set<QString> ids;
        std::map<QString, std::set<int>> byWriter;
        for (const HistoryRecord& attempt : read.attempts) {
            EXPECT_EQ(attempt.outcome, Outcome::Done) << attempt.id.toStdString();
            EXPECT_TRUE(attempt.started.isValid()) << attempt.id.toStdString();
            ids.insert(attempt.id);
            byWriter[attempt.address].insert(attempt.id.section(u'-', 1).toInt());
        }
        EXPECT_EQ(ids.size(), read.attempts.size());
        // The newest are kept: of each writer, whose attempts follow one another, a run
        // that ends with its last attempt, or none once the other wrote on long enough.
        for (const auto& [writer, numbers] : byWriter) {
            SCOPED_TRACE(writer.toStdString());
            EXPECT_EQ(*numbers.rbegin(), static_cast<int>(kEach) - 1);
            EXPECT_EQ(numbers.size(), kEach - static_cast<std::size_t>(*numbers.begin()));
        }
        if (kept >= 2 * kEach) {
            EXPECT_EQ(byWriter.size(), 2U);
        }
    }
}

// The directory is made private, the file the user's alone; nothing is written through a
// symbolic link, into another user's directory, or where a file stands in the way.
TEST_F(History, WritesOnlyToAPrivateDirectoryAndFileOfItsOwn) {
    const HistoryFile file = File();
    ASSERT_FALSE(
        file.Record(Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone()).StartPart(),
                    true)
            .Failed());
    for (const QString& dir : {QStringLiteral("state"), QStringLiteral("state/zel-updater")}) {
        struct stat st {};
        ASSERT_EQ(::lstat(m_dir.filePath(dir).toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700U) << dir.toStdString();
    }
    struct stat st {};
    ASSERT_EQ(::lstat(file.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);

    const std::string elsewhere = m_dir.filePath(QStringLiteral("elsewhere")).toStdString();
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    const std::string target = elsewhere + "/precious";
    {
        QFile precious(QString::fromStdString(target));
        ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
        precious.write("keep me\n");
    }
    const std::string linkedDir = m_dir.filePath(QStringLiteral("linked-dir")).toStdString();
    ASSERT_EQ(::symlink(elsewhere.c_str(), linkedDir.c_str()), 0);
    const std::string linkedFileDir = m_dir.filePath(QStringLiteral("linked-file")).toStdString();
    ASSERT_EQ(::mkdir(linkedFileDir.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), (linkedFileDir + "/history.jsonl").c_str()), 0);
    const std::string plainFile = m_dir.filePath(QStringLiteral("plain")).toStdString();
    {
        QFile plain(QString::fromStdString(plainFile));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // A FIFO would hold an open for reading until someone writes to it; a directory is no
    // file either.
    const std::string fifoDir = m_dir.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(::mkdir(fifoDir.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((fifoDir + "/history.jsonl").c_str(), 0600), 0);
    const std::string dirDir = m_dir.filePath(QStringLiteral("dir")).toStdString();
    ASSERT_EQ(::mkdir(dirDir.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dirDir + "/history.jsonl").c_str(), 0700), 0);
    using Kind = HistoryProblem::Kind;
    const struct {
        const char* why;
        std::string directory;
        Kind kind;
        std::string path;
        int error;
        const char* says;
    } refused[] = {
        {"the directory is a symbolic link", linkedDir, Kind::SymbolicLink, linkedDir, 0,
         ": a symbolic link, not followed"},
        {"the file is a symbolic link", linkedFileDir, Kind::SymbolicLink,
         linkedFileDir + "/history.jsonl", 0, ": a symbolic link, not followed"},
        {"a file stands where the state directory should be", plainFile + "/zel-updater",
         Kind::System, plainFile + "/zel-updater", ENOTDIR, ": Not a directory"},
        {"no place at all", "", Kind::NoPlace, "", 0,
         "no place for it: neither XDG_STATE_HOME nor HOME names a directory"},
        {"a FIFO", fifoDir, Kind::NotRegularFile, fifoDir + "/history.jsonl", 0,
         ": not a regular file"},
        {"a directory", dirDir, Kind::NotRegularFile, dirDir + "/history.jsonl", 0,
         ": not a regular file"},
    };
    const platform::TerminalText english(false);
    for (const auto& r : refused) {
        SCOPED_TRACE(r.why);
        const HistoryFile bad(r.directory);
        for (const HistoryProblem& problem :
             {bad.Record(
                  Started(QStringLiteral("x"), QStringLiteral("10.77.0.2"), Gone()).StartPart(),
                  true),
              bad.Read().error}) {
            EXPECT_EQ(problem.kind, r.kind);
            EXPECT_EQ(problem.path, r.path);
            EXPECT_EQ(problem.error, r.error);
            EXPECT_EQ(HistoryProblemText(problem, english).toStdString(), r.path + r.says);
        }
    }
    QFile precious(QString::fromStdString(target));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep me\n"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(elsewhere + "/history.jsonl")));
}

// Where the history lives: XDG_STATE_HOME when it is an absolute path (XDG ignores a
// relative one), else ~/.local/state.
TEST_F(History, LivesInTheStateDirectoryOfTheUser) {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const QByteArray home = qgetenv("HOME");
    const struct {
        const char* state;
        const char* home;
        const char* directory;
    } cases[] = {
        {"/srv/state", "/home/u", "/srv/state/zel-updater"},
        {"relative/state", "/home/u", "/home/u/.local/state/zel-updater"},
        {nullptr, "/home/u", "/home/u/.local/state/zel-updater"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        if (c.state != nullptr) {
            ::setenv("XDG_STATE_HOME", c.state, 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(HistoryFile::ForUser().Directory(), c.directory);
        EXPECT_EQ(HistoryFile::ForUser().Path(), std::string(c.directory) + "/history.jsonl");
    }
    qputenv("HOME", home);
    if (state.isNull()) {
        ::unsetenv("XDG_STATE_HOME");
    } else {
        qputenv("XDG_STATE_HOME", state);
    }
}

using zeltest::CannedClient;

// A transfer through a client that answers as `script` says.
std::function<void(CZELUpdaterDoc&, std::uint32_t)> Transfer(CannedClient::Script script) {
    return [script = std::move(script)](CZELUpdaterDoc& doc, std::uint32_t unit) {
        CannedClient client(script);
        doc.TransferBlocks(unit, client);
    };
}

// A transfer through the document leaves one record: the unit as the search found it, and
// the outcome in the history's words (the unit's refusal, the client's failure, the
// user's abort, done, a damaged image that sent nothing), with the blocks accepted.
TEST_F(History, ATransferLeavesItsRecord) {
    constexpr std::uint32_t kUnit = 0x0A4D0002;
    const auto embedded = UpdateImage::Embedded();
    std::vector<std::uint8_t> damaged(embedded.begin(), embedded.end());
    damaged.back() ^= 0x10;
    const QString digests = QStringLiteral("payload sha256 %1, built in %2")
                                .arg(QString::fromLatin1(PayloadDigest::Of(damaged.data()).toHex()),
                                     QString::fromLatin1(PayloadDigest::BuiltIn().toHex()));
    const struct {
        const char* why;
        std::function<void(CZELUpdaterDoc&, std::uint32_t)> transfer;
        bool aborted;
        Outcome outcome;
        std::uint32_t blocks;
        std::uint32_t status;
        QString error;
        const std::uint8_t* image = nullptr; // the built-in one
    } cases[] = {
        {"done", Transfer(CannedClient::Accepting(32)), false, Outcome::Done, 32, 200, {}},
        {"refused", Transfer(CannedClient::Accepting(5)), false, Outcome::Refused, 5, 500, {}},
        {"failed", Transfer(CannedClient::FailingAfter(3, "Connection refused")), false,
         Outcome::Failed, 3, 0, QStringLiteral("Connection refused")},
        {"aborted", Transfer(CannedClient::FailingAfter(10, "Connection refused")), true,
         Outcome::Aborted, 10, 0, QStringLiteral("Connection refused")},
        {"image damaged", Transfer(CannedClient::Accepting(32)), false, Outcome::ImageDamaged, 0, 0,
         digests, damaged.data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(QDir(QString::fromStdString(Dir())).removeRecursively());
        std::vector<std::string> warnings;
        CZELUpdaterDoc doc(c.image);
        TransferHistory history(
            TransferHistory::FrontEnd::Window, File(), doc.GetVersion(),
            [] {
                return SearchResult{kUnit, 0x80, 0x0120};
            },
            [&warnings](TransferHistory::Part, const HistoryProblem& problem) {
                warnings.push_back(problem.path);
            });
        history.SetAbortedTest([&c] { return c.aborted; });
        doc.AddTransferObserver(&history);
        c.transfer(doc, kUnit);
        doc.RemoveTransferObserver(&history);

        EXPECT_TRUE(warnings.empty()) << warnings.front();
        const HistoryFile::Contents read = File().Read();
        ASSERT_EQ(read.attempts.size(), 1U);
        const HistoryRecord& r = read.attempts[0];
        EXPECT_EQ(r.frontEnd, QStringLiteral("window"));
        EXPECT_EQ(r.address, QStringLiteral("10.77.0.2"));
        EXPECT_EQ(r.unitType, 0x80);
        EXPECT_EQ(r.versionBefore, QStringLiteral("Ver.1.20"));
        EXPECT_EQ(r.imageVersion, QStringLiteral("Ver.1.30"));
        EXPECT_EQ(r.writer, ProcessIdentity::Current());
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.acceptedBlocks, c.blocks);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.errorText, c.error);
        ASSERT_TRUE(r.durationMs.has_value());
        EXPECT_GE(*r.durationMs, 0);
        EXPECT_LE(r.started, r.ended);
        EXPECT_LE(r.started.secsTo(QDateTime::currentDateTimeUtc()), 60);
        // Whether blocks went or not, the record is whole: never reported as cut.
        EXPECT_FALSE(r.WasCut());
        EXPECT_TRUE(read.UnfinishedAttempts().empty());
    }
}

// An update that ends before its first block is one line, start and end at once, with no
// block accepted; nothing after it is added to it.
TEST_F(History, NothingSentIsOneWholeRecord) {
    TransferHistory history(TransferHistory::FrontEnd::Terminal, File(), 0x0130,
                            [] {
                                return SearchResult{0x0A4D0002, 0x80, 0x0120};
                            },
                            {});
    history.NothingSent(0x0A4D0002, Outcome::ImageDamaged, QStringLiteral("payload sha256 x"));
    history.VerifyEnded(Verify::Verified, 0x0130, {});
    QFile file(QString::fromStdString(File().Path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject line = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(line.value(QStringLiteral("outcome")).toString(), QStringLiteral("image-damaged"));
    EXPECT_EQ(line.value(QStringLiteral("blocks_accepted")).toInt(-1), 0);
    EXPECT_EQ(line.value(QStringLiteral("started")), line.value(QStringLiteral("ended")));
    EXPECT_FALSE(line.contains(QStringLiteral("verify")));

    const HistoryFile::Contents read = File().Read();
    ASSERT_EQ(read.attempts.size(), 1U);
    const HistoryRecord& r = read.attempts[0];
    EXPECT_EQ(r.frontEnd, QStringLiteral("terminal"));
    EXPECT_EQ(r.address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(r.versionBefore, QStringLiteral("Ver.1.20"));
    EXPECT_EQ(r.outcome, Outcome::ImageDamaged);
    EXPECT_EQ(r.errorText, QStringLiteral("payload sha256 x"));
    EXPECT_EQ(r.durationMs.value_or(-1), 0);
    EXPECT_TRUE(read.UnfinishedAttempts().empty());
}

// An attempt that sent nothing (the user said no before the first block) is one whole
// line, start and end at once, with no block accepted. It is never cut, and it settles no
// earlier cut of its unit: the unit was left as that cut left it. A transfer's end or
// check after it adds nothing to it.
TEST_F(History, AnAttemptThatSentNothingIsWholeAndSettlesNoCut) {
    constexpr std::uint32_t kUnit = 0x0A4D0002;
    constexpr std::uint32_t kOtherUnit = 0x0A4D0003;
    const HistoryFile file = File();
    const HistoryRecord cut = Started(QStringLiteral("cut"), QStringLiteral("10.77.0.2"), Gone());
    ASSERT_FALSE(file.Record(cut.StartPart(), true).Failed());
    SearchResult found{kUnit, 0x80, 0x0130};
    TransferHistory history(TransferHistory::FrontEnd::Window, file, 0x0130,
                            [&found] { return found; }, {});
    history.NothingSent(kUnit, Outcome::Declined, QStringLiteral("reinstall declined"));
    history.TransferEnded(kUnit, TransferOutcome{});
    history.VerifyEnded(Verify::Verified, 0x0130, {});
    EXPECT_EQ(Bytes().count('\n'), 2) << "one line each, and nothing after the declined one";

    HistoryFile::Contents read = file.Read();
    EXPECT_TRUE(read.damaged.empty());
    ASSERT_EQ(read.attempts.size(), 2U);
    const HistoryRecord& declined = read.attempts[1];
    EXPECT_EQ(declined.outcome, Outcome::Declined);
    EXPECT_EQ(declined.frontEnd, QStringLiteral("window"));
    EXPECT_EQ(declined.address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(declined.unitType, 0x80);
    EXPECT_EQ(declined.versionBefore, QStringLiteral("Ver.1.30"));
    EXPECT_EQ(declined.imageVersion, QStringLiteral("Ver.1.30"));
    EXPECT_EQ(declined.writer, ProcessIdentity::Current());
    EXPECT_EQ(declined.acceptedBlocks, 0U);
    EXPECT_EQ(declined.status, 0U);
    EXPECT_EQ(declined.errorText, QStringLiteral("reinstall declined"));
    EXPECT_EQ(declined.durationMs, 0);
    EXPECT_TRUE(declined.ended.isValid());
    EXPECT_EQ(declined.started, declined.ended);
    EXPECT_EQ(declined.verify, Verify::NotAsked);
    EXPECT_FALSE(declined.WasCut());
    EXPECT_FALSE(declined.IsRunning());
    // The earlier cut still stands, and is still told of.
    ASSERT_EQ(read.UnfinishedAttempts().size(), 1U);
    EXPECT_EQ(read.UnfinishedAttempts()[0].id, QStringLiteral("cut"));

    // A unit that was only ever declined has nothing to be told of.
    found = {kOtherUnit, 0x80, 0x0140};
    history.NothingSent(kOtherUnit, Outcome::Declined, QStringLiteral("downgrade declined"));
    read = file.Read();
    ASSERT_EQ(read.attempts.size(), 3U);
    EXPECT_EQ(read.attempts[2].address, QStringLiteral("10.77.0.3"));
    EXPECT_EQ(read.attempts[2].versionBefore, QStringLiteral("Ver.1.40"));
    ASSERT_EQ(read.UnfinishedAttempts().size(), 1U);

    // An update that ran to its end settles the cut, and a decline after it changes nothing.
    Record(file, Started(QStringLiteral("done"), QStringLiteral("10.77.0.2"), Gone()));
    found = {kUnit, 0x80, 0x0130};
    history.NothingSent(kUnit, Outcome::Declined, QStringLiteral("reinstall declined"));
    read = file.Read();
    ASSERT_EQ(read.attempts.size(), 5U);
    EXPECT_TRUE(read.UnfinishedAttempts().empty());
}

// A history that cannot be written costs one warning for the whole run, and the transfer
// goes on to its end.
TEST_F(History, AnUnwritableHistoryWarnsOnceAndTheTransferGoesOn) {
    const std::string plainFile = m_dir.filePath(QStringLiteral("plain")).toStdString();
    {
        QFile plain(QString::fromStdString(plainFile));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    std::vector<std::pair<TransferHistory::Part, HistoryProblem>> warnings;
    CZELUpdaterDoc doc;
    TransferHistory history(TransferHistory::FrontEnd::Terminal, HistoryFile(plainFile + "/x"),
                            doc.GetVersion(), {},
                            [&warnings](TransferHistory::Part part, const HistoryProblem& p) {
                                warnings.emplace_back(part, p);
                            });
    doc.AddTransferObserver(&history);
    zeltest::CannedClient client(32);
    EXPECT_TRUE(doc.TransferBlocks(0x0A4D0002, client).success);
    history.VerifyEnded(Verify::Verified, 0x0130, {});
    doc.RemoveTransferObserver(&history);
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].first, TransferHistory::Part::Start);
    // The window's line; zel-update's is the same, in its own language.
    const std::string notice = TransferHistory::NotKeptNotice(warnings[0].first, warnings[0].second,
                                                              platform::TerminalText(false))
                                   .toStdString();
    EXPECT_EQ(notice, "cannot keep the update history (" + plainFile +
                          "/x: Not a directory); the update goes on");
}

// Fills the disk once the start of the record is on it, as a disk that fills during the
// transfer: the end line then gets `room` bytes in.
class FillsTheDisk final : public TransferObserver {
public:
    FillsTheDisk(zeltest::SmallDisk& disk, std::string file, std::size_t room)
        : m_disk(disk), m_file(std::move(file)), m_room(room) {}
    void TransferStarted(std::uint32_t /*address*/) override {
        filled = m_disk.FillLeaving(m_file, m_room);
    }
    void TransferEnded(std::uint32_t /*address*/, const TransferOutcome& /*outcome*/) override {}
    bool filled = false;

private:
    zeltest::SmallDisk& m_disk;
    std::string m_file;
    std::size_t m_room;
};

// A disk that fills during the transfer leaves the end line half-written: the transfer
// ends as it would have, the front end is told that its end could not be recorded, and
// the history calls the attempt one that may not have finished, not a cut one: the next
// start says so. A later write on a disk with room again is a whole line of its own, and
// a rewrite keeps what the damaged line told.
TEST_F(History, ADiskThatFillsBeforeTheEndLeavesAnUpdateThatMayNotHaveFinished) {
    zeltest::SmallDisk disk;
    ASSERT_EQ(disk.Error(), "");
    const HistoryFile file(disk.Path() + "/zel-updater", 3);
    std::vector<std::pair<TransferHistory::Part, HistoryProblem>> warnings;
    CZELUpdaterDoc doc;
    TransferHistory history(
        TransferHistory::FrontEnd::Terminal, file, doc.GetVersion(),
        [] {
            return SearchResult{0x0A4D0002, 0x80, 0x0120};
        },
        [&warnings](TransferHistory::Part part, const HistoryProblem& p) {
            warnings.emplace_back(part, p);
        });
    FillsTheDisk filler(disk, file.Path(), 40);
    doc.AddTransferObserver(&history);
    doc.AddTransferObserver(&filler);
    zeltest::CannedClient client(32);
    EXPECT_TRUE(doc.TransferBlocks(0x0A4D0002, client).success);
    doc.RemoveTransferObserver(&filler);
    doc.RemoveTransferObserver(&history);
    ASSERT_TRUE(filler.filled) << disk.Error();

    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].first, TransferHistory::Part::End);
    EXPECT_EQ(warnings[0].second.kind, HistoryProblem::Kind::System);
    EXPECT_EQ(warnings[0].second.error, ENOSPC);
    const platform::TerminalText english(false);
    EXPECT_EQ(TransferHistory::NotKeptNotice(warnings[0].first, warnings[0].second, english)
                  .toStdString(),
              "the end of this update could not be recorded (" + file.Path() +
                  ": No space left on device): the history may tell of it as an update that "
                  "did not finish");
    // Forty bytes of the end line, no line end.
    const QByteArray bytes = Bytes(file);
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_TRUE(bytes.endsWith(HistoryLine(history.Record().EndPart()).first(40)));

    // The history as the next start reads it, once this process, the writer, has gone.
    const auto readLater = [&] {
        HistoryFile::Contents read = file.Read();
        for (HistoryRecord& attempt : read.attempts) {
            if (attempt.writer == ProcessIdentity::Current()) {
                attempt.writer = Gone();
            }
        }
        return read;
    };
    const auto expectMayNotHaveFinished = [&] {
        const HistoryFile::Contents read = readLater();
        ASSERT_FALSE(read.attempts.empty());
        const HistoryRecord& first = read.attempts[0];
        EXPECT_EQ(first.id, history.Record().id);
        EXPECT_EQ(first.outcome, Outcome::Unfinished);
        EXPECT_TRUE(first.partLost);
        EXPECT_TRUE(first.EndUnknown());
        EXPECT_FALSE(first.WasCut());
        const std::vector<HistoryRecord> unfinished = read.UnfinishedAttempts();
        ASSERT_EQ(unfinished.size(), 1U);
        EXPECT_EQ(unfinished[0].id, first.id);
        const std::string when = first.started.toLocalTime()
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                     .toStdString();
        EXPECT_EQ(UnfinishedNotice(unfinished[0], english).toStdString(),
                  "the update of 10.77.0.2 started at " + when +
                      " may not have finished (its end could not be recorded): if the unit "
                      "does not run Ver.1.30, run the update again");
    };
    // While its writer runs, it is running.
    EXPECT_TRUE(file.Read().attempts.at(0).IsRunning());
    expectMayNotHaveFinished();
    const HistoryFile::Contents read = file.Read();
    // The start, the padding, the end cut short.
    EXPECT_EQ(read.damaged, (std::vector<HistoryDamage>{{3, HistoryDamage::Kind::CutShort}}));

    // Room again, and a file with more lines than it should have: the next start rewrites
    // it, and the attempt stays one that may not have finished.
    disk.Free();
    AppendRaw(file, "\n" + QByteArray("junk\n").repeated(12));
    Record(file, Started(QStringLiteral("b1"), QStringLiteral("10.77.0.3"), Gone()));
    EXPECT_TRUE(file.Read().damaged.empty()) << "rewritten";
    EXPECT_EQ(file.Read().attempts.size(), 2U);
    expectMayNotHaveFinished();
    // An update of the unit that ran to its end settles it.
    Record(file, Started(QStringLiteral("b2"), QStringLiteral("10.77.0.2"), Gone()));
    EXPECT_TRUE(readLater().UnfinishedAttempts().empty());
}

} // namespace
