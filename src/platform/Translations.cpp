#include "platform/Translations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {
namespace {

// Loads `file` from `dir` into a catalog the application owns and installs it; a file
// that is not there installs nothing.
void Install(const QString& file, const QString& dir) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, dir)) {
        return;
    }
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator.release());
}

} // namespace

bool PrefersEnglish(const QStringList& uiLanguages) {
    return !uiLanguages.isEmpty() && QLocale(uiLanguages.front()).language() == QLocale::English;
}

void InstallTranslators() {
    InstallTranslators(QLocale::system().uiLanguages());
}

void InstallTranslators(const QStringList& uiLanguages) {
    const bool english = PrefersEnglish(uiLanguages);
    const QString language = english ? QStringLiteral("en") : QStringLiteral("ja");
    Install(QStringLiteral("qtbase_") + language,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (english) {
        Install(QStringLiteral("zel-updater_en"), QStringLiteral(":/zel/translations"));
    }
}

} // namespace platform
