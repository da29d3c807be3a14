#pragma once

#include <QObject>
#include <QString>

// \brief Opens a page of the product documentation in the system's browser:
// the page identifier QML passes is appended to the base URL.
class HelpPresenter : public QObject
{
    Q_OBJECT

public:
    explicit HelpPresenter(QString baseUrl, QObject* parent = nullptr);

    [[nodiscard]] QString baseUrl() const { return m_baseUrl; }

public slots:
    // "functions/maths" opens the base URL followed by functions/maths; an
    // empty identifier opens the base URL itself.
    void open(QString helpId);

private:
    QString m_baseUrl;
};
