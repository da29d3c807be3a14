/*
 * Copies field changes of one shared config into a property map, keyed by the rest of the path
 * below the model's own path.
 */
#include "StandInConfigModel.h"

#include "RecordingConfig.h"

namespace {
QPointer<RecordingConfig> g_source;
}

StandInConfigModel::StandInConfigModel(QObject* parent) : QObject(parent)
{
    // The connection is made only here, so setSource must run before a model is created.
    if (g_source)
        connect(g_source, &RecordingConfig::fieldChanged, this, &StandInConfigModel::refresh);
}

void StandInConfigModel::setSource(RecordingConfig* config)
{
    g_source = config;
}

void StandInConfigModel::setRoot(QObject* root)
{
    if (m_root == root)
        return;
    m_root = root;
    emit rootChanged();
    emit validChanged();
}

void StandInConfigModel::setPath(const QString& path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    emit validChanged();
}

void StandInConfigModel::refresh(const QString& changedPath)
{
    // The dot keeps siblings out: path "a.b" takes "a.b.c" as key "c" but ignores "a.bc".
    const QString prefix = m_path + u'.';
    if (g_source && changedPath.startsWith(prefix))
        m_data.insert(changedPath.mid(prefix.size()), g_source->field(changedPath));
}
