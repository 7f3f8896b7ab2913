// The computed hash variables: those outside #1 to #60 whose value is the data manager's settings,
// the clock, the thread's error variables, the flag, the current list or the root object's values
// rather than a stored column.
// See dataman.h.
#include <algorithm>

#include "calc/builtins.h"
#include "calc/valueref.h"
#include "core/datestamp.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/dates.h"
#include "values/settings.h"

namespace {

constexpr double pi = 3.141592653589793;

int formatIndex(int n) { return n == DMhashDateFormat ? 0 : n == DMhashTimeFormat ? 1 : 2; }

bool handledNumber(int n)
{
    return n == 61 || n == 62 || n == 63 || (n >= 69 && n <= 110) || (n >= 112 && n <= 230) || n >= 239;
}

qthreadrec* errorRecord() { return THRVrecord(); }

// The run-time hash variables of the flag and of the current list are kept by the root object
// (the flag in the thread record, the current list as a reference).

// The thread's current list (null when it has none), and its reference.
qlist* currentList(FVALREF& ref)
{
    if (!DMgetCurrentListRef(ref))
        return nullptr;
    fldval* v = DMfieldRefPointer(DMcurrentTrans(), ref, false);
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

bool readRunTimeHash(int n, fldval& out)
{
    switch (n) {
    case DMhashFlag: {
        qthreadrec* r = THRVrecord();
        out.setLong(r && r->flag ? 1 : 0);
        return true;
    }
    case DMhashCurrentLine:
    case DMhashLineMaximum:
    case DMhashLineCount:
    case DMhashSelected: {
        FVALREF ref;
        qlist* list = currentList(ref);
        const bool row = list && list->isRow();
        int32_t value = 0;
        if (list && n == DMhashCurrentLine)
            value = row ? 1 : list->curRow();
        else if (list && n == DMhashLineMaximum)
            value = row ? 1 : list->maxRows();
        else if (list && n == DMhashLineCount)
            value = row ? 1 : list->rowCount();
        if (n == DMhashSelected)
            out.setBool(list && !row && list->curRow() >= 1 && list->getRowFlag(list->curRow(), 0) ? fvbYes : fvbNo,
                        0);
        else
            out.setLong(value);
        return true;
    }
    case DMhashListName: {
        FVALREF ref;
        str255 name;
        if (currentList(ref))
            DMgetRefName(ref, name);
        out.setChar(name, 0);
        return true;
    }
    default: return false;
    }
}

bool writeRunTimeHash(int n, fldval& value)
{
    FVALREF ref;
    switch (n) {
    case DMhashFlag:
        if (qthreadrec* r = THRVrecord())
            r->flag = value.getLong() != 0 ? 1 : 0;
        return true;
    case DMhashCurrentLine:
        if (qlist* list = currentList(ref))
            list->setCurRow(value.getLong());
        return true;
    case DMhashLineMaximum:
        if (qlist* list = currentList(ref))
            list->setMaxRows(std::max(value.getLong(), list->rowCount()));
        return true;
    case DMhashSelected:
        if (qlist* list = currentList(ref); list && list->curRow() >= 1)
            list->setRowFlag(list->curRow(), value.getBool() == fvbYes, 0);
        return true;
    default: return false;
    }
}

}  // namespace

bool DMreadHashVar(dmresolver*, const RECREF& ctx, int n, fldval& out)
{
    if (!handledNumber(n))
        return false;
    datestamptype now{};
    switch (n) {
    case DMhashDate:
    case DMhashTime:
        DATEnow(now);
        out.setDate(now, n == DMhashDate ? 1 : 6);
        return true;
    case DMhashDateFormat:
    case DMhashTimeFormat:
    case DMhashStampFormat: {
        // Held compiled; a method reads the text it would assign.
        str255 f;
        FVALdefaultDateFormat(formatIndex(n), f);
        DATEcompileFormat(f, true);
        out.setChar(f, 0);
        return true;
    }
    case DMhashPi: out.setNum(pi, 15); return true;
    case DMhashDigits: out.setLong(FVALdigitsSetting()); return true;
    case DMhashRadians: out.setBool(static_cast<int16_t>(CALCradians() ? 2 : 1), 0); return true;
    case DMhashFraction: out.setNum(CALCfraction(), 15); return true;
    case DMhashTicks: out.setLong(static_cast<int32_t>(TIMEticks())); return true;
    case DMhashErrorCode:
    case DMhashErrorText: {
        // The error variables live in the thread record, which the failing commands and the
        // error reporter write (RTsetErrCode). A reported error keeps its number + 100000 there;
        // methods see the number itself.
        qthreadrec* r = errorRecord();
        if (!r)
            return false;
        if (n == DMhashErrorCode)
            out.setLong(r->errorCode > 100000 ? r->errorCode - 100000 : r->errorCode);
        else
            out.setChar(r->errorText, 0);
        return true;
    }
    case DMhashNull:
    case DMhashNullText: out.setNull(fftChar, 0); return true;
    case DMhashEventField:
    case DMhashSortField:
    case DMhashStoredOnly: return false;
    default: break;
    }
    if (readRunTimeHash(n, out))
        return true;
    const auto& get = DMserviceTable().rootGet;
    return get && get(ctx, n, out);
}

bool DMwriteHashVar(crb* hashBuffer, dmresolver*, const RECREF& ctx, int n, fldval& value)
{
    if (!handledNumber(n) || n == DMhashEventField || n == DMhashSortField || n == DMhashStoredOnly)
        return false;
    fldvalbuf converted;
    fldval* v = &value;
    if (hashBuffer) {
        fftdesc type{};
        hashBuffer->getColumnType(nullptr, n, type, false);
        if (FVALbaseType(type.type) != FVALbaseType(value.type())) {
            converted.assign(value);
            converted.makeOwnCopy();
            converted.conv(type.type, type.subtype);
            v = &converted;
        }
    }
    switch (n) {
    case DMhashDateFormat:
    case DMhashTimeFormat:
    case DMhashStampFormat: {
        str255 text;
        v->getChar(text);
        if (text.length() > 80)
            text.setLength(80);
        FVALsetDefaultDateFormat(formatIndex(n), text);
        return true;
    }
    // The settings that number texts, the angle functions and the rate search read.
    case DMhashDigits: FVALsetDigitsSetting(static_cast<int16_t>(std::clamp<int32_t>(v->getLong(), -20, 20))); return true;
    case DMhashRadians: CALCsetRadians(v->getBool() == 2); return true;
    case DMhashFraction: {
        double x = v->getNum();
        if (x > -1 && x < 100)
            CALCsetFraction(x);
        return true;
    }
    case DMhashErrorCode:
    case DMhashErrorText:
        if (qthreadrec* r = errorRecord()) {
            if (n == DMhashErrorCode) {
                r->errorCode = v->getLong();
            } else {
                str255 text;
                v->getChar(text);
                r->errorText = text;
            }
            return true;
        }
        return false;
    case DMhashNull: return true;
    default: break;
    }
    if (writeRunTimeHash(n, *v))
        return true;
    const auto& set = DMserviceTable().rootSet;
    return set && set(ctx, n, *v);
}
