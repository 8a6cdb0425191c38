#pragma once

#include "platform/Translations.h"

#include <QCoreApplication>

namespace zeltest {

// The program's catalogs for `uiLanguages`, installed over the run's for as long as this
// lives: the texts in between read as a user of that language reads them. Japanese, the
// texts' own language, needs none: the test programs run with LANGUAGE empty.
class ScopedCatalogs {
public:
    explicit ScopedCatalogs(const QStringList& uiLanguages)
        : m_translators(platform::LoadTranslators(uiLanguages)) {
        for (const auto& translator : m_translators) {
            QCoreApplication::installTranslator(translator.get());
        }
    }
    ~ScopedCatalogs() {
        for (const auto& translator : m_translators) {
            QCoreApplication::removeTranslator(translator.get());
        }
    }
    Q_DISABLE_COPY_MOVE(ScopedCatalogs)

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

} // namespace zeltest
