// The kernel's run-time values as the data manager and calculations read them: see
// runtimevalues.h.
#include "exec/runtimevalues.h"

#include "calc/detokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "core/queue.h"
#include "core/thread.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "datafile/dataman.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/failures.h"
#include "exec/methodcall.h"
#include "exec/runtimelists.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

void RTVALtoValue(const RTvalue& v, fldval& out)
{
    switch (v.kind) {
    case RTvalue::kindInteger: out.setLong(v.integer); break;
    case RTvalue::kindNumber: out.setNum(v.number, FVALfloating); break;
    case RTvalue::kindBoolean: out.setBool(v.boolean ? fvbYes : fvbNo, 0); break;
    case RTvalue::kindEmptyNumber: out.setNull(fftNumber, FVALfloating); break;
    case RTvalue::kindText: {
        // A text longer than a short string keeps its whole length.
        out.setCharData(v.tag, v.text.data(), int32_t(v.text.size()), 0);
        out.makeOwnCopy();
        break;
    }
    default: out.setEmptyChar(0); break;
    }
}

void RTVALfromValue(fldval& value, RTvalue& out)
{
    switch (FVALbaseType(value.type())) {
    case fftChar: {
        str255 text;
        value.getChar(text);
        out.setText(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())),
                    uint8_t(text.tag()));
        break;
    }
    case fftNumber: out.setNumber(value.getNum()); break;
    case fftBool: out.setBoolean(value.getBool() == fvbYes); break;
    default: out.setInteger(value.getLong()); break;
    }
}

bool RTVALreadHashVar(const RECREF&, int number, fldval& out)
{
    RTvalue v;
    if (!RTgetHashVar(number, v))
        return false;
    RTVALtoValue(v, out);
    return true;
}

bool RTVALwriteHashVar(const RECREF&, int number, fldval& value)
{
    RTvalue v;
    RTVALfromValue(value, v);
    return RTsetHashVar(number, v);
}

bool RTVALsystemValue(const RECREF&, int number, fldval& out)
{
    if (number == RTLISTcallStack) {
        RTcallStackList(out);
        return true;
    }
    if (number == RTLISTlibraries) {
        RTlibraryList(out);
        return true;
    }
    if (number == RTLISTdesignItems) {
        RTdesignItemList(out);
        return true;
    }
    if (number == RTLISTwindows) {
        RTwindowList(out);
        return true;
    }
    if (number == RTLISTloggedErrors) {
        RTloggedErrorList(out);
        return true;
    }
    RTvalue v;
    if (!RTgetSystemValue(number, v))
        return false;
    RTVALtoValue(v, out);
    return true;
}

bool RTVALrunningLibraryName(strxxx& out)
{
    methodcall* call = EXECrunningCall(CTXthreadContext());
    if (!call || !call->classRef.library)
        return false;
    out = static_cast<tqappfile*>(call->classRef.library)->internalName;
    return true;
}

bool RTVALmainFileName(strxxx& out)
{
    qcontext* context = CTXthreadContext();
    if (!context)
        return false;
    const DATAstate& s = DATAstateOf(*context);
    auto* library = static_cast<tqappfile*>(s.mainFile.context.owner);
    if (!s.hasMainFile() || !library || !APPlibIsOpen(library))
        return false;
    library->getClassName(s.mainFile.getKind(), out);
    return true;
}

bool RTVALmainFileCount(int32_t& out)
{
    qcontext* context = CTXthreadContext();
    if (!context)
        return false;
    const DATAstate& s = DATAstateOf(*context);
    if (!s.hasMainFile())
        return false;
    int state = 0;
    uint32_t records = 0;
    if (DMbindingState(nullptr, s.mainFile, state, records) != 0)
        return false;
    out = int32_t(records);
    return true;
}

bool RTVALrunningMethodPlace(bool withLibrary, strxxx& out)
{
    methodcall* call = EXECrunningCall(CTXthreadContext());
    if (!call)
        return false;
    str255 place;
    CTXmethodPlace(call, place);
    std::string line = "/" + std::to_string(call->lineNumber);
    place.concat(line.data(), int(line.size()), STRtagNeutral);
    if (withLibrary) {
        str255 library;
        if (RTVALrunningLibraryName(library) && !library.isEmpty()) {
            library.concat('.', STRtagNeutral);
            library.concat(place);
            place = library;
        }
    }
    out = place;
    return true;
}

bool RTVALcurrentSearchText(strxxx& out)
{
    qcontext* context = CTXthreadContext();
    if (!context)
        return false;
    const DATAstate& s = DATAstateOf(*context);
    if (s.searchCalc.empty())
        return false;
    handle text;
    CALCtextOut shown(text);
    RECREF ctx;
    if (methodcall* call = EXECrunningCall(context))
        ctx = call->contextRecord;
    if (!TOKdetokenizeItem(ctx, s.searchCalcKind, s.searchCalc.data(), int32_t(s.searchCalc.size()), shown))
        return false;
    out.set(reinterpret_cast<const char*>(text.data()), int(std::min<int32_t>(shown.textLength(), 255)),
            STRtagInternal);
    return true;
}

int32_t RTVALwaitingMethodCalls()
{
    int32_t count = 0;
    auto countIn = [&count](const qeventqueue* queue) {
        for (const qevent* e = queue ? queue->head() : nullptr; e; e = e->next)
            if (e->kind == EVTkindMethodCall && !e->cancelled && !e->isStartedCall())
                ++count;
    };
    qlockGuard guard;
    countIn(CTXmain());
    countIn(EVTmainQueue());
    return count;
}
