#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// \brief Export and import of the application settings, for code that must
// not depend on the settings presenter itself.
class SettingsInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void exportSettingsToFile(QUrl filename) = 0;
    virtual void importSettingsFromFile(QUrl filename) = 0;
    virtual QString exportSettingsToString() = 0;
    virtual void importSettingsFromString(QString settings) = 0;
};
