/*
 * Joins base URL and identifier as plain text, adding no slash between them, then parses
 * tolerantly.
 */
#include "HelpPresenter.h"

#include <QDesktopServices>
#include <QUrl>

HelpPresenter::HelpPresenter(QString baseUrl, QObject* parent) : QObject(parent), m_baseUrl(std::move(baseUrl))
{}

void HelpPresenter::open(QString helpId)
{
    QDesktopServices::openUrl(QUrl(m_baseUrl + helpId, QUrl::TolerantMode));
}
