/*
 * Chooses and installs Qt's qtbase catalogue for a language setting, keeping at most one installed
 * through a static QPointer that each apply call replaces.
 */
#include "ui/i18n/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace QtTranslations {

QString catalogueName(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("qtbase_en");
    case 2:
        return QStringLiteral("qtbase_es");
    default:
        // Any setting other than 1 or 2 falls back to Italian.
        return QStringLiteral("qtbase_it");
    }
}

bool apply(int language)
{
    static QPointer<QTranslator> installed;
    // The previous translator is removed and deleted before loading, so after a failed load none
    // of these catalogues stays installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(catalogueName(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace QtTranslations
