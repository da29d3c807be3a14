/*
 * Pins down the meta-object interface of the three service clients as text. Two helpers turn a
 * QMetaObject into one line per method and one per property, in index order, and a data-driven
 * test compares these lines with lists written out below. No client is created, since the static
 * meta-objects hold everything needed. A deliberate change to a client's signals, slots,
 * invokables or properties therefore needs the same change in its list here.
 */
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>

#include "links/TelemetryClient.h"
#include "TestEnvironment.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"

// QML and the start-up's connections reach the three service clients by name
// and by index, so their methods and properties keep this order and access.
class TstClientInterfaces : public QObject
{
    Q_OBJECT

    static QStringList methods(const QMetaObject& meta)
    {
        // One line per method, as in "private slot onConnected()". The position in the list is the
        // method's index relative to methodOffset(), so an inserted or moved method shows up as a
        // difference even when each signature still exists.
        QStringList result;
        // Starting at the offset leaves out what QObject contributes, such as destroyed() and
        // deleteLater(). moc writes signals first, then slots, then invokables, each group in
        // declaration order, so a new signal moves the index of every slot and invokable after it.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // Whatever is neither signal nor slot is labelled invokable; in these classes that
            // means methods marked Q_INVOKABLE.
            QString kind = method.methodType() == QMetaMethod::Signal ? QStringLiteral("signal")
                : method.methodType() == QMetaMethod::Slot            ? QStringLiteral("slot")
                                                                      : QStringLiteral("invokable");
            // Only private access is spelled out. Public and protected methods would read the
            // same, so a change between those two goes unnoticed.
            if (method.access() == QMetaMethod::Private)
                kind.prepend(QStringLiteral("private "));
            // The signature is the normalized one: a const QString& parameter reads as QString,
            // and parameter names are absent. The return type is not part of it either, so
            // changing only that does not fail the test. A default argument, on the other hand,
            // adds a second, shorter entry, because moc lists the method once per callable form.
            result.append(kind + QLatin1Char(' ') + QString::fromLatin1(method.methodSignature()));
        }
        return result;
    }

    // Works like methods(), with the list position standing for the property's index within its
    // own class.
    static QStringList properties(const QMetaObject& meta)
    {
        QStringList result;
        // The offset skips the inherited objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            // Type, name, access and notify signal, as in "bool connected R connectedChanged". A
            // property without a notify signal would end in a blank, since the name of an invalid
            // QMetaMethod is empty. RW depends on the property being declared writable, not on a
            // setter with a matching name.
            result.append(QStringLiteral("%1 %2 %3 %4")
                              .arg(QString::fromLatin1(property.typeName()), QString::fromLatin1(property.name()),
                                   property.isWritable() ? QStringLiteral("RW") : QStringLiteral("R"),
                                   QString::fromLatin1(property.notifySignal().name())));
        }
        return result;
    }

private slots:
    // One row per client, with the expected lists in index order. When an interface grows, the new
    // line goes where moc places it, which for a signal is before the first slot and not at the
    // end.
    void interfaces_data()
    {
        QTest::addColumn<const QMetaObject*>("meta");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QStringList>("methods");

        // Seven properties, of which the four writable ones have the four set_ slots;
        // dataRateBitPerSecond, connected and connecting can only be read. Seven of the nine
        // signals are notify signals, while errorOccurred and liveValuesReceived carry events that
        // belong to no property. The template argument text in liveValuesReceived is compared
        // literally, so renaming KorvanId changes this line as well.
        QTest::newRow("TelemetryClient")
            << &TelemetryClient::staticMetaObject
            << QStringList{"QString host RW hostChanged",
                           "QString username RW usernameChanged",
                           "QString password RW passwordChanged",
                           "bool useSSL RW useSSLChanged",
                           "bool connected R connectedChanged",
                           "int dataRateBitPerSecond R dataRateBitPerSecondChanged",
                           "bool connecting R connectingChanged"}
            << QStringList{"signal hostChanged(QString)",
                           "signal usernameChanged(QString)",
                           "signal passwordChanged(QString)",
                           "signal useSSLChanged(bool)",
                           "signal connectedChanged(bool)",
                           "signal dataRateBitPerSecondChanged(int)",
                           "signal errorOccurred(QString)",
                           "signal liveValuesReceived(qulonglong,QList<std::pair<KorvanId,QVariant>>)",
                           "signal connectingChanged(bool)",
                           "slot set_host(QString)",
                           "slot set_username(QString)",
                           "slot set_password(QString)",
                           "slot set_useSSL(bool)",
                           "private slot onConnected()",
                           "private slot onDisconnected()",
                           "private slot onBinaryMessageReceived(QByteArray)",
                           "private slot onWebSocketError(QAbstractSocket::SocketError)",
                           "invokable loginAndConnect()",
                           "invokable disconnect()"};

        // The private slots are listed because moc gives them an index like any other slot, so
        // renaming or removing one shifts or breaks the list although no outside caller uses
        // private access. Five properties are writable. The history is exposed as a read-only
        // pointer: its contents change through the model, while the notify signal stands for the
        // pointer itself. Of the signals, messageReceived, loginError and errorOccurred are tied
        // to no property.
        QTest::newRow("TextClient") << &TextClient::staticMetaObject
                                    << QStringList{"QString textHost RW textHostChanged",
                                                   "QString textDisplayName RW textDisplayNameChanged",
                                                   "QString textUsername RW textUsernameChanged",
                                                   "QString textPassword RW textPasswordChanged",
                                                   "bool textUseSSL RW textUseSSLChanged",
                                                   "bool connected R connectedChanged",
                                                   "ChatMessageModel* messageHistory R messageHistoryChanged",
                                                   "bool connecting R connectingChanged"}
                                    << QStringList{"signal textHostChanged(QString)",
                                                   "signal textDisplayNameChanged(QString)",
                                                   "signal textUsernameChanged(QString)",
                                                   "signal textPasswordChanged(QString)",
                                                   "signal textUseSSLChanged(bool)",
                                                   "signal connectedChanged(bool)",
                                                   "signal messageHistoryChanged(ChatMessageModel*)",
                                                   "signal messageReceived(QString)",
                                                   "signal loginError(QString)",
                                                   "signal connectingChanged(bool)",
                                                   "signal errorOccurred(QString)",
                                                   "slot set_textHost(QString)",
                                                   "slot set_textDisplayName(QString)",
                                                   "slot set_textUsername(QString)",
                                                   "slot set_textPassword(QString)",
                                                   "slot set_textUseSSL(bool)",
                                                   "private slot onConnected()",
                                                   "private slot onDisconnected()",
                                                   "private slot onTextMessageReceived(QString)",
                                                   "private slot onError(QString)",
                                                   "private slot onValidateFinished(QNetworkReply*)",
                                                   "invokable connectToServer()",
                                                   "invokable disconnectFromServer()",
                                                   "invokable sendMessage(QString)"};

        // The longest list: 14 signals, 10 slots and 8 invokables, so connectToServer() sits 24
        // places after the first signal. Two similar signals must be kept apart:
        // pushToTalkModeChanged notifies for the pushToTalkMode property, whereas
        // pushToTalkChanged belongs to no property. For keyToString(int) only the parameter is
        // pinned, since the signature leaves out the result.
        QTest::newRow("VoiceClient") << &VoiceClient::staticMetaObject
                                     << QStringList{"QString voiceHost RW voiceHostChanged",
                                                    "QString voiceUsername RW voiceUsernameChanged",
                                                    "QString voicePassword RW voicePasswordChanged",
                                                    "bool connected R connectedChanged",
                                                    "QString statusMessage R statusMessageChanged",
                                                    "bool voiceActivityDetected R voiceActivityDetectedChanged",
                                                    "bool pushToTalkMode RW pushToTalkModeChanged",
                                                    "bool voiceUseSSL RW voiceUseSSLChanged",
                                                    "int voicePriority RW voicePriorityChanged",
                                                    "bool connecting R connectingChanged"}
                                     << QStringList{"signal voiceHostChanged(QString)",
                                                    "signal voiceUsernameChanged(QString)",
                                                    "signal voicePasswordChanged(QString)",
                                                    "signal connectedChanged(bool)",
                                                    "signal statusMessageChanged(QString)",
                                                    "signal voiceActivityDetectedChanged(bool)",
                                                    "signal pushToTalkModeChanged(bool)",
                                                    "signal voiceUseSSLChanged(bool)",
                                                    "signal voicePriorityChanged(int)",
                                                    "signal audioFrameReceived(QByteArray)",
                                                    "signal errorOccurred(QString)",
                                                    "signal connectionStatusChanged()",
                                                    "signal pushToTalkChanged(bool)",
                                                    "signal connectingChanged(bool)",
                                                    "slot set_voiceHost(QString)",
                                                    "slot set_voiceUsername(QString)",
                                                    "slot set_voicePassword(QString)",
                                                    "slot set_pushToTalkMode(bool)",
                                                    "slot set_voiceUseSSL(bool)",
                                                    "slot set_voicePriority(int)",
                                                    "private slot onConnected()",
                                                    "private slot onDisconnected()",
                                                    "private slot onBinaryMessageReceived(QByteArray)",
                                                    "private slot onWebSocketError(QAbstractSocket::SocketError)",
                                                    "invokable connectToServer()",
                                                    "invokable disconnectFromServer()",
                                                    "invokable startAudioCapture()",
                                                    "invokable stopAudioCapture()",
                                                    "invokable startAudioPlayback()",
                                                    "invokable stopAudioPlayback()",
                                                    "invokable setPushToTalkActive(bool)",
                                                    "invokable keyToString(int)"};
    }

    // Runs once per client row, so a mismatch in one client does not keep the others from being
    // checked.
    void interfaces()
    {
        // The types fetched here have to match the column types declared in interfaces_data()
        // exactly, or QtTest stops the run.
        QFETCH(const QMetaObject*, meta);
        QFETCH(QStringList, properties);
        QFETCH(QStringList, methods);
        // The fetched variables hide the helpers of the same name, which is why the calls are
        // qualified with the class. QCOMPARE on string lists names the first index that differs,
        // and two swapped entries fail just like a missing one. It also returns from the function
        // on failure, so the methods are compared only once the properties agree.
        QCOMPARE(TstClientInterfaces::properties(*meta), properties);
        QCOMPARE(TstClientInterfaces::methods(*meta), methods);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file; it
// has to come after the class definition.
VIRELOOP_TEST_MAIN_CORE(TstClientInterfaces)
#include "tst_clientinterfaces.moc"
