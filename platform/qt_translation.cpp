/*
 * Swaps one Qt translator for another, held in a function-local static between calls because
 * QCoreApplication does not take ownership of it.
 */
#include "platform/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace platform {

bool InstallQtTranslation(const QString& language, const QString& folder) {
    static std::unique_ptr<QTranslator> installed;
    // The old translator goes before the new one loads, so a failed call leaves neither installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QStringLiteral("qtbase_") + language, dir)) return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    installed = std::move(translator);
    return true;
}

}  // namespace platform
