#pragma once

#include "HttpUnitConfig.h"
#include "SimLog.h"
#include "UpdateReceiver.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QtGlobal>

// The simulated unit's HTTP server: takes the block upload on its port, checks every
// request strictly, answers as scripted, and logs each request and verdict as one line
// "event key=value ..." on stdout:
//   http-ready port=P
//   http-request conn=N peer=A method=M target=T version=V headers=H,... host=... block=B
//                verdict=ok|repeat|bad [reason=R]
//   http-answer conn=N block=B action=status|hang|close|slow|garbage|garbled|cut-head|
//               endless|cut [status=S] [keep-alive=1.0|1.1]
// A request it judges bad gets 400 whatever the script says, so that no script can make
// a bad block look taken.
//   http-gone conn=N [how=closed|reset]  (the client closed a connection left hanging,
//                                        endless or kept: with FIN, or with RST)
//   http-payload blocks=32 sha256=HEX us=U (U: from accepting block 0's connection to
//                storing block 31, microseconds)
class HttpUnit {
public:
    HttpUnit(HttpUnitConfig config, SimLog& log);
    ~HttpUnit();
    Q_DISABLE_COPY_MOVE(HttpUnit)

    // Listens and starts serving; false, with `error` set, when it cannot listen.
    bool Start(std::string& error);
    // Ends every connection and waits for them.
    void Stop();
    // Called, on a connection's thread, each time a whole payload has been stored. Set
    // before Start.
    void OnPayload(std::function<void()> onPayload) { m_onPayload = std::move(onPayload); }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    struct Request;

    void AcceptLoop();
    void Serve(int fd, int id, std::chrono::steady_clock::time_point acceptedAt);
    void LogRequest(int fd, int id, const Request& request);
    bool ReadRequest(int fd, int id, Request& request);
    const HttpAction* Script(const UpdateReceiver::Verdict& verdict, bool& hang);
    void Answer(int fd, int id, const Request& request, const HttpAction* action);
    void AnswerEndless(int fd, int id);
    void WaitForClose(int fd, int id);
    bool SendAll(int fd, std::string_view data);
    // False when Stop has begun (or the wait failed) before `fd` was ready.
    bool WaitFor(int fd, short events, int timeoutMs);
    // Sleeps up to `timeoutMs`; true as soon as Stop has begun.
    bool Stopping(int timeoutMs);
    void Log(const std::string& line);

    HttpUnitConfig m_config;
    int m_listen = -1;
    int m_stop[2] = {-1, -1}; // readable once Stop has begun
    std::thread m_acceptor;
    std::list<std::unique_ptr<Connection>> m_connections; // acceptor thread only, then Stop

    std::mutex m_stateMutex; // the receiver and the hang counts, across connections
    UpdateReceiver m_receiver;
    std::map<int, int> m_hangsDone; // by script key; -1 is "*", -2 "query"
    std::chrono::steady_clock::time_point m_payloadStart;

    std::function<void()> m_onPayload;
    SimLog& m_log;
};
