// The block transfer against the simulated unit, and against a client that says what
// no unit here would.
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/DocumentView.h"
#include "image/TransferObserver.h"
#include "support/CannedClient.h"
#include "support/Fixtures.h"
#include "support/HttpTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

const QString kFailed = QStringLiteral("アップデートできませんでした。");

// Records what the document asks of its view, in order with the message boxes.
class RecordingView final : public DocumentView {
public:
    explicit RecordingView(const CZELUpdaterDoc& doc, std::vector<std::string>& log)
        : m_doc(doc), m_log(log) {}
    void RefreshProgress() override {
        // The count is read at the moment of the call, so the list keeps the progress as it stood
        // at each refresh and not just its final value.
        refreshed.push_back(m_doc.GetSentBytes());
        busyWhenRefreshed.push_back(CZELUpdaterDoc::IsTransferBusy());
        m_log.push_back("refresh");
    }
    void OnUpdate() override { m_log.push_back("update"); }

    std::vector<std::uint32_t> refreshed;
    std::vector<bool> busyWhenRefreshed;

private:
    // Both are references, so the document and the log must outlive the view.
    const CZELUpdaterDoc& m_doc;
    std::vector<std::string>& m_log;
};

// A document with its progress view, and the message box answered by the test.
class Transfer : public WorkerTest {
protected:
    // The view is attached in two roles: as progress view it gets RefreshProgress, as an added
    // view it gets OnUpdate. A test can drop the first and still see the closing "update" in the
    // log.
    Transfer()
        : m_view(m_doc, m_log), m_boxes([this](const platform::MessageBoxCall&) {
              m_busyDuringBox.push_back(CZELUpdaterDoc::IsTransferBusy());
              m_log.push_back("box");
          }) {
        m_doc.SetProgressView(&m_view);
        m_doc.AddView(&m_view);
    }
    // The body of the destructor runs before the members go, so the view is still alive when the
    // document lets go of it.
    ~Transfer() override { m_doc.RemoveView(&m_view); }
    // The box callback holds `this` and the view holds references to members, so a copy would go
    // on writing to the object it was copied from.
    Q_DISABLE_COPY_MOVE(Transfer)

    void ExpectOneBox(const QString& text, const QString& caption, unsigned style) {
        // A fatal assertion in a helper leaves only the helper. It guards the index below, but the
        // calling test goes on.
        ASSERT_EQ(m_boxes.Calls().size(), 1U);
        EXPECT_EQ(m_boxes.Calls()[0].text, text);
        EXPECT_EQ(m_boxes.Calls()[0].caption, caption);
        EXPECT_EQ(m_boxes.Calls()[0].style, style);
        // Compared as a whole list: one entry, so one box, and the transfer was no longer busy
        // when it came up.
        EXPECT_EQ(m_busyDuringBox, std::vector<bool>{false});
        // The views are told after the box has been closed, and that is the end.
        ASSERT_GE(m_log.size(), 2U);
        EXPECT_EQ(m_log[m_log.size() - 2], "box");
        EXPECT_EQ(m_log.back(), "update");
    }

    // The order of these members matters, as they are constructed from top to bottom. The view
    // binds to the document and the log, and the box callback writes to the log and to
    // m_busyDuringBox, so all of these stand before their users and are destroyed after them.
    CZELUpdaterDoc m_doc;
    std::vector<std::string> m_log;
    RecordingView m_view;
    std::vector<bool> m_busyDuringBox;
    MessageBoxRecorder m_boxes;
};

TEST_F(Transfer, TheUnitReceivesExactlyThePayload) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    m_doc.SendImage(SimulatedUnit::Address());

    std::vector<std::uint32_t> expected;
    // The bound is inclusive because a refresh at the full size ends a successful transfer. With
    // blocks of 20480 bytes the list runs 0, 20480, ... 634880, 655360: one entry for each of the
    // 32 blocks and the final one.
    for (std::uint32_t sent = 0; sent <= UpdateImage::kPayloadSize;
         sent += UpdateImage::kBlockPayloadSize) {
        expected.push_back(sent);
    }
    ASSERT_EQ(expected.size(), 33U);
    EXPECT_EQ(m_view.refreshed, expected);
    std::vector<bool> busy(33, true);
    busy.back() = false; // the last refresh comes after the transfer
    EXPECT_EQ(m_view.busyWhenRefreshed, busy);
    EXPECT_EQ(m_doc.GetSentBytes(), UpdateImage::kPayloadSize);
    EXPECT_FALSE(CZELUpdaterDoc::IsTransferBusy());
    ExpectOneBox(QStringLiteral("アップデートを完了しました。"), QStringLiteral("アップデート完了"),
                 platform::MB_OK);

    // Called without a name, this returns the whole log, so the requests and the payload hash come
    // from one run of the unit. Stopping it first means that nothing more can be added.
    const auto events = unit.StopAndCollect();
    std::vector<std::string> blocks;
    std::string sha;
    for (const SimEvent& e : events) {
        if (e.name == "http-request") {
            EXPECT_EQ(e["verdict"], "ok") << e["reason"];
            blocks.push_back(e["block"]);
        }
        if (e.name == "http-payload") {
            sha = e["sha256"];
        }
    }
    // Fatal, since a wrong count would make the order check below pass over missing blocks.
    ASSERT_EQ(blocks.size(), 32U);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        EXPECT_EQ(blocks[n], std::to_string(n));
    }
    // If the unit logged no payload event, `sha` is still empty and the comparison fails, so a
    // missing hash does not go unnoticed.
    EXPECT_EQ(sha, zeltest::EmbeddedPayloadSha256());
}

TEST_F(Transfer, StatusTwoHundredFourIsAcceptedLikeTwoHundred) {
    SimulatedUnit unit({"--http-script", "*:status=204"});
    ASSERT_TRUE(unit.Ready());
    m_doc.SendImage(SimulatedUnit::Address());
    EXPECT_EQ(m_doc.GetSentBytes(), UpdateImage::kPayloadSize);
    EXPECT_EQ(m_view.refreshed.size(), 33U);
    ExpectOneBox(QStringLiteral("アップデートを完了しました。"), QStringLiteral("アップデート完了"),
                 platform::MB_OK);
    // The payload event shows that the unit got the complete image, and not merely that the sender
    // counted its blocks as accepted.
    EXPECT_EQ(unit.StopAndCollect("http-payload").size(), 1U);
}

// Acceptance is not the whole 2xx range: 201 is refused like 404 or 500. A 302 ends the transfer
// too, with the one request and no second one to follow the redirect. The byte count stays at the
// refused block's offset, so a refusal of block 5 leaves 5 * 20480 = 102400.
TEST_F(Transfer, TheFirstRefusedBlockEndsTheTransfer) {
    const struct {
        const char* script;
        std::uint32_t sentBytes; // afterwards: the refused block's offset
        unsigned status;
    } cases[] = {
        {"0:status=404", 0, 404}, {"0:status=201", 0, 201},      {"0:status=302", 0, 302},
        {"0:status=401", 0, 401}, {"5:status=500", 102400, 500}, {"31:status=500", 634880, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // All cases share the fixture's document and records, so what the last round left must go
        // before the next transfer.
        m_log.clear();
        m_view.refreshed.clear();
        m_busyDuringBox.clear();
        // A recorder for this round alone starts with no calls, so the count of one below holds
        // for each case. Its callback does not write "box" to the log, which is why only the last
        // log entry is checked here.
        MessageBoxRecorder boxes([this](const platform::MessageBoxCall&) {
            m_busyDuringBox.push_back(CZELUpdaterDoc::IsTransferBusy());
        });
        SimulatedUnit unit({"--http-script", c.script});
        ASSERT_TRUE(unit.Ready());
        m_doc.SendImage(SimulatedUnit::Address());

        EXPECT_EQ(m_doc.GetSentBytes(), c.sentBytes);
        std::vector<std::uint32_t> shown;
        // The bound is exclusive here. A block's refresh shows that block's own offset and comes
        // only once it is accepted: with block 5 refused the list is 0 to 81920, five entries, and
        // with block 0 refused it is empty. The closing refresh of a successful transfer is absent
        // as well.
        for (std::uint32_t sent = 0; sent < c.sentBytes; sent += UpdateImage::kBlockPayloadSize) {
            shown.push_back(sent);
        }
        EXPECT_EQ(m_view.refreshed, shown) << "no refresh for the refused block";
        ASSERT_EQ(boxes.Calls().size(), 1U);
        EXPECT_EQ(boxes.Calls()[0].text, kFailed + QStringLiteral("\r\nStatus = %1").arg(c.status));
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("アップデート失敗"));
        EXPECT_EQ(boxes.Calls()[0].style, platform::MB_ICONWARNING);
        EXPECT_EQ(m_busyDuringBox, std::vector<bool>{false});
        EXPECT_EQ(m_log.back(), "update");
        EXPECT_FALSE(CZELUpdaterDoc::IsTransferBusy());
        const auto requests = unit.StopAndCollect("http-request");
        // The accepted blocks and the refused one: 102400 / 20480 + 1 = 6 requests when block 5 is
        // refused.
        EXPECT_EQ(requests.size(), c.sentBytes / UpdateImage::kBlockPayloadSize + 1)
            << "nothing after the refusal";
    }
}

TEST_F(Transfer, ANoUnitAtTheAddressShowsTheClientsTextAndStatusZero) {
    m_doc.SendImage(SimulatedUnit::Address(UnitHost::B));
    EXPECT_EQ(m_doc.GetSentBytes(), 0U);
    ASSERT_EQ(m_boxes.Calls().size(), 1U);
    const QString text = m_boxes.Calls()[0].text;
    EXPECT_TRUE(text.startsWith(kFailed)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nStatus = 0"))) << text.toStdString();
    // The wording comes from the client and is not fixed here. A text longer than its known start
    // and end together must have something between them.
    EXPECT_GT(text.size(), kFailed.size() + QStringLiteral("\r\nStatus = 0").size())
        << "the client's text";
}

// Status 200 to every block, with `refusal` as the error text from block `accept` on;
// checks that each request is a block for the unit at 192.168.0.10, and notes in `busy`
// whether the transfer was busy while it was sent.
CannedClient BlockClient(std::vector<bool>& busy, int accept = 32, std::string refusal = {}) {
    // Even a refused block is answered with status 200 and kDone, so the error text alone can make
    // the document stop. With the default of 32, blocks 0 to 31 all stay below the limit and the
    // refusal text is never used.
    CannedClient client([accept, refusal = std::move(refusal)](int n) {
        return CannedClient::Answer{200, http::kDone, n >= accept ? refusal : std::string()};
    });
    // `busy` is held by reference and grows by one entry for each request, so it must outlive the
    // client and its size also counts the requests.
    client.OnRequest([&busy](const CannedClient::Asked& asked) {
        busy.push_back(CZELUpdaterDoc::IsTransferBusy());
        EXPECT_EQ(asked.mode, http::kModeSend);
        EXPECT_EQ(asked.address, 0xC0A8000AU);
        EXPECT_EQ(asked.path, "update");
        EXPECT_EQ(asked.length, TransferBlock::kFrameSize);
    });
    return client;
}

// Blocks 0 and 1 are accepted and block 2 is refused, so three blocks are asked for but only 2 *
// 20480 = 40960 bytes count as sent. The client's text follows the failure sentence directly, with
// no separator, and the status line still says 200.
TEST_F(Transfer, StatusTwoHundredWithAnErrorTextIsRefused) {
    std::vector<bool> busy;
    CannedClient client = BlockClient(busy, 2, "Unit reports: flash write error");
    m_doc.SendImage(0xC0A8000A, client);
    EXPECT_EQ(client.Blocks(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(busy, std::vector<bool>(3, true)) << "busy while each block is sent";
    EXPECT_EQ(m_doc.GetSentBytes(), 2 * UpdateImage::kBlockPayloadSize);
    ExpectOneBox(kFailed + "Unit reports: flash write error\r\nStatus = 200",
                 QStringLiteral("アップデート失敗"), platform::MB_ICONWARNING);
}

TEST_F(Transfer, WithoutAProgressViewTheTransferRunsAllTheSame) {
    // This takes away only the refreshes. The view stays in the document's list of views, so the
    // check of the closing "update" still holds.
    m_doc.SetProgressView(nullptr);
    std::vector<bool> busy;
    CannedClient client = BlockClient(busy);
    m_doc.SendImage(0xC0A8000A, client);
    EXPECT_EQ(client.Blocks().size(), 32U);
    EXPECT_EQ(busy, std::vector<bool>(32, true));
    EXPECT_TRUE(m_view.refreshed.empty());
    EXPECT_EQ(m_doc.GetSentBytes(), UpdateImage::kPayloadSize);
    ExpectOneBox(QStringLiteral("アップデートを完了しました。"), QStringLiteral("アップデート完了"),
                 platform::MB_OK);
}

// Logs the transfer's start and end in the same log as the requests and the box.
class LoggingObserver final : public TransferObserver {
public:
    explicit LoggingObserver(std::vector<std::string>& log) : m_log(log) {}
    // The busy state is written into the entry at the time of the call, so one string comparison
    // checks both the event and the state in which the observer heard it.
    void TransferStarted(std::uint32_t address) override {
        m_log.push_back("started " + std::to_string(address) +
                        (CZELUpdaterDoc::IsTransferBusy() ? " busy" : " idle"));
    }
    void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) override {
        // Any outcome without success reads "refused", and " damaged" is added only when the image
        // itself was found bad. A refusal at block 4 gives "ended 3232235530 after 4 refused
        // idle".
        m_log.push_back("ended " + std::to_string(address) + " after " +
                        std::to_string(outcome.acceptedBlocks) +
                        (outcome.success ? " done" : " refused") +
                        (outcome.imageDamaged ? " damaged" : "") +
                        (CZELUpdaterDoc::IsTransferBusy() ? " busy" : " idle"));
    }

private:
    std::vector<std::string>& m_log;
};

TEST_F(Transfer, ObserversHearTheStartBeforeTheFirstBlockAndTheEndBeforeTheBox) {
    // `accept` is both the number of the first refused block and the count of accepted ones. 32
    // lets the whole image through, and 0 refuses the very first block, which must still give a
    // start and an end.
    const struct {
        int accept;
        const char* ended;
    } cases[] = {
        {32, "ended 3232235530 after 32 done idle"},
        {4, "ended 3232235530 after 4 refused idle"},
        {0, "ended 3232235530 after 0 refused idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept);
        m_log.clear();
        MessageBoxRecorder boxes(
            [this](const platform::MessageBoxCall&) { m_log.push_back("box"); });
        LoggingObserver observer(m_log);
        m_doc.AddTransferObserver(&observer);
        // The count of "ended" entries below depends on this: if the second call registered the
        // observer again, there would be two.
        m_doc.AddTransferObserver(&observer); // once is enough
        std::vector<bool> busy;
        CannedClient client = BlockClient(busy, c.accept, "refused");
        m_doc.SendImage(0xC0A8000A, client);
        // The document outlives this round but the observer does not, so it must be taken out
        // before the end of the loop body.
        m_doc.RemoveTransferObserver(&observer);

        ASSERT_FALSE(m_log.empty());
        EXPECT_EQ(m_log.front(), "started 3232235530 busy") << "before any block or refresh";
        const auto ended = std::find(m_log.begin(), m_log.end(), c.ended);
        ASSERT_NE(ended, m_log.end());
        EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                                [](const std::string& e) { return e.starts_with("ended"); }),
                  1);
        const auto box = std::find(m_log.begin(), m_log.end(), "box");
        ASSERT_NE(box, m_log.end());
        // Both iterators point into the same log, so comparing them compares the order of the two
        // events.
        EXPECT_LT(ended, box);
        // Removed: the next transfer is not reported.
        m_log.clear();
        // This client accepts every block, so a complete transfer runs and the absence of
        // "started" is due to the removal alone.
        CannedClient again = BlockClient(busy);
        m_doc.SendImage(0xC0A8000A, again);
        EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                                [](const std::string& e) { return e.starts_with("started"); }),
                  0);
    }
}

// A payload other than the build hashed, by one bit anywhere in it: the unit gets not one
// request, the box says that the program is damaged and not that the update failed at a
// block, and the observers hear only of the end. The same image as built, next to it, is
// sent whole.
TEST(DamagedImage, NothingReachesTheUnitAndTheBoxSaysTheProgramIsDamaged) {
    const auto embedded = UpdateImage::Embedded();
    const struct {
        const char* where = "";
        // Offsets count from the start of the payload, not of the image. The middle case is 16 *
        // 20480 + 7 = 327687, inside block 16, so damage that lies well past the first block must
        // also be found before anything is sent.
        std::optional<std::uint32_t> flipped; // payload offset; none for the image as built
    } cases[] = {
        {"first payload byte", 0},
        {"block 16", 16 * UpdateImage::kBlockPayloadSize + 7},
        {"last payload byte", UpdateImage::kPayloadSize - 1},
        {"as built", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<std::uint8_t> image(embedded.begin(), embedded.end());
        if (c.flipped) {
            // The header is skipped to reach the payload, and the XOR with 0x80 inverts just the
            // top bit, so the byte differs whatever its value was.
            image[UpdateImage::kHeaderSize + *c.flipped] ^= 0x80;
        }
        // A fresh document for each case, built on the altered copy and wired by hand, because the
        // fixture's document uses the built-in image.
        CZELUpdaterDoc doc(image.data());
        std::vector<std::string> log;
        RecordingView view(doc, log);
        doc.SetProgressView(&view);
        doc.AddView(&view);
        LoggingObserver observer(log);
        doc.AddTransferObserver(&observer);
        MessageBoxRecorder boxes([&log](const platform::MessageBoxCall&) { log.push_back("box"); });
        SimulatedUnit unit;
        ASSERT_TRUE(unit.Ready());
        doc.SendImage(SimulatedUnit::Address());
        // The observer and the view are destroyed before the document, being declared after it, so
        // they are detached while all three still exist.
        doc.RemoveTransferObserver(&observer);
        doc.RemoveView(&view);

        ASSERT_EQ(boxes.Calls().size(), 1U);
        const std::size_t requests = unit.StopAndCollect("http-request").size();
        // The control case: the same steps with an unaltered copy must send all 32 blocks, which
        // shows that the refusals come from the flipped bit and not from passing in a copy.
        if (!c.flipped) {
            EXPECT_EQ(requests, 32U);
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
            continue;
        }
        EXPECT_EQ(requests, 0U);
        EXPECT_EQ(boxes.Calls()[0].text,
                  QStringLiteral("このプログラムに組み込まれたアップデートデータが壊れています。"
                                 "プログラムをインストールし直してください。"));
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("アップデート失敗"));
        EXPECT_EQ(boxes.Calls()[0].style, platform::MB_ICONWARNING);
        // The whole log is compared, so a "started" or "refresh" entry anywhere would fail it. The
        // number is the unit's address in host order, printed in decimal, and the transfer is
        // already idle when the end is reported.
        EXPECT_EQ(log, (std::vector<std::string>{"ended 172818434 after 0 refused damaged idle",
                                                 "box", "update"}));
        EXPECT_TRUE(view.refreshed.empty());
        EXPECT_EQ(doc.GetSentBytes(), 0U);
    }
}

} // namespace
