// The print destination rows; see popupactions.h.
#include "ide/popupactions.h"

#include "ide/inspectorgrid.h"
#include "print/destination.h"
#include "print/destprepare.h"

namespace {

// Maps a property row to its print destination and prepares that destination at once, announcing
// the property as changed only when the preparation returns true.
constexpr int propertyPageFile = 90, propertyTextFile = 91, propertyDevice = 92;

}  // namespace

int POPprintDestinationOf(int propertyId)
{
    switch (propertyId) {
    case propertyPageFile: return PRDpageFile;
    case propertyTextFile: return PRDtextFile;
    case propertyDevice: return PRDdde;
    default: return 0;
    }
}

intptr_t POPprintDestinationAction(qpropedit& record)
{
    const int destination = POPprintDestinationOf(record.propertyId);
    // Any other property maps to 0, which ends the test before PRIOUTprepareOutput is called.
    if (destination && PRIOUTprepareOutput(destination))
        PRPpropertyChanged(record.propertyId, false);
    return 0;
}
