// The application shell's root methods: see shellmethods.h.
#include "notation/shellmethods.h"

#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "os/input.h"
#include "platform/mainloop.h"
#include "rows/recdef.h"
#include "rows/qlist.h"
#include "values/fldval.h"

// Answers three root methods in one shape: false leaves the question to the caller, true means the
// call was handled and the number in result tells the outcome.
bool ROOTsucceed(bool askedOfName, notationparams&, fldval& result)
{
    if (askedOfName)
        return false;
    result.setLong(1);
    return true;
}

bool ROOTgetPrinterList(bool askedOfName, notationparams& params, fldval& result)
{
    if (askedOfName)
        return false;
    // Set before the checks, so that both early returns answer 1; only a call that reaches the end
    // replaces it with 0.
    result.setLong(1);
    if (params.count() < 1)
        return true;
    fldvalbuf value;
    params.get(1, value);
    qlist* list = value.type() == fftList ? value.getList(false, false, false) : nullptr;
    if (!list)
        return true;
    if (list->colCnt() == 0) {
        fftdesc type;
        type.type = fftChar;
        type.subtype = 0;
        type.length = 255;
        list->addColumn(nullptr, type);
    }
    // Without a listPrinters service the list is emptied instead, and the call still ends with 0.
    if (const auto& fill = NOTserviceTable().listPrinters)
        fill(*list);
    else
        list->setRowCount(0, true);
    // A list variable gets the filled list; a list given as a value is filled where it stands.
    NOTassignToParameter(params, 1, value);
    result.setLong(0);
    return true;
}

bool ROOTflashFrame(bool askedOfName, notationparams&, fldval& result)
{
    if (askedOfName)
        return false;
    if (!os::appIsActive())
        APPflash();
    result.setLong(1);
    return true;
}
