// What the external layer asks of the design environment above it: the window in which a
// library's component libraries are chosen.
//
// The start-up fills one EXTservices (in the providing folder's provides.cpp; tests register
// fakes) and registers it with EXTsetServices. A member left empty means that layer is not there.
#pragma once

#include <functional>

class fldbasic;
class tqappfile;

struct EXTservices {
    // From ide/
    // Opens the component library manager of a library, or brings it to the front: 0 or an
    // error. Empty: command 6005 does nothing.
    std::function<int(tqappfile& library)> openLibrariesWindow;
    // The property inspector, when it shows the field, shows it again (notation id 0) or redraws
    // the row of one property. Empty: a component's request leaves the inspector alone.
    std::function<void(fldbasic& field, int notationId)> refreshInspector;
};
void EXTsetServices(EXTservices s);
const EXTservices& EXTserviceTable();
