#pragma once

#include "discovery/NotFoundCause.h"
#include "discovery/UnitAddress.h"

#include <cstdint>

#include <QString>

// The search dialog's texts for its not-found state, in the user's language.

// The likely cause; the firewall's commands on lines of their own.
QString NotFoundCauseText(const NotFoundCause& cause);
// Why a typed address cannot be probed; empty when it can.
QString UnitAddressMessage(const UnitAddressCheck& check);
// No unit answered the probes sent to `address` (host byte order).
QString NoAnswerMessage(std::uint32_t address);
