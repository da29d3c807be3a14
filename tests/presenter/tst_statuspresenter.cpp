/*
 * Checks that a status text emitted in C++ reaches a QML handler: first the signal's signature is
 * read from the meta-object, then a scene built from inline QML receives it. The presenter is
 * declared before the engine that refers to it, so it is destroyed last.
 */
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <memory>

#include "TestEnvironment.h"
#include "presenter/shell/StatusPresenter.h"

class TstStatusPresenter : public QObject
{
    Q_OBJECT

private slots:
    // Scenes name the signal's argument, so its name is part of the interface.
    void messageReachesAScene()
    {
        StatusPresenter status;
        const QMetaObject* meta = status.metaObject();
        // indexOfSignal gives -1 for an unknown signature, and method(-1) is an invalid method, so
        // a renamed signal fails the type check below.
        const QMetaMethod signal = meta->method(meta->indexOfSignal("newMessage(QString)"));
        QCOMPARE(signal.methodType(), QMetaMethod::Signal);
        QCOMPARE(signal.parameterNames(), QList<QByteArray>{"message"});

        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("statusPresenter"), &status);
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "    property string shown\n"
                          "    property Connections c: Connections {\n"
                          "        target: statusPresenter\n"
                          "        function onNewMessage(message) { shown = message }\n"
                          "    }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> scene(component.create());
        QVERIFY2(scene, qPrintable(component.errorString()));
        // Sender and handler share a thread, so the handler has run when emit returns.
        emit status.newMessage(QStringLiteral("Log saved"));
        QCOMPARE(scene->property("shown").toString(), QStringLiteral("Log saved"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstStatusPresenter)
#include "tst_statuspresenter.moc"
