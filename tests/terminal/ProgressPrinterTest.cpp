// The document's block transfer as the terminal runs it: the outcome it gives back, and
// the progress printed from its per-block refreshes.
#include "terminal/ProgressPrinter.h"

#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "support/CannedClient.h"
#include "support/Fixtures.h"
#include "terminal/Console.h"
#include "terminal/TerminalTexts.h"

#include <cstdio>
#include <functional>
#include <vector>

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::CannedClient;
using zeltest::Lines;

// What a Console wrote, standard output and standard error apart, each in a file of its
// own.
class CapturedConsole {
public:
    explicit CapturedConsole(bool terminal)
        : m_out(std::tmpfile()), m_err(std::tmpfile()), console(m_out, m_err, terminal) {}
    ~CapturedConsole() {
        std::fclose(m_out);
        std::fclose(m_err);
    }
    Q_DISABLE_COPY_MOVE(CapturedConsole)

    std::string Out() const { return Read(m_out); }
    std::string Err() const { return Read(m_err); }

private:
    static std::string Read(std::FILE* file) {
        std::fflush(file);
        std::fseek(file, 0, SEEK_SET);
        std::string text;
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            text.append(chunk, n);
        }
        std::fseek(file, 0, SEEK_END); // later writes go after what was read
        return text;
    }

    std::FILE* m_out;
    std::FILE* m_err;

public:
    Console console;
};

const TerminalTexts kTexts(true);

// A transfer through `client`, printed as without a terminal: its outcome and its lines.
struct PlainRun {
    TransferOutcome outcome;
    std::vector<std::string> lines;
};
PlainRun RunPlain(CannedClient& client, const std::uint8_t* image = nullptr) {
    CZELUpdaterDoc doc(image);
    CapturedConsole out(false);
    ProgressPrinter printer(doc, out.console, kTexts);
    doc.SetProgressView(&printer);
    PlainRun run{doc.TransferBlocks(0x0A4D0002, client), {}};
    run.lines = Lines(out.Out());
    EXPECT_EQ(out.Err(), "");
    EXPECT_FALSE(CZELUpdaterDoc::IsTransferBusy());
    return run;
}

TEST(TerminalTransfer, TheOutcomeSaysHowFarTheTransferCameAndWhy) {
    using Answer = CannedClient::Answer;
    const struct {
        const char* why;
        std::function<Answer(int)> answer;
        TransferOutcome expected;
    } cases[] = {
        {"all accepted", [](int) { return Answer{}; }, {32, 200, 0, {}, true}},
        {"204 is accepted too", [](int) { return Answer{204}; }, {32, 204, 0, {}, true}},
        {"block 5 refused",
         [](int n) { return n == 5 ? Answer{500} : Answer{}; },
         {5, 500, 0, {}, false}},
        {"block 0 not reached",
         [](int) {
             return Answer{0, 5, "Couldn't connect to server"};
         },
         {0, 0, 5, QStringLiteral("Couldn't connect to server"), false}},
        {"every attempt hung at block 31",
         [](int n) {
             return n == 31 ? Answer{0, 3} : Answer{};
         },
         {31, 0, 3, {}, false}},
        {"status 200 with an error text",
         [](int n) {
             return n == 3 ? Answer{200, 0, "cut"} : Answer{};
         },
         {3, 200, 0, QStringLiteral("cut"), false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CannedClient client(c.answer);
        const PlainRun run = RunPlain(client);
        EXPECT_EQ(run.outcome, c.expected);
        // Nothing is sent after the first block that is not accepted.
        EXPECT_EQ(client.Calls(),
                  static_cast<int>(c.expected.acceptedBlocks) + (c.expected.success ? 0 : 1));
        // One line per accepted block, and none more.
        ASSERT_EQ(run.lines.size(), c.expected.acceptedBlocks);
        for (std::size_t i = 0; i < run.lines.size(); ++i) {
            EXPECT_EQ(run.lines[i], kTexts.ProgressLine(static_cast<std::uint32_t>(i) + 1, 32));
        }
    }
}

// One payload byte other than the build hashed: no request, no progress, and the outcome
// says why; the same image as built sends all 32 blocks.
TEST(TerminalTransfer, ADamagedImageSendsNothingAndShowsNoProgress) {
    const auto embedded = UpdateImage::Embedded();
    std::vector<std::uint8_t> damaged(embedded.begin(), embedded.end());
    damaged[UpdateImage::kHeaderSize + 12345] ^= 0x01;
    CannedClient refused([](int) { return CannedClient::Answer{}; });
    const PlainRun run = RunPlain(refused, damaged.data());
    EXPECT_TRUE(run.outcome.imageDamaged);
    EXPECT_FALSE(run.outcome.success);
    EXPECT_EQ(run.outcome.acceptedBlocks, 0U);
    EXPECT_EQ(refused.Calls(), 0);
    EXPECT_TRUE(run.lines.empty());

    damaged[UpdateImage::kHeaderSize + 12345] ^= 0x01;
    CannedClient accepted([](int) { return CannedClient::Answer{}; });
    EXPECT_TRUE(RunPlain(accepted, damaged.data()).outcome.success);
    EXPECT_EQ(accepted.Calls(), 32);
}

// On a terminal: one line, drawn at the start and after each block, cleared before each
// redraw; the rate from the transfer's own clock (here 50 ms per block: 400 KiB/s).
TEST(TerminalTransfer, OnATerminalTheLineIsRedrawnInPlaceWithTheRate) {
    CZELUpdaterDoc doc;
    CapturedConsole out(true);
    int calls = 0;
    const auto t0 = std::chrono::steady_clock::time_point(100s);
    ProgressPrinter printer(doc, out.console, kTexts, [&] { return t0 + 50ms * calls++; });
    doc.SetProgressView(&printer);
    CannedClient client([](int) { return CannedClient::Answer{}; });
    ASSERT_TRUE(doc.TransferBlocks(0x0A4D0002, client).success);
    out.console.Out("after");

    const std::string text = out.Out();
    std::string expected = "\r\033[K" + kTexts.ProgressBar(0, 32, std::nullopt);
    for (std::uint32_t n = 1; n <= 32; ++n) {
        const double rate = n * 20480.0 / (0.05 * n);
        expected += "\r\033[K" + kTexts.ProgressBar(n, 32, rate);
    }
    expected += "\nafter\n";
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("32/32 ブロック  640/640 KiB  400 KiB/s\nafter"), std::string::npos);
}

// A message while the line is shown appears above it, and the line is drawn again.
TEST(TerminalTransfer, AMessageDuringTheTransferAppearsAboveTheLine) {
    CapturedConsole out(true);
    out.console.Status([](int) { return std::string("[bar] 3/32"); });
    out.console.Note("note");
    out.console.Err("trouble");
    out.console.Status([](int) { return std::string("[bar] 4/32"); });
    out.console.EndStatus();
    EXPECT_EQ(out.Out(),
              "\r\033[K[bar] 3/32\r\033[K[bar] 3/32\r\033[K[bar] 3/32\r\033[K[bar] 4/32\n");
    EXPECT_EQ(out.Err(), "note\nzel-update: trouble\n");
}

// The question goes where the user sees it: to the terminal, or to standard error when
// standard output is a file or a pipe.
TEST(TerminalTransfer, TheQuestionIsAskedWhereTheUserSeesIt) {
    CapturedConsole terminal(true);
    terminal.console.Prompt("Update? [y/N] ");
    EXPECT_EQ(terminal.Out(), "Update? [y/N] ");
    EXPECT_EQ(terminal.Err(), "");
    CapturedConsole piped(false);
    piped.console.Prompt("Update? [y/N] ");
    EXPECT_EQ(piped.Out(), "");
    EXPECT_EQ(piped.Err(), "Update? [y/N] ");
}

} // namespace
