/*
 * Keeps two translators installed for the object's whole life and refills them on each load, so a
 * language change needs no reinstalling.
 */
#include "TranslationLoader.h"

#include <QCoreApplication>
#include <QtDebug>

TranslationLoader::TranslationLoader(QCoreApplication* app, QString prefix)
    : m_app(app)
    , m_prefix(std::move(prefix))
    , m_directory(QCoreApplication::applicationDirPath() + QStringLiteral("/i18n"))
{
    QCoreApplication::installTranslator(&m_commonTranslator);
    // Qt searches the translator installed last first, so the application's text wins over a
    // common one for the same source.
    QCoreApplication::installTranslator(&m_appTranslator);
}

TranslationLoader::~TranslationLoader()
{
    QCoreApplication::removeTranslator(&m_appTranslator);
    QCoreApplication::removeTranslator(&m_commonTranslator);
}

bool TranslationLoader::load(const QLocale& locale)
{
    qInfo() << "::- Loading Translations for" << locale.name() << "...";
    // For the locale de_DE this looks for names such as "common_de_DE.qm" and then "common_de.qm".
    const bool common = m_commonTranslator.load(locale, QStringLiteral("common"), QStringLiteral("_"), m_directory);
    if (!common)
        qInfo() << "::-- common Failed";
    const bool app = m_appTranslator.load(locale, m_prefix, QStringLiteral("_"), m_directory);
    if (!app)
        qInfo() << "::--" << m_prefix << "Failed";
    if (common && app)
        qInfo() << "::-- Success";
    return common && app;
}
