// The window commands of the method language: opening, closing and testing window instances.
#include "windows/wincommands.h"

#include <algorithm>
#include <initializer_list>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "core/command.h"
#include "core/errnums.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/services.h"
#include "core/locale.h"
#include "notation/item.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "windows/enterdata.h"
#include "windows/fieldmove.h"
#include "windows/services.h"
#include "windows/subwindow.h"
#include "windows/winfields.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "calc/services.h"
#include "values/fldval.h"
#include "windows/winst.h"
#include "windows/winnums.h"

namespace {

// The field a notation path names, when it is a live field of a window instance that the running
// task may see. The path is only walked: a name that would call a method or calculate a part of
// itself names nothing, since names come from data and lists.
fldbasic* fieldOfPath(const RECREF& ctx, const std::string& name)
{
    if (name.find_first_of("()[]") != std::string::npos)
        return nullptr;
    notationitem* chain = nullptr;
    int32_t stop = int32_t(name.size()), errorStart = 0, errorEnd = 0;
    int error = NOTevaluateText(nullptr, chain, ctx, STRtagInternal, reinterpret_cast<const uint8_t*>(name.data()), 0,
                                stop, nullptr, errorStart, errorEnd, false);
    std::unique_ptr<notationitem> owned(chain);
    if (error || !chain || stop < int32_t(name.size()))
        return nullptr;
    for (notationitem* step = chain; step; step = step->parentLink())
        if (step->kind() == NOTkindCall || step->kind() == NOTkindComputedName)
            return nullptr;
    notationitem* resolved = nullptr;
    bool ok = NOTresolveChain(chain, ctx, resolved, false);
    std::unique_ptr<notationitem> result(resolved);
    fldbasic* field = ok ? NOTgetItemField(resolved) : nullptr;
    fldwininst* w = field ? WINSTof(FLDgetTopParent(field)) : nullptr;
    wininst* i = w ? w->windowInstance() : nullptr;
    if (!i || w->closed || INSTisHiddenFromTask(i, true))
        return nullptr;
    return field;
}

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

appinst* runningTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string{} : s.substr(a, b - a + 1);
}

// The place of the last "/" that is not part of a "//" (npos: none).
size_t lastSingleSlash(const std::string& s)
{
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '/')
            continue;
        bool doubled = (i > 0 && s[i - 1] == '/') || (i + 1 < s.size() && s[i + 1] == '/');
        if (!doubled)
            return i;
        while (i > 0 && s[i - 1] == '/')
            --i;
    }
    return std::string::npos;
}

// A window class of the context's library (or a library named before the separator).
int findWindowClass(const RECREF& ctx, const std::string& name, CLASSREF& out)
{
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    int kind = 0;
    if (!CLASSREF::findByName(out, text, static_cast<tqappfile*>(ctx.owner), false, &kind) ||
        (kind != WRclassWindow && kind != WRclassRemote))
        return WINcmdErrNoWindowClass;
    return 0;
}

// The window a command names: an open instance of the name, else the instance named like the
// window class of that name.
fldwininst* windowNamed(const RECREF& ctx, const std::string& name)
{
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    if (fldwininst* w = WINSTfindByName(text))
        return w;
    CLASSREF cls;
    if (findWindowClass(ctx, name, cls) == 0) {
        str255 className;
        cls.library->getClassName(cls.number, className);
        return WINSTfindByName(className);
    }
    return nullptr;
}

std::string textOf(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

// A calculation that is one field or variable and nothing else: the field (else false).
bool singleField(const RECREF& ctx, const uint8_t* tokens, int32_t offset, int32_t size, FVALREF& out)
{
    out.reset(ctx);
    uint8_t first = tokens[offset];
    if (first != TOKpath && first != TOKlongRef && first < 0x80)
        return false;
    int32_t end = offset + size;
    if (!out.readTokens(ctx, tokens, offset, end) || end != offset + size) {
        out.reset(ctx);
        return false;
    }
    return true;
}

// The calculations after the window's name, evaluated: the construct's parameters, and in refs
// the field each one names when it is a single field (a field-reference parameter of the
// construct refers to it). The name of a kind-63 parameter carries an option byte its length
// does not count.
int constructValues(seqnrec& line, const RECREF& ctx, std::vector<fldval>& out, std::vector<FVALREF>& refs)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0 || !SEQisNameKind(kind))
        return 0;
    const int count = TOKitemCount(data, length);
    std::vector<fldval> values(size_t(std::max(count - 1, 0)));
    std::vector<FVALREF> named(values.size());
    for (int n = 2; n <= count; ++n) {
        int itemKind = 0;
        int32_t offset = 0, size = 0;
        fldval& value = values[size_t(n - 2)];
        if (!TOKgetItem(n, data, length, kind == 63, false, itemKind, offset, size) || size <= 0) {
            value.setEmptyChar(0);
            named[size_t(n - 2)].reset(ctx);
            continue;
        }
        if (int error = DMevalCalc(ctx, itemKind, data + offset, size, CALCasProduced, 255, value))
            return error;
        value.makeOwnCopy();
        singleField(ctx, data, offset, size, named[size_t(n - 2)]);
    }
    out.swap(values);
    refs.swap(named);
    return 0;
}

int openWindow(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return WINcmdErrNotMainContext;
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    std::string text = textOf(parameter);
    WINSTposition position;
    WINSTparseSuffixes(text, position);
    std::string className = text, instanceName;
    if (size_t slash = lastSingleSlash(text); slash != std::string::npos) {
        className = trimmed(text.substr(0, slash));
        instanceName = trimmed(text.substr(slash + 1));
    }
    className = trimmed(className);
    CLASSREF cls;
    if (int error = findWindowClass(ctx, className, cls))
        return error;
    str255 name;
    name.set(instanceName.data(), int(instanceName.size()), STRtagInternal);
    std::vector<fldval> values;
    std::vector<FVALREF> refs;
    if (int error = constructValues(line, ctx, values, refs))
        return error;
    fldwininst* made = nullptr;
    INSTconstructRefs passing(values.empty() ? nullptr : values.data(), int(values.size()), refs.data());
    int answer = WINSTopen(&ctx, WINSTcommandOpen, cls, name, position, values.empty() ? nullptr : values.data(),
                           values.empty() ? INSTnoParameters : int(values.size()), made);
    setFlag(context, answer <= 1 && made);
    if (answer > 1 || !made)
        return answer;
    // Inside a reversible block the window closes again when the method ends; a failure to note
    // that leaves the window open and is the command's error.
    uint32_t serial = made->serialNumber;
    return DATAsaveUndo(ctx, context, WINcmdOpen, [made, serial](qcontext&) {
        if (FLDisSame(made, serial) && WINSTclose(made, true, true, runningTask(), false))
            XWNDredrawAll();
    });
}

int closeWindow(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    fldwininst* w = windowNamed(ctx, trimmed(textOf(parameter)));
    if (line.command() == WINcmdTestOpen) {
        setFlag(context, w != nullptr);
        return 0;
    }
    setFlag(context, false);
    if (w && WINSTclose(w, true, true, runningTask(), false)) {
        XWNDredrawAll();
        WINSTqueueAfterClose(&context);
        setFlag(context, true);
    }
    return 0;
}

int closeTopWindow(seqnrec&, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    fldwininst* w = WINSTtopInstance(&ctx);
    if (w && WINSTclose(w, true, true, runningTask(), false)) {
        XWNDredrawAll();
        setFlag(context, true);
    }
    return 0;
}

// Closes every window instance but one (none: all), from the front of the window list again after
// every close: a refusal moves on to the next window. Whether any closed.
bool closeWindowsBut(fldwininst* keep)
{
    bool any = false;
    for (bool closed = true; closed;) {
        closed = false;
        for (xwnd* o = nullptr; XWNDnextWindow(o);) {
            fldwininst* w = WINSTof(o->rootField);
            if (!w || w == keep || w->closed)
                continue;
            if (WINSTclose(w, true, true, runningTask(), true)) {
                any = closed = true;
                break;
            }
        }
    }
    if (any)
        XWNDfreePending();
    XWNDredrawAll();
    return any;
}

int closeAllWindows(seqnrec&, RECREF&, qcontext& context)
{
    const bool any = closeWindowsBut(nullptr);
    if (any)
        WINSTqueueAfterClose(&context);
    setFlag(context, any);
    return 0;
}

// Show, minimise or maximise an open window instance of the name (1824 to 1826).
int showWindow(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return WINcmdErrNotMainContext;
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    std::string text = trimmed(textOf(parameter));
    str255 name;
    name.set(text.data(), int(text.size()), STRtagInternal);
    CLASSREF none;
    fldwininst* shown = nullptr;
    int answer = WINSTopen(&ctx, line.command(), none, name, WINSTposition{}, nullptr, INSTnoParameters, shown);
    setFlag(context, answer <= 1 && shown);
    return answer == 1 ? 0 : answer;
}

// The top window's title: the line's text becomes its title calculation and its text the title.
int setTitle(seqnrec& line, RECREF& ctx, qcontext& context)
{
    fldwininst* w = WINSTtopInstance(&ctx);
    if (!w)
        return WINcmdErrNoWindow;
    setFlag(context, false);
    wininst* i = w->windowInstance();
    if (!i || INSTisHiddenFromTask(i, true))
        return 0;
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    // A calculation whose stored form does not fit is refused whole, never cut.
    if (length > WRmaxTitleBytes)
        return WINcmdErrTitleTooLong;
    // Inside a reversible block the old title comes back when the method ends.
    uint32_t serial = w->serialNumber;
    std::string old;
    WINSTtitleCalc(w, old);
    if (int error = DATAsaveUndo(ctx, context, WINcmdSetTitle, [w, serial, old](qcontext&) {
            if (FLDisSame(w, serial))
                WINSTsetTitleCalc(w, old, true);
        }))
        return error;
    WINSTsetTitleCalc(w, data ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string(), true);
    setFlag(context, true);
    return 0;
}

// Closes every window but the calling method's own (15).
int closeOtherWindows(seqnrec&, RECREF& ctx, qcontext& context)
{
    setFlag(context, closeWindowsBut(WINSTtopInstance(&ctx)));
    return 0;
}

// Whether the field or a container above it has its own hidden (disabled) setting.
bool hasSetting(fldbasic* f, uint8_t bit)
{
    return bit == FLDtOwnHidden ? FLDinheritedHidden(f) : FLDinheritedDisabled(f);
}

// Sets or clears a field's own hidden or disabled setting, and its window follows what it and the
// containers above it ask for.
void applySetting(fldbasic* f, uint8_t bit, bool set)
{
    f->settingFlags = uint8_t(set ? f->settingFlags | bit : f->settingFlags & ~bit);
    if (bit == FLDtOwnHidden)
        FLDshowWindow(f, !hasSetting(f, FLDtOwnHidden));
    else
        FLDenable(f, !hasSetting(f, FLDtOwnDisabled));
    // What the window's data-entry mode allows the field follows the new setting.
    f->updateState();
}

// The names of a name-list parameter: a count, then per name its kind, length and bytes (kind 0 a
// name as written, another kind a calculation whose text is the name).
int nameList(seqnrec& line, const RECREF& ctx, std::vector<std::string>& out)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (!data || length < 1)
        return 0;
    int count = data[0];
    int32_t at = 1;
    for (int i = 0; i < count && at + 2 <= length; ++i) {
        int itemKind = data[at];
        int32_t n = data[at + 1];
        at += 2;
        if (at + n > length)
            break;
        std::string name;
        if (itemKind == 0) {
            name = trimmed(std::string(reinterpret_cast<const char*>(data + at), size_t(n)));
        } else {
            fldval value;
            if (int error = DMevalCalc(ctx, itemKind, data + at, n, fftChar, 255, value))
                return error;
            str255 text;
            value.getChar(text);
            name = trimmed(textOf(text));
        }
        if (int error = WINSTforEachListedName(ctx, name, out))
            return error;
        at += n;
    }
    return 0;
}

}  // namespace

int WINSTforEachListedName(const RECREF& ctx, const std::string& name, std::vector<std::string>& out)
{
    if (name.size() < 2 || name[0] != '^') {
        out.push_back(name);
        return 0;
    }
    // A name that reads as no list stays the name it is, which names no field.
    FVALREF ref;
    const str255 variable(name.substr(1).c_str(), STRtagInternal);
    fldval value;
    if (!DMresolveName(ctx, variable, ref, false) || ref.isNull() || !CALCdataOps().read) {
        out.push_back(name);
        return 0;
    }
    CALCdataOps().read(DMcurrentTrans(), ref, value);
    qlist* list = value.type() == fftList ? value.getList(false, true, false) : nullptr;
    if (!list) {
        out.push_back(name);
        return 0;
    }
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        str255 cell;
        if (fldval* v = list->getColValRef(row, 1, false))
            v->getChar(cell);
        cell.convertCharset(STRtagInternal);
        out.push_back(trimmed(textOf(cell)));
    }
    return 0;
}

namespace {

// Hide, show, enable or disable the fields a list of names gives (464, 465, 459, 466).
int changeFields(seqnrec& line, RECREF& ctx, qcontext& context)
{
    std::vector<std::string> names;
    if (int error = nameList(line, ctx, names))
        return error;
    const int command = line.command();
    const bool hiding = command == WINcmdHideFields || command == WINcmdShowFields;
    const uint8_t bit = hiding ? FLDtOwnHidden : FLDtOwnDisabled;
    const bool set = command == WINcmdHideFields || command == WINcmdDisableFields;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        // A name that finds a window rather than a field is left alone.
        str255 asWindow;
        asWindow.set(name.data(), int(name.size()), STRtagInternal);
        if (WINSTfindByName(asWindow))
            continue;
        fldbasic* f = WINSTfindField(ctx, name);
        if (!f)
            return WINcmdErrNoField;
        if (((f->settingFlags & bit) != 0) == set)
            continue;
        applySetting(f, bit, set);
        setFlag(context, true);
        // Inside a reversible block the setting goes back when the method ends (while it still has
        // the value given here). A failure to note that is reported, as the other commands do.
        uint32_t serial = f->serialNumber;
        if (int error = DATAsaveUndo(ctx, context, command, [f, serial, bit, set](qcontext&) {
                if (FLDisSame(f, serial) && ((f->settingFlags & bit) != 0) == set)
                    applySetting(f, bit, !set);
            }))
            return error;
    }
    return 0;
}

// Hide, show, disable or enable the window-level fields from number A to number B of the current
// window (286, 287, 297, 298). Inside a reversible block every field of the range gets its own
// setting back when the method ends, however long the range.
int changeFieldRange(seqnrec& line, RECREF& ctx, qcontext& context)
{
    fldwininst* w = WINSTtopInstance(&ctx);
    if (!w)
        return WINcmdErrNoWindowForRange;
    setFlag(context, false);
    wininst* i = w->windowInstance();
    if (!i || INSTisHiddenFromTask(i, true))
        return 0;
    const int command = line.command();
    const uint8_t bit = command == WINcmdHideRange || command == WINcmdShowRange ? FLDtOwnHidden : FLDtOwnDisabled;
    const bool set = command == WINcmdHideRange || command == WINcmdDisableRange;
    int32_t count = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        count = std::max(count, f->number);
    int32_t first = std::max(line.getParamLong(ctx), 1);
    int32_t last = std::min({line.getParamLongB(ctx), count, WRsecondBase});
    struct kept {
        fldbasic* field;
        uint32_t serial;
        bool own;
    };
    std::vector<kept> before;
    for (int32_t n = first; n <= last; ++n) {
        auto* f = SUBWINfieldOfNumber(w, n);
        if (!f)
            break;
        before.push_back({f, f->serialNumber, (f->settingFlags & bit) != 0});
        if (hasSetting(f, bit) != set)
            applySetting(f, bit, set);
    }
    setFlag(context, true);
    return DATAsaveUndo(ctx, context, command, [before, bit](qcontext&) {
        for (const kept& k : before)
            if (FLDisSame(k.field, k.serial) && ((k.field->settingFlags & bit) != 0) != k.own)
                applySetting(k.field, bit, k.own);
    });
}

// Whether a field exists and neither it nor a container above it is disabled (246) or hidden (247).
int testField(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    fldbasic* f = WINSTfindField(ctx, trimmed(textOf(parameter)));
    uint8_t bit = line.command() == WINcmdTestEnabled ? FLDtOwnDisabled : FLDtOwnHidden;
    setFlag(context, f && !hasSetting(f, bit));
    return 0;
}

// Redraws the windows and fields a list of names gives (the current window without names): each
// is refreshed from its data; with the option each window is painted at once. The flag says
// whether any was found.
int redrawFields(seqnrec& line, RECREF& ctx, qcontext& context)
{
    std::vector<std::string> names;
    if (int error = nameList(line, ctx, names))
        return error;
    const bool now = line.hasOption(1);
    bool found = false;
    xwnd* painted = nullptr;
    auto paint = [&](xwnd* o) {
        if (now && painted && painted != o)
            XWNDredraw(painted);
        painted = o;
    };
    if (names.empty()) {
        if (fldwininst* w = WINSTtopInstance(&ctx)) {
            SUBWINrefreshChildren(true, w);
            paint(w->frame());
            found = true;
        }
    }
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        str255 asWindow;
        asWindow.set(name.data(), int(name.size()), STRtagInternal);
        if (fldwininst* w = WINSTfindByName(asWindow)) {
            SUBWINrefreshChildren(true, w);
            paint(w->frame());
            found = true;
        } else if (fldbasic* f = WINSTfindField(ctx, name)) {
            f->refreshData(true);
            f->invalidateRect(nullptr);
            fldwininst* w = WINSTof(FLDgetTopParent(f));
            paint(w ? w->frame() : nullptr);
            found = true;
        }
    }
    if (now && painted)
        XWNDredraw(painted);
    setFlag(context, found);
    return 0;
}

// The window instances a refresh command chooses: every one with the option, else the top one.
std::vector<fldwininst*> chosenWindows(seqnrec& line, RECREF& ctx)
{
    std::vector<fldwininst*> out;
    if (!line.hasOption(1)) {
        if (fldwininst* w = WINSTtopInstance(&ctx))
            out.push_back(w);
        return out;
    }
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed && w->windowInstance())
            out.push_back(w);
    return out;
}

// Refreshes the window instances from their data: every one with the option, else the top one
// (220).
int refreshWindows(seqnrec& line, RECREF& ctx, qcontext&)
{
    for (fldwininst* w : chosenWindows(line, ctx))
        SUBWINrefreshChildren(true, w);
    return 0;
}

// Refreshes the fields from number A (0: 1) to number B of the current window (221); a field that
// is not there ends the range.
int refreshFieldRange(seqnrec& line, RECREF& ctx, qcontext&)
{
    fldwininst* w = WINSTtopInstance(&ctx);
    if (!w)
        return WINcmdErrNoWindowToRefresh;
    int32_t count = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (f->number <= WRmaxWindowRows)
            count = std::max(count, f->number);
    const int32_t first = std::max(line.getParamLong(ctx), 1);
    const int32_t last = std::min({line.getParamLongB(ctx), count, WRsecondBase});
    for (int32_t n = first; n <= last; ++n) {
        auto* f = SUBWINfieldOfNumber(w, n);
        if (!f)
            break;
        f->refreshData(true);
    }
    return 0;
}

// The hash variables are one kind, whatever their number range.
int32_t refreshKind(int32_t kind) { return REFisColumnKind(kind) ? REFkindHash : kind; }

// Whether a number lies in a range of references; a range of hash variables that starts above
// #60 and ends at #60 or below runs to the end and on from #1.
bool inRange(int32_t kind, int32_t n, int32_t low, int32_t high)
{
    if (kind == REFkindHash && low > WINhashWrapAt && high <= WINhashWrapAt)
        return (n >= low && n <= WINhashLast) || (n >= 1 && n <= high);
    return n >= low && n <= high;
}

// Refreshes, with redraw, the fields of the chosen windows whose data lies in the range of
// references A to B (B: A when not given) of one kind (222).
int refreshDataRange(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF low, high;
    line.getParamRef(ctx, low);
    line.getParamRefB(ctx, high);
    // One reference given is the whole range.
    auto absent = [](const FVALREF& r) { return r.getKind() == 0 && r.getNumber() == 0; };
    if (absent(high))
        high = low;
    else if (absent(low))
        low = high;
    const int32_t kind = refreshKind(low.getKind());
    if (kind != refreshKind(high.getKind()) || low.extra != high.extra)
        return WINcmdErrKindsDiffer;
    for (fldwininst* w : chosenWindows(line, ctx))
        for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
            auto* entry = dynamic_cast<flded*>(f);
            if (!entry || refreshKind(entry->dataRef.getKind()) != kind || entry->dataRef.extra != low.extra)
                continue;
            if (inRange(kind, entry->dataRef.getNumber(), low.getNumber(), high.getNumber()))
                f->refreshData(true);
        }
    return 0;
}

// Refreshes the list fields of the chosen windows (223): with option 2 every list field, else
// those that show the method's current list; with option 3 they are brought in step with their
// lists, which a refresh from their data does.
int refreshListFields(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF current;
    const bool every = line.hasOption(2);
    const bool haveCurrent = DMgetCurrentListRef(current);
    for (fldwininst* w : chosenWindows(line, ctx))
        for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
            if (!WINSTisListKind(f))
                continue;
            auto* entry = dynamic_cast<flded*>(f);
            if (!every && !(haveCurrent && entry && entry->dataRef.equals(current, false)))
                continue;
            if (line.hasOption(3))
                WINSTresyncListField(f);
            else
                f->refreshData(true);
        }
    return 0;
}

// The window setting byte (option 2) and the top window's own flag (option 1) of command 397.
int setWindowFlags(seqnrec& line, RECREF& ctx, qcontext&)
{
    WINSTwindowSetting() = uint8_t(line.hasOption(2) ? 1 : 0);
    if (fldwininst* w = WINSTtopInstance(&ctx))
        WINSTsetWindowObjectFlag(w, line.hasOption(1));
    return 0;
}

// Sets (86) or clears (88) the main file of the top window; the window's main file becomes the main
// file. A name that names no file class is error 8123; inside a reversible block the window's
// old main file comes back when the method ends.
int windowMainFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    fldwininst* w = WINSTtopInstance(&ctx);
    if (!w)
        return 0;
    wininst* i = w->windowInstance();
    if (!i || INSTisHiddenFromTask(i, true)) {
        setFlag(context, false);
        return 0;
    }
    FVALREF file;
    if (line.command() == WINcmdSetWindowMainFile) {
        str255 name;
        if (int error = line.getParamText(ctx, name))
            return error;
        name.convertCharset(STRtagInternal);
        const std::string text = trimmed(textOf(name));
        if (!text.empty()) {
            str255 plain;
            plain.set(text.data(), int(text.size()), STRtagInternal);
            if (!DATAfileByName(ctx, plain, file) || !REFisFileClassKind(file.getKind()))
                return WINcmdErrNoFileClass;
        }
    }
    uint32_t serial = w->serialNumber;
    if (int error = DATAsaveUndo(ctx, context, line.command(), [w, serial, old = w->mainFile](qcontext& c) {
            if (FLDisSame(w, serial)) {
                w->mainFile = old;
                DATAsetMainFile(DATAstateOf(c), old);
            }
        }))
        return error;
    w->mainFile = file;
    DATAsetMainFile(DATAstateOf(context), file);
    setFlag(context, true);
    return 0;
}

// Prints the contents of the top window as text (1828): the flag says whether it printed.
int printTopWindow(seqnrec&, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    fldwininst* w = WINSTtopInstance(&ctx);
    const auto& print = WINserviceTable().printWindowText;
    if (w && w->frame() && print)
        setFlag(context, print(w->frame()) == 0);
    return 0;
}

}  // namespace

fldbasic* WINSTfindField(const RECREF& ctx, const std::string& name)
{
    if (name.empty())
        return nullptr;
    fldwininst* window = nullptr;
    std::string rest = name;
    // "window" + separator + "field": the field of that window instance; without such a window
    // the whole name is a notation path.
    const char separator = char(LOCchars.nameSeparator);
    if (size_t at = name.find(separator, 1); at != std::string::npos && at + 1 < name.size()) {
        str255 windowName;
        windowName.set(name.data(), int(at), STRtagInternal);
        window = WINSTfindByName(windowName);
        if (!window)
            return fieldOfPath(ctx, name);
        rest = name.substr(at + 1);
    }
    fldwininst* in = window ? window : WINSTtopInstance(&ctx);
    if (!in)
        return nullptr;
    if (std::isdigit(static_cast<unsigned char>(rest[0]))) {
        // A field number: digits only, never 0.
        if (rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 5)
            return nullptr;
        int32_t n = std::stoi(rest);
        return n ? SUBWINfieldOfNumber(in, n) : nullptr;
    }
    return static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), in, rest, nullptr, 0));
}

namespace {

// The first field of the window that shows the data; a disabled one is only noted when enabled
// ones are preferred.
fldbasic* fieldShowing(fldwininst* w, const FVALREF& wanted, bool preferEnabled, fldbasic*& disabledOne)
{
    for (fldbasic* f = nullptr; FLDnextInTreeAndParts(w, f);) {
        const FVALREF* shown = f->getDataRef();
        if (!shown || !shown->equals(wanted, false))
            continue;
        if (!preferEnabled || !FLDisDisabled(f))
            return f;
        if (!disabledOne)
            disabledOne = f;
    }
    return nullptr;
}

}  // namespace

namespace {

// The field of the window that shows the data of the name: as the caller reads the name, else as
// the window's own methods read it (a task names a window's instance variable so).
fldbasic* fieldNamed(fldwininst* w, const RECREF& ctx, const str255& name, bool preferEnabled, fldbasic*& disabledOne)
{
    FVALREF wanted;
    if (DMresolveName(ctx, name, wanted, false) && !wanted.isNull())
        if (fldbasic* f = fieldShowing(w, wanted, preferEnabled, disabledOne))
            return f;
    wininst* i = w->windowInstance();
    FVALREF own;
    if (!i || !DMresolveName(i->levelContext, name, own, false) || own.isNull() || own.equals(wanted, false))
        return nullptr;
    return fieldShowing(w, own, preferEnabled, disabledOne);
}

}  // namespace

fldbasic* WINSTfindFieldGlobal(const RECREF& ctx, const std::string& name, bool firstOnly, bool preferEnabled)
{
    if (name.empty())
        return nullptr;
    fldwininst* current = WINSTtopInstance(&ctx);
    if (std::isdigit(static_cast<unsigned char>(name[0])))
        return current ? WINSTfindField(ctx, name) : nullptr;
    const str255 text(name.c_str(), STRtagInternal);
    fldbasic* disabledOne = nullptr;
    if (current)
        if (fldbasic* f = fieldNamed(current, ctx, text, preferEnabled, disabledOne))
            return f;
    // The other window instances from the front, skipping those hidden from the running task.
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwininst* w = WINSTof(o->rootField);
        wininst* i = w && !w->closed ? w->windowInstance() : nullptr;
        if (!i || INSTisHiddenFromTask(i, true))
            continue;
        if (w != current)
            if (fldbasic* f = fieldNamed(w, ctx, text, preferEnabled, disabledOne))
                return f;
        if (firstOnly)
            break;
    }
    return disabledOne;
}

bool WINSTisListKind(const fldbasic* f)
{
    static const int32_t kinds[] = {1038, 1041, 1043, 1046, 1056, 1082};
    return f && std::find(std::begin(kinds), std::end(kinds), f->kind) != std::end(kinds);
}

void WINSTresyncListField(fldbasic* f)
{
    if (f)
        f->refreshData(true);
}

void WINSTsetWindowObjectFlag(fldwininst* w, bool flag)
{
    if (w)
        w->objectFlag = flag;
}

uint8_t& WINSTwindowSetting()
{
    static uint8_t setting = 0;
    return setting;
}

// Queues a window event on the context: a close request (398, also for no window, then the
// pending field work) or an activation (408, only for a window found by name).
int WINSTwindowEventCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    const std::string name = trimmed(textOf(parameter));
    fldwininst* w = name.empty() ? nullptr : windowNamed(ctx, name);
    const bool close = line.command() == WINcmdQueueClose;
    // They go where the user's events go: ahead of a data-entry wait, which they may end.
    qevent* events[2] = {};
    if (close && (w || name.empty())) {
        events[0] = new fldevent(FLDevClose, w, nullptr, nullptr, 0, true, 0, nullptr);
    } else if (!close && w) {
        auto* activate = new fldevent(FLDevWindowActivate, w, nullptr, nullptr, 0, true, 0, nullptr);
        activate->value = 2;
        events[0] = activate;
    }
    if (close)
        events[events[0] ? 1 : 0] = new qcmdevent(ACMDdeferredFieldWork);
    context.queueUserEvents(events, events[1] ? 2 : events[0] ? 1 : 0);
    return 0;
}

int WINSTwindowCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case WINcmdCloseAll: return closeAllWindows(line, ctx, context);
    case WINcmdCloseOthers: return closeOtherWindows(line, ctx, context);
    case WINcmdEnterData: return WINSTenterDataCommand(line, ctx, context);
    case WINcmdSetWindowMainFile:
    case WINcmdClearWindowMainFile: return windowMainFile(line, ctx, context);
    case WINcmdOpen: return openWindow(line, ctx, context);
    case WINcmdClose:
    case WINcmdTestOpen: return closeWindow(line, ctx, context);
    case WINcmdCloseTop: return closeTopWindow(line, ctx, context);
    case WINcmdTestEnabled:
    case WINcmdTestShown: return testField(line, ctx, context);
    case WINcmdSetTitle: return setTitle(line, ctx, context);
    case WINcmdSetWindowFlags: return setWindowFlags(line, ctx, context);
    case WINcmdRedrawFields: return redrawFields(line, ctx, context);
    case WINcmdEnableFields:
    case WINcmdHideFields:
    case WINcmdShowFields:
    case WINcmdDisableFields: return changeFields(line, ctx, context);
    case WINSTcommandShow:
    case WINSTcommandMinimise:
    case WINSTcommandMaximise: return showWindow(line, ctx, context);
    case WINcmdPrintTopWindow: return printTopWindow(line, ctx, context);
    default: return WINSTwindowCommand2(line, ctx, context);
    }
}

int WINSTwindowCommand2(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case WINcmdRefreshWindows: return refreshWindows(line, ctx, context);
    case WINcmdRefreshRange: return refreshFieldRange(line, ctx, context);
    case WINcmdRefreshDataRange: return refreshDataRange(line, ctx, context);
    case WINcmdRefreshListFields: return refreshListFields(line, ctx, context);
    case WINcmdHideRange:
    case WINcmdShowRange:
    case WINcmdDisableRange:
    case WINcmdEnableRange: return changeFieldRange(line, ctx, context);
    default: return 0;  // not a window command: nothing to do
    }
}

void WINregisterCommands()
{
    for (int command : std::initializer_list<int>{WINcmdCloseAll, WINcmdCloseOthers, WINcmdEnterData, WINcmdSetWindowMainFile,
                        WINcmdClearWindowMainFile, WINcmdOpen, WINcmdClose, WINcmdCloseTop, WINcmdRefreshWindows,
                        WINcmdRefreshRange, WINcmdRefreshDataRange, WINcmdRefreshListFields, WINcmdTestEnabled,
                        WINcmdTestShown, WINcmdTestOpen, WINcmdHideRange, WINcmdShowRange, WINcmdSetTitle,
                        WINcmdDisableRange, WINcmdEnableRange, WINcmdSetWindowFlags, WINcmdRedrawFields,
                        WINcmdEnableFields, WINcmdHideFields, WINcmdShowFields, WINcmdDisableFields,
                        WINSTcommandShow, WINSTcommandMinimise, WINSTcommandMaximise,
                        WINcmdPrintTopWindow})
        CMDsetHandler(command, WINSTwindowCommand);
    CMDsetHandler(WINcmdQueueClose, WINSTwindowEventCommand);
    CMDsetHandler(WINcmdQueueActivate, WINSTwindowEventCommand);
    for (int command = WINcmdReenterField; command <= WINcmdReenterFieldSelected; ++command)
        CMDsetHandler(command, WINSTfieldMoveCommand);
}
