/*
 * Loads Qt's qtbase_es catalogue from Qt's translations directory; the application owns the
 * translator, which is deleted at once if loading fails.
 */
#include "spanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadSpanishTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_es"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
