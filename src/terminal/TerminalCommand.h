#pragma once

#include "discovery/InterfaceAddress.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

// zel-update's command line: a subcommand, probe, send or history, and its options.
struct TerminalCommand {
    enum class Action { Probe, Send, History, Help, Version, UsageError };

    static constexpr std::chrono::seconds kDefaultVerify{90};

    Action action = Action::UsageError;
    std::vector<std::uint32_t> addresses;             // --address, host order
    std::optional<std::chrono::milliseconds> timeout; // --timeout: the whole search time
    bool json = false;                                // probe, history --json
    bool yes = false;                                 // send --yes
    bool allowReinstall = false;                      // send --allow-reinstall
    bool allowOlder = false;                          // send --allow-older
    std::optional<std::chrono::milliseconds> verify;  // send --verify[=S]
    QString error;                                    // what is wrong (UsageError), translated
};

// `arguments` are those after the program name. An --address must be able to be a unit's:
// neither the network nor the broadcast address of one of `localSubnets` (the computer's
// own, by default), nor loopback, 0.0.0.0/8, multicast or reserved.
TerminalCommand ParseTerminalCommand(const QStringList& arguments);
TerminalCommand ParseTerminalCommand(const QStringList& arguments,
                                     std::span<const InterfaceAddress> localSubnets);

// What --help prints, in the language of the catalogs.
QString TerminalHelpText();
// What --version prints: "zel-update 1.3.0 (update image Ver.1.30)", the same in every
// language, as scripts read it.
QString TerminalVersionText();
