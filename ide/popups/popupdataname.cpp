// The data name editor; see popupdataname.h.
#include "ide/popups/popupdataname.h"

#include <memory>

#include "core/strings.h"
#include "external/objchooser.h"
#include "fields/attributes.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "values/fldval.h"

namespace {

std::unique_ptr<fldnamereceiver>& receiver()
{
    static std::unique_ptr<fldnamereceiver> r;
    return r;
}

std::string textOfValue(fldval& v) { return v.isEmpty() ? std::string() : FLDvalueText(v); }

}  // namespace

// An answer counts only while the inspector that the chooser was opened for is still the current
// one. The stored pointer is compared before it is followed, so an inspector closed in the
// meantime is not touched. The message goes on to the base class in either case.
intptr_t fldnamereceiver::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The chooser's answer: a name chosen (no name: the choice was abandoned).
    if (message == EXTmChooserAnswer && wp == EXTchooserAnswerCode && lp && inspector && inspector == PRPcurrent()) {
        str255 name(*reinterpret_cast<const strxxx*>(lp));
        name.convertCharset(STRtagInternal);
        fldval value;
        FLDsetResultText(value, std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
        if (PRPassignValue(value, *inspector, propertyId, 0, true))
            PRPpropertyChanged(propertyId, false);
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

fldnamereceiver& POPnameReceiver()
{
    // The receiver is kept once made. Opening another chooser only points it at a new property, so
    // a later answer goes to the property asked for last.
    if (!receiver()) {
        FLDCREATE rec;
        rec.init();
        receiver() = std::make_unique<fldnamereceiver>(&rec);
    }
    return *receiver();
}

intptr_t POPdataNameFactory(qpropedit& record)
{
    // The chooser lists the classes of a library: without one there is nothing to choose from.
    if (!record.library)
        return 0;
    const qpropedit& edit = POPcurrentEdit();
    std::string current = edit.value ? textOfValue(*edit.value) : std::string();
    // The inspected class itself is no choice for its own subtype or superclass.
    CLASSREF own;
    const CLASSREF* leaveOut = nullptr;
    if (record.inspector) {
        fldvalbuf name;
        PRPgetValue(name, *record.inspector, POPnameProperty, 0, nullptr);
        int32_t number = 0;
        int kind = 0;
        const std::string text = textOfValue(name);
        // The class is left out only when the inspected name is found in this library and belongs
        // to an object class. Otherwise leaveOut stays null and the chooser offers everything.
        if (!text.empty() &&
            record.library->findClassByName(str255(text.c_str(), STRtagInternal), number, kind, true, true) &&
            kind == POPobjectClassKind) {
            own = CLASSREF{record.library, number};
            leaveOut = &own;
        }
    }
    fldnamereceiver& r = POPnameReceiver();
    // The property and inspector have to be in place before the chooser opens, as its answer
    // carries only the name.
    r.propertyId = record.propertyId;
    r.inspector = record.inspector;
    EXTCOMPchooseObjectClass(record.library, &r, str255(current.c_str(), STRtagInternal), record.x, record.y, leaveOut,
                             false, record.propertyId != POPsuperclassProperty);
    return reinterpret_cast<intptr_t>(EXTCOMPsharedChooser());
}
