// What the field layer asks of the layers above it (window instances, list and table fields, the
// design editor). Each member names the folder that provides it and what the field layer does
// while it is empty: the layer is not there, and the fields behave as they would without it.
#pragma once

#include <cstdint>
#include <functional>

class fldbasic;
class fldwindow;

struct FLDservices {
    // windows/: a window instance finishes entering data (accept, or cancel; with Ctrl held).
    // Empty: nothing waits for entered data.
    std::function<void(bool accept, bool ctrl)> finishEnterData{};
    // windows/: whether the window field's instance may close now; a close refused here stays
    // open. Empty: every window may close.
    std::function<bool(fldwindow* window)> instanceCanClose{};
    // listfields/: a table field asked for the next focusable field after a child (none: start).
    // Empty: tables give no field and never stop the search.
    std::function<fldbasic*(fldbasic* table, fldbasic* after, bool forward, bool& stop)> tableNextField{};
    // library/ preferences by library: whether the library sends mouse (1), right-mouse (2), key
    // (3) or enable-and-show (4) events to methods. Empty: only the window and field settings count.
    std::function<bool(void* library, int which)> libraryEvents{};
    // windows/ design editor: a mouse-down on a field in design mode; true when it took it.
    // Empty: design mode takes no clicks.
    std::function<bool(fldbasic* field, uint32_t win, uint32_t message)> designMouseDown{};
    // windows/: the data-entry state of a window field (0 not entering, 1 entering data, 2
    // restricted entry) and its second entry flag. Empty: no window is entering data (0).
    std::function<int32_t(fldbasic* window, bool& secondFlag)> windowEntryState{};
};

const FLDservices& FLDserviceTable();
void FLDsetServices(FLDservices services);

// Fills the members of the layers below that the field layer provides (fields/provides.cpp).
void FLDprovideServices();
