#pragma once

#include <QObject>
#include <QString>

// \brief The one channel through which native code and QML ask for a toast.
//
// Keeps nothing and draws nothing: each request becomes toastRequested, which
// the toast overlay of every window shows.
class ToastManager : public QObject
{
    Q_OBJECT

public:
    enum Type { Success = 0, Warning = 1, Error = 2, Info = 3 };
    Q_ENUM(Type)

    static ToastManager& instance();

    Q_INVOKABLE void show(QString message, ToastManager::Type type = Info, int durationMs = 6000);

signals:
    void toastRequested(QString message, int type, int durationMs);

private:
    ToastManager() = default;
};
