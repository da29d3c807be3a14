#pragma once

#include <QObject>
#include <QUrl>

class QQuickItem;

// \brief Prints a QML item, through the system's print dialog or straight
// into a PDF file on A4 landscape. The item is grabbed at a fixed size and
// drawn centred, as large as the printable area allows with its aspect ratio.
//
// Each call reports its end through printComplete, except a null item and a
// cancelled dialog, which report nothing. A presenter deleted while a grab is
// pending reports nothing either.
class PrintPresenter : public QObject
{
    Q_OBJECT

public:
    explicit PrintPresenter(QObject* parent = nullptr);

public slots:
    void print(QQuickItem* item);
    // filepath must name a local file; any other URL fails at once.
    void printToPdf(QQuickItem* item, QUrl filepath);

signals:
    void printComplete(bool success);
};
