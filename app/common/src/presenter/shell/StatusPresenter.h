#pragma once

#include <QObject>
#include <QString>

// \brief Carries status texts to the scenes: a sender emits newMessage and
// every scene connected to it shows the text.
class StatusPresenter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void newMessage(QString message);
};
