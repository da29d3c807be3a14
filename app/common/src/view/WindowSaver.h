#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

class QWindow;

// \brief Keeps one window's last normal position and size and its last state
// under the window's name in the settings, and puts them back on creation.
class WindowSaver : public QObject
{
    Q_OBJECT

public:
    WindowSaver(QString name, QWindow* window, QObject* parent);

    // Attaches a saver (a child of the window) and applies the stored
    // geometry and state.
    static void restoreWindow(QWindow* window, const QString& name);

public slots:
    void onXChanged(int x);
    void onYChanged(int y);
    void onWidthChanged(int w);
    void onHeightChanged(int h);
    void onStateChanged(Qt::WindowState state);

private:
    void writeIfNormal(const char* suffix, int value);

    QString m_name;
    QWindow* m_window;
    QSettings m_settings;
};
