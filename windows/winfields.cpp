// The fields of an open window in the notation; see winfields.h.
#include "windows/winfields.h"
#include "fields/tree.h"
#include "windows/services.h"
#include "windows/subwindow.h"
#include "windows/subwinfield.h"
#include "windows/fieldsatruntime.h"
#include "windows/livefieldgroup.h"
#include "windows/wingeometry.h"

#include <algorithm>
#include <memory>
#include <cctype>
#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/styletable.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/masked.h"
#include "fields/smallfields.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "os/input.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "fields/buttons.h"
#include "fields/popupmenu.h"
#include "fields/popuplist.h"
#include "fields/tabstrip.h"
#include "fields/droplist.h"
#include "values/fldval.h"
#include "windows/winbackground.h"
#include "windows/winst.h"
#include "windows/windesign.h"
#include "library/systables.h"
#include "platform/gdifonts.h"
#include "library/libfile.h"

namespace {

constexpr int fieldsGroup = 151, backgroundGroup = 152, fieldMethods = 153;

uint16_t* fieldChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {fieldsGroup, backgroundGroup, fieldMethods, FLDpropName, FLDpropNumber, FLDpropTop, FLDpropLeft, FLDpropHeight, FLDpropWidth,
                                  FLDpropTextColour, FLDpropPattern, FLDpropType, FLDpropVisible, FLDpropBackColour,
                                  FLDpropHasFocus, FLDpropEnabled, FLDpropActive, FLDpropFont, WINpropFontName, FLDpropFontSize, FLDpropFontStyle,
                                  FLDpropJustification, WINpropClientWindow, WINpropFieldWindow, EDpropHScroll, EDpropDataName, EDpropCalculated,
                                  EDpropUnique, EDpropMustExist, EDpropUpperCase, EDpropAllowMinus,
                                  EDpropZeroEmpty, EDpropNullAsText, EDpropContents, EDpropSelStart, EDpropSelEnd,
                                  EDpropFirstChar, EDpropLastChar, EDpropAutoTab, EDpropPassword,
                                  EDpropRightToLeft, EDpropNoEditMenu, EDMSKpropFormat, EDMSKpropMask,
                                  EDMSKpropFormatKind, EDMSKpropBlank, GBOXpropCaption, GBOXpropBorder,
                                  FLDpropVertScrollBar, FLDpropMenuText, FLDpropMenuInstance, PUSHpropIcon,
                                  PUSHpropStyle, PUSHpropActiveEntering,
                                  PUSHpropActiveIdle, PUSHpropNeedsEntry, PUSHpropMode, PUSHpropNoGrey, TABpropNames,
                                  TABpropSelectedFill, TABpropUnselectedFill, TABpropSelectedText,
                                  TABpropUnselectedText, TABpropBaseline, TABpropSecondFlag, TABpropOverlap,
                                  TABpropMargin, TABpropCurrentTab, PLISTpropMultiple, PLISTpropCalc, STYLEfieldStyleId,
                                  DLISTpropStyled, DLISTpropDropped, DLISTpropLines, DLISTpropCurrentLine, DLISTpropFixed});
}

// The field's item below a copy of the path that reached the group, or a null reference.
void answerField(fldval& result, notationparams& params, fldbasic* field)
{
    if (!field) {
        result.setEmpty(fftItemRef, 0);
        return;
    }
    notationitem* path = params.item;
    while (path && !(path->id() == fieldsGroup && path->kind() == 0))
        path = path->parent();
    result.setItemRef(new fielditem(field, path ? path->clone() : nullptr, 0), true);
}

// The fields group itself: a copy of the path down to its step, or a new step under the item of
// the window (or of the container) when the call came without one.
void answerGroup(fldval& result, notationparams& params, fldwininst& w, fldbasic* container)
{
    notationitem* path = params.item;
    while (path && !(path->id() == fieldsGroup && path->kind() == 0))
        path = path->parent();
    if (notationitem* copy = path ? path->clone() : nullptr) {
        result.setItemRef(copy, true);
        return;
    }
    notationitem* owner = container ? WINSTliveFieldItem(container) : WINSTliveFieldItem(&w);
    if (owner)
        result.setItemRef(NOTnewPlainItem(int16_t(fieldsGroup), owner), true);
    else
        result.setEmpty(fftItemRef, 0);
}

std::string upperCased(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string fontNameOf(const fldbasic* f)
{
    qfnt q = FLDfontOf(f);
    char name[256];
    uint16_t n = GDIgetFontName(&q, name, uint16_t(sizeof name));
    return std::string(name, n);
}

// The window font table of the field's library (none outside a library).
LIBfontTable* fontTableOf(fldbasic* f) { return WINSTwindowFonts(static_cast<tqappfile*>(f->getLibrary(nullptr))); }

std::string entryName(FONTtableEntry& e) { return std::string(e.name.cstring(STRtagInternal), size_t(e.name.length())); }

// The entry (1 to 16) of the font table whose name is the name given, in any case; 0 for none.
int fontIndexByName(LIBfontTable* table, const std::string& name)
{
    const std::string wanted = upperCased(name);
    for (int n = 1; table && n <= LIBfontUsed; ++n) {
        FONTtableEntry& e = table->entries[size_t(n)];
        if (e.defined && upperCased(entryName(e)) == wanted)
            return n;
    }
    return 0;
}

}  // namespace

LIBfontTable* WINSTwindowFonts(tqappfile* library)
{
    if (!library)
        return nullptr;
    LIBfontTable& table = LIBtables(*library).fonts[0];
    if (!table.loaded)
        LIBloadFontTable(*library, false);
    return &table;
}

int WINSTfontEntryOfName(tqappfile* library, const std::string& name)
{
    return fontIndexByName(WINSTwindowFonts(library), name);
}

std::string WINSTfontEntryName(tqappfile* library, int entry)
{
    LIBfontTable* table = WINSTwindowFonts(library);
    return table && entry >= 1 && entry <= LIBfontUsed ? entryName(table->entries[size_t(entry)]) : std::string();
}

bool WINSTfontAttribute(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    if (op == FLDopCanAssign) {
        result.setBool(fvbYes, 0);
        return true;
    }
    LIBfontTable* table = fontTableOf(f);
    if (op == FLDopGet) {
        const std::string name = fontNameOf(f);
        if (id == WINpropFontName)
            result.setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
        else
            result.setLong(fontIndexByName(table, name));
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    int entry = 0;
    std::string name;
    if (value->type() == fftChar || id == WINpropFontName) {
        str255 text;
        value->getChar(text);
        name.assign(text.cstring(STRtagInternal), size_t(text.length()));
        entry = fontIndexByName(table, name);
    } else {
        bool ok = false;
        entry = value->getLongConv(ok);
        if (!ok)
            return false;
    }
    if (entry >= 1 && entry <= LIBfontUsed && table)
        name = entryName(table->entries[size_t(entry)]);
    else if (id == FLDpropFont || name.empty())
        return false;
    // The field keeps its size and style in the new font.
    FLDtextSpec spec = f->textSpec;
    qfnt q = FLDfontOf(f);
    GDIsetFontName(&q, name.data(), uint16_t(std::min<size_t>(name.size(), 255)));
    spec.font = q.number;
    if (!spec.size)
        spec.size = q.size;
    FLDsetTextSpec(f, spec);
    result.setBool(fvbYes, 0);
    return true;
}

namespace {

bool WINScontainerChange(fldwininst& w, fldbasic* container, int m2, int m3, notationparams& params, fldval& result)
{
    SUBWINplace place;
    place.container = container;
    return WINSTcontainerGroupChange(w, place, m2, m3, params, result);
}

// A method of the field's own class, with up to four parameters.
bool callFieldMethod(fldbasic& f, int id, notationparams& params, fldval& result)
{
    fldval given[4];
    int count = 0;
    while (count < 4 && params.get(count + 1, given[count]))
        ++count;
    return f.callMethod(id, given, count, result);
}

// Parameter n as a boolean, the default when it is absent.
bool flagParam(notationparams& params, int n, bool absent)
{
    fldval v;
    if (!params.get(n, v))
        return absent;
    bool ok = false;
    return v.getLongConv(ok) != 0;
}

// A field given a value ($assign), asked whether it takes one, or redrawn ($redraw, with at
// least one of its three flags: refresh, redraw, own redraw step).
bool fieldAssignment(fldwininst& w, fldbasic& f, int m1, notationparams& params, fldval& result)
{
    if (m1 == NOTidAssign) {
        fldval value;
        params.get(1, value);
        NOTsetBool(result, SUBWINassignField(w, &f, value));
        return true;
    }
    if (m1 == NOTidCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (m1 == NOTidRedraw && params.count() > 0) {
        SUBWINredrawField(w, &f, flagParam(params, 1, true), flagParam(params, 2, false), flagParam(params, 3, false));
        NOTsetBool(result, true);
        return true;
    }
    return false;
}

// Ids of the class asked of a design window's own field: answered by the class's item.
bool classProperty(fldbasic& f, int m1, int m2, notationparams& params, fldval& result)
{
    fldwindesign* d = WINSTdesignOf(&f);
    if (!d || d != &f || !CLASSREF::exists(d->cls))
        return false;
    std::unique_ptr<notationitem> cls(APPFMTnewClassItem(NOTcallContext(params), d->cls.library, d->cls.number,
                                                         d->cls.library->getClassKind(d->cls.number), nullptr, 0));
    return cls && cls->callMethod(m1, m2, 0, params, result) != 0;
}

}  // namespace

fielditem::fielditem(fldbasic* f, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(WINkindFieldItem, parent, id, fieldChildren(), serialOut), field_(f), serial_(FLDserialOf(f))
{
}

fldbasic* fielditem::field() const { return FLDisSame(field_, serial_) ? field_ : nullptr; }

notationitem* fielditem::duplicate(uint32_t* serialOut)
{
    auto* d = new fielditem(field(), nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool fielditem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == WINkindFieldItem && static_cast<fielditem*>(other)->field() == field() &&
           field();
}

bool fielditem::getObjectRef(void** instance, CLASSREF* cls, bool hosted)
{
    fldbasic* f = field();
    if (!instance)
        return f != nullptr;
    // The instance the field shows: a name the field's own line does not have may be its method.
    appinst* shown = hosted && f ? SUBWINinstanceOfField(WINSTof(FLDgetTopParent(f)), f) : nullptr;
    if (!shown)
        return false;
    *instance = static_cast<instlevel*>(shown);
    if (cls && shown->hasClass())
        *cls = shown->cls;
    return true;
}

notationitem* fielditem::makeChild(const RECREF& ctx, int16_t id)
{
    fldbasic* f = id == NOTidSubInstance ? field() : nullptr;
    if (appinst* shown = f && !f->inDesign() ? SUBWINinstanceOfField(WINSTof(FLDgetTopParent(f)), f) : nullptr)
        return INSTnewItemRef(shown, this, id);
    return notationitem::makeChild(ctx, id);
}

appinst* SUBWINinstanceOfField(fldwininst* window, fldbasic* field)
{
    if (!window || !window->liveInstance() || !FLDisField(field) || field->kind != FLDkindSubwindow)
        return nullptr;
    subwin* shown = SUBWINof(field);
    appinst* i = shown ? shown->liveInstance() : nullptr;
    return i && INSTisValid(i, 0) ? i : nullptr;
}

int fielditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    fldbasic* f = field();
    // A name after the instance a subwindow shows is that instance's ($subinstance.$fields).
    if (f && m1 == NOTidSubInstance && m2 != 0 && NOTasksReferredItem(m1, m2))
        return NOTaskReferred(this, m1, m2, m3, params, result) ? 1 : 0;
    // A design window's description and note are its class's: the inspector asks them of the
    // window's own field.
    if (f && (m1 == NOTidDesc || m1 == NOTidNote) && m3 == 0 && classProperty(*f, m1, m2, params, result))
        return 1;
    // The fields placed in a container field, as the window's fields group serves the window's; a
    // table field's are the fields of its rows, a subwindow's those of the class it shows.
    if (f && m1 == fieldsGroup && (SUBWINtakesFieldsInside(f) || f->kind == FLDkindTable || f->kind == FLDkindSubwindow) &&
        !f->inDesign())
        if (fldwininst* w = WINSTof(FLDgetTopParent(f)); w && NOTfieldGroupRequest(*w, f, m2, m3, params, result))
            return 1;
    if (f && m1 == backgroundGroup && !f->inDesign())
        if (fldwininst* w = WINSTof(FLDgetTopParent(f));
            w && NOTbackgroundGroupRequest(*w, *f, m2, m3, params, result))
            return 1;
    if (f && m2 == 0 && m3 == 0 && !f->inDesign())
        if (fldwininst* w = WINSTof(FLDgetTopParent(f)); w && w->liveInstance() && fieldAssignment(*w, *f, m1, params, result))
            return 1;
    // $method is the field's first method: what $methods.$first() names, and a name after it.
    if (f && m1 == NOTidMethod && m3 == 0 && !f->inDesign())
        if (appinst* i = SUBWINlineOwnerOf(f)) {
            if (m2 == 0)
                return INSTlineMethodsGroup(*i, SUBWINinstanceLineOf(*i, f), this, fieldMethods, NOTidFirst, 0,
                                            params, result);
            fldval first;
            if (!INSTlineMethodsGroup(*i, SUBWINinstanceLineOf(*i, f), this, fieldMethods, NOTidFirst, 0, params,
                                      first))
                return 0;
            return NOTcallReferred(first, m2, 0, params, result);
        }
    // The methods of the field's line, at the class level that defines them.
    if (f && m1 == fieldMethods && !f->inDesign())
        if (appinst* i = SUBWINlineOwnerOf(f))
            return INSTlineMethodsGroup(*i, SUBWINinstanceLineOf(*i, f), this, m1, m2, m3, params, result);
    if (f && WINserviceTable().listFieldCall && WINserviceTable().listFieldCall(*f, m1, m2, m3, params, result))
        return 1;
    if (f && (WINfieldHandleAttribute(*f, m1, m2, m3, params, result) ||
              WINfieldItemOwners(*this, *f, m1, m2, m3, params, result)))
        return 1;
    // A method of the field's own class, with its parameters.
    if (f && m3 == 0 && m2 == 0 && params.count() > 0 && f->attribute(m1, m2, nullptr, result, &params))
        return 1;
    if (f && m3 == 0) {
        fldval value;
        bool given = m2 == FLDopAssign && params.get(1, value);
        // What the field's style sets is the style's, not the method's.
        if (fldstyletable::refusesAttribute(f, m1, m2, result))
            return 1;
        // A name after the menu instance of a popup menu field is the instance's own.
        if (NOTfollowsReference(m2) && FLDpopupReferenceAttribute(f, m1)) {
            fldval reference;
            FLDattribute(f, m1, FLDopGet, nullptr, reference);
            return NOTcallReferred(reference, m2, 0, params, result);
        }
        if ((m1 == FLDpropFont || m1 == WINpropFontName) && WINSTfontAttribute(f, m1, m2, given ? &value : nullptr, result))
            return 1;
        if (m2 == FLDopGet && callFieldMethod(*f, m1, params, result))
            return 1;
        if (FLDattribute(f, m1, m2, given ? &value : nullptr, result) ||
            FLDtextAttribute(f, m1, m2, given ? &value : nullptr, result))
            return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

bool WINSTfieldsGroup(fldwininst& w, int m2, int m3, notationparams& params, fldval& result)
{
    return NOTfieldGroupRequest(w, nullptr, m2, m3, params, result);
}

namespace {

// The class level whose fields a name or number in the window's $fields means: the level of the
// running method when it is a method of this window's instance (a superclass's method names the
// superclass's fields), else the window's own class.
int referenceLevel(fldwininst& w, notationparams& params)
{
    wininst* own = w.windowInstance();
    auto* running = static_cast<instlevel*>(NOTcallContext(params).getInstance());
    if (!own || !running || !INSTisValid(running, 0) || running->instance != own)
        return 0;
    int depth = 0;
    for (instlevel* l = own; l; l = l->next.get(), ++depth)
        if (l == running)
            return depth;
    return 0;
}

}  // namespace

bool NOTfieldGroupRequest(fldwininst& w, fldbasic* container, int m2, int m3, notationparams& params,
                            fldval& result)
{
    fldbasic& holder = container ? *container : w;
    if (WINScontainerChange(w, container, m2, m3, params, result))
        return true;
    if (m3 != 0)
        return false;
    switch (m2) {
    case NOTidValue: answerGroup(result, params, w, container); return true;
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        std::string text(name.cstring(STRtagInternal), size_t(name.length()));
        answerField(result, params,
                    text.empty() ? nullptr
                                 : static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), &w, text, container, referenceLevel(w, params))));
        return true;
    }
    case NOTidMember: {
        fldval v;
        params.get(1, v);
        bool ok = false;
        int32_t k = v.getLongConv(ok);
        answerField(result, params,
                    ok && k > 0 ? static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), &w, k, container, referenceLevel(w, params))) : nullptr);
        return true;
    }
    case NOTidCount: {
        int32_t count = 0;
        for (fldbasic* f = holder.firstChild; f; f = f->nextSibling)
            count += f->isClassField() ? 1 : 0;
        result.setLong(count);
        return true;
    }
    default: return WINSTfieldsGroupStep(holder, m2, params, result);
    }
}

void WINSTanswerField(fldval& result, notationparams& params, fldbasic* field) { answerField(result, params, field); }

notationitem* WINSTliveFieldItem(void* field)
{
    auto* f = static_cast<fldbasic*>(field);
    if (!f || !FLDisField(f) || !FLDgetEnclosingWindow(f, false))
        return nullptr;
    // A window's own field is reached as its window instance.
    if (NOTisWindowField(f))
        return NOTnewWindowItem(WINSTof(f), nullptr, 0);
    return NOTnewLiveFieldItem(f, nullptr, 0);
}

namespace {

// Holders above a field followed to the window at most (a deeper tree is not a window's).
constexpr int mostHolders = 64;

// The item of the field or window that holds a field, with its own path.
notationitem* holderItem(fldwininst& w, fldbasic* f, int depth)
{
    fldbasic* holder = f->parent;
    // Inner parts of a field (a tab pane's pages) are not steps of a path.
    while (holder && holder != &w && FLDisField(holder) && !holder->isClassField())
        holder = holder->parent;
    if (!holder || holder == &w || !FLDisField(holder))
        return NOTnewWindowItem(&w, nullptr, 0);
    notationitem* owner = depth < mostHolders ? holderItem(w, holder, depth + 1) : nullptr;
    return owner ? new fielditem(holder, NOTnewPlainItem(int16_t(fieldsGroup), owner), 0) : nullptr;
}

}  // namespace

notationitem* NOTnewLiveFieldItem(fldbasic* f, notationitem* parent, int16_t id)
{
    fldwininst* w = f && FLDisField(f) && FLDgetEnclosingWindow(f, false) ? WINSTof(FLDgetTopParent(f)) : nullptr;
    if (!w)
        return nullptr;
    if (parent)
        return new fielditem(f, parent, id);
    notationitem* owner = holderItem(*w, f, 0);
    return owner ? new fielditem(f, NOTnewPlainItem(int16_t(fieldsGroup), owner), id) : new fielditem(f, nullptr, id);
}

fldbasic* NOTgetItemField(notationitem* item)
{
    return item && NOTisItem(item) && item->kind() == WINkindFieldItem ? static_cast<fielditem*>(item)->field()
                                                                        : nullptr;
}

notationitem* NOTnewWindowItem(fldwininst* window, notationitem* parent, int16_t id)
{
    wininst* i = window && FLDisField(window) ? window->windowInstance() : nullptr;
    if (!i || !INSTisValid(i, 0))
        return nullptr;
    return INSTnewItemRef(i, parent, id);
}

fldwininst* NOTwindowOfItem(notationitem* item)
{
    void* instance = nullptr;
    if (!item || !NOTisItem(item) || !item->getObjectRef(&instance, nullptr, false) || !instance ||
        !INSTisValid(instance, 0))
        return nullptr;
    auto* w = dynamic_cast<wininst*>(static_cast<appinst*>(instance));
    return w && w->window && FLDisField(w->window) ? w->window : nullptr;
}

bool NOTisWindowField(void* field)
{
    fldwininst* w = WINSTof(field);
    return w && w->kind == FLDkindWindow;
}

namespace {

enum : int { mouseField = 1, mouseHorizontal = 4, mouseVertical = 5 };

// The field a layer window belongs to, going up the parent windows to the first that has one.
fldbasic* fieldOfWindow(os::Win w)
{
    for (; w; w = os::winParent(w))
        if (auto* f = dynamic_cast<fldbasic*>(WNDgetProcInst(w)); f && FLDisField(f))
            return f;
    return nullptr;
}

// The window field of the window instance a field lies in (the field itself for a window field).
fldwininst* instanceWindowOf(fldbasic* f)
{
    for (; f; f = f->parent)
        if (fldwininst* w = WINSTof(f))
            return w;
    return nullptr;
}

}  // namespace

void WINSTmouseInfo(const RECREF&, int kind, bool noWindow, notationitem* window, fldval& out)
{
    out.setLong(0);
    const os::Point screen = os::cursorPos();
    fldbasic* field = nullptr;
    if (window) {
        void* instance = nullptr;
        field = window->kind() == WINkindFieldItem ? NOTgetItemField(window) : NOTwindowOfItem(window);
    } else if (!noWindow) {
        os::Win under = os::winFromPoint(screen);
        // The deepest layer window under the point.
        for (os::Win child = under; child;) {
            under = child;
            child = os::winChildFromPoint(under, os::winScreenToClient(under, screen));
            if (child == under)
                break;
        }
        field = fieldOfWindow(under);
    }
    fldwininst* w = instanceWindowOf(field);
    if (!w || w->closed)
        field = nullptr;
    switch (kind) {
    case mouseField:
        if (field)
            out.setItemRef(new fielditem(field, nullptr, 0), true);
        break;
    case mouseHorizontal:
    case mouseVertical: {
        os::Point p = screen;
        if (field) {
            const os::Win client = w->clientWindow ? w->clientWindow : w->fieldWindow;
            p = os::winScreenToClient(client, screen);
        }
        out.setLong(kind == mouseHorizontal ? p.x : p.y);
        break;
    }
    default: break;
    }
}
