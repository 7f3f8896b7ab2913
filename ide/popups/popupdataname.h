// ide/popups/popupdataname: the data name editor of the inspector (the subtype of an object variable or
// column, a class's superclass). It opens the shared object class chooser on the property's
// current name; the name chosen there comes back to one hidden receiver field, which assigns it
// to the property the chooser was opened for.
#pragma once

#include <cstdint>

#include "fields/field.h"
#include "ide/popups/popupeditors.h"

class PRPgrid;

// The superclass property: its chooser offers no sub-objects.
inline constexpr int POPsuperclassProperty = 883;
// The property that names the inspected object (its class, for a class).
inline constexpr int POPnameProperty = 1;
// The class kind of object classes.
inline constexpr int POPobjectClassKind = 11;

// The one receiver of the chooser's answers (message 1025, code 1, the name).
class fldnamereceiver : public fldbasic {
public:
    using fldbasic::fldbasic;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    int16_t propertyId = 0;
    PRPgrid* inspector = nullptr;
};

// The receiver, made on first use.
fldnamereceiver& POPnameReceiver();

// Opens the chooser at the record's corner and answers its window; nothing opens (0) without a
// library.
intptr_t POPdataNameFactory(qpropedit& record);
