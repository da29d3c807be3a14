#pragma once

#include <QObject>
#include <QPointF>

// \brief The mouse cursor's global screen position for QML (title bar drags).
class CursorPositionProvider : public QObject
{
    Q_OBJECT

public:
    explicit CursorPositionProvider(QObject* parent = nullptr);

    /// Whole pixels of the virtual desktop; QML calls it whenever it needs it.
    Q_INVOKABLE QPointF cursorPos() const;
};
