// libFuzzer target: configuration paths and commands as the scenes send them
// (a path may come from a document's own names and indexes). Each input line
// is "<command digit><type digit> <path>=<value>"; every command on any path
// either applies or is refused and logged, and reads answer.
#include "FuzzSupport.h"

#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/config/ProtobufReflection.h"

#include "constants.pb.h"
#include "messages_vireloop.pb.h"

#include <QGuiApplication>

#include <memory>

using Cmd = ConfigurationCommand::Cmd;

namespace {

struct Setup
{
    QGuiApplication& app = fuzz::application<QGuiApplication>();
    ConfigurationPresenter presenter{nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    ConfigurationPresenter& p = setup.presenter;
    auto layout = std::make_shared<api::VireloopClientConfig>();
    auto* group = layout->add_gridgroups();
    group->set_name("Engine");
    group->add_gridviews();
    layout->add_logginggroups();
    p.setBinaryClientConfiguration(layout);
    p.setBinaryConfiguration(std::make_shared<api::VireloopClientConfig>());
    p.clearUndoStack();

    const QStringList lines = QString::fromUtf8(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(0, 16)) {
        if (line.size() < 2)
            continue;
        // File and DBC commands open files named by the value: not from here.
        const auto cmd = Cmd(line.at(0).unicode() % (Cmd::RecursizeOverwrite + 1));
        const auto type = ConfigurationPresenter::ConfigType(line.at(1).unicode() % 4);
        const QString rest = line.mid(2).trimmed();
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        const QString path = eq < 0 ? rest : rest.left(eq);
        const QVariant value = eq < 0 ? QVariant() : QVariant(rest.mid(eq + 1));
        (void)protobufreflection::splitLeaf(path);
        (void)p.read(path, type);
        (void)p.size(path, type);
        (void)p.getPartialConfigSerializedString(path);
        p.modify(cmd, path, value, type);
    }
    p.undo(nullptr);
    p.redo(nullptr);
    p.putConfigOnClipboardAsJson();
    return 0;
}
