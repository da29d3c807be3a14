#pragma once

#include <QObject>
#include <QUrl>

class ChannelManagerCommon;
class ConfigurationPresenter;
class SettingsInterface;

// \brief Saves the user's client set-up to a workspace file and loads one
// back: the client layout document and, where its type has room for them,
// the settings export and the preference database.
//
// A load takes effect only when the whole file parses; a file that cannot be
// read or parsed changes nothing and logs a warning. The settings of a loaded
// workspace never change where the program connects or what it logs in
// with. None of the pointers is owned. GUI thread only.
class WorkspacePresenter : public QObject
{
    Q_OBJECT

public:
    WorkspacePresenter(ConfigurationPresenter* configuration, SettingsInterface* settings,
                       ChannelManagerCommon* channels);

public slots:
    void loadFromFile(QUrl path);
    void saveToFile(QUrl path);

private:
    ConfigurationPresenter* m_configuration;
    SettingsInterface* m_settings;
    ChannelManagerCommon* m_channels;
};
