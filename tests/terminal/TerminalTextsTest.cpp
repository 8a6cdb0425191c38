// The texts of zel-update: the product's own outcome texts on a UTF-8 terminal, English
// and plain ASCII on any other.
#include "terminal/TerminalTexts.h"

#include "discovery/FirewallHint.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const TerminalTexts kUtf8(true);
const TerminalTexts kAscii(false);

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
        {"not found", kUtf8.NotFound(),
         "親機が見つかりませんでした。\n" + FirewallHint() +
             "\nIf you know the unit's address, name it with --address IP: a probe sent "
             "straight to it gets through such a firewall."},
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
        {"not verified, heard", kUtf8.NotVerified(0x0A4D0002, 0x0130, 90s, 0x0120),
         "10.77.0.2 did not come back with Ver.1.30 or later within 90 s; it answers with "
         "Ver.1.20"},
        {"not verified, silent", kUtf8.NotVerified(0x0A4D0002, 0x0130, 2500ms, std::nullopt),
         "10.77.0.2 did not come back with Ver.1.30 or later within 2.5 s; it did not answer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.why;
    }
}

TEST(TerminalTexts, EveryTextOfAnAsciiTerminalIsAscii) {
    TransferOutcome outcome;
    outcome.errorText = QStringLiteral("URLが不適切です。");
    for (const std::string& text :
         {kAscii.Done(), kAscii.Failed(outcome), kAscii.NotFound(), kAscii.Searching(),
          kAscii.Listening(), kAscii.FoundUnit({1, 0x80, 0x0120}, 0x0130),
          kAscii.ProgressBar(7, 32, 3e6), kAscii.ProgressLine(7, 32),
          kAscii.VerifyWaiting(1, 0x0130, 90s), kAscii.UpdateRunning(), kAscii.Interrupted()}) {
        EXPECT_TRUE(IsAscii(text)) << text;
    }
}

TEST(TerminalTexts, ProbeListsAUnitAsALineOrAsJson) {
    const SearchResult base{0x0A4D0002, 0x80, 0x0120};
    const SearchResult child{0xC0A80114, 0x81, 0x0131};
    EXPECT_EQ(kUtf8.UnitLine(base), "10.77.0.2        base unit   Ver.1.20");
    EXPECT_EQ(kUtf8.UnitLine(child), "192.168.1.20     child unit  Ver.1.31");
    EXPECT_EQ(TerminalTexts::UnitJson(base),
              R"({"address":"10.77.0.2","kind":"base","unit_type":128,"version":"Ver.1.20"})");
    EXPECT_EQ(TerminalTexts::UnitJson(child),
              R"({"address":"192.168.1.20","kind":"child","unit_type":129,"version":"Ver.1.31"})");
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

} // namespace
