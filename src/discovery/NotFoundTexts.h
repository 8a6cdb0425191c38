#pragma once

#include "discovery/NotFoundCause.h"
#include "discovery/UnitAddress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace platform {
class TerminalText;
}

// The texts of a search that found nothing, in the user's language: the search dialog's,
// and zel-update's.

// The likely cause; the firewall's commands on lines of their own.
QString NotFoundCauseText(const NotFoundCause& cause);
// A firewall may drop the answers, and the commands that let them in, each on a line of
// its own: the likely cause when no other is known, without the way round it.
QString FirewallCauseText();
// Why a typed address cannot be probed; empty when it can.
QString UnitAddressMessage(const UnitAddressCheck& check);
// No unit answered the probes sent to `address` (host byte order).
QString NoAnswerMessage(std::uint32_t address);

// One cause of each kind, and one message under the address field of each kind, with long
// words in them (a program name of the kernel's 15 characters, a seven-digit process id,
// the widest dotted address): what the search dialog keeps room for.
std::vector<QString> CauseTextsOfEveryKind();
std::vector<QString> AddressMessagesOfEveryKind();

// The likely cause as a program writes it to standard error: "PROGRAM: ", then the cause
// in the terminal's words (`text`), the firewall's commands on lines of their own. No line
// end.
std::string NotFoundHint(std::string_view program, const NotFoundCause& cause,
                         const platform::TerminalText& text);
