/*
 * Chooses between English and Japanese by the first UI language and loads the catalogs for it.
 * InstallTranslators hands what LoadTranslators returns to the application, while
 * LoadEnglishCatalog also serves callers that want the one catalog uninstalled. A catalog that
 * fails to load is left out, so the texts it would translate appear as written in the source.
 */
#include "platform/Translations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {
namespace {

// Loads `file` from `dir` into a catalog of `loaded`; a file that is not there adds
// nothing.
void Load(std::vector<std::unique_ptr<QTranslator>>& loaded, const QString& file,
          const QString& dir) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(file, dir)) {
        loaded.push_back(std::move(translator));
    }
}

} // namespace

bool PrefersEnglish(const QStringList& uiLanguages) {
    // Only the first entry counts: German before English gives false, and so does an empty list,
    // which both lead to the Japanese texts.
    return !uiLanguages.isEmpty() && QLocale(uiLanguages.front()).language() == QLocale::English;
}

void InstallTranslators() {
    InstallTranslators(QLocale::system().uiLanguages());
}

void InstallTranslators(const QStringList& uiLanguages) {
    // The application owns them.
    for (std::unique_ptr<QTranslator>& translator : LoadTranslators(uiLanguages)) {
        // The parent is set before release() gives the pointer up, so the catalog has an owner
        // throughout.
        translator->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(translator.release());
    }
}

std::vector<std::unique_ptr<QTranslator>> LoadTranslators(const QStringList& uiLanguages) {
    const bool english = PrefersEnglish(uiLanguages);
    const QString language = english ? QStringLiteral("en") : QStringLiteral("ja");
    std::vector<std::unique_ptr<QTranslator>> loaded;
    Load(loaded, QStringLiteral("qtbase_") + language,
         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (english) {
        if (auto catalog = LoadEnglishCatalog()) {
            loaded.push_back(std::move(catalog));
        }
    }
    return loaded;
}

std::unique_ptr<QTranslator> LoadEnglishCatalog() {
    auto translator = std::make_unique<QTranslator>();
    // The leading colon makes this a Qt resource path, inside the program itself, so no installed
    // file is needed.
    if (!translator->load(QStringLiteral("zel-updater_en"), QStringLiteral(":/zel/translations"))) {
        return nullptr;
    }
    return translator;
}

} // namespace platform
