/*
 * Asks Qt for the cursor on each call; no position is kept here.
 */
#include "CursorPositionProvider.h"

#include <QCursor>

CursorPositionProvider::CursorPositionProvider(QObject* parent) : QObject(parent)
{}

QPointF CursorPositionProvider::cursorPos() const
{
    return QPointF(QCursor::pos());
}
