// The client's outcomes against the simulated unit (host A) and a closed port (host B).
#include "http/CHttp.h"
#include "platform/Texts.h"
#include "support/HttpTestSupport.h"
#include "support/SimulatedUnit.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QtGlobal>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

using namespace zeltest;
using zeltest::SimulatedUnit;

// The inherited m_workers counts the request workers started. Each attempt has a worker of its
// own, so the tests below read that count as the number of attempts.
class HttpClient : public WorkerTest {};

TEST_F(HttpClient, ModeOneReportsAnyStatusWithoutJudgingIt) {
    // Each status gets a fresh unit and client, so the one request collected at the end belongs to
    // this status.
    for (const unsigned status : {200U, 204U, 500U, 201U, 302U, 404U}) {
        SimulatedUnit unit({"--http-script", "0:status=" + std::to_string(status)});
        ASSERT_TRUE(unit.Ready());
        CHttp http(ScaledTiming());
        const Outcome o = SendBlock0(http);
        // An answer with an error status is still a completed exchange in this mode: 500 gives
        // kDone with status 500, and judging it is left to the caller. In receive mode the same
        // 500 gives kFailure.
        EXPECT_EQ(o.result, http::kDone) << status;
        EXPECT_EQ(o.status, status);
        EXPECT_EQ(o.error, "") << status;
        EXPECT_EQ(o.length, TransferBlock::kFrameSize) << "the length is left as given";
        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), 1U) << status;
        EXPECT_EQ(requests[0]["verdict"], "ok") << requests[0]["reason"];
    }
}

TEST_F(HttpClient, TheWireRequestIsExactlyWhatTheUnitExpects) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    CHttp http(ScaledTiming());
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 200U);
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 1U);
    const SimEvent& r = requests[0];
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["target"], "/update");
    EXPECT_EQ(r["version"], "HTTP/1.0");
    // No Accept, no Expect, nothing else.
    EXPECT_EQ(r["headers"], "Host,User-Agent,Content-Type,Content-Length");
    EXPECT_EQ(r["host"], HostAddress(UnitHost::A));
    EXPECT_EQ(r["user-agent"], "ZELUpdater");
    EXPECT_EQ(r["content-type"], "application/octet-stream");
    // The size of a whole frame. The payload of 655360 bytes goes out in 32 blocks of 20480, and
    // the marker, number and checksum add 6 bytes to each.
    EXPECT_EQ(r["content-length"], "20486");
    EXPECT_EQ(r["body"], "20486");
    EXPECT_EQ(r["block"], "0");
    EXPECT_EQ(r["verdict"], "ok") << r["reason"]; // marker, number and checksum too
}

TEST_F(HttpClient, OtherModesSendNeitherContentTypeNorBody) {
    SimulatedUnit unit({"--http-script", "query:status=202"});
    ASSERT_TRUE(unit.Ready());
    CHttp http(ScaledTiming());
    std::array<std::uint8_t, 16> data{};
    const Outcome o = Send(http, 7, SimulatedUnit::Address(), "update", data.data(), data.size());
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 202U);
    EXPECT_EQ(o.length, 16U);
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["headers"], "Host,User-Agent,Content-Length");
    EXPECT_EQ(requests[0]["content-length"], "0");
    EXPECT_EQ(requests[0]["body"], "0");
}

TEST_F(HttpClient, ModeZeroJudgesTheStatusAndReadsAtMostTheGivenLength) {
    const struct {
        const char* script;
        std::uint32_t capacity;
        std::int32_t result;
        std::uint32_t status;
        std::uint32_t length; // afterwards
        bool errorText;
    } cases[] = {
        {"query:status=401,body=100", 64, http::kUnauthorised, 401, 64, false},
        {"query:status=404", 64, http::kFailure, 404, 64, false},
        {"query:status=500,body=10", 64, http::kFailure, 500, 64, false},
        {"query:body=1000", 100, http::kDone, 200, 100, false}, // longer body: exactly the capacity
        {"query:body=64", 100, http::kDone, 200, 64, false},    // shorter body: its size
        {"query:body=0", 100, http::kDone, 200, 0, false},
        {"query:endless", 5000, http::kDone, 200, 5000, false}, // never ends: stop when full
        {"query:cut,body=4000", 8000, http::kFailure, 200, 8000, true}, // the read fails
    };
    for (const auto& c : cases) {
        SimulatedUnit unit({"--http-script", c.script});
        ASSERT_TRUE(unit.Ready());
        CHttp http(ScaledTiming());
        std::vector<std::uint8_t> buffer(c.capacity, 0xEE);
        const Outcome o = Send(http, http::kModeReceive, SimulatedUnit::Address(), "update",
                               buffer.data(), c.capacity);
        EXPECT_EQ(o.result, c.result) << c.script;
        EXPECT_EQ(o.status, c.status) << c.script;
        EXPECT_EQ(o.length, c.length) << c.script;
        EXPECT_EQ(!o.error.empty(), c.errorText) << c.script << ": " << o.error;
        // The unit's body is bytes 0, 1, 2 ...; beyond what was read the buffer is as it was.
        const std::size_t read = o.result == http::kDone ? o.length : 0;
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], i < read ? static_cast<std::uint8_t>(i) : 0xEE)
                << c.script << " byte " << i;
        }
        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), 1U) << c.script;
        EXPECT_EQ(requests[0]["headers"], "Host,User-Agent,Content-Type,Content-Length");
        EXPECT_EQ(requests[0]["body"], "0");
    }
}

TEST_F(HttpClient, ModeZeroAgainstAServerThatKeepsTheConnection) {
    // The whole body comes and the server leaves the connection open, as HTTP/1.1 does by
    // default and HTTP/1.0 does when it says keep-alive: the connection is closed once the
    // request is done, with nothing of the finished exchange used any more.
    const struct {
        const char* script;
        const char* version;
    } cases[] = {{"query:keep-alive=1.1,body=5", "1.1"}, {"query:keep-alive=1.0,body=5", "1.0"}};
    for (const auto& [script, version] : cases) {
        SimulatedUnit unit({"--http-script", script});
        ASSERT_TRUE(unit.Ready());
        {
            CHttp http(ScaledTiming());
            std::vector<std::uint8_t> buffer(64, 0xEE);
            const Outcome o = Send(http, http::kModeReceive, SimulatedUnit::Address(), "update",
                                   buffer.data(), static_cast<std::uint32_t>(buffer.size()));
            EXPECT_EQ(o.result, http::kDone) << script;
            EXPECT_EQ(o.status, 200U) << script;
            EXPECT_EQ(o.length, 5U) << script;
            EXPECT_EQ(o.error, "") << script;
            EXPECT_EQ(buffer[4], 4U) << script;
            EXPECT_EQ(buffer[5], 0xEEU) << script;
        }
        ASSERT_TRUE(m_workers.WaitIdle());
        EXPECT_TRUE(unit.WaitForEvents("http-gone", 1, 5s)) << script << ": left open";
        // An exchange that got its answer closes as usual; only an abandoned one resets.
        EXPECT_EQ(unit.Events("http-gone").front()["how"], "closed") << script;
        const auto answers = unit.StopAndCollect("http-answer");
        ASSERT_EQ(answers.size(), 1U) << script;
        EXPECT_EQ(answers[0]["keep-alive"], version);
    }
}

TEST_F(HttpClient, BrokenAnswersFailCleanlyInOneAttempt) {
    for (const char* script : {"0:close", "0:garbage"}) {
        SimulatedUnit unit({"--http-script", script});
        ASSERT_TRUE(unit.Ready());
        CHttp http(ScaledTiming());
        // The count runs on through both scripts of this test, so each round compares it with its
        // own starting value.
        const int before = m_workers.Started();
        const Outcome o = SendBlock0(http);
        EXPECT_EQ(o.result, http::kFailure) << script;
        EXPECT_EQ(o.status, 0U) << script;
        EXPECT_NE(o.error, "") << script;
        // Another attempt follows when the watchdog gives one up, as in the hang tests below. An
        // attempt that ends by itself with an error is final, and the body is not sent again.
        EXPECT_EQ(m_workers.Started() - before, 1) << script << ": no second attempt";
        EXPECT_EQ(unit.StopAndCollect("http-request").size(), 1U);
    }
}

// The unit's word is a status line "HTTP/1.x NNN" and then the blank line that ends the
// head. libcurl ends each of these exchanges well and reports a status (200 or the one
// of the status line), though the unit never gave its word: each is a failure of the
// request, with status 0 and a text that says what happened, and it is not made again.
TEST_F(HttpClient, AnAnswerWhoseHeadNeverBecameWholeIsAFailureNeverAStatus) {
    const std::string cut = platform::Tr(platform::Text::AnswerHeadCut).toStdString();
    const struct {
        std::int32_t mode;
        const char* script;
        const char* action; // what the unit logs it did
    } cases[] = {
        {http::kModeSend, "0:cut-head", "cut-head"},            // "HTTP/1.0 200 OK", then closed
        {http::kModeSend, "0:cut-head,status=204", "cut-head"}, // the other status accepted
        {http::kModeSend, "0:garbled", "garbled"},              // "HTTP/x.x 200 OK"
        {http::kModeSend, "0:garbage", "garbage"},              // no HTTP at all
        {http::kModeReceive, "query:cut-head", "cut-head"},
        {http::kModeReceive, "query:garbled", "garbled"},
    };
    for (const auto& c : cases) {
        SimulatedUnit unit({"--no-udp", "--http-script", c.script});
        ASSERT_TRUE(unit.Ready());
        CHttp http(ScaledTiming());
        const int before = m_workers.Started();
        std::array<std::uint8_t, 64> buffer{};
        const Outcome o = c.mode == http::kModeSend ? SendBlock0(http)
                                                    : Send(http, c.mode, SimulatedUnit::Address(),
                                                           "update", buffer.data(), buffer.size());
        EXPECT_EQ(o.result, http::kFailure) << c.script;
        EXPECT_EQ(o.status, 0U) << c.script;
        EXPECT_EQ(o.error, cut) << c.script;
        EXPECT_EQ(m_workers.Started() - before, 1) << c.script << ": no second attempt";
        const auto answers = unit.StopAndCollect("http-answer");
        ASSERT_EQ(answers.size(), 1U) << c.script;
        EXPECT_EQ(answers[0]["action"], c.action) << c.script;
    }
}

// The status line has come, the blank line has not when the watchdog ends the attempt:
// no status either, and the text says so.
TEST_F(HttpClient, AHeadCutByTheWatchdogIsNoStatusEither) {
    // 50 ms a byte: the status line after about 0.9 s, the whole head after about 3 s.
    SimulatedUnit unit({"--no-udp", "--http-script", "0:slow=50"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 1500ms;
    timing.attempts = 2;
    CHttp http(timing);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kNoCompletion);
    EXPECT_EQ(o.status, 0U);
    EXPECT_EQ(o.error, platform::Tr(platform::Text::AnswerHeadCut).toStdString());
    EXPECT_EQ(m_workers.Started(), 2);
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 2U);
}

TEST_F(HttpClient, AnEndlessBodyDoesNotHoldAModeOneRequest) {
    SimulatedUnit unit({"--http-script", "0:endless"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    // Far above the 5 s allowed below, so a quick return must come from the request being finished
    // once the status is known, not from the watchdog cutting off the endless body.
    timing.watchdog = 10s;
    CHttp http(timing);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 200U);
    EXPECT_EQ(o.error, "");
    EXPECT_LT(o.took, 5s);
    EXPECT_TRUE(unit.WaitForEvents("http-gone", 1, 5s)) << "the connection was left open";
}

TEST_F(HttpClient, ARefusedConnectionFailsAtOnceWithoutASecondAttempt) {
    http::HttpTiming timing = ScaledTiming();
    // Keeps the watchdog out of the result: it could not end the request within the 5 s checked
    // below, and giving up an attempt would lead to another one.
    timing.watchdog = 10s;
    CHttp http(timing);
    // Nothing listens on host B.
    const Outcome o = SendBlock0(http, SimulatedUnit::Address(UnitHost::B));
    EXPECT_EQ(o.result, http::kFailure);
    EXPECT_EQ(o.status, 0U);
    EXPECT_NE(o.error, "");
    EXPECT_LE(o.error.size(), 79U);
    EXPECT_EQ(m_workers.Started(), 1);
    EXPECT_LT(o.took, 5s);
}

TEST_F(HttpClient, ABadUrlSendsNothing) {
    CHttp http(ScaledTiming());
    std::array<std::uint8_t, 4> data{};
    // A space would split the request line, and a line break would end it and begin a header of
    // its own. Both paths are turned down, as is a null one, before anything is started; no
    // simulated unit is needed here.
    for (const char* path : {"up date", "update\r\nX-Evil: 1", static_cast<const char*>(nullptr)}) {
        const Outcome o =
            Send(http, http::kModeSend, SimulatedUnit::Address(), path, data.data(), data.size());
        EXPECT_EQ(o.result, http::kBadUrl);
        EXPECT_EQ(o.status, 0U);
        EXPECT_EQ(o.error, "URLが不適切です。");
        EXPECT_EQ(o.length, data.size());
    }
    EXPECT_EQ(m_workers.Started(), 0) << "no session, no worker";
}

TEST_F(HttpClient, ACallOnABusyClientIsTurnedAwayAndLeavesTheRunningRequestAlone) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    http::HttpHooks hooks;
    // The hooks go into the client's constructor, so the hook cannot name the client directly. The
    // pointer is filled in after construction and before the first request, which is when the hook
    // first runs.
    CHttp* client = nullptr;
    Outcome inner;
    bool asked = false;
    // The only honest moment a client is in use: while its request runs. The seam asks
    // from the worker, as a second caller would.
    hooks.inWorker = [&] {
        // The hook runs in the worker of each attempt. Asking once keeps a later attempt from
        // overwriting `inner` with a second answer.
        if (std::exchange(asked, true)) {
            return;
        }
        std::array<std::uint8_t, 8> other{};
        inner = Send(*client, http::kModeReceive, SimulatedUnit::Address(), "other", other.data(),
                     other.size());
    };
    CHttp http(ScaledTiming(), hooks);
    client = &http;
    // The worker passes through the hook before it sends, so by the time this returns kDone the
    // inner call has ended and `inner` can be read.
    const Outcome outer = SendBlock0(http);
    EXPECT_EQ(inner.result, http::kInUse);
    EXPECT_EQ(inner.status, 0U);
    EXPECT_EQ(inner.length, 8U);
    EXPECT_EQ(outer.result, http::kDone);
    EXPECT_EQ(outer.status, 200U);
    EXPECT_EQ(outer.error, "");
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 1U) << "the turned-away call sent nothing";
    EXPECT_EQ(requests[0]["body"], "20486");
}

TEST_F(HttpClient, FourHangsGiveNoCompletionAfterFourWatchdogs) {
    SimulatedUnit unit({"--http-script", "0:hang=4"});
    ASSERT_TRUE(unit.Ready());
    const http::HttpTiming timing = ScaledTiming();
    CHttp http(timing);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kNoCompletion);
    EXPECT_EQ(o.status, 0U);
    EXPECT_NE(o.error, "") << "the text of the last aborted exchange";
    EXPECT_EQ(o.length, TransferBlock::kFrameSize);
    EXPECT_GE(o.took, 4 * timing.watchdog + 3 * timing.pause);
    EXPECT_EQ(m_workers.Started(), 4);
    ASSERT_TRUE(unit.WaitForEvents("http-gone", 4, 5s)) << "each aborted connection is closed";
    // Reset, not closed: the kernel keeps nothing of a given-up attempt to send later.
    for (const SimEvent& gone : unit.Events("http-gone")) {
        EXPECT_EQ(gone["how"], "reset") << "conn " << gone["conn"];
    }
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 4U) << "the body went out four times";
    for (const SimEvent& r : requests) {
        EXPECT_EQ(r["block"], "0");
        EXPECT_EQ(r["body"], "20486");
    }
}

// The worker is counted from before its thread starts, so that the program's end cannot
// miss one that has not run yet.
TEST_F(HttpClient, TheWorkerIsCountedBeforeItsThreadStarts) {
    SimulatedUnit unit({"--no-udp"});
    ASSERT_TRUE(unit.Ready());
    std::vector<int> countedAtStart;
    http::HttpHooks hooks;
    hooks.startThread = [&](std::function<void()> work) {
        countedAtStart.push_back(m_workers.Running());
        return std::thread(std::move(work));
    };
    CHttp http(ScaledTiming(), hooks);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SendBlock0(http).result, http::kDone);
        ASSERT_TRUE(m_workers.WaitIdle());
    }
    EXPECT_EQ(countedAtStart, (std::vector<int>{1, 1}));
}

TEST_F(HttpClient, OneHangThenSuccessSendsTheBodyTwice) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    CHttp http(ScaledTiming());
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 200U);
    // The abort of the first attempt leaves a text of its own, as the test above shows; a later
    // success must clear it.
    EXPECT_EQ(o.error, "");
    // One attempt given up and one completed. The hung attempt had already delivered its body, so
    // the unit receives block 0 twice.
    EXPECT_EQ(m_workers.Started(), 2);
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1]["verdict"], "ok");
}

TEST_F(HttpClient, ItsOwnTimeOutWhileTheWatchdogWaitsIsAFailureWithoutRetry) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 10s;
    // Whichever limit runs out first decides the outcome. Here the transfer's own 300 ms end the
    // attempt inside the worker, giving kFailure with no retry. Had the watchdog come first, the
    // attempt would have been aborted and made again.
    timing.transferTimeout = 300ms;
    CHttp http(timing);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kFailure);
    EXPECT_EQ(o.status, 0U);
    EXPECT_EQ(o.error, "Timed out: no data moved for 300 ms");
    EXPECT_EQ(m_workers.Started(), 1);
    EXPECT_GE(o.took, timing.transferTimeout);
}

TEST_F(HttpClient, ASlowAnswerThatKeepsMovingIsNotTimedOut) {
    // 40 ms between bytes: about 2 s for the answer, each pause well inside 300 ms.
    SimulatedUnit unit({"--http-script", "0:slow=40"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    // The scaled watchdog of 500 ms would give up an answer that takes about 2 s, so it is raised
    // to leave the transfer timeout as the limit under test.
    timing.watchdog = 20s;
    timing.transferTimeout = 300ms;
    CHttp http(timing);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone) << o.error;
    EXPECT_EQ(o.status, 200U);
    // Lasting longer than 300 ms in total and still succeeding shows that the limit measures time
    // without movement, not the length of the whole transfer.
    EXPECT_GT(o.took, timing.transferTimeout);
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { ::unsetenv(m_name); }
    Q_DISABLE_COPY_MOVE(ScopedVariable)

private:
    // Held as a pointer, not a copy, so the name must outlive the object, as a string literal
    // does.
    const char* m_name;
};

// A POST to `url` by libcurl with its defaults, as any other program makes it; the status.
long PlainCurlPost(const std::string& url) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!easy) {
        // No HTTP status is negative, so -1 cannot be mistaken for an answer.
        return -1;
    }
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, "x");
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
    // needs. Returning the full size tells libcurl the data was taken; a smaller number would fail
    // the transfer, and with no function set the body would go to standard output.
    curl_easy_setopt(
        easy.get(), CURLOPT_WRITEFUNCTION,
        +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
    long status = 0;
    if (curl_easy_perform(easy.get()) != CURLE_OK ||
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
        return -1;
    }
    return status;
}

// The unit has just answered a broadcast on the local subnet, so no proxy can be right for
// it: whatever proxy the environment names, the block goes to the unit itself. Host B
// plays a proxy; libcurl left to its defaults goes there (it logs the request, and turns
// it away with 400 as the unit does), which shows that the setting is in force while the
// client runs.
TEST_F(HttpClient, NoProxyFromTheEnvironmentIsEverUsed) {
    const std::string proxyUrl = "http://" + HostAddress(UnitHost::B) + ":80/";
    for (const char* variable : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
        SimulatedUnit unit({"--no-udp"});
        SimulatedUnit proxy({"--no-udp"}, UnitHost::B);
        ASSERT_TRUE(unit.Ready() && proxy.Ready());
        const ScopedVariable set(variable, proxyUrl);
        ASSERT_STREQ(std::getenv(variable), proxyUrl.c_str());

        CHttp http(ScaledTiming());
        const Outcome o = SendBlock0(http);
        EXPECT_EQ(o.result, http::kDone) << variable;
        EXPECT_EQ(o.status, 200U) << variable;
        EXPECT_EQ(o.error, "") << variable;
        const std::string unitUrl = "http://" + HostAddress(UnitHost::A) + "/update";
        EXPECT_EQ(PlainCurlPost(unitUrl), 400) << variable << ": libcurl's default ignored it";

        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), 1U) << variable;
        EXPECT_EQ(requests[0]["target"], "/update") << variable;
        EXPECT_EQ(requests[0]["body"], "20486") << variable;
        EXPECT_EQ(requests[0]["verdict"], "ok") << variable << ": " << requests[0]["reason"];
        const auto proxied = proxy.StopAndCollect("http-request");
        ASSERT_EQ(proxied.size(), 1U) << variable << ": only the plain request reaches the proxy";
        EXPECT_EQ(proxied[0]["target"], unitUrl) << variable;
    }
}

// While it waits, for an attempt and in the pause after a hung one, the calling thread
// runs the waiting call, never longer apart than a slice (with room for a slow machine),
// and only on itself.
TEST_F(HttpClient, TheWaitingCallRunsOnTheCallingThreadThroughTheWaitAndThePause) {
    SimulatedUnit unit({"--no-udp", "--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 1500ms;
    timing.pause = 1000ms;
    std::vector<std::chrono::steady_clock::time_point> calls;
    bool elsewhere = false;
    const auto caller = std::this_thread::get_id();
    http::HttpHooks hooks;
    hooks.whileWaiting.call = [&] {
        // Once true it stays true, so a single call from another thread is enough to fail the
        // test.
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        calls.push_back(std::chrono::steady_clock::now());
    };
    hooks.whileWaiting.every = 50ms;
    CHttp http(timing, hooks);
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 200U);
    EXPECT_EQ(m_workers.Started(), 2);
    EXPECT_FALSE(elsewhere);
    // Has to stop the test here, because front() and back() below are undefined on an empty list.
    ASSERT_FALSE(calls.empty());
    // The hung attempt and the pause last 2.5 s; not one stretch of them goes uncalled.
    EXPECT_LT(calls.front() - start, 400ms);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_LT(calls[i] - calls[i - 1], 400ms) << "between call " << i - 1 << " and " << i;
    }
    // 1500 ms and 1000 ms less the tolerance make 2100 ms. Calls made during the hung attempt
    // alone would end at about 1500 ms, so this proves that they go on through the pause.
    EXPECT_GE(calls.back() - start, timing.watchdog + timing.pause - 400ms);
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 2U);
}

// The waiting call may hold the thread past the watchdog (a nested modal loop does). When
// it returns, an attempt whose answer came in time counts, and one still hanging is
// aborted and made again.
TEST_F(HttpClient, AWaitingCallThatReturnsLateLeavesTheWatchdogsVerdictAsItWas) {
    // The waiting call sleeps for 1000 ms, twice the watchdog. An answer delayed by 100 ms is
    // there when it wakes, so one request is enough; the hanging one has none, so a second request
    // must follow.
    const struct {
        const char* script;
        std::size_t requests;
    } cases[] = {{"0:delay=100", 1}, {"0:hang=1", 2}};
    for (const auto& c : cases) {
        SimulatedUnit unit({"--no-udp", "--http-script", c.script});
        ASSERT_TRUE(unit.Ready());
        const http::HttpTiming timing = ScaledTiming(); // a 500 ms watchdog
        bool held = false;
        http::HttpHooks hooks;
        hooks.whileWaiting.call = [&] {
            // Only the first call sleeps. The wait for the second attempt then runs normally, and
            // its result does not depend on another late return.
            if (!std::exchange(held, true)) {
                std::this_thread::sleep_for(2 * timing.watchdog);
            }
        };
        const int before = m_workers.Started();
        CHttp http(timing, hooks);
        const Outcome o = SendBlock0(http);
        EXPECT_TRUE(held) << c.script;
        EXPECT_EQ(o.result, http::kDone) << c.script;
        EXPECT_EQ(o.status, 200U) << c.script;
        EXPECT_EQ(o.error, "") << c.script;
        // The sleep is not cut short by an answer or by the watchdog, so even the quick row takes
        // at least 1000 ms.
        EXPECT_GE(o.took, 2 * timing.watchdog) << c.script;
        EXPECT_EQ(m_workers.Started() - before, static_cast<int>(c.requests)) << c.script;
        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), c.requests) << c.script;
        EXPECT_EQ(requests.back()["verdict"], "ok") << c.script;
    }
}

} // namespace
