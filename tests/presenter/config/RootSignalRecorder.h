/*
 * Turns the change signals of a ConfigRoot into one list of strings, in the order they arrive, so
 * that a test can compare a whole sequence at once. The presenter's configChanged is only counted,
 * so its place among the root's signals is not recorded.
 */
#pragma once

#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include <QObject>
#include <QStringList>

// Records the signals of one root, and the presenter's announcements, as text:
// "beginInsertRows(layers,3,3)", "dataChanged(values[1])", "messageChanged".
class RootSignalRecorder : public QObject
{
public:
    // The presenter may be null; announcements then stays 0. With the recorder as context object,
    // the connections end when it is destroyed, so it may be a local that goes before the root.
    RootSignalRecorder(ConfigRoot* root, ConfigurationPresenter* presenter)
    {
        connect(root, &ConfigRoot::messageChanged, this, [this] { signals_ << QStringLiteral("messageChanged"); });
        connect(root, &ConfigRoot::beginInsertRows, this, [this](const QString& p, int f, int l) {
            signals_ << QStringLiteral("beginInsertRows(%1,%2,%3)").arg(p).arg(f).arg(l);
        });
        connect(root, &ConfigRoot::endInsertRows, this,
                [this](const QString& p) { signals_ << QStringLiteral("endInsertRows(%1)").arg(p); });
        connect(root, &ConfigRoot::beginRemoveRows, this, [this](const QString& p, int f, int l) {
            signals_ << QStringLiteral("beginRemoveRows(%1,%2,%3)").arg(p).arg(f).arg(l);
        });
        connect(root, &ConfigRoot::endRemoveRows, this,
                [this](const QString& p) { signals_ << QStringLiteral("endRemoveRows(%1)").arg(p); });
        connect(root, &ConfigRoot::dataChanged, this,
                [this](const QString& p) { signals_ << QStringLiteral("dataChanged(%1)").arg(p); });
        if (presenter)
            connect(presenter, &ConfigurationPresenter::configChanged, this, [this] { ++announcements; });
    }

    // Can be cleared between steps to look at one command by itself.
    QStringList signals_;
    int announcements = 0;
};
