// The notification of the design environment's value windows: see designnotify.h.
#include "core/designnotify.h"

#include "core/services.h"

void VVWnotifyWindows(fldbasic* skip, int32_t code, void* data, int32_t argument)
{
    const SVCruntime& s = SVCserviceTable().runtime;
    if (!s.nextWindowObject || !s.windowId || !s.rootField || !s.broadcast)
        return;
    for (void* w = s.nextWindowObject(nullptr); w; w = s.nextWindowObject(w)) {
        fldbasic* root = s.rootField(w);
        const int32_t id = s.windowId(w);
        if (!root || (id != VVWmethodEditor && id != VVWreferenceViewer && id != VVWvalueViewer))
            continue;
        if (skip && root == skip)
            continue;
        s.broadcast(root, code, data, argument);
    }
}
