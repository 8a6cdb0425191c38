#include "support/XServer.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace zeltest {
namespace {

using namespace std::chrono_literals;

bool IsNumber(const std::string& line) {
    return !line.empty() && std::ranges::all_of(line, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Without a lock file: /tmp is shared with the other tests' namespaces, from which a lock
// looks stale (scripts/netns-run makes the socket and keymap directories private). Without
// a reset when the last client leaves: a client that connects meanwhile would be dropped.
XServer::XServer()
    : m_server({"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp",
                "-nolock", "-noreset"},
               Subprocess::Options{{}, Subprocess::Output::Apart}) {
    // It writes its number once it takes clients.
    if (const auto number = m_server.WaitForLine(IsNumber, 20s)) {
        m_display = ":" + *number;
    }
}

std::vector<std::string> XServer::Windows(const std::string& pattern) const {
    // Standard output alone: a window that went while xdotool looked makes it say so on
    // standard error (and fail), which is no window id.
    Subprocess search({"xdotool", "search", "--onlyvisible", "--name", pattern},
                      Subprocess::Options{{"DISPLAY=" + m_display}, Subprocess::Output::Apart});
    search.ExitStatus(5s);
    while (search.ReadLine(100ms)) {
    }
    std::vector<std::string> ids;
    std::ranges::copy_if(search.Lines(), std::back_inserter(ids), IsNumber);
    return ids;
}

std::string XServer::WaitForWindow(const std::string& pattern, std::chrono::milliseconds limit,
                                   const std::string& other) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& id : Windows(pattern)) {
            if (id != other) {
                return id;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

bool XServer::Press(const std::string& window, const std::string& key) const {
    Subprocess press({"xdotool", "windowfocus", "--sync", window, "key", key},
                     Subprocess::Options{{"DISPLAY=" + m_display}, Subprocess::Output::Apart});
    return press.ExitStatus(10s) == 0;
}

} // namespace zeltest
