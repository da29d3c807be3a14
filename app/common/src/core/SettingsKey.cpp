/*
 * Reduces a settings key to one spelling by splitting at slashes and rejoining the non-empty
 * parts; the other checks compare against that result, so "\a//b" counts as "a/b".
 */
#include "SettingsKey.h"

#include <QStringList>

namespace settingskey {

QString normalized(const QString& key)
{
    QString slashed = key;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool isPlain(const QString& key)
{
    return !key.isEmpty() && key == normalized(key);
}

bool names(const QString& key, const QString& name)
{
    return normalized(key).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace settingskey
