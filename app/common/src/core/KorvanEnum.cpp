/*
 * Debug text of the decoded fields; the reserved bits are not shown.
 */
#include "KorvanEnum.h"

QDebug operator<<(QDebug debug, KorvanEnum id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "KorvanEnum(id=" << id.enumId() << ", user=" << id.user() << ')';
    return debug;
}
