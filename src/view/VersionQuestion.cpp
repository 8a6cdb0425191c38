/*
 * Decides from two version numbers whether an update may go ahead. MayInstall classifies the pair
 * with ChangeOf, lets an upgrade pass without a box and otherwise shows QuestionText's wording.
 * TellNothingSent and DeclinedReason are for the caller to use after a no.
 */
#include "view/VersionQuestion.h"

#include "image/CZELUpdaterDoc.h"
#include "platform/MessageBox.h"
#include "platform/Texts.h"

namespace VersionQuestion {

using platform::Text;
using platform::Tr;

QString QuestionText(VersionChange change, std::uint16_t unitVersion, std::uint16_t imageVersion) {
    const QString unit = CZELUpdaterDoc::FormatVersionText(unitVersion);
    const QString image = CZELUpdaterDoc::FormatVersionText(imageVersion);
    switch (change) {
    case VersionChange::Upgrade:
        return {};
    case VersionChange::Reinstall:
        return Tr(Text::ReinstallQuestion).arg(image);
    case VersionChange::Downgrade:
        // The unit's version comes first: 0x0140 against an image of 0x0130 asks about Ver.1.40,
        // then Ver.1.30.
        return Tr(Text::DowngradeQuestion).arg(unit, image);
    }
    return {};
}

bool MayInstall(std::uint16_t unitVersion, std::uint16_t imageVersion) {
    const VersionChange change = ChangeOf(unitVersion, imageVersion);
    if (change == VersionChange::Upgrade) {
        return true;
    }
    const int answer = platform::ShowMessageBox(
        QuestionText(change, unitVersion, imageVersion), Tr(Text::AppTitle),
        platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    // Any answer other than IDYES counts as a no.
    return answer == platform::IDYES;
}

void TellNothingSent() {
    platform::ShowMessageBox(Tr(Text::NothingSent), Tr(Text::AppTitle),
                             platform::MB_ICONINFORMATION);
}

// Call it only after a no: an Upgrade would also get the reinstall text.
QString DeclinedReason(VersionChange change) {
    return change == VersionChange::Downgrade ? QStringLiteral("downgrade declined")
                                              : QStringLiteral("reinstall declined");
}

} // namespace VersionQuestion
