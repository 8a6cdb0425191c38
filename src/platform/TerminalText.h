#pragma once

#include "platform/Texts.h"

#include <memory>
#include <string>

#include <QString>
#include <QStringList>
#include <QTranslator>

namespace platform {

// Whether the locale, once set from the environment, writes UTF-8.
bool LocaleIsUtf8();
// The UI languages a terminal program chooses its catalogs by: the user's, or English where
// the locale is not UTF-8, as nothing else can be written in ASCII.
QStringList TerminalLanguages(bool utf8);

// Texts written to a terminal, by either program. On a UTF-8 terminal they come in the
// language of the installed catalogs; elsewhere in English, cut to ASCII, so that nothing
// turns into mojibake, even where the window itself speaks Japanese.
class TerminalText {
public:
    explicit TerminalText(bool utf8);

    bool Utf8() const { return m_utf8; }

    QString Translate(const char* context, const char* source) const;
    QString Tr(Text id) const;

    // Kept on a UTF-8 terminal, else cut to ASCII: "→" to "->", "…" to "...", any other
    // character to '?'.
    std::string Printable(const QString& text) const;
    std::string Printable(const std::string& text) const;
    // "SIGTERM".
    std::string SignalName(int signal) const;

private:
    bool m_utf8;
    // The English catalog, only where the locale is not UTF-8; shared by the copies.
    std::shared_ptr<const QTranslator> m_english;
};

} // namespace platform
