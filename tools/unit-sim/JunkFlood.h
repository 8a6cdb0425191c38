#pragma once

#include "platform/UniqueFd.h"

#include <netinet/in.h>
#include <thread>

#include <QtGlobal>

class SimLog;

// A noisy device on the LAN: sends a junk datagram to one address and port at a fixed
// period until stopped. It logs its start and, when stopped, how many it sent; not each
// datagram, which would drown the log.
class JunkFlood {
public:
    JunkFlood(const sockaddr_in& target, int periodMs, SimLog& log);
    ~JunkFlood();
    Q_DISABLE_COPY_MOVE(JunkFlood)

    // False (logged) when no socket can be had.
    bool Start();
    // Ends the flood; idempotent.
    void Stop();

private:
    void Run();

    sockaddr_in m_target;
    int m_periodMs;
    SimLog& m_log;
    platform::UniqueFd m_socket;
    platform::UniqueFd m_wake;
    long m_sent = 0; // flood thread until joined
    std::thread m_thread;
};
