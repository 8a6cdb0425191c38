// The simulated unit is the oracle of the transfer tests: it must turn away every
// request a strict unit would, and say why.
#include "support/HttpTestSupport.h"
#include "support/SimulatedUnit.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

// One request as text, held in parts so that a case can spoil one and leave the rest good. The
// lines carry no line ends, which Post adds. Nothing keeps Content-Length in step with the body: a
// case that changes the body's size must change both.
struct RawRequest {
    std::string line = "POST /update HTTP/1.0";
    std::vector<std::string> headers;
    std::string body;
};

// A request the unit takes when `block` is the next one due, so GoodRequest(0) is good for a fresh
// unit and GoodRequest(2) is not.
RawRequest GoodRequest(std::uint16_t block) {
    RawRequest r;
    // The cases reach these by index, so the order matters: 0 is Host, 1 User-Agent, 2
    // Content-Type, and 3, the last, Content-Length. The length is six bytes of frame head and a
    // payload of 20480.
    r.headers = {"Host: " + HostAddress(UnitHost::A), "User-Agent: ZELUpdater",
                 "Content-Type: application/octet-stream", "Content-Length: 20486"};
    const auto frame = Frame(block);
    r.body.assign(frame.begin(), frame.end());
    return r;
}

// Sends `r` to the unit on its own connection; the status line of the answer.
std::string Post(const RawRequest& r, std::uint16_t port = 80) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A unit that never answers fails the case instead of holding it.
    const timeval patience{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Port and address both go out in network byte order; Address() is in the host's.
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(SimulatedUnit::Address());
    // Stays empty if the connection or the send fails, so the caller's comparison with a status
    // line fails too.
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        std::string data = r.line + "\r\n";
        for (const std::string& h : r.headers) {
            data += h + "\r\n";
        }
        // The empty line ends the head. The body may hold zero bytes, so the send goes by the
        // string's size and not by a terminator.
        data += "\r\n" + r.body;
        // MSG_NOSIGNAL turns a connection the unit has already closed into an error return, where
        // SIGPIPE would end the whole test program.
        if (::send(fd, data.data(), data.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(data.size())) {
            char chunk[512];
            ssize_t n = 0;
            // Reads until the unit closes the connection, which ends the answer, or until the
            // receive timeout or another error. The timeout holds for each recv, not for the loop
            // as a whole.
            while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) {
                answer.append(chunk, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    // Without a line end, find gives npos and substr returns all that came, so a cut status line
    // shows up in the failure message.
    return answer.substr(0, answer.find("\r\n"));
}

// All cases go to one unit, and none may be taken: block 0 stays the one due throughout. Each
// spoils a single thing, as the unit's log must give exactly that reason.
TEST(UnitSimHttp, TurnsAwayEveryRequestAStrictUnitWould) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    const struct {
        const char* reason;
        std::function<void(RawRequest&)> spoil;
    } cases[] = {
        {"request-line", [](RawRequest& r) { r.line = "PUT /update HTTP/1.0"; }},
        {"request-line", [](RawRequest& r) { r.line = "POST /Update HTTP/1.0"; }},
        {"request-line", [](RawRequest& r) { r.line = "POST /update HTTP/1.1"; }},
        {"header:Accept",
         [](RawRequest& r) { r.headers.insert(r.headers.begin() + 2, "Accept: */*"); }},
        {"header:Expect", [](RawRequest& r) { r.headers.emplace_back("Expect: 100-continue"); }},
        {"missing:User-Agent", [](RawRequest& r) { r.headers.erase(r.headers.begin() + 1); }},
        {"duplicate:Host", [](RawRequest& r) { r.headers.push_back(r.headers[0]); }},
        {"host", [](RawRequest& r) { r.headers[0] = "Host: 10.77.0.9"; }},
        {"user-agent", [](RawRequest& r) { r.headers[1] = "User-Agent: curl/7.88.1"; }},
        {"content-type",
         [](RawRequest& r) { r.headers[2] = "Content-Type: application/x-www-form-urlencoded"; }},
        {"length",
         [](RawRequest& r) {
             // Head and body shrink together, so they still agree and only the size itself is
             // wrong.
             r.headers[3] = "Content-Length: 20485";
             r.body.pop_back();
         }},
        {"marker", [](RawRequest& r) { r.body[1] = 0x66; }},
        {"checksum", [](RawRequest& r) { r.body[5] = static_cast<char>(r.body[5] + 1); }},
        {"checksum", [](RawRequest& r) { r.body[100] = static_cast<char>(r.body[100] ^ 1); }},
        {"order", [](RawRequest& r) { r = GoodRequest(2); }},
    };
    for (const auto& c : cases) {
        RawRequest r = GoodRequest(0);
        c.spoil(r);
        EXPECT_EQ(Post(r), "HTTP/1.0 400 Bad Request") << c.reason;
    }
    const auto requests = unit.StopAndCollect("http-request");
    // Must stop the test on a mismatch, as the loop below uses the event's index for `cases` too.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["verdict"], "bad") << i;
        EXPECT_EQ(requests[i]["reason"], cases[i].reason) << i;
    }
}

// No script makes a bad block look taken: a request the unit judges bad gets 400 whatever
// the script says for that block or for every block, a hang and a delay included.
TEST(UnitSimHttp, ABadRequestGets400WhateverTheScriptSays) {
    // The 60000 ms delay is far beyond Post's five seconds of patience: if it were applied to a
    // bad block 0, the answer would be empty and not a 400.
    for (const char* script :
         {"*:status=200", "*:hang=5", "2:status=204", "0:delay=60000", "*:garbled", "*:cut-head"}) {
        SimulatedUnit unit({"--no-udp", "--http-script", script});
        ASSERT_TRUE(unit.Ready());
        RawRequest badChecksum = GoodRequest(0);
        badChecksum.body[5] = static_cast<char>(badChecksum.body[5] + 1);
        RawRequest noHost = GoodRequest(0);
        noHost.headers.erase(noHost.headers.begin());
        // Block 2 is bad only by its order, as this unit has taken nothing yet; it is the one that
        // "2:status=204" names.
        for (const RawRequest& bad : {GoodRequest(2), badChecksum, noHost}) {
            EXPECT_EQ(Post(bad), "HTTP/1.0 400 Bad Request") << script;
        }
        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), 3U) << script;
        for (const SimEvent& r : requests) {
            EXPECT_EQ(r["verdict"], "bad") << script;
        }
    }
}

// A request with no body at all brings no block: it is answered only as a "query" script
// says, and with 400 where none does.
TEST(UnitSimHttp, ARequestWithoutABodyIsAnsweredOnlyByAQueryScript) {
    const struct {
        std::vector<std::string> options;
        const char* status;
    } cases[] = {
        {{"--http-script", "query:status=401"}, "HTTP/1.0 401 Unauthorized"},
        {{"--http-script", "*:status=200"}, "HTTP/1.0 400 Bad Request"},
        {{}, "HTTP/1.0 400 Bad Request"},
    };
    for (const auto& c : cases) {
        // The script is fixed when the unit starts, so each case needs its own.
        SimulatedUnit unit(c.options);
        ASSERT_TRUE(unit.Ready());
        RawRequest query = GoodRequest(0);
        query.headers.back() = "Content-Length: 0";
        query.body.clear();
        EXPECT_EQ(Post(query), c.status);
        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), 1U);
        // The verdict tells what kind of request came, not how it was answered: it is "query" for
        // the 401 and for both 400s.
        EXPECT_EQ(requests[0]["verdict"], "query");
    }
}

TEST(UnitSimHttp, TakesBlocksInOrderAndARepeatOnlyIfItIsTheSame) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    // Block 1 with another payload and a checksum to match.
    RawRequest changed = GoodRequest(1);
    // The first payload byte, after the six of the frame's head.
    changed.body[6] = static_cast<char>(changed.body[6] ^ 0x01);
    const auto* payload = reinterpret_cast<const std::uint8_t*>(changed.body.data()) + 6;
    const std::uint16_t checksum =
        TransferBlock::Checksum(std::span<const std::uint8_t, UpdateImage::kBlockPayloadSize>(
                                    payload, UpdateImage::kBlockPayloadSize),
                                1);
    // High byte first: a checksum of 0x1234 is stored as 0x12, 0x34. With the old checksum left in
    // place, the block would be bad in itself and would not test the comparison with the block
    // already taken.
    changed.body[4] = static_cast<char>(checksum >> 8);
    changed.body[5] = static_cast<char>(checksum);
    // Each verdict depends on the steps before it. After blocks 0 and 1, block 2 is due: the same
    // block 1 again is a repeat, a changed one is bad, and block 3 skips one. Block 0 then starts
    // afresh, so the last block 1 is "ok" and not "repeat".
    const struct {
        RawRequest request;
        const char* status = nullptr;
        const char* verdict = nullptr;
    } steps[] = {
        {GoodRequest(0), "HTTP/1.0 200 OK", "ok"},
        {GoodRequest(1), "HTTP/1.0 200 OK", "ok"},
        {GoodRequest(1), "HTTP/1.0 200 OK", "repeat"},
        {changed, "HTTP/1.0 400 Bad Request", "bad"}, // repeat-differs
        {GoodRequest(3), "HTTP/1.0 400 Bad Request", "bad"},
        {GoodRequest(0), "HTTP/1.0 200 OK", "ok"}, // a new payload
        {GoodRequest(1), "HTTP/1.0 200 OK", "ok"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Post(s.request), s.status);
    }
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), std::size(steps));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["verdict"], steps[i].verdict) << i;
    }
    EXPECT_EQ(requests[3]["reason"], "repeat-differs");
    EXPECT_EQ(requests[4]["reason"], "order");
}

TEST(UnitSimHttp, ListensOnAnotherPortWhenAsked) {
    SimulatedUnit unit({"--http-port", "8080"});
    ASSERT_TRUE(unit.Ready());
    RawRequest r = GoodRequest(0);
    EXPECT_EQ(Post(r, 8080), "HTTP/1.0 400 Bad Request") << "the Host must name the port";
    // The refused request took no block, so the same block 0 is still due and only the Host has to
    // change.
    r.headers[0] += ":8080";
    EXPECT_EQ(Post(r, 8080), "HTTP/1.0 200 OK");
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0]["reason"], "host");
    EXPECT_EQ(requests[1]["verdict"], "ok");
}

// Starts the simulator directly, as it must exit with status 2 and never become ready. Many of the
// scripts are near misses of valid ones, such as "queries" for "query" or a value given to
// "cut-head".
TEST(UnitSimHttp, RefusesBadOptions) {
    for (const char* script :
         {"32:status=200", "x:close", "0:status=20", "0:hang=-1", "0:wobble", "0:", "0:delay=x",
          "0:keep-alive", "0:keep-alive=2.0", "queries:status=200", "0:cut-head=1"}) {
        const char* sim = std::getenv("ZEL_UNIT_SIM");
        // Building the argument list from a null pointer would be undefined behaviour, so the test
        // has to stop here.
        ASSERT_NE(sim, nullptr);
        Subprocess process({sim, "--http-script", script});
        const auto status = process.Wait(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << script;
        // The exit status means something only after a normal exit, so WIFEXITED comes first; a
        // simulator ended by a signal fails the case.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << script;
    }
}

TEST(UnitSimHttp, DelaysItsAnswerAsScripted) {
    SimulatedUnit unit({"--http-script", "1:delay=400"});
    ASSERT_TRUE(unit.Ready());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Post(GoodRequest(0)), "HTTP/1.0 200 OK");
    EXPECT_LT(Since(start), 400ms) << "only block 1 is delayed";
    // Block 0 had to go first for block 1 to be due; the clock restarts so that its time does not
    // count towards the delay.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(Post(GoodRequest(1)), "HTTP/1.0 200 OK");
    EXPECT_GE(Since(start), 400ms);
}

TEST(UnitSimHttp, AMalformedHeadIsAnsweredAndLogged) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    RawRequest r = GoodRequest(0);
    r.headers.emplace_back("no colon here");
    EXPECT_EQ(Post(r), "HTTP/1.0 400 Bad Request");
    // A head that cannot be parsed is logged as "http-drop", not as "http-request", though the
    // client still gets its 400.
    const auto drops = unit.StopAndCollect("http-drop");
    ASSERT_EQ(drops.size(), 1U);
    EXPECT_EQ(drops[0]["reason"], "malformed-head");
}

} // namespace
