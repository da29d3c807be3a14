/*
 * Keeps the current access level as a number, with one flag per level for QML derived from it. An
 * entered code is checked against a four-digit prefix computed from the current date, and the text
 * after the prefix selects the level. Levels are ordered, so a higher one includes those below it.
 */
#include "AccessPresenter.h"

#include <QDateTime>
#include <QtDebug>

#include <openssl/evp.h>
#include <openssl/hmac.h>

AccessPresenter::AccessPresenter(QObject* parent, const Clock* clock) : QObject(parent), m_clock(clock)
{
    // Known by name to queued connections and QML, which call with numbers.
    qRegisterMetaType<AccessLevel::Level>("AccessLevel::Level");
    forceAccessLevel(AccessLevel::Level::All);
}

QString AccessPresenter::accessPrefix(const QDate& date)
{
    // The date is signed as ISO text, such as "2024-03-05", so the prefix changes from day to day.
    const QByteArray key = QByteArrayLiteral(VIRELOOP_ACCESS_CODE_KEY);
    const QByteArray day = date.toString(Qt::ISODate).toLatin1();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(day.constData()),
         std::size_t(day.size()), digest, &length);
    const quint32 word =
        (quint32(digest[0]) << 24) | (quint32(digest[1]) << 16) | (quint32(digest[2]) << 8) | quint32(digest[3]);
    // The last four decimal digits are kept and padded with zeros: a word of 1230042 gives "0042".
    return QStringLiteral("%1").arg(word % 10000, 4, 10, QLatin1Char('0'));
}

bool AccessPresenter::hasAccess(AccessLevel::Level level) const
{
    return m_level >= int(level);
}

void AccessPresenter::setBetaMode(bool enabled)
{
    set_beta(enabled);
}

void AccessPresenter::forceAccessLevel(AccessLevel::Level level)
{
    qInfo() << "Forcing access level to" << level;
    // The level is set first, because the flags below are computed from it.
    set_level(int(level));
    set_dealer(m_level >= int(AccessLevel::Level::Dealer));
    set_oem(m_level >= int(AccessLevel::Level::OEM));
    set_developer(m_level >= int(AccessLevel::Level::Developer));
    set_internal(m_level >= int(AccessLevel::Level::Internal));
}

void AccessPresenter::changeAccessLevel(QString code)
{
    // Four prefix digits need at least one more character to select a level.
    if (code.size() < 5)
        return;
    // The clock's time is turned into a local date, so the prefix changes at local midnight.
    if (code.left(4) != accessPrefix(QDateTime::fromMSecsSinceEpoch(m_clock->wallMs()).date())) {
        qInfo() << "Access code incorrect";
        return;
    }
    const QString rest = code.mid(4);
    if (rest.contains(QLatin1String("oem"))) {
        qInfo() << "Access granted OEM";
        forceAccessLevel(AccessLevel::Level::OEM);
    }
    if (rest.contains(QLatin1String("dev"))) {
        qInfo() << "Access granted Development";
        forceAccessLevel(AccessLevel::Level::Developer);
    }
    if (rest.contains(QLatin1String("dealer"))) {
        qInfo() << "Access granted Dealer";
        forceAccessLevel(AccessLevel::Level::Dealer);
    }
}

void AccessPresenter::clearAccessLevel()
{
    // Beta is reset here too, which forceAccessLevel leaves alone.
    set_beta(false);
    set_developer(false);
    set_oem(false);
    set_internal(false);
    set_dealer(false);
    set_level(int(AccessLevel::Level::All));
}
