// The report design field: the class it shows, the editor it holds and its properties.
#include "fields/repdesignfield.h"

#include <algorithm>

#include "core/errors.h"
#include "fields/attributes.h"
#include "platform/gdicolours.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

const FLDservices& svc() { return FLDserviceTable(); }

bool isViewSetting(int id) { return id >= FLDrdViewPage && id <= FLDrdSideWidth; }

// The kinds the editor adds: entry, picture, external, component, and the kinds of 64 up.
bool addableKind(int32_t kind)
{
    return kind >= FLDrdFirstObjectKind || kind == 0 || kind == 6 || kind == 10 || kind == 14;
}

bool sameClass(const CLASSREF& a, const CLASSREF& b) { return a.library == b.library && a.number == b.number; }

// The header of a field in design mode: the field's design label drawn over the editor.
class repdesignheader : public fldbasic {
public:
    repdesignheader(const FLDCREATE* record, fldbasic* owner) : fldbasic(record), owner_(owner), ownerSerial_(FLDserialOf(owner)) {}
    bool paint(os::Win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return false;
        qrect c;
        WNDgetClientRect(FLDgetHwnd(this), &c);
        GDIfillColour(*ps.dc, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, FLDrdHeaderColour);
        if (FLDisSame(owner_, ownerSerial_) && svc().designPaint)
            svc().designPaint(owner_, ps.dc);
        return true;
    }

private:
    fldbasic* owner_;
    uint32_t ownerSerial_;
};

}  // namespace

fldrepdesign::fldrepdesign(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindReportDesign; }

fldrepdesign::~fldrepdesign()
{
    dropEditor();
    letClassGo();
}

fldbasic* fldrepdesign::header() const { return FLDisSame(header_, headerSerial_) ? header_ : nullptr; }

void fldrepdesign::makeHeader()
{
    if (!inDesign() || header() || !hasWindow())
        return;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const qfnt font = FLDfontOf(this);
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.rect = qrect{FLDrdHeaderInset, FLDrdHeaderInset, FLDrdHeaderInset + (client.right - client.left + 1) / 2 - 1,
                     FLDrdHeaderInset + GDIfontHeight(&font) + FLDrdHeaderExtra - 1};
    if (designBits & FLDdNoLabel)
        rec.style &= ~uint32_t(FLDstyleVisible);
    auto* h = new repdesignheader(&rec, this);
    h->setDefaults();
    h->background = FLDrdHeaderColour;
    h->createWindow(rec);
    header_ = h;
    headerSerial_ = FLDserialOf(h);
}

fldbasic* fldrepdesign::editor() const { return FLDisSame(editor_, editorSerial_) ? editor_ : nullptr; }

bool fldrepdesign::editorEnabled() const { return FLDacceptsInput(this); }

void fldrepdesign::createWindow(FLDCREATE& record)
{
    fldbasic::createWindow(record);
    loadClass();
    makeHeader();
}

void fldrepdesign::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    // Enabling or disabling the field comes here: the editor takes input only while the field does.
    if (fldbasic* e = editor())
        FLDenable(e, editorEnabled());
    if (!FLDacceptsInput(this))
        return;
    // Keys reach the field only while it takes them; Tab stops only where keys go.
    const bool noKeys = (stateFlags & FLDsDisabled) != 0;
    windowFlags = uint8_t(noKeys ? windowFlags | FLDwNoFocus : windowFlags & ~FLDwNoFocus);
    windowFlags = uint8_t(noKeys ? windowFlags | FLDwInactive : windowFlags & ~FLDwInactive);
}

bool fldrepdesign::setClassName(const RECREF& context, const std::string& source)
{
    FLDtextCalc calc;
    if (!calc.set(context, source))
        return false;
    className_ = calc;
    return true;
}

CLASSREF fldrepdesign::resolveClass() const
{
    if (className_.empty())
        return CLASSREF{};
    const std::string name = className_.evaluate();
    if (name.empty())
        return CLASSREF{};
    void* owner = nullptr;
    int32_t number = 0;
    className_.context.getClass(owner, number);
    auto* library = static_cast<tqappfile*>(owner);
    if (!library)
        library = static_cast<tqappfile*>(const_cast<fldrepdesign*>(this)->getLibrary(nullptr));
    CLASSREF found;
    int kindFound = 0;
    str255 text(name.c_str(), STRtagOs);
    if (!CLASSREF::findByName(found, text, library, false, &kindFound) || kindFound != LIBkindReport)
        return CLASSREF{};
    return found;
}

// The own cache class goes from the cache; a class of a library is no longer edited here.
void fldrepdesign::letClassGo()
{
    if (ownsClass_ && svc().reportDesignDropClass)
        svc().reportDesignDropClass(shown_);
    ownsClass_ = false;
    shown_ = CLASSREF{};
}

void fldrepdesign::dropEditor()
{
    if (fldbasic* e = editor())
        delete e;
    editor_ = nullptr;
    editorSerial_ = 0;
}

void fldrepdesign::makeEditor()
{
    dropEditor();
    if (!hasWindow() || !svc().reportDesignCreate || !CLASSREF::exists(shown_))
        return;
    editor_ = svc().reportDesignCreate(this, shown_, editorEnabled());
    editorSerial_ = FLDserialOf(editor_);
    // The header stays above a new editor.
    if (fldbasic* h = header())
        WNDsetWindowPos(FLDgetHwnd(h), 0, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize);
}

void fldrepdesign::loadClass()
{
    CLASSREF named = resolveClass();
    const bool sameAsShown = CLASSREF::exists(named) ? sameClass(named, shown_) && !ownsClass_ : ownsClass_;
    if (sameAsShown && editor()) {
        if (svc().reportDesignRefresh)
            svc().reportDesignRefresh(editor());
        return;
    }
    dropEditor();
    letClassGo();
    if (!CLASSREF::exists(named)) {
        // A name that names nothing shows an empty report of the field's own.
        auto* library = static_cast<tqappfile*>(getLibrary(nullptr));
        if (!library || !svc().reportDesignNewClass || !svc().reportDesignNewClass(library, named))
            return;
        ownsClass_ = true;
    }
    shown_ = named;
    makeEditor();
}

void fldrepdesign::refreshData(bool redraw)
{
    fldbasic::refreshData(redraw);
    if (fldbasic* e = editor(); e && svc().reportDesignRefresh)
        svc().reportDesignRefresh(e);
}

bool fldrepdesign::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (fldbasic* e = editor())
        return e->keyEvent(FLDgetHwnd(e), message, key, flag);
    return fldbasic::keyEvent(win, message, key, flag);
}

intptr_t fldrepdesign::broadcast(int notification, intptr_t first, intptr_t second)
{
    fldbasic* e = editor();
    const auto* ref = notification == FLDnoteContextGone ? nullptr : reinterpret_cast<const CLASSREF*>(first);
    switch (notification) {
    case FLDnoteContextGone: {
        // The library the name was read in goes: the name goes with it, and so does the class.
        void* owner = nullptr;
        int32_t number = 0;
        className_.context.getClass(owner, number);
        const auto* gone = reinterpret_cast<const void*>(first);
        fldbasic* top = FLDgetTopParent(this);
        const bool closing = top && top->closing;
        if (!closing && gone && (gone == owner || gone == shown_.library)) {
            className_.set(className_.context, std::string());
            dropEditor();
            letClassGo();
            loadClass();
        }
        return fldbasic::broadcast(notification, first, second);
    }
    case FLDnotePageChanged:
        if (e && hasWindow() && ref && sameClass(*ref, shown_) && svc().reportDesignRelayout)
            svc().reportDesignRelayout(e);
        return 0;
    case FLDnoteStacking:
    case FLDnoteSections: return e ? e->broadcast(notification, first, second) : 0;
    default: return fldbasic::broadcast(notification, first, second);
    }
}

intptr_t fldrepdesign::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmDesign && wp == FLDdesignRedrawLabel) {
        if (fldbasic* h = header())
            h->invalidateRect(nullptr);
        return 0;
    }
    if (message == FLDmDesign && wp == FLDdesignLabel) {
        if (fldbasic* h = header())
            FLDshowWindow(h, lp != 0);
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
    if (message == FLDmPositionChanged && win == FLDgetHwnd(this)) {
        const intptr_t answer = fldbasic::eventProc(win, message, wp, lp, flag);
        if (fldbasic* e = editor(); e && svc().reportDesignFit)
            svc().reportDesignFit(e);
        return answer;
    }
    if ((message == FLDmCommandState || message == FLDmEditCommand) && wp == FLDrdEditKind)
        if (fldbasic* e = editor())
            return e->eventProc(FLDgetHwnd(e), message, wp, lp, flag);
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

// ---- properties

bool fldrepdesign::viewAttribute(int id, int op, fldval* value, fldval& result)
{
    fldbasic* e = editor();
    if (op == FLDopCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (!e || !svc().reportDesignView || (op != FLDopGet && op != FLDopAssign))
        return false;
    int32_t setting = 0;
    if (op == FLDopGet) {
        if (!svc().reportDesignView(e, id, false, setting))
            return false;
        if (id == FLDrdSideWidth)
            result.setLong(setting);
        else
            NOTsetBool(result, setting != 0);
        return true;
    }
    if (!value)
        return false;
    bool ok = true;
    setting = value->getLongConv(ok);
    if (id == FLDrdSideWidth) {
        // The side panel leaves the editor room to the right and keeps a few pixels itself.
        qrect client;
        WNDgetClientRect(FLDgetHwnd(this), &client);
        const int32_t most = std::max(client.right - client.left + 1 - FLDrdSideWidthRoom, FLDrdSideWidthLeast);
        setting = std::clamp(setting, FLDrdSideWidthLeast, most);
    } else {
        setting = setting != 0;
    }
    bool done = ok && svc().reportDesignView(e, id, true, setting);
    if (done && id == FLDrdViewOutlineCurrent)
        done = svc().reportDesignView(e, FLDrdViewOutlineAll, true, setting);
    NOTsetBool(result, done);
    return true;
}

bool fldrepdesign::sectionKindAttribute(int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet:
        if (sectionKind_ < 0)
            result.setNull(fftInteger, 0);
        else
            result.setConstOrLong(FLDfirstTypeConstant, FLDlastTypeConstant, sectionKind_);
        return true;
    case FLDopCanAssign: NOTsetBool(result, true); return true;
    case FLDopAssign: {
        if (!value)
            return false;
        bool ok = true;
        const int32_t kindValue = value->getLongConv(ok);
        sectionKind_ = ok && addableKind(kindValue) ? kindValue : -1;
        NOTsetBool(result, true);
        return true;
    }
    default: return false;
    }
}

// A property of the selected report fields: their common value, an empty text when they differ,
// NULL when one of them does not have it (or nothing is selected); an assignment goes to each.
bool fldrepdesign::proxyAttribute(int id, int op, fldval* value, fldval& result)
{
    fldbasic* e = editor();
    std::vector<int32_t> fields;
    if (e && svc().reportDesignSelection)
        fields = svc().reportDesignSelection(e);
    if (fields.empty() || !svc().reportDesignFieldAttribute) {
        result.setNull(fftChar, 0);
        return true;
    }
    fldval first;
    bool haveFirst = false, differ = false;
    for (int32_t field : fields) {
        fldval one;
        if (!svc().reportDesignFieldAttribute(e, field, id, op, value, one)) {
            result.setNull(fftChar, 0);
            return true;
        }
        if (!haveFirst) {
            first.take(one);
            first.makeOwnCopy();
            haveFirst = true;
        } else if (!differ && (one.type() != first.type() || one.compare(first) != 0)) {
            differ = true;
        }
    }
    if (differ && op == FLDopGet)
        result.setEmptyChar(0);
    else
        result.take(first);
    return true;
}

bool fldrepdesign::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (id == FLDrdPropProxy) {
        bool on = proxying();
        switch (op) {
        case FLDopGet: NOTsetBool(result, on); return true;
        case FLDopCanAssign: NOTsetBool(result, !inDesign()); return true;
        case FLDopAssign: {
            if (!value)
                return false;
            bool ok = true;
            on = value->getLongConv(ok) != 0;
            proxyFlags_ = uint8_t(on ? proxyFlags_ | proxySelection : proxyFlags_ & ~proxySelection);
            NOTsetBool(result, ok);
            return true;
        }
        default: return false;
        }
    }
    if (proxying())
        return proxyAttribute(id, op, value, result);
    if (op == FLDopAssign && inDesign())
        FLDmarkChanged(this, true);
    if (isViewSetting(id))
        return viewAttribute(id, op, value, result);
    switch (id) {
    case FLDrdPropSectionKind: return sectionKindAttribute(op, value, result);
    case FLDrdOpenFieldWindow:
    case FLDrdReadPageLayout:
        if (op != FLDopGet || (params && params->count() > 0))
            return false;
        NOTsetBool(result, editor() && svc().reportDesignMethod && svc().reportDesignMethod(editor(), id));
        return true;
    case FLDrdPropClassName:
        if (op == FLDopCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        if (op == FLDopChoicesOnly) {
            NOTsetBool(result, false);
            return true;
        }
        return FLDcalcProperty(className_, className_.context, op, value, result, [this] { loadClass(); });
    case FLDrdPropDesignInteger:
        if (op == FLDopGet || op == FLDopAssign || op == FLDopCanAssign) {
            NOTsetBool(result, false);
            return true;
        }
        return false;
    default: return false;
    }
}

fldrepdesign* FLDnewReportDesign(FLDCREATE& record, const RECREF& context, const std::string& classNameSource)
{
    record.kind = FLDkindReportDesign;
    auto* f = new fldrepdesign(&record);
    if (!f->setClassName(context, classNameSource))
        f->setClassName(context, std::string());
    return f;
}
