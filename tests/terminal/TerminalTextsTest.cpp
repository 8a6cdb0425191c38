// The texts of zel-update: the product's own outcome texts on a UTF-8 terminal, English
// and plain ASCII on any other.
#include "terminal/TerminalTexts.h"

#include "discovery/FirewallHint.h"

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
         {kAscii.Done(), kAscii.Failed(outcome), kAscii.NotFound(kFirewall, {}),
          kAscii.NotFound(kNoInterface, {1}), kAscii.Searching(), kAscii.Listening({}),
          kAscii.Listening(2500ms),
          kAscii.PortInUse({NotFoundCause::Kind::PortInUse, PortHolder{std::nullopt, 7, "café"}}),
          kAscii.UnitLine({1, 0x80, 0x0120}, "wlp1s0é"),
          kAscii.FoundUnit({1, 0x80, 0x0120}, 0x0130), kAscii.ProgressBar(7, 32, 3e6),
          kAscii.ProgressLine(7, 32), kAscii.VerifyWaiting(1, 0x0130, 90s), kAscii.UpdateRunning(),
          kAscii.Interrupted()}) {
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

} // namespace
