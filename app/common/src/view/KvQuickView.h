#pragma once

#include <QQuickView>

#include <boost/circular_buffer.hpp>

// \brief A top-level window carrying one instance of the QML front end,
// which draws its own title bar.
//
// Remembers the last two visibilities so that a maximised window brought
// back from the minimised state returns maximised, and reports an Escape key
// that no QML item took.
class KvQuickView : public QQuickView
{
    Q_OBJECT

public:
    explicit KvQuickView(QWindow* parent = nullptr);
    ~KvQuickView() override;

signals:
    void unhandledEscape();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void onVisibilityChanged(QWindow::Visibility visibility);

    boost::circular_buffer<QWindow::Visibility> m_visibilityHistory;
};
