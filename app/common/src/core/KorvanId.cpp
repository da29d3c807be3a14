/*
 * Debug text of an identifier; the device, event, string and reserved bits are left out.
 */
#include "KorvanId.h"

QDebug operator<<(QDebug debug, KorvanId id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "(baseID=" << id.baseId() << ", index=" << id.index() << ", user=" << id.user()
                    << ", version=" << id.version() << ')';
    return debug;
}
