/*
 * Puts a diagnosed cause, a rejected address or an unanswered probe into words for the user. The
 * cause texts are built over a translate function, so the dialog and the terminal share one choice
 * of sentence and differ only in whose words they pass in. An empty string from that choice stands
 * for a firewall, and each caller then adds the firewall text itself. The two lists at the end run
 * extreme values through the same message functions, so they follow any change to the wording.
 */
#include "discovery/NotFoundTexts.h"

#include "discovery/DiscoveryDatagram.h"
#include "platform/AddressText.h"
#include "platform/TerminalText.h"
#include "platform/Texts.h"

#include <functional>
#include <limits>
#include <unistd.h>

namespace {

using platform::Text;
using platform::Tr;
// The window's words (platform::Tr) or a terminal's.
using Translate = std::function<QString(Text)>;

// Each arg() binds to the string right before it, so the port is filled in separately for the
// sentence and for both commands.
QString FirewallCause(const Translate& tr) {
    const QString port = QString::number(DiscoveryDatagram::kFinderPort);
    // The commands are the same in every language, and meant to be copied.
    return tr(Text::FirewallMayDrop).arg(port) + QStringLiteral("\nufw allow %1/udp").arg(port) +
           QStringLiteral("\nfirewall-cmd --add-port=%1/udp").arg(port);
}

// The cause other than a firewall; empty for a firewall.
QString OtherCause(const NotFoundCause& cause, const Translate& tr) {
    const QString port = QString::number(DiscoveryDatagram::kFinderPort);
    switch (cause.kind) {
    case NotFoundCause::Kind::PortInUse:
        // Both the process and its name are needed for this sentence; a process whose name could
        // not be read falls through to the owner.
        if (cause.holder && cause.holder->pid > 0 && !cause.holder->program.empty()) {
            // The arguments go in with one call, so a "%1" inside a program's name is not taken
            // for a placeholder.
            return tr(Text::PortInUseByProgram)
                .arg(port, QString::fromStdString(cause.holder->program),
                     QString::number(cause.holder->pid));
        }
        // The owner is named only when it is someone else. A socket of this same user whose
        // process was not found gets the plain sentence below.
        if (cause.holder && cause.holder->uid && *cause.holder->uid != ::getuid()) {
            return tr(Text::PortInUseByUser)
                .arg(port, QString::fromStdString(UserName(*cause.holder->uid)));
        }
        return tr(Text::PortInUse).arg(port);
    case NotFoundCause::Kind::NoInterface:
        return tr(Text::NoInterface);
    case NotFoundCause::Kind::OnlyOtherDatagrams:
        return tr(Text::OnlyOtherDatagrams).arg(port, QString::number(cause.datagrams));
    // The empty result is the callers' sign for a firewall, so every other kind has to return a
    // text that is not empty.
    case NotFoundCause::Kind::Firewall:
        break;
    }
    return {};
}

} // namespace

QString NotFoundCauseText(const NotFoundCause& cause) {
    const QString other = OtherCause(cause, Tr);
    return other.isEmpty() ? FirewallCauseText() + u'\n' + Tr(Text::TypeTheAddressInstead) : other;
}

QString FirewallCauseText() {
    return FirewallCause(Tr);
}

std::string NotFoundHint(std::string_view program, const NotFoundCause& cause,
                         const platform::TerminalText& text) {
    // Holds `text` by reference, which is enough because the function is used only during this
    // call.
    const Translate tr = [&text](Text id) { return text.Tr(id); };
    // The dialog's way round a firewall is its own field: not named here.
    const QString other = OtherCause(cause, tr);
    // The length is passed along because a string_view need not end in a null character. The
    // program's name goes through Printable together with the cause.
    return text.Printable(
        QString::fromUtf8(program.data(), static_cast<qsizetype>(program.size())) +
        QStringLiteral(": ") + (other.isEmpty() ? FirewallCause(tr) : other));
}

QString UnitAddressMessage(const UnitAddressCheck& check) {
    const QString address = platform::AddressText(check.address);
    switch (check.problem) {
    case UnitAddressProblem::None:
        return {};
    case UnitAddressProblem::NotAnAddress:
        return Tr(Text::AddressNotIpv4);
    case UnitAddressProblem::LimitedBroadcast:
    case UnitAddressProblem::SubnetBroadcast:
        return Tr(Text::AddressIsBroadcast).arg(address);
    case UnitAddressProblem::SubnetNetwork:
        return Tr(Text::AddressIsNetwork).arg(address);
    case UnitAddressProblem::Loopback:
        return Tr(Text::AddressIsLoopback).arg(address);
    case UnitAddressProblem::OwnAddress:
        return Tr(Text::AddressIsOwn).arg(address);
    // These kinds have no sentence of their own and share the general one after the switch.
    case UnitAddressProblem::ThisNetwork:
    case UnitAddressProblem::Multicast:
    case UnitAddressProblem::Reserved:
        break;
    }
    return Tr(Text::AddressIsUnusable).arg(address);
}

QString NoAnswerMessage(std::uint32_t address) {
    return Tr(Text::NoAnswerAtAddress).arg(platform::AddressText(address));
}

std::vector<QString> CauseTextsOfEveryKind() {
    using Kind = NotFoundCause::Kind;
    // With a process id and a name set, this holder takes the first branch of OtherCause, although
    // its owner is the current user.
    const PortHolder program{::getuid(), 4194304, std::string(15, 'W')};
    // A user the system has no name for: "uid N", at its longest.
    const PortHolder ofAnotherUser{std::numeric_limits<uid_t>::max() - 1, 0, {}};
    // PortInUse stands here three times because its text has three forms: by program, by user and
    // plain. The second holder has process id 0 and no name, which leads to its owner, 4294967294.
    // The largest count has 20 digits.
    const NotFoundCause causes[] = {
        {Kind::PortInUse, program, 0},
        {Kind::PortInUse, ofAnotherUser, 0},
        {Kind::PortInUse, std::nullopt, 0},
        {Kind::NoInterface, std::nullopt, 0},
        {Kind::OnlyOtherDatagrams, std::nullopt, std::numeric_limits<std::uint64_t>::max()},
        {Kind::Firewall, std::nullopt, 0},
    };
    std::vector<QString> texts;
    for (const NotFoundCause& cause : causes) {
        texts.push_back(NotFoundCauseText(cause));
    }
    return texts;
}

std::vector<QString> AddressMessagesOfEveryKind() {
    using Problem = UnitAddressProblem;
    constexpr std::uint32_t widest = 0xFFFFFFFFU; // 255.255.255.255
    std::vector<QString> texts{NoAnswerMessage(widest)};
    // None is left out, as its message is empty.
    for (const Problem problem :
         {Problem::NotAnAddress, Problem::ThisNetwork, Problem::Loopback, Problem::Multicast,
          Problem::Reserved, Problem::LimitedBroadcast, Problem::SubnetBroadcast,
          Problem::SubnetNetwork, Problem::OwnAddress}) {
        // The message depends on the address and the problem alone, so the third member can stay
        // empty.
        texts.push_back(UnitAddressMessage({widest, problem, {}}));
    }
    return texts;
}
