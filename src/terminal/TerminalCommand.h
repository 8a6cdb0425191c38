#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

// zel-update's command line: a subcommand, probe or send, and its options.
struct TerminalCommand {
    enum class Action { Probe, Send, Help, Version, UsageError };

    static constexpr std::chrono::seconds kDefaultVerify{90};

    Action action = Action::UsageError;
    std::vector<std::uint32_t> addresses;             // --address, host order
    std::optional<std::chrono::milliseconds> timeout; // --timeout: the longest a search runs
    bool json = false;                                // probe --json
    bool yes = false;                                 // send --yes
    std::optional<std::chrono::milliseconds> verify;  // send --verify[=S]
    QString error;                                    // what is wrong (UsageError)
};

// `arguments` are those after the program name.
TerminalCommand ParseTerminalCommand(const QStringList& arguments);

// What --help prints.
QString TerminalHelpText();
// What --version prints: "zel-update 1.3.0 (update image Ver.1.30)".
QString TerminalVersionText();
