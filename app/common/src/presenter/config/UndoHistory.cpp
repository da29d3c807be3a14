/*
 * Stores edits per tag as two stacks, newest last, and moves entries between them when the user
 * steps back or forward. New edits and group markers go on the undo stack; a step pops from one
 * stack, pushes onto the other and replays the entry through the caller's functions. Path
 * rewriting and dropping run over both stacks of every tag, so a later step still reaches the
 * element it was recorded for.
 */
#include "UndoHistory.h"

#include <QtDebug>

void UndoHistory::record(const QString& tag, const UndoEntry& entry)
{
    m_undo[tag].append(entry);
    m_redo[tag].clear();
}

void UndoHistory::mark(const QString& tag)
{
    // The same marker opens and closes a group; step tells the two apart by position.
    m_undo[tag].append(UndoEntry::marker());
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void UndoHistory::step(const QString& tag, Direction direction,
                       const std::function<QVariant(const UndoEntry&)>& current,
                       const std::function<void(const UndoEntry&)>& replay)
{
    Lists& source = direction == Undo ? m_undo : m_redo;
    Lists& destination = direction == Undo ? m_redo : m_undo;
    if (source.value(tag).isEmpty())
        return;
    // The lists are looked up afresh after every replay: receivers of the
    // replay's signals may record edits of their own.
    const bool group = source[tag].last().groupMarker;
    if (group) {
        // The closing marker moves first and becomes the opening one there: undo [M, a, b, M]
        // turns into redo [M, b, a, M].
        destination[tag].append(source[tag].takeLast());
        if (source[tag].isEmpty())
            return;
    }
    for (;;) {
        const UndoEntry entry = source[tag].takeLast();
        if (group && entry.groupMarker) {
            destination[tag].append(entry);
            return;
        }
        UndoEntry replayed = entry;
        if (entry.cmd == ConfigurationCommand::Edit)
            replayed.value = current(entry);
        // Moved before the replay, with the value read before the replay overwrites it.
        destination[tag].append(replayed);
        qInfo() << "Undo/Redo" << entry.cmd << entry.path << entry.value;
        replay(entry);
        if (!group || source.value(tag).isEmpty())
            return;
    }
}

void UndoHistory::remap(ConfigTypes::ConfigType type, const QString& listPath, const std::function<int(int)>& map)
{
    const QString prefix = listPath + QLatin1Char('[');
    for (Lists* lists : {&m_undo, &m_redo}) {
        for (QList<UndoEntry>& list : *lists) {
            for (auto it = list.begin(); it != list.end();) {
                if (it->groupMarker || it->type != type || !it->path.startsWith(prefix)) {
                    ++it;
                    continue;
                }
                const qsizetype close = it->path.indexOf(QLatin1Char(']'), prefix.size());
                bool ok = false;
                const int index = close < 0 ? 0 : it->path.mid(prefix.size(), close - prefix.size()).toInt(&ok);
                if (!ok) {
                    ++it;
                    continue;
                }
                const int mapped = map(index);
                // erase already returns the next entry, so the iterator is not advanced again.
                if (mapped < 0) {
                    it = list.erase(it);
                    continue;
                }
                // The tail starts at the bracket: with 3 mapped to 2, "rows[3].x" becomes
                // "rows[2].x".
                it->path = prefix + QString::number(mapped) + it->path.mid(close);
                ++it;
            }
        }
    }
}

void UndoHistory::dropBelow(ConfigTypes::ConfigType type, const QString& messagePath)
{
    const auto below = [&messagePath](const QString& recorded) {
        return messagePath.isEmpty() || recorded == messagePath || recorded.startsWith(messagePath + QLatin1Char('.'))
            || recorded.startsWith(messagePath + QLatin1Char('['));
    };
    for (Lists* lists : {&m_undo, &m_redo}) {
        // Markers stay, so groups remain paired even when emptied.
        for (QList<UndoEntry>& list : *lists)
            list.removeIf([&](const UndoEntry& e) { return !e.groupMarker && e.type == type && below(e.path); });
    }
}
