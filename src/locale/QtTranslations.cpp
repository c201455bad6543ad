/*
 * Loads Qt's qtbase translation for Brazilian Portuguese and installs it on the application
 * object.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace locale {

QtTranslations::QtTranslations() : m_translator(std::make_unique<QTranslator>())
{
    // QTranslator also tries less specific names, such as qtbase_pt after qtbase_pt_BR; if none
    // loads, m_installed stays false.
    if (m_translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(m_translator.get());
}

// The translator leaves the application object as it goes.
QtTranslations::~QtTranslations() = default;

} // namespace locale
