#pragma once

#include <memory>
#include <vector>

#include <QStringList>
#include <QTranslator>

namespace platform {

// True when the first of the user's UI languages (most preferred first) is English.
bool PrefersEnglish(const QStringList& uiLanguages);

// Installs the program's catalogs for the user's UI languages as Qt reads them
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): the English catalog when the first language is
// English; otherwise none, as the texts are written in Japanese. Qt's own texts (its
// dialogs' buttons, the fields' context menus) follow in the same language. Needs the
// application object, which owns the catalogs; call once, before any window is made.
void InstallTranslators();
void InstallTranslators(const QStringList& uiLanguages);

// The same catalogs, loaded but not installed: a test installs them for a while.
std::vector<std::unique_ptr<QTranslator>> LoadTranslators(const QStringList& uiLanguages);

// The program's English catalog alone, or null where it cannot be loaded.
std::unique_ptr<QTranslator> LoadEnglishCatalog();

} // namespace platform
