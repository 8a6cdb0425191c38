/*
 * Turns the results of a failed search and of an address check into sentences in the user's
 * language. Each function picks a text by the kind or problem it is given and fills in the port,
 * program, user or address. NotFoundCauseText falls back on FirewallCauseText when neither a held
 * port nor a missing interface explains the failure, and adds the way round it there.
 */
#include "discovery/NotFoundTexts.h"

#include "discovery/DiscoveryDatagram.h"
#include "platform/AddressText.h"
#include "platform/Texts.h"

#include <unistd.h>

namespace {

using platform::Text;
using platform::Tr;

} // namespace

QString NotFoundCauseText(const NotFoundCause& cause) {
    const QString port = QString::number(DiscoveryDatagram::kFinderPort);
    switch (cause.kind) {
    case NotFoundCause::Kind::PortInUse:
        // The most telling text wins: pid and program must both be known, so pid 1234 with an
        // empty program name falls through to the owner, and then to the port alone.
        if (cause.holder && cause.holder->pid > 0 && !cause.holder->program.empty()) {
            return Tr(Text::PortInUseByProgram)
                .arg(port, QString::fromStdString(cause.holder->program),
                     QString::number(cause.holder->pid));
        }
        // The optional is tested for presence, not value, so root's uid 0 still gets named. A
        // socket of the user running this gets the plain text, since their own name would tell
        // them nothing.
        if (cause.holder && cause.holder->uid && *cause.holder->uid != ::getuid()) {
            return Tr(Text::PortInUseByUser)
                .arg(port, QString::fromStdString(UserName(*cause.holder->uid)));
        }
        return Tr(Text::PortInUse).arg(port);
    case NotFoundCause::Kind::NoInterface:
        return Tr(Text::NoInterface);
    case NotFoundCause::Kind::Firewall:
        break;
    }
    return FirewallCauseText() + u'\n' + Tr(Text::TypeTheAddressInstead);
}

QString FirewallCauseText() {
    const QString port = QString::number(DiscoveryDatagram::kFinderPort);
    // The commands are the same in every language, and meant to be copied.
    return Tr(Text::FirewallMayDrop).arg(port) + QStringLiteral("\nufw allow %1/udp").arg(port) +
           QStringLiteral("\nfirewall-cmd --add-port=%1/udp").arg(port);
}

QString UnitAddressMessage(const UnitAddressCheck& check) {
    const QString address = platform::AddressText(check.address);
    switch (check.problem) {
    case UnitAddressProblem::None:
        return {};
    case UnitAddressProblem::NotAnAddress:
        // The check leaves the address at 0 for such text, so there is nothing worth quoting here.
        return Tr(Text::AddressNotIpv4);
    case UnitAddressProblem::LimitedBroadcast:
    case UnitAddressProblem::SubnetBroadcast:
        return Tr(Text::AddressIsBroadcast).arg(address);
    case UnitAddressProblem::SubnetNetwork:
        return Tr(Text::AddressIsNetwork).arg(address);
    case UnitAddressProblem::Loopback:
        return Tr(Text::AddressIsLoopback).arg(address);
    case UnitAddressProblem::ThisNetwork:
    case UnitAddressProblem::Multicast:
    case UnitAddressProblem::Reserved:
        break;
    }
    // Three problems share this text, which names the address but not the range it falls in.
    return Tr(Text::AddressIsUnusable).arg(address);
}

QString NoAnswerMessage(std::uint32_t address) {
    return Tr(Text::NoAnswerAtAddress).arg(platform::AddressText(address));
}
