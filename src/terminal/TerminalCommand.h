#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

// zel-update's command line: a subcommand, probe, send or history, and its options.
struct TerminalCommand {
    enum class Action { Probe, Send, History, Help, Version, UsageError };

    static constexpr std::chrono::seconds kDefaultVerify{90};

    Action action = Action::UsageError;
    std::vector<std::uint32_t> addresses;             // --address, host order
    std::optional<std::chrono::milliseconds> timeout; // --timeout: the longest a search runs
    bool json = false;                                // probe, history --json
    bool yes = false;                                 // send --yes
    bool allowReinstall = false;                      // send --allow-reinstall
    bool allowOlder = false;                          // send --allow-older
    std::optional<std::chrono::milliseconds> verify;  // send --verify[=S]
    QString error;                                    // what is wrong (UsageError)
};

// `arguments` are those after the program name.
TerminalCommand ParseTerminalCommand(const QStringList& arguments);

// What --help prints.
QString TerminalHelpText();
// What --version prints: "zel-update 1.3.0 (update image Ver.1.30)".
QString TerminalVersionText();
