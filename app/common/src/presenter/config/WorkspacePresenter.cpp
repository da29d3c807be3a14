/*
 * Moves a whole client set-up between a file and the running program. Loading reads and parses
 * everything first, then applies settings, preference database and layout in that order; saving
 * collects the same three parts into the layout document and writes it. Both directions need a
 * mounted client layout and stop with a warning without one.
 */
#include "WorkspacePresenter.h"

#include "ConfigurationPresenter.h"
#include "presenter/shell/SettingsInterface.h"
#include "service/channels/ChannelManagerCommon.h"
#include "service/configfiles/WorkspaceFile.h"

#include <google/protobuf/message.h>

#include <QFile>
#include <QtDebug>

WorkspacePresenter::WorkspacePresenter(ConfigurationPresenter* configuration, SettingsInterface* settings,
                                       ChannelManagerCommon* channels)
    : m_configuration(configuration)
    , m_settings(settings)
    , m_channels(channels)
{}

void WorkspacePresenter::loadFromFile(QUrl path)
{
    const std::shared_ptr<google::protobuf::Message> document = m_configuration->clientConfig();
    if (!document) {
        qWarning() << "Workspace not loaded: no client layout is mounted";
        return;
    }
    const QString fileName = path.toLocalFile();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Workspace not loaded: cannot open" << fileName << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so a partial read shows up in the file's
    // error state alone.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "Workspace not loaded: cannot read" << fileName << file.errorString();
        return;
    }
    // The last step that can reject the file; nothing has been changed up to here.
    std::optional<workspacefile::Contents> contents = workspacefile::parse(bytes, *document);
    if (!contents) {
        qWarning() << "Workspace not loaded:" << fileName << "is not a workspace file";
        return;
    }
    if (contents->preferences && m_settings)
        m_settings->importSettingsFromString(workspacefile::withoutConnectionKeys(*contents->preferences));
    if (contents->channelPreferencesDb && m_channels)
        m_channels->setPreferencesDatabaseFromBytes(*contents->channelPreferencesDb);
    // In place: every holder of the shared document sees the new layout.
    document->GetReflection()->Swap(document.get(), contents->document.get());
    // The pointer is the one fetched above, now holding the loaded content.
    m_configuration->setBinaryClientConfiguration(document);
}

void WorkspacePresenter::saveToFile(QUrl path)
{
    const std::shared_ptr<google::protobuf::Message> document = m_configuration->clientConfig();
    if (!document) {
        qWarning() << "Workspace not saved: no client layout is mounted";
        return;
    }
    // Without a settings or channel service its part is passed on empty.
    const QString settings = m_settings ? m_settings->exportSettingsToString() : QString();
    const QByteArray db = m_channels ? m_channels->getPreferencesDatabaseAsBytes() : QByteArray();
    // Fills the mounted document itself, not a copy; the same object is then written out.
    workspacefile::fill(*document, settings, db);
    (void)ConfigurationPresenter::saveMessageToFile(path.toLocalFile(), document);
}
