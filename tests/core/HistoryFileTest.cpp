// The update history on disk: what a record keeps, what a damaged file still gives, how
// far it grows, which attempts were cut, and two writers at once.
#include "core/HistoryFile.h"

#include "core/TransferHistory.h"
#include "image/CZELUpdaterDoc.h"
#include "support/CannedClient.h"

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
    QByteArray Bytes() const {
        QFile file(QString::fromStdString(File().Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void AppendRaw(const QByteArray& bytes) const {
        QFile file(QString::fromStdString(File().Path()));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    // One whole attempt: its start, then its end.
    static void Record(const HistoryFile& file, const HistoryRecord& record) {
        ASSERT_EQ(file.Append(record.StartPart(), true), "");
        ASSERT_EQ(file.Append(Ended(record).EndPart(), false), "");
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
    EXPECT_EQ(none.error, "");
    EXPECT_TRUE(none.attempts.empty());

    HistoryRecord record = Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone());
    ASSERT_EQ(file.Append(record.StartPart(), true), "");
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
    ASSERT_EQ(file.Append(record.EndPart(), false), "");
    record.verify = Verify::NotVerified;
    record.verifyVersion = QStringLiteral("Ver.1.20");
    record.verifyNote = QStringLiteral("it never stopped answering");
    ASSERT_EQ(file.Append(record.VerifyPart(), false), "");

    read = file.Read();
    EXPECT_TRUE(read.exists);
    EXPECT_TRUE(read.damaged.empty());
    ASSERT_EQ(read.attempts.size(), 1U);
    ExpectSame(read.attempts[0], record);
    // One line per part, each a JSON object.
    const QList<QByteArray> lines = Bytes().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
    }
}

// Lines that are no record are skipped, each named, and never hide the records around
// them; a record appended after a line cut short by a full disk is whole.
TEST_F(History, DamagedLinesAreSkippedAndNamed) {
    const HistoryFile file = File();
    Record(file, Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone()));
    const struct {
        const char* line;
        const char* why;
    } damaged[] = {
        {"not json at all", "not a JSON object"},
        {"[1,2,3]", "not a JSON object"},
        {R"({"front_end":"window"})", "no attempt id"},
        {R"({"id":"a1","blocks_accepted":"many"})", "wrong kind"},
        {R"({"id":"a1","outcome":"exploded"})", "wrong kind"},
        {R"({"id":"a1","started":"yesterday"})", "wrong kind"},
        {R"({"id":"a1","blocks_accepted":-3})", "wrong kind"},
        {R"({"id":"a9","process":{"pid":"x"}})", "wrong kind"},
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
        EXPECT_EQ(read.damaged[i].rfind("line " + std::to_string(i + 3) + ": ", 0), 0U)
            << read.damaged[i];
        EXPECT_NE(read.damaged[i].find(damaged[i].why), std::string::npos) << read.damaged[i];
    }
    EXPECT_EQ(read.damaged.back().rfind("line 11: ", 0), 0U) << read.damaged.back();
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
    ASSERT_EQ(file.Append(cutThenDone.StartPart(), true), "");
    EXPECT_EQ(file.Read().CutAttempts().size(), 1U);
    Record(file, Started(QStringLiteral("a2"), QStringLiteral("10.77.0.2"), Gone()));
    EXPECT_TRUE(file.Read().CutAttempts().empty());

    const HistoryRecord cut = Started(QStringLiteral("a3"), QStringLiteral("192.168.1.20"), Gone());
    ASSERT_EQ(file.Append(cut.StartPart(), true), "");
    const HistoryRecord running =
        Started(QStringLiteral("a4"), QStringLiteral("10.77.0.3"), ProcessIdentity::Current());
    ASSERT_EQ(file.Append(running.StartPart(), true), "");
    // A process that /proc could not name proves nothing: its attempt counts as cut.
    const HistoryRecord unknown = Started(QStringLiteral("a5"), QStringLiteral("10.77.0.4"), {});
    ASSERT_EQ(file.Append(unknown.StartPart(), true), "");

    const HistoryFile::Contents read = file.Read();
    ASSERT_EQ(read.attempts.size(), 5U);
    EXPECT_TRUE(read.attempts[3].IsRunning());
    EXPECT_FALSE(read.attempts[3].WasCut());
    const std::vector<HistoryRecord> cuts = read.CutAttempts();
    ASSERT_EQ(cuts.size(), 2U);
    EXPECT_EQ(cuts[0].id, QStringLiteral("a3"));
    EXPECT_EQ(cuts[1].id, QStringLiteral("a5"));
    const std::string when =
        cut.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // English, as a terminal that is not UTF-8 gets it.
    const platform::TerminalText english(false);
    EXPECT_EQ(CutNotice(cuts[0], english).toStdString(),
              "the update of 192.168.1.20 started at " + when +
                  " did not finish: run the update again");
    EXPECT_EQ(TransferHistory::CutNotices(file, english),
              (std::vector<QString>{CutNotice(cuts[0], english), CutNotice(cuts[1], english)}));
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
                EXPECT_EQ(file.Append(record.StartPart(), true), "");
                EXPECT_EQ(file.Append(Ended(record).EndPart(), false), "");
            }
        };
        std::thread a(writer, QStringLiteral("10.77.0.2"));
        std::thread b(writer, QStringLiteral("10.77.0.3"));
        a.join();
        b.join();

        const HistoryFile::Contents read = File(kept).Read();
        EXPECT_TRUE(read.damaged.empty()) << read.damaged.front();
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
    ASSERT_EQ(
        file.Append(Started(QStringLiteral("a1"), QStringLiteral("10.77.0.2"), Gone()).StartPart(),
                    true),
        "");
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
    const struct {
        const char* why;
        std::string directory;
        const char* says;
    } refused[] = {
        {"the directory is a symbolic link", linkedDir, "symbolic link"},
        {"the file is a symbolic link", linkedFileDir, "symbolic link"},
        {"a file stands where the state directory should be", plainFile + "/zel-updater",
         "Not a directory"},
        {"no place at all", "", "neither XDG_STATE_HOME nor HOME"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.why);
        const HistoryFile bad(r.directory);
        const std::string error = bad.Append(
            Started(QStringLiteral("x"), QStringLiteral("10.77.0.2"), Gone()).StartPart(), true);
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        EXPECT_FALSE(bad.Read().error.empty());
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
// user's abort, done), with the blocks accepted.
TEST_F(History, ATransferLeavesItsRecord) {
    constexpr std::uint32_t kUnit = 0x0A4D0002;
    const struct {
        const char* why;
        std::function<void(CZELUpdaterDoc&, std::uint32_t)> transfer;
        bool aborted;
        Outcome outcome;
        std::uint32_t blocks;
        std::uint32_t status;
        QString error;
    } cases[] = {
        {"done", Transfer(CannedClient::Accepting(32)), false, Outcome::Done, 32, 200, {}},
        {"refused", Transfer(CannedClient::Accepting(5)), false, Outcome::Refused, 5, 500, {}},
        {"failed", Transfer(CannedClient::FailingAfter(3, "Connection refused")), false,
         Outcome::Failed, 3, 0, QStringLiteral("Connection refused")},
        {"aborted", Transfer(CannedClient::FailingAfter(10, "Connection refused")), true,
         Outcome::Aborted, 10, 0, QStringLiteral("Connection refused")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(QDir(QString::fromStdString(Dir())).removeRecursively());
        std::vector<std::string> warnings;
        CZELUpdaterDoc doc;
        TransferHistory history(
            TransferHistory::FrontEnd::Window, File(), doc.GetVersion(),
            [] {
                return SearchResult{kUnit, 0x80, 0x0120};
            },
            [&warnings](const std::string& text) { warnings.push_back(text); });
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
    }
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
    ASSERT_EQ(file.Append(cut.StartPart(), true), "");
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
    ASSERT_EQ(read.CutAttempts().size(), 1U);
    EXPECT_EQ(read.CutAttempts()[0].id, QStringLiteral("cut"));

    // A unit that was only ever declined has nothing to be told of.
    found = {kOtherUnit, 0x80, 0x0140};
    history.NothingSent(kOtherUnit, Outcome::Declined, QStringLiteral("downgrade declined"));
    read = file.Read();
    ASSERT_EQ(read.attempts.size(), 3U);
    EXPECT_EQ(read.attempts[2].address, QStringLiteral("10.77.0.3"));
    EXPECT_EQ(read.attempts[2].versionBefore, QStringLiteral("Ver.1.40"));
    ASSERT_EQ(read.CutAttempts().size(), 1U);

    // An update that ran to its end settles the cut, and a decline after it changes nothing.
    Record(file, Started(QStringLiteral("done"), QStringLiteral("10.77.0.2"), Gone()));
    found = {kUnit, 0x80, 0x0130};
    history.NothingSent(kUnit, Outcome::Declined, QStringLiteral("reinstall declined"));
    read = file.Read();
    ASSERT_EQ(read.attempts.size(), 5U);
    EXPECT_TRUE(read.CutAttempts().empty());
}

// A history that cannot be written costs one warning for the whole run, and the transfer
// goes on to its end.
TEST_F(History, AnUnwritableHistoryWarnsOnceAndTheTransferGoesOn) {
    const std::string plainFile = m_dir.filePath(QStringLiteral("plain")).toStdString();
    {
        QFile plain(QString::fromStdString(plainFile));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    std::vector<std::string> warnings;
    CZELUpdaterDoc doc;
    TransferHistory history(TransferHistory::FrontEnd::Terminal, HistoryFile(plainFile + "/x"),
                            doc.GetVersion(), {},
                            [&warnings](const std::string& text) { warnings.push_back(text); });
    doc.AddTransferObserver(&history);
    zeltest::CannedClient client(32);
    EXPECT_TRUE(doc.TransferBlocks(0x0A4D0002, client).success);
    history.VerifyEnded(Verify::Verified, 0x0130, {});
    doc.RemoveTransferObserver(&history);
    ASSERT_EQ(warnings.size(), 1U);
    // The window's line; zel-update's is its own, in the catalogs.
    const std::string notice =
        TransferHistory::NotKeptNotice(warnings[0], platform::TerminalText(false)).toStdString();
    EXPECT_NE(notice.find("cannot keep the update history"), std::string::npos) << notice;
    EXPECT_NE(notice.find(plainFile), std::string::npos) << notice;
}

} // namespace
