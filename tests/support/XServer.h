#pragma once

#include "support/Subprocess.h"

#include <chrono>
#include <string>
#include <vector>

namespace zeltest {

// An X server of the test's own (Xvfb, on a display number it picks itself), and xdotool
// to find the windows on it and to press keys in them as a user would.
class XServer {
public:
    XServer();

    // ":N"; empty when the server did not start.
    const std::string& Display() const { return m_display; }

    // The ids of the visible windows whose name matches `pattern` (xdotool's regular
    // expression).
    std::vector<std::string> Windows(const std::string& pattern) const;
    // The id of a visible window whose name matches `pattern`, other than `other`, once
    // there is one within `limit`; empty when none came.
    std::string WaitForWindow(const std::string& pattern, std::chrono::milliseconds limit,
                              const std::string& other = {}) const;
    // Gives `window` the keyboard and presses `key` there; whether xdotool could.
    bool Press(const std::string& window, const std::string& key) const;

private:
    Subprocess m_server;
    std::string m_display;
};

} // namespace zeltest
