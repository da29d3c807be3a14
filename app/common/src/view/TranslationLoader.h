#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

class QCoreApplication;

// \brief The two translators of the program: "common" for texts shared by
// the suite and the application's own, read from "i18n" beside the
// executable.
class TranslationLoader
{
public:
    TranslationLoader(QCoreApplication* app, QString prefix);
    ~TranslationLoader();

    // True when both files loaded. Each translator is loaded on its own, so a
    // missing "common" file does not leave the application's texts in the
    // previous language.
    bool load(const QLocale& locale);

    // The folder the files are read from; the executable's "i18n" by default.
    void setDirectory(const QString& directory) { m_directory = directory; }

private:
    QCoreApplication* m_app;
    QString m_prefix;
    QString m_directory;
    QTranslator m_commonTranslator;
    QTranslator m_appTranslator;
};
