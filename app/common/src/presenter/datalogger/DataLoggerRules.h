#pragma once

#include <QObject>

/// \brief The logger's rules for values a person types, for the scenes: one
/// instance shared by every window's engine, so that a dialog checks an entry
/// before it reaches the presenter.
class DataLoggerRules : public QObject
{
    Q_OBJECT

public:
    static DataLoggerRules& instance();

    /// DataLoggerPresenter::isValidRealTimeWindowMs.
    Q_INVOKABLE bool isValidRealTimeWindowMs(double ms) const;

private:
    DataLoggerRules() = default;
};
