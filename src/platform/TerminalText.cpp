/*
 * Turns texts into strings a terminal can show; one flag, fixed at construction, decides both the
 * language and the characters. Where it is false, the constructor loads the English catalog,
 * Translate asks that first, and Printable cuts the outcome to ASCII. Translate and Tr cut nothing
 * themselves, so their result goes through Printable before it is written.
 */
#include "platform/TerminalText.h"

#include "platform/Translations.h"

#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

#include <QCoreApplication>
#include <QLocale>

namespace platform {
namespace {

// What stands for a character beyond ASCII on a terminal that shows nothing else.
const char* AsciiFor(char32_t c) {
    switch (c) {
    case U'→':
        return "->";
    case U'…':
        return "...";
    case U'█':
        return "#";
    case U'░':
    case U'–':
    case U'—':
        return "-";
    case U'‘':
    case U'’':
        return "'";
    case U'“':
    case U'”':
        return "\"";
    case U'\u00A0':
        return " ";
    default:
        return "?";
    }
}

} // namespace

bool LocaleIsUtf8() {
    // Answers for the locale set by setlocale; until that call a program runs in the "C" locale.
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr &&
           (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
}

QStringList TerminalLanguages(bool utf8) {
    return utf8 ? QLocale::system().uiLanguages() : QStringList{QStringLiteral("en")};
}

TerminalText::TerminalText(bool utf8) : m_utf8(utf8) {
    if (!utf8) {
        m_english = LoadEnglishCatalog();
    }
}

QString TerminalText::Translate(const char* context, const char* source) const {
    if (m_english != nullptr) {
        QString english = m_english->translate(context, source);
        // Empty means the catalog has no such entry; Qt's installed catalogs are then asked, and
        // last the source text stands.
        if (!english.isEmpty()) {
            return english;
        }
    }
    return QCoreApplication::translate(context, source);
}

QString TerminalText::Tr(Text id) const {
    return Translate(kTextContext, SourceText(id));
}

std::string TerminalText::Printable(const QString& text) const {
    if (m_utf8) {
        return text.toStdString();
    }
    std::string ascii;
    // Whole code points, not UTF-16 units: an emoji held as a surrogate pair gives one '?' instead
    // of two.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            ascii += static_cast<char>(c);
        } else {
            ascii += AsciiFor(c);
        }
    }
    return ascii;
}

std::string TerminalText::Printable(const std::string& text) const {
    return m_utf8 ? text : Printable(QString::fromStdString(text));
}

std::string TerminalText::SignalName(int signal) const {
    // Gives TERM for 15, without the prefix, and null for a number that has no name.
    const char* name = ::sigabbrev_np(signal);
    if (name != nullptr) {
        return std::string("SIG") + name;
    }
    return Printable(Tr(Text::SignalNumber).arg(signal));
}

} // namespace platform
