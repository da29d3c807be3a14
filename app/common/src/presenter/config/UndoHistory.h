#pragma once

#include "ConfigType.h"
#include "UndoEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

/// \brief The undo and redo lists of the configuration documents, one pair per undo tag.
///
/// Recorded paths carry element numbers; after a structural change of a list
/// the history keeps them on the element they were recorded for, and drops
/// the entries below a replaced message.
class UndoHistory
{
public:
    enum Direction { Undo, Redo };

    // Records an edit on the undo list of `tag` and clears its redo list.
    void record(const QString& tag, const UndoEntry& entry);
    // Opens or closes a group on the undo list of `tag`.
    void mark(const QString& tag);
    void clear();

    // Takes the last entry (or the last group) of the `direction` list of
    // `tag` and moves it to the other list. Each entry is moved with the value
    // `current` gives (the value to restore in turn), then `replay` runs it.
    void step(const QString& tag, Direction direction, const std::function<QVariant(const UndoEntry&)>& current,
              const std::function<void(const UndoEntry&)>& replay);

    // Keeps recorded paths on the element they were recorded for after a
    // structural change of the list at listPath (normalised): `map` gives
    // each old element number its new one, or -1 when the element is gone.
    void remap(ConfigTypes::ConfigType type, const QString& listPath, const std::function<int(int)>& map);
    // Drops the recorded entries at or below messagePath (normalised; empty
    // for the whole document).
    void dropBelow(ConfigTypes::ConfigType type, const QString& messagePath);

private:
    using Lists = QHash<QString, QList<UndoEntry>>;

    Lists m_undo;
    Lists m_redo;
};
