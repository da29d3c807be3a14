// libFuzzer target: any bytes as a DBC file a user opens. Whatever the bytes,
// every message, signal and value table read keeps within the import's
// bounds, and a group read back from its own export has the same layout.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "service/configfiles/DbcFile.h"

namespace {

// Discards Qt's log output, so that a run over many malformed inputs is not slowed down by
// printing it.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

// Returns null when an application already exists, so the pointer means "created here" and not
// "the application".
QCoreApplication* application()
{
    // QCoreApplication keeps a reference to argc and the argv pointer, so all three are static and
    // live as long as the application.
    static int argc = 1;
    static char name[] = "fuzz_dbcfile";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app;
}

// Built once per process. The application is declared first and so exists before the other
// members. Both paths stay the same for the whole process, and each run overwrites its input file.
struct Setup
{
    Setup()
    {
        qInstallMessageHandler(dropMessage);
        input = dir.filePath(QStringLiteral("input.dbc"));
        output = dir.filePath(QStringLiteral("output.dbc"));
    }

    QCoreApplication* app = application();
    QTemporaryDir dir;
    QString input;
    QString output;
};

void check(bool condition)
{
    // Unlike assert, this also stops in builds with NDEBUG, and libFuzzer reports the abort as a
    // crash with the input that caused it.
    if (!condition)
        std::abort();
}

// Frames and signals as the import bounds them.
void checkMessages(const api::CanTxMessageGroup& group)
{
    for (const api::CanTxConfig& message : group.configs()) {
        check(message.length() >= 0 && message.length() <= DbcFile::kMaxMessageLength);
        check(message.canid() >= 0);
        for (const api::SignalConfig& signal : message.signalconfigs()) {
            check(signal.length() >= 1 && signal.length() <= DbcFile::kMaxSignalLength);
            check(signal.bitstart() >= 0 && signal.bitstart() < DbcFile::kMaxFrameBits);
            // A zero factor would map every raw value to the offset, so no physical value could be
            // turned back into a raw one.
            check(std::isfinite(signal.factor()) && signal.factor() != 0 && std::isfinite(signal.offset()));
            // Exactly one of the two is set: a signal with a channel id has no DBC name, and a
            // signal with id 0 must have one.
            check(signal.dbcsignalname().empty() == (signal.channelid() != 0));
        }
    }
}

// Scaling that ten written digits carry back without overflow.
bool writable(const api::CanTxMessageGroup& group)
{
    for (const api::CanTxConfig& message : group.configs())
        for (const api::SignalConfig& signal : message.signalconfigs()) {
            // The limits keep clear of the ends of double's range. The largest double, about
            // 1.79769313486e308, rounds to 1.797693135e308 at ten digits, which reads back as
            // infinity.
            const double f = std::abs(signal.factor());
            if (f < 1e-300 || f > 1e300 || std::abs(signal.offset()) > 1e300)
                return false;
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    QFile file(setup.input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closing flushes the buffered bytes; the imports below open the file by its path and could
    // otherwise see only part of it.
    file.close();

    const QList<api::CanTxConfig> messages = DbcFile::parseMessages(setup.input, nullptr);
    const auto rx = DbcFile::importRxGroup(setup.input, nullptr, {});
    const auto tx = DbcFile::importTxGroup(setup.input, nullptr, {});
    // Both groups are absent exactly when no message was parsed. This also allows rx to be
    // dereferenced below once tx is known to be set.
    check(!rx == messages.isEmpty() && !tx == messages.isEmpty());

    const api::UserEnums enums = DbcFile::importEnums(setup.input, 1);
    for (int i = 0; i < enums.enums_size(); ++i) {
        // Ids run without gaps from the 1 passed above: the third table, at index 2, must have id
        // 3.
        check(enums.enums(i).id() == quint32(i + 1));
        check(enums.enums(i).values_size() > 0);
    }

    if (!tx)
        return 0;
    checkMessages(*tx);
    check(tx->configs_size() == rx->configs_size());
    if (!writable(*tx))
        return 0;
    check(DbcFile::exportTxGroup(*tx, QUrl::fromLocalFile(setup.output).toString(), nullptr));
    const auto again = DbcFile::importTxGroup(setup.output, nullptr, {});
    check(again && again->configs_size() == tx->configs_size());
    // Messages and signals are paired by index, so the round trip must keep their order too.
    // Factor and offset are left out because writing them in decimal may round them.
    for (int m = 0; m < tx->configs_size(); ++m) {
        const api::CanTxConfig& a = tx->configs(m);
        const api::CanTxConfig& b = again->configs(m);
        check(a.canid() == b.canid() && a.extendedid() == b.extendedid() && a.length() == b.length());
        check(a.signalconfigs_size() == b.signalconfigs_size());
        for (int s = 0; s < a.signalconfigs_size(); ++s) {
            const api::SignalConfig& x = a.signalconfigs(s);
            const api::SignalConfig& y = b.signalconfigs(s);
            check(x.bitstart() == y.bitstart() && x.length() == y.length() && x.endianness() == y.endianness()
                  && x.issigned() == y.issigned());
        }
    }
    return 0;
}
