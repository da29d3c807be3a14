#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include "core/PropertyMacros.h"
#include "platform/Clock.h"
#include "service/AccessLevel.h"

// \brief The access level of the running application, with one flag per
// level for QML bindings. Every run starts at All; an access code of the day
// raises it.
class AccessPresenter : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(bool, beta, false)
    KV_READONLY_PROPERTY(bool, dealer, false)
    KV_READONLY_PROPERTY(bool, oem, false)
    KV_READONLY_PROPERTY(bool, developer, false)
    KV_READONLY_PROPERTY(bool, internal, false)
    KV_READONLY_PROPERTY(int, level, 0)

public:
    // The day of an entered code is the clock's local date at that moment.
    explicit AccessPresenter(QObject* parent = nullptr, const Clock* clock = Clock::system());

    // The four digits an access code of that day starts with: derived from
    // the date under the build's access-code key.
    [[nodiscard]] static QString accessPrefix(const QDate& date);

public slots:
    bool hasAccess(AccessLevel::Level level) const;
    void setBetaMode(bool enabled);
    void forceAccessLevel(AccessLevel::Level level);
    void changeAccessLevel(QString code);
    void clearAccessLevel();

private:
    const Clock* m_clock;
};
