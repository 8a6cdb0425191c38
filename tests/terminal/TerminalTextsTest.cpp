// The texts of zel-update: the product's own outcome texts on a UTF-8 terminal, English
// and plain ASCII on any other.
#include "terminal/TerminalTexts.h"

#include "discovery/FirewallHint.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const TerminalTexts kUtf8(true);
const TerminalTexts kAscii(false);

const NotFoundCause kFirewall{NotFoundCause::Kind::Firewall, std::nullopt};
const NotFoundCause kNoInterface{NotFoundCause::Kind::NoInterface, std::nullopt};
const NotFoundCause kPortHeld{NotFoundCause::Kind::PortInUse,
                              PortHolder{std::nullopt, 4321, "zel-unit-sim"}};
const NotFoundCause kPortInUse{NotFoundCause::Kind::PortInUse, std::nullopt};

bool IsAscii(const std::string& text) {
    return std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; });
}

TEST(TerminalTexts, OutcomesAreTheProductsOwnOnUtf8AndEnglishElsewhere) {
    TransferOutcome refused;
    refused.acceptedBlocks = 5;
    refused.status = 500;
    TransferOutcome unreachable;
    unreachable.acceptedBlocks = 0;
    unreachable.result = 5;
    unreachable.errorText = QStringLiteral("Couldn't connect to server");
    TransferOutcome badUrl;
    badUrl.acceptedBlocks = 3;
    badUrl.result = 2;
    badUrl.errorText = QStringLiteral("URLが不適切です。");
    const struct {
        const char* why;
        std::string text;
        std::string expected;
    } cases[] = {
        {"done", kUtf8.Done(), "アップデートを完了しました。"},
        {"done, ASCII", kAscii.Done(), "The update is complete."},
        {"refused", kUtf8.Failed(refused),
         "アップデートできませんでした。\nStatus = 500\nBlock 5 was not accepted; the unit took 5 "
         "of 32 blocks."},
        {"refused, ASCII", kAscii.Failed(refused),
         "The update failed.\nStatus = 500\nBlock 5 was not accepted; the unit took 5 of 32 "
         "blocks."},
        // The client's text right after the product's, as in the window's message box.
        {"no connection", kUtf8.Failed(unreachable),
         "アップデートできませんでした。Couldn't connect to server\nStatus = 0\nBlock 0 was not "
         "accepted; the unit took 0 of 32 blocks."},
        {"no connection, ASCII", kAscii.Failed(unreachable),
         "The update failed. Couldn't connect to server\nStatus = 0\nBlock 0 was not accepted; "
         "the unit took 0 of 32 blocks."},
        {"a Japanese client text, ASCII", kAscii.Failed(badUrl),
         "The update failed. URL???????\nStatus = 0\nBlock 3 was not accepted; "
         "the unit took 3 of 32 blocks."},
        // Each line names the program that prints it.
        {"not found", kUtf8.NotFound(kFirewall, {}),
         "親機が見つかりませんでした。\n" + FirewallHint("zel-update") +
             "\nIf you know the unit's address, name it with --address IP: a probe sent "
             "straight to it gets through such a firewall."},
        {"not found, ASCII", kAscii.NotFound(kFirewall, {}),
         "The base unit was not found.\nzel-update: no unit answered. A host firewall may be "
         "dropping the unit's replies to UDP port 12104; open it as root with 'ufw allow "
         "12104/udp' or 'firewall-cmd --add-port=12104/udp'.\nIf you know the unit's address, "
         "name it with --address IP: a probe sent straight to it gets through such a firewall."},
        // A probe sent to an address gets through a firewall: no hint about one.
        {"not found at the addresses named", kAscii.NotFound(kFirewall, {0x0A4D0009, 0x0A4D000A}),
         "The base unit was not found.\nzel-update: no unit answered at 10.77.0.9, 10.77.0.10. "
         "Check the address (the router's list of devices shows it) and that the unit is "
         "switched on."},
        {"no interface", kAscii.NotFound(kNoInterface, {}),
         "The base unit was not found.\nzel-update: no unit answered. No network interface is "
         "up with an IPv4 address; connect the computer to the unit's LAN."},
        {"port in use, by whom", kAscii.PortInUse(kPortHeld),
         "UDP port 12104 is in use by zel-unit-sim (pid 4321), so no unit's answer can reach "
         "this program; quit that program and try again."},
        {"port in use, by someone", kAscii.PortInUse(kPortInUse),
         "UDP port 12104 is in use by another program, so no unit's answer can reach this "
         "program; quit that program and try again."},
        {"found", kUtf8.FoundUnit({0x0A4D0002, 0x80, 0x0120}, 0x0130),
         "10.77.0.2: Ver.1.20 → Ver.1.30"},
        {"found, ASCII", kAscii.FoundUnit({0x0A4D0002, 0x80, 0x0120}, 0x0130),
         "10.77.0.2: Ver.1.20 -> Ver.1.30"},
        {"interrupted", kUtf8.TransferInterrupted(10),
         "Interrupted: the last block the unit accepted is block 9 (10 of 32). The update is "
         "incomplete: run zel-update send again."},
        {"interrupted at once", kUtf8.TransferInterrupted(0),
         "Interrupted before the unit accepted any block. The update is incomplete."},
        {"verified", kUtf8.Verified(0xC0A80114, 0x0130), "192.168.1.20 now runs Ver.1.30"},
        {"not verified, heard", kUtf8.NotVerified(0x0A4D0002, 0x0130, 90s, 0x0120, true),
         "10.77.0.2 did not come back with Ver.1.30 or later within 90 s; it answers with "
         "Ver.1.20"},
        {"not verified, silent", kUtf8.NotVerified(0x0A4D0002, 0x0130, 2500ms, std::nullopt, false),
         "10.77.0.2 did not come back with Ver.1.30 or later within 2.5 s; it did not answer"},
        {"not verified, never restarted", kUtf8.NotVerified(0x0A4D0002, 0x0130, 3s, 0x0130, false),
         "10.77.0.2 did not come back with Ver.1.30 or later within 3 s; it answers with "
         "Ver.1.30, but it never stopped answering: it did not visibly restart, so its answer "
         "does not show that it took the image"},
        {"same version", kUtf8.AlreadyRuns({0x0A4D0002, 0x80, 0x0130}),
         "10.77.0.2 already runs Ver.1.30, the version of the image."},
        {"newer version", kUtf8.WouldInstallOlder({0x0A4D0002, 0x80, 0x0131}, 0x0130),
         "10.77.0.2 runs Ver.1.31, newer than the image's Ver.1.30: this would install an older "
         "version."},
        {"reinstall question", kUtf8.ReinstallQuestion(0x0130), "Install Ver.1.30 again? [y/N] "},
        {"older question", kUtf8.OlderQuestion(0x0130), "Install the older Ver.1.30? [y/N] "},
        {"reinstall refused", kUtf8.ReinstallRefused(),
         "nothing sent: the unit already runs this version; add --allow-reinstall to install it "
         "again"},
        {"older refused", kUtf8.OlderRefused(),
         "nothing sent: this would install an older version; add --allow-older to do so"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.why;
    }
}

TEST(TerminalTexts, EveryTextOfAnAsciiTerminalIsAscii) {
    TransferOutcome outcome;
    outcome.errorText = QStringLiteral("URLが不適切です。");
    HistoryRecord failed;
    failed.outcome = HistoryRecord::Outcome::Failed;
    failed.errorText = outcome.errorText;
    for (const std::string& text :
         {kAscii.Done(),
          kAscii.Failed(outcome),
          kAscii.NotFound(kFirewall, {}),
          kAscii.NotFound(kNoInterface, {1}),
          kAscii.Searching(),
          kAscii.Listening({}),
          kAscii.Listening(2500ms),
          kAscii.PortInUse({NotFoundCause::Kind::PortInUse, PortHolder{std::nullopt, 7, "café"}}),
          kAscii.UnitLine({1, 0x80, 0x0120}, "wlp1s0é"),
          kAscii.FoundUnit({1, 0x80, 0x0120}, 0x0130),
          kAscii.ProgressBar(7, 32, 3e6),
          kAscii.ProgressLine(7, 32),
          kAscii.VerifyWaiting(1, 0x0130, 90s),
          kAscii.UpdateRunning(),
          kAscii.Interrupted(),
          kAscii.AlreadyRuns({1, 0x80, 0x0130}),
          kAscii.WouldInstallOlder({1, 0x80, 0x0131}, 0x0130),
          kAscii.NotVerified(1, 0x0130, 3s, 0x0130, false),
          kAscii.HistoryHeader(),
          kAscii.HistoryLine(failed)}) {
        EXPECT_TRUE(IsAscii(text)) << text;
    }
}

// With the interface it answered on, when that is known.
TEST(TerminalTexts, ProbeListsAUnitAsALineOrAsJson) {
    const SearchResult base{0x0A4D0002, 0x80, 0x0120};
    const SearchResult child{0xC0A80114, 0x81, 0x0131};
    EXPECT_EQ(kUtf8.UnitLine(base, "ztbr0"), "10.77.0.2        base unit   Ver.1.20  ztbr0");
    EXPECT_EQ(kUtf8.UnitLine(child, "wlp2s0"), "192.168.1.20     child unit  Ver.1.31  wlp2s0");
    EXPECT_EQ(kUtf8.UnitLine(child, std::nullopt), "192.168.1.20     child unit  Ver.1.31");
    EXPECT_EQ(TerminalTexts::UnitJson(base, "ztbr0"),
              R"({"address":"10.77.0.2","interface":"ztbr0","kind":"base","unit_type":128,)"
              R"("version":"Ver.1.20"})");
    EXPECT_EQ(TerminalTexts::UnitJson(child, std::nullopt),
              R"({"address":"192.168.1.20","interface":null,"kind":"child","unit_type":129,)"
              R"("version":"Ver.1.31"})");
}

TEST(TerminalTexts, AProbeSaysHowLongItListens) {
    EXPECT_EQ(kUtf8.Listening({}),
              "Probing for units (about 6 s per network interface or address)…");
    EXPECT_EQ(kAscii.Listening(8500ms), "Probing for units for 8.5 s...");
}

TEST(TerminalTexts, TheProgressBarFillsWithTheBlocks) {
    const struct {
        std::uint32_t accepted;
        std::optional<double> rate;
        std::string utf8;
        std::string ascii;
    } cases[] = {
        {0, std::nullopt, "[░░░░░░░░░░░░░░░░░░░░░░░░]  0/32 blocks    0/640 KiB",
         "[------------------------]  0/32 blocks    0/640 KiB"},
        {16, 2.5 * 1024 * 1024, "[████████████░░░░░░░░░░░░] 16/32 blocks  320/640 KiB  2.5 MiB/s",
         "[############------------] 16/32 blocks  320/640 KiB  2.5 MiB/s"},
        {32, 400 * 1024, "[████████████████████████] 32/32 blocks  640/640 KiB  400 KiB/s",
         "[########################] 32/32 blocks  640/640 KiB  400 KiB/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kUtf8.ProgressBar(c.accepted, 32, c.rate), c.utf8);
        EXPECT_EQ(kAscii.ProgressBar(c.accepted, 32, c.rate), c.ascii);
    }
    EXPECT_EQ(kUtf8.ProgressLine(7, 32), "7/32 blocks accepted (140/640 KiB)");
}

// zel-update history: one line per attempt under a header, the outcome last in words, and
// the same attempt as one JSON object.
TEST(TerminalTexts, HistoryListsEachAttemptAsALineOrAsJson) {
    HistoryRecord base;
    base.id = QStringLiteral("a1");
    base.frontEnd = QStringLiteral("terminal");
    base.address = QStringLiteral("10.77.0.2");
    base.unitType = 0x80;
    base.versionBefore = QStringLiteral("Ver.1.20");
    base.imageVersion = QStringLiteral("Ver.1.30");
    base.started = QDateTime(QDate(2025, 5, 1), QTime(10, 0, 3), Qt::LocalTime).toUTC();
    HistoryRecord ended = base;
    ended.ended = base.started.addMSecs(412);
    ended.durationMs = 412;
    ended.outcome = HistoryRecord::Outcome::Done;
    ended.acceptedBlocks = 32;
    ended.status = 200;

    HistoryRecord verified = ended;
    verified.verify = HistoryRecord::Verify::Verified;
    verified.verifyVersion = QStringLiteral("Ver.1.30");
    HistoryRecord notVerified = ended;
    notVerified.verify = HistoryRecord::Verify::NotVerified;
    notVerified.verifyVersion = QStringLiteral("Ver.1.20");
    HistoryRecord refused = ended;
    refused.frontEnd = QStringLiteral("window");
    refused.outcome = HistoryRecord::Outcome::Refused;
    refused.acceptedBlocks = 5;
    refused.status = 500;
    refused.durationMs = 12345;
    HistoryRecord failed = ended;
    failed.outcome = HistoryRecord::Outcome::Failed;
    failed.acceptedBlocks = 3;
    failed.status = 0;
    failed.errorText = QStringLiteral("Timeout was reached");
    HistoryRecord aborted = ended;
    aborted.outcome = HistoryRecord::Outcome::Aborted;
    aborted.acceptedBlocks = 10;
    HistoryRecord cut = base; // its writer is no process at all
    HistoryRecord running = base;
    running.writer = ProcessIdentity::Current();

    EXPECT_EQ(kUtf8.HistoryHeader(),
              "Started              By        Unit             Before    Blocks  Took    Outcome");
    const struct {
        const HistoryRecord& attempt;
        std::string line;
        std::string outcome; // in JSON
    } cases[] = {
        {verified,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  32/32   0.4 s   done, "
         "verified: Ver.1.30",
         "done"},
        {notVerified,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  32/32   0.4 s   done, not "
         "verified (answers Ver.1.20)",
         "done"},
        {refused,
         "2025-05-01 10:00:03  window    10.77.0.2        Ver.1.20  5/32    12 s    refused at "
         "block 5, Status = 500",
         "refused"},
        {failed,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  3/32    0.4 s   failed at "
         "block 3: Timeout was reached, Status = 0",
         "failed"},
        {aborted,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  10/32   0.4 s   aborted at "
         "block 10",
         "aborted"},
        {cut,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  -       -       cut: did not "
         "finish",
         "cut"},
        {running,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  -       -       running",
         "running"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kUtf8.HistoryLine(c.attempt), c.line);
        QJsonParseError error{};
        const QJsonObject json =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(TerminalTexts::HistoryJson(c.attempt)), &error)
                .object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(json.value("outcome").toString().toStdString(), c.outcome);
        EXPECT_EQ(json.value("address").toString(), QStringLiteral("10.77.0.2"));
        EXPECT_EQ(json.value("unit_type").toInt(), 0x80);
        EXPECT_EQ(json.value("version_before").toString(), QStringLiteral("Ver.1.20"));
        EXPECT_FALSE(json.contains("process")) << "the writer's identity is the file's own";
    }
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(TerminalTexts::HistoryJson(verified)))
            .object();
    EXPECT_EQ(json.value("blocks_accepted").toInt(), 32);
    EXPECT_EQ(json.value("duration_ms").toInt(), 412);
    EXPECT_EQ(json.value("verify").toString(), QStringLiteral("verified"));
    EXPECT_EQ(json.value("verify_version").toString(), QStringLiteral("Ver.1.30"));
    EXPECT_EQ(json.value("front_end").toString(), QStringLiteral("terminal"));
}

} // namespace
