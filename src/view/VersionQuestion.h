#pragma once

#include "image/VersionChange.h"

#include <cstdint>

#include <QString>

// The window's word with the user before it sends to a unit that already runs the image's
// version, or a newer one: a Yes/No question whose default is No. A unit on an older
// version, the normal case, is not asked about.
namespace VersionQuestion {

// The question for `change`, with the versions in it; empty for an upgrade.
QString QuestionText(VersionChange change, std::uint16_t unitVersion, std::uint16_t imageVersion);

// True when the update may go ahead: an upgrade, or Yes to the question. No, Escape and
// closing the box keep it from going ahead.
bool MayInstall(std::uint16_t unitVersion, std::uint16_t imageVersion);

// After a no: the box that says nothing was sent.
void TellNothingSent();

// What the update history keeps of a no, as the client's error texts are kept.
QString DeclinedReason(VersionChange change);

} // namespace VersionQuestion
