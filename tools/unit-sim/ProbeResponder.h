#pragma once

#include "JunkFlood.h"
#include "platform/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include <QtGlobal>

class SimLog;

// The unit's discovery side: answers each probe on its UDP port with a 16-byte reply,
// or misbehaves as scripted, and logs every datagram it receives and sends. It can also
// play a noisy neighbour that floods a port with junk.
class ProbeResponder {
public:
    enum class Behaviour { Normal, Silent, WrongTag, Short, Long, OtherTypeFirst, JunkBurst };

    struct Options {
        std::uint16_t port = 12103;
        int unitType = 0x80;
        std::uint16_t version = 0x0130;
        std::uint16_t revision = 0x0100;
        int delayMs = 0;
        int answerAfterMs = 0; // probes earlier than this after the start go unanswered
        int replyRepeat = 1;   // copies of the reply per probe
        Behaviour behaviour = Behaviour::Normal;
        int junkCount = 8;
        std::optional<sockaddr_in> floodTo;
        int floodEveryMs = 2;
        // After a whole payload: answers from the old firmware for restartDelayMs, then no
        // answer for restartMs, as a unit that restarts, then answers with versionAfter
        // (when given).
        int restartDelayMs = 0;
        int restartMs = 0;
        std::optional<std::uint16_t> versionAfter;

        // Takes `arg` when it is one of ours; `error` says what is wrong with its value.
        bool Take(std::string_view arg, std::string& error);
        static const char* Usage();
    };

    ProbeResponder(const Options& options, SimLog& log);
    ~ProbeResponder();
    Q_DISABLE_COPY_MOVE(ProbeResponder)

    // Binds the port and starts answering; false (logged) when the port cannot be had.
    bool Start();
    // Ends the answering thread; idempotent.
    void Stop();
    // The unit took a whole payload: restart as the options say. Any thread.
    void Restart();

private:
    void Run();
    void Answer(const sockaddr_storage& peer, socklen_t peerLength);
    void Send(std::string_view kind, std::span<const std::uint8_t> datagram,
              const sockaddr_storage& peer, socklen_t peerLength);
    std::vector<std::uint8_t> Reply(int unitType) const;
    bool Pause(int ms) const; // false when stopped meanwhile
    bool TooEarly() const;
    bool Restarting() const;
    bool Restarted() const; // the restart has begun
    std::uint16_t Version() const;
    static std::int64_t NowMs();

    Options m_options;
    SimLog& m_log;
    platform::UniqueFd m_socket;
    platform::UniqueFd m_wake;
    std::chrono::steady_clock::time_point m_started;
    // When the restart begins, steady clock; -1: no payload taken yet.
    std::atomic<std::int64_t> m_restartedAtMs{-1};
    std::unique_ptr<JunkFlood> m_flood;
    std::thread m_thread;
};
