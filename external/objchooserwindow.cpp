// The object class chooser's window: opening or reusing it, placing it, the qualify box, and the
// answer going back to the asking field; see objchooser.h.
#include <algorithm>

#include "core/config.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "external/compstore.h"
#include "external/objchooser.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

namespace {

constexpr int fatalNoLibrary = 1109;
constexpr int txtEmptyTree = 24963;
// The window's own event that ends a popup along with closing and cancelling.
constexpr int32_t eventPopupEnds = 42;
extobjchooser* shared = nullptr;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

const FLDCREATE* chooserRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = int32_t(EXTchooserWindowId);
        return r;
    }();
    return &record;
}

// The template's tree item is a stand-in: the chooser's own tree takes its place and number.
void makeTree(extobjchooser& w)
{
    const qrect place = WNDretireStandIn(&w, EXTchooserTreeField, qrect{4, 4, 203, 163});
    FLDCREATE rec;
    rec.initFromParent(&w, nullptr);
    rec.number = EXTchooserTreeField;
    rec.rect = place;
    auto* tree = new extobjtreefield(&rec);
    tree->setDefaults();
    tree->createWindow(rec);
    w.tree = tree;
}

void place(xwnd* o, int32_t x, int32_t y)
{
    if (x == -1 && y == -1)
        return;
    if (x == 0 && y == 0) {
        WNDcenterOnWorkArea(o);
        return;
    }
    qrect r = XWNDwindowRectOf(o->window, false, true);
    const qrect area = WNDworkArea();
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    int32_t left = std::min<int32_t>(x, area.right - width);
    int32_t top = std::min<int32_t>(y, area.bottom - height);
    left = std::max<int32_t>(left, area.left);
    top = std::max<int32_t>(top, area.top);
    r = qrect{int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height)};
    XWNDsetRect(o, &r);
}

// The qualify box follows the current node: its own choice for a class of the asking library,
// set and closed for everything else.
void updateQualify(extobjchooser& w)
{
    TREEnode* node = w.tree ? w.tree->nodeOfRow(w.tree->listCurrentLine()) : nullptr;
    const bool own = node && node->ident == EXTnodeClass && w.tree->libraryOf(node) == w.library;
    w.qualifyEnabled = own;
    w.qualifyChecked = own ? w.qualifyRemembered : true;
    if (fldbasic* box = WNDfieldByNumber(&w, EXTchooserQualifyField))
        FLDsetDisabled(box, !own);
}

void tellAsker(extobjchooser& w, const strxxx* answer)
{
    fldbasic* asker = FLDisSame(w.asker, w.askerSerial) ? w.asker : nullptr;
    w.asker = nullptr;
    w.askerSerial = 0;
    if (asker)
        asker->eventProc(FLDgetHwnd(asker), EXTmChooserAnswer, EXTchooserAnswerCode, reinterpret_cast<intptr_t>(answer),
                         0);
}

void finish(extobjchooser& w)
{
    if (!w.windowObject)
        return;
    if (w.separate)
        XWNDclose(w.windowObject, 0, 0);
    else
        XWNDshow(w.windowObject, 0);
}

void fill(extobjchooser& w, bool reused)
{
    EXTobjectTreeFill f;
    f.library = w.library;
    f.noneNode = !w.textCopy;
    f.leaveOut = w.leaveOut.library ? &w.leaveOut : nullptr;
    f.libraryFilter = w.textCopy.get();
    f.withSubObjects = w.withSubObjects;
    f.saved = reused ? &w : nullptr;
    EXTCOMPfillObjectTree(*w.tree, f);
}

}  // namespace

extobjchooser::extobjchooser(bool separateForm) : fldDialogWindow(chooserRecord()), separate(separateForm) {}

extobjchooser::~extobjchooser()
{
    if (shared == this)
        shared = nullptr;
}

extobjchooser* EXTCOMPsharedChooser() { return shared; }

int EXTCOMPchooseObjectClass(tqappfile* library, fldbasic* asker, const strxxx& current, int32_t x, int32_t y,
                             const CLASSREF* leaveOut, bool separate, bool withSubObjects)
{
    if (!library)
        ERRreport("EXTOBJ", __LINE__, true, fatalNoLibrary);
    extobjchooser* w = separate ? nullptr : shared;
    const bool reused = w != nullptr;
    if (!w) {
        w = new extobjchooser(separate);
        xwnd* o = WNDopenDialog(w, EXTchooserWindowId);
        if (!o)
            return 0;
        o->id = int32_t(EXTchooserWindowId);
        CFGrect stored;
        CFGgetRect(EXTchooserRectGroup, stored);
        if (stored.right > stored.left && stored.bottom > stored.top) {
            const qrect r{int16_t(stored.left), int16_t(stored.top), int16_t(stored.right), int16_t(stored.bottom)};
            XWNDsetRect(o, &r);
        }
        const qrect r = XWNDwindowRectOf(o->window, false, true);
        w->initialWidth = r.right - r.left + 1;
        makeTree(*w);
        if (!separate)
            shared = w;
    }
    place(w->windowObject, x, y);
    w->library = library;
    w->asker = asker;
    w->askerSerial = asker ? FLDserialOf(asker) : 0;
    w->textCopy = separate ? std::make_unique<std::string>(plain(current)) : nullptr;
    w->leaveOut = leaveOut ? *leaveOut : CLASSREF{};
    w->withSubObjects = withSubObjects;
    if (fldbasic* box = WNDfieldByNumber(w, EXTchooserQualifyField))
        FLDshowWindow(box, !w->textCopy);
    fill(*w, reused);
    if (w->tree->getLineCount() > 0) {
        str255 name;
        name = current;
        const char sep = char(LOCchars.nameSeparator);
        if (!w->textCopy && !name.isEmpty() && !name.pos(sep, STRtagNeutral)) {
            str255 qualified;
            qualified = library->internalName;
            qualified.concat(sep, STRtagInternal);
            qualified.concat(name);
            name = qualified;
        }
        EXTCOMPselectObjectName(*w->tree, name, w->textCopy.get());
        w->qualifyRemembered = current.pos(sep, STRtagNeutral) != 0;
        updateQualify(*w);
    } else {
        str255 t;
        RESloadString(txtEmptyTree, t);
        w->tree->addNode(plain(t), EXTnodeGroup, 0, false, nullptr, 0, nullptr, nullptr, false);
    }
    XWNDbringToFront(w->windowObject, 1, 0);
    EVsendFieldEvent(FLDevFocusOnly, w->tree, nullptr, nullptr, FLDgetHwnd(w->tree), false, nullptr, 0, false, 0);
    XWNDshow(w->windowObject, 1);
    return 0;
}

bool EXTCOMPanswerChooser(extobjchooser& w)
{
    TREEnode* node = w.tree ? w.tree->nodeOfRow(w.tree->listCurrentLine()) : nullptr;
    if (!node)
        return false;
    const bool none = node->ident == EXTnodeNone && !w.tree->libraryOf(node);
    // The box follows the line the answer is made from.
    updateQualify(w);
    str255 name;
    EXTCOMPobjectNodeName(*w.tree, node, w.library, w.qualifyChecked, w.textCopy != nullptr, name);
    if (name.isEmpty() && !none)
        return false;
    tellAsker(w, &name);
    finish(w);
    return true;
}

void EXTCOMPabandonChooser(extobjchooser& w)
{
    tellAsker(w, nullptr);
    finish(w);
}

void EXTCOMPcollapseLibraryObjects(extcomplib* library)
{
    if (!shared || !shared->tree || !library)
        return;
    extobjtreefield& tree = *shared->tree;
    for (int32_t r = tree.getLineCount(); r >= 1; --r) {
        TREEnode* n = tree.nodeOfRow(r);
        if (n && n->expanded() && tree.libraryOf(n) == library)
            tree.toggleRow(r, true);
    }
    // The library is going: its nodes must not keep it.
    for (int32_t r = 1; r <= tree.getLineCount(); ++r)
        if (TREEnode* n = tree.nodeOfRow(r); n && tree.libraryOf(n) == library)
            tree.setLibrary(n, nullptr);
}

intptr_t extobjchooser::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == EXTmChooserRequest && wp == EXTchooserSaveRect && windowObject) {
        const qrect r = XWNDwindowRectOf(windowObject->window, false, true);
        CFGsetRect(EXTchooserRectGroup, CFGrect{r.left, r.top, r.right, r.bottom});
        return 1;
    }
    if (message == EXTmChooserRequest && wp == EXTchooserRebuild && tree) {
        str255 current;
        TREEnode* node = tree->nodeOfRow(tree->listCurrentLine());
        EXTCOMPobjectNodeName(*tree, node, library, true, textCopy != nullptr, current);
        fill(*this, true);
        EXTCOMPselectObjectName(*tree, current, textCopy.get());
        updateQualify(*this);
        return 1;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

void extobjchooser::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (child && child == tree) {
        if (event.code == FLDevClick) {
            updateQualify(*this);
        } else if (event.code == FLDevDoubleClick) {
            TREEnode* node = tree->nodeOfRow(tree->listCurrentLine());
            if (node && (node->ident != EXTnodeGroup || tree->libraryOf(node)))
                EXTCOMPanswerChooser(*this);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
        return;
    }
    if (child && child->number == EXTchooserQualifyField && event.code == FLDevClick && qualifyEnabled) {
        qualifyChecked = !qualifyChecked;
        qualifyRemembered = qualifyChecked;
        result = &EVTemptyEvent;
        return;
    }
    switch (event.code) {
    case FLDevOk:
        if (asker)
            EXTCOMPanswerChooser(*this);
        result = &EVTemptyEvent;
        return;
    case FLDevWindowActivate:
        // A popup ends when it loses the activation, not when it gets it.
        if (!windowObject || XWNDactiveHwnd() == windowObject->window)
            break;
        [[fallthrough]];
    case FLDevClose:
    case FLDevCancel:
    case FLDevQueued:
    case FLDevCommand:
    case eventPopupEnds:
        EXTCOMPabandonChooser(*this);
        result = &EVTemptyEvent;
        return;
    default: break;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}
