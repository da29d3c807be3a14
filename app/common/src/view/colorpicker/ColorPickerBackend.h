#pragma once

#include <QColor>
#include <QObject>

// \brief The colour being edited in a colour picker dialog.
class ColorPickerBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY colorChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QColor currentColor() const { return m_currentColor; }
    void setCurrentColor(const QColor& color);

signals:
    void colorChanged();

private:
    QColor m_currentColor = Qt::white;
};
