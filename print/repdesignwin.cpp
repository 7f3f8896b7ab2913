// print/repdesignwin: the report design window, its body and its surface (see repdesignwin.h).
//
// The windows are owned here (a window object does not own a root field that is not a window
// instance's): each open design window is kept until its window object is gone, then freed.
#include "print/repdesignwin.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/texts.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printers.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repsortdialog.h"
#include "print/reportfield.h"
#include "print/reportprinter.h"
#include "rows/crb.h"
#include "windows/winnums.h"

namespace {

// The list holds pointers, so a window keeps its address while the list grows, and raw pointers to
// it stay good until sweep erases its entry.
std::vector<std::unique_ptr<repdesignwin>>& owned()
{
    static std::vector<std::unique_ptr<repdesignwin>> windows;
    return windows;
}

// Frees the windows whose window objects are gone.
void sweep()
{
    auto& list = owned();
    // The walk goes backwards, so an erase does not move entries still to be looked at.
    for (std::size_t i = list.size(); i-- > 0;) {
        repdesignwin* w = list[i].get();
        if (w->windowObject && XWNDisObject(w->windowObject))
            continue;
        // The window object no longer exists, so the pointer is cleared before the erase runs the
        // window's destructor. An entry whose pointer is already null is freed as well.
        w->windowObject = nullptr;
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

FLDCREATE recordOf(std::int32_t kind)
{
    FLDCREATE r;
    r.kind = kind;
    return r;
}

// The paper and printable rectangles (micrometres) of the class's own page setup, or of the
// default printer's settings when it has none; false while there is no printer to print on.
bool printerPage(const CLASSREF& cls, PRIrect& paper, PRIrect& printable)
{
    // A nonzero answer leaves with nothing to release. Past this point there is no early return,
    // so PRIreleaseJob is always reached.
    if (PRIgetJob() != 0)
        return false;
    std::unique_ptr<PRIjob> job;
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls);
    if (!f || !WRFMTgetPrintSettings(*f, job))
        PRIdefaultSettings(job);
    // The order matters: the page rectangles are asked for after the printer is known, and an
    // empty paper counts as failure, so the caller can rely on a positive size.
    const bool ok = job && PRIprinterInfo(&job->printer) && PRIpageRects(job.get(), paper, printable) == 0 &&
                    paper.right > paper.left && paper.bottom > paper.top;
    PRIreleaseJob();
    return ok;
}

// 254 micrometres are 10 mils, and the 127 rounds to the nearest: 210000 becomes 2100127 / 254 =
// 8268. The product is taken in 64 bits so that it cannot overflow.
std::int32_t micronsToMils(std::int32_t microns) { return std::int32_t((std::int64_t(microns) * 10 + 127) / 254); }

}  // namespace

void REPcomputePage(repdesignbody& b)
{
    // The page is worked out once; whoever changes what it depends on must clear the cached flag
    // first.
    if (b.page.cached)
        return;
    const REPlayout& l = b.layout;
    PRIrect paper{}, printable{};
    if (printerPage(b.layout.real, paper, printable)) {
        auto pixels = [&l](std::int32_t microns) { return REPmilsToPixels(l, micronsToMils(microns)); };
        // Rectangles here have inclusive edges: one is added to get a size to convert, then taken
        // off again for the last pixel.
        b.page.page = qrect{0, 0, pixels(paper.right - paper.left + 1) - 1, pixels(paper.bottom - paper.top + 1) - 1};
        // The printable area is measured from the paper's corner, so the paper's own left and top
        // are taken off.
        b.page.printable = qrect{pixels(printable.left - paper.left), pixels(printable.top - paper.top),
                                 pixels(printable.right - paper.left + 1) - 1, pixels(printable.bottom - paper.top + 1) - 1};
    } else {
        // A4 with 0.2-inch printable insets while no printer page is known.
        b.page.page = qrect{0, 0, REPmilsToPixels(l, REPpageWidthA4) - 1, REPmilsToPixels(l, REPpageHeightA4) - 1};
        const std::int32_t inset = REPmilsToPixels(l, REPprintableInset);
        b.page.printable = qrect{inset, inset, b.page.page.right - inset, b.page.page.bottom - inset};
    }
    b.page.cached = true;
    REPreadMargins(b);
}

void REPreadMargins(repdesignbody& b)
{
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(b.layout.real);
    if (!f)
        return;
    WRFMTreportProps p;
    WRFMTgetReportProperties(*f, p);
    std::int32_t* m = b.page.margins;  // left, top, bottom, right
    m[0] = p.col1, m[1] = p.col2, m[2] = p.col3, m[3] = p.col17;
    const REPlayout& l = b.layout;
    const std::int32_t width = b.page.page.right - b.page.page.left + 1;
    const std::int32_t height = b.page.page.bottom - b.page.page.top + 1;
    // Margins that leave less than 9 pixels of page become about two pixels each.
    const std::int32_t small = (l.resolutionX / 2 + 2000) / std::max(1, l.resolutionX);
    // At 96 pixels per inch the substitute is (48 + 2000) / 96 = 21 mils. The two directions are
    // tested apart, so a reset of left and right leaves top and bottom alone.
    bool reset = false;
    if (REPmilsToPixels(l, m[0]) + REPmilsToPixels(l, m[3]) >= width - REPpageSlack)
        m[0] = m[3] = small, reset = true;
    if (REPmilsToPixels(l, m[1]) + REPmilsToPixels(l, m[2]) >= height - REPpageSlack)
        m[1] = m[2] = small, reset = true;
    if (!reset)
        return;
    // The properties were read whole and go back whole with just the margins replaced, so the
    // others keep their values. Without a reset the class is not written.
    p.col1 = m[0], p.col2 = m[1], p.col3 = m[2], p.col17 = m[3];
    WRFMTsetReportProperties(*f, p);
}

// Tests a proposed margin together with the one opposite it, with the same limit at which
// REPreadMargins resets a pair. A value accepted here is therefore not reset later while the page
// and the opposite margin stay the same.
bool REPmarginFits(repdesignbody& b, int property, std::int32_t mils)
{
    REPcomputePage(b);
    const REPlayout& l = b.layout;
    const std::int32_t* m = b.page.margins;
    const bool horizontal = property == WRpropLeftMargin || property == WRpropRightMargin;
    const std::int32_t opposite = property == WRpropLeftMargin ? m[3]
                                  : property == WRpropRightMargin ? m[0]
                                  : property == WRpropTopMargin ? m[2]
                                                                : m[1];
    const std::int32_t extent = horizontal ? b.page.page.right - b.page.page.left + 1
                                           : b.page.page.bottom - b.page.page.top + 1;
    return REPmilsToPixels(l, mils) + REPmilsToPixels(l, opposite) < extent - REPpageSlack;
}

void REPmakeMarginsPrintable(repdesignwin& w)
{
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(w.cls);
    if (!f || !w.body || !(f->windowFlags() & REPclassPrintableMargins))
        return;
    // The flag marks margins that do not yet include the printable insets. It is cleared with the
    // conversion, since a second pass would add the insets again.
    f->setWindowFlag(REPclassPrintableMargins, false);
    repdesignbody& b = *w.body;
    b.page.cached = false;
    REPcomputePage(b);
    const qrect& page = b.page.page;
    const qrect& in = b.page.printable;
    WRFMTreportProps p;
    // The properties are read after REPcomputePage, which may itself have rewritten margins that
    // were too large.
    WRFMTgetReportProperties(*f, p);
    // The inset on each side is added to its margin: a left margin of 500 mils on a printer with
    // an inset of 200 becomes 700.
    p.col1 += REPpixelsToMils(b.layout, in.left - page.left);
    p.col2 += REPpixelsToMils(b.layout, in.top - page.top);
    p.col3 += REPpixelsToMils(b.layout, page.bottom - in.bottom);
    p.col17 += REPpixelsToMils(b.layout, page.right - in.right);
    WRFMTsetReportProperties(*f, p);
    // The cached margins are still those from before the insets were added; clearing the flag
    // makes REPrelayout read them again.
    b.page.cached = false;
    REPbuildLineTable(b.layout, false, &w);
    REPbuildDesignObjects(REPrelayout(b));
}

// The surface's size: the page in page view (its height the lines'), else the fixed canvas.
repdesignbody& REPrelayout(repdesignbody& b)
{
    REPcomputePage(b);
    // The page is already worked out at this point, so callers may use it even when there is no
    // surface window to size. The body is returned in either case.
    if (!b.surface || !b.surface->hasWindow())
        return b;
    const REPlayout& l = b.layout;
    std::int32_t width = 0, height = 0;
    if (b.surface->surfaceFlags & REPsurfPageView) {
        width = b.page.page.right - b.page.page.left + 1;
        // Margins 1 and 2 are top and bottom, so the page view grows with the lines instead of
        // keeping the paper's height.
        height = REPtotalHeight(l) + REPmilsToPixels(l, b.page.margins[1]) + REPmilsToPixels(l, b.page.margins[2]);
    } else {
        width = REPmilsToPixels(l, REPcanvasWidth);
        height = REPmilsToPixels(l, REPcanvasHeight);
    }
    WNDmoveWindow(FLDgetHwnd(b.surface), REPsurfaceInset, REPsurfaceInset, std::max(width, 1), std::max(height, 1), 1);
    return b;
}

namespace {

void loadSettings(repdesignbody& b)
{
    // An embedded window does not take the saved position, since its place is not its own to
    // choose.
    if (!b.window->embedded() && b.window->windowObject) {
        CFGrect r;
        CFGgetRect(REPconfigGroup, r);
        // An empty or inverted rectangle is taken as nothing stored, and the window keeps the
        // position it was opened with.
        if (r.right > r.left && r.bottom > r.top) {
            qrect q{r.left, r.top, r.right, r.bottom};
            XWNDsetRect(b.window->windowObject, &q);
        }
    }
    std::int32_t width = 0, flags = 0;
    CFGget(REPconfigGroup, REPconfigSideWidth, width, REPdefaultSideWidth);
    CFGget(REPconfigGroup, REPconfigViewFlags, flags, REPdefaultViewFlags);
    b.sideWidth = width;
    std::uint32_t& v = b.layout.viewFlags;
    // The bits are cleared first, so the stored number alone decides them; 86, for instance, is 64
    // + 16 + 4 + 2: page view, outline of all, side panel and rulers. REPsaveWindowSettings writes
    // the same numbers, and the two must change together.
    v &= ~(REPviewRulers | REPviewSidePanel | REPviewMarkersHidden | REPviewOutlineAll | REPviewOutlineCurrent);
    if (flags & 2)
        v |= REPviewRulers;
    if (flags & 4)
        v |= REPviewSidePanel;
    if (flags & 8)
        v |= REPviewMarkersHidden;
    if (flags & 16)
        v |= REPviewOutlineAll;
    if (flags & 32)
        v |= REPviewOutlineCurrent;
    // Page view is kept on the surface and not in the layout, so the surface must exist before the
    // settings are loaded.
    if (b.surface) {
        if (flags & 64)
            b.surface->surfaceFlags |= REPsurfPageView;
        else
            b.surface->surfaceFlags &= std::uint8_t(~REPsurfPageView);
    }
}

// The design object class of a report field kind.
int objectKindOf(int reportKind)
{
    // Several report kinds share one object class. placeObject compares these classes, so a field
    // that changes from a rectangle to an oval keeps its object, while one that becomes a picture
    // gets a new one.
    switch (reportKind) {
    case REPkindMarker: return REPobjMarker;
    case REPkindPicture: return REPobjPicture;
    case REPkindTextObject:
    case REPkindRoundRect:
    case REPkindOval:
    case REPkindLine:
    case REPkindRect:
    case REPkindPictureObject:
    case REPkindBox:
    case REPkindTextField: return REPobjText;
    default: return REPobjField;
    }
}

repdesignobject* makeObject(repdesignbody& b, int objectKind, const qrect& r)
{
    switch (objectKind) {
    case REPobjMarker: {
        repsectionmarker* m = nullptr;
        return REPmakeSectionMarker(m, b, r);
    }
    case REPobjPicture: {
        repdesignpicture* p = nullptr;
        return REPmakeDesignPicture(p, b, r);
    }
    case REPobjText: {
        repdesigntext* t = nullptr;
        return REPmakeDesignText(t, b, r);
    }
    default: {
        repdesignfield* f = nullptr;
        return REPmakeDesignField(f, b, r);
    }
    }
}

// What a field object shows: its data name, or its text.
void loadLabel(repdesignobject& o, wrfmt& f)
{
    str255 t;
    if (o.reportKind == REPkindData || o.reportKind == REPkindTextField)
        f.getFieldDataName(t);
    else
        f.getFieldText(t);
    const std::string label(t.cstring(STRtagInternal), std::size_t(t.length()));
    // The label is stored in whichever of the two classes the object is; for other objects the
    // text read above is dropped.
    if (auto* d = dynamic_cast<repdesignfield*>(&o))
        d->label = label;
    else if (auto* x = dynamic_cast<repdesigntext*>(&o))
        x->label = label;
}

// The marker's values from its field record.
void loadMarker(repsectionmarker& m, wrfmt& f, bool firstTime)
{
    // The record is read first: reading the field's texts reloads the format's read cache.
    crb* r = WRFMTcurrentFieldRecord(f);
    m.sectionType = int(r->getLong(WRfldSection));
    m.pageMode = int(r->getLong(REPcolPageMode));
    m.positionMode = int(r->getLong(REPcolPositionMode));
    m.spaceNeeded = r->getLong(REPcolSpaceNeeded);
    m.positionOffset = r->getLong(REPcolSectionOffset);
    m.extent = r->getLong(WRfldSectionMeasure);
    m.columnFlags = std::uint32_t(r->getLong(WRfldFlags)) & (REPmarkerRecordFlag | REPmarkerFirstPageFlag);
    // The two bits that mirror the record are replaced and the others kept, as placeObject keeps
    // its own bits in the same byte.
    m.options = std::uint8_t((m.options & ~(REPmarkFirstOption | REPmarkSecondOption)) |
                             ((m.columnFlags & REPmarkerFirstPageFlag) ? REPmarkFirstOption : 0) |
                             ((m.columnFlags & REPmarkerRecordFlag) ? REPmarkSecondOption : 0));
    str255 printIf;
    f.getFieldText(printIf);
    m.printIf = std::string(printIf.cstring(STRtagInternal), std::size_t(printIf.length()));
    // The level sits in the upper half of the line origin: 0x00020005 gives 2. The unsigned shift
    // and the mask keep the top bit out of the result.
    m.inheritance = std::int32_t((std::uint32_t(f.getLineOrigin(f.currentField())) >> 16) & 0x7FFF);
    str255 name;
    WRFMTcurrentFieldName(f, name);
    m.name = std::string(name.cstring(STRtagInternal), std::size_t(name.length()));
    if (firstTime) {
        // Runs on the first build of a class. The stored pattern 0 is the complement of 15 and
        // means no fill, so the marker's section starts without a background.
        crb* w = WRFMTfieldRecordAt(f, true);
        w->setLong(WRfldPattern, 0);
        w->setLong(WRfldBackColour, std::int32_t(REPcolourFace));
        w->setLong(WRfldTextColour, std::int32_t(REPcolourFace));
        w->setLong(WRfldBorderColour, std::int32_t(REPcolourFace));
    }
}

// Places one object of the current field; answers it.
repdesignobject* placeObject(repdesignbody& b, wrfmt& f, bool firstTime)
{
    crb* r = WRFMTcurrentFieldRecord(f);
    const std::int32_t ident = WRFMTcurrentFieldIdent(f);
    const int kind = f.fieldKind(r);
    // A damaged class may name a line outside the table; with a last line of 40, a field on 5000
    // is placed on 40. The table must hold at least one line, or the bounds would be reversed.
    const std::int32_t line = std::clamp<std::int32_t>(r->getLong(WRfldTop), 0, b.layout.last());
    const qrepline& e = b.layout.lines[std::size_t(line)];
    qrect rect;
    if (kind == REPkindMarker) {
        const std::int32_t width = std::max<std::int32_t>(b.page.page.right - b.page.page.left + 1, 1);
        // Hidden markers keep their objects and shrink to a height of one pixel, so the section
        // can still be found by its marker.
        const std::int32_t height = b.layout.markersShown() ? REPmarkerHeight : 1;
        rect = qrect{0, e.top, width - 1, e.top + height - 1};
    } else {
        qrect in = REPfieldRect(b.layout, f, r);
        // REPfieldRect measures downwards from the top of the line, so the line's position on the
        // surface is added here.
        rect = qrect{in.left, e.top + in.top, in.right, e.top + in.bottom};
    }
    auto at = b.objects.find(ident);
    repdesignobject* o = at == b.objects.end() ? nullptr : dynamic_cast<repdesignobject*>(at->second);
    if (o && objectKindOf(kind) != o->kind) {
        // A changed object class cannot be converted in place. The map entry for this ident is
        // overwritten with the new object at the end of the function.
        delete o;
        o = nullptr;
    }
    if (!o)
        o = makeObject(b, objectKindOf(kind), rect);
    else
        WNDmoveWindow(FLDgetHwnd(o), rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1, 1);
    o->fieldIdent = ident;
    // Numbers shift when fields are added, deleted or reordered, while the ident does not, so the
    // number is refreshed on each placement.
    o->fieldNumber = f.currentField();
    o->reportKind = kind;
    o->line = line;
    // The inheritance level goes into the upper 16 bits: level 2 is stored as 0x20000.
    o->classWord = std::uint32_t(e.level) << 16;
    if (auto* m = dynamic_cast<repsectionmarker*>(o)) {
        loadMarker(*m, f, firstTime);
        m->updateCaption(f);
        m->options = std::uint8_t(b.layout.markersShown() ? m->options & ~REPmarkAsLine : m->options | REPmarkAsLine);
        m->options = std::uint8_t((e.flags & REPlineCollapsed) ? m->options | REPmarkCollapsed
                                                                : m->options & ~REPmarkCollapsed);
    }
    loadLabel(*o, f);
    if (kind != REPkindMarker)
        REPapplyTextProperties(*o, f);
    if (b.window->readOnly)
        o->stateFlags |= FLDsDisabled;
    // A field on a hidden line keeps its object and is merely not shown, so unfolding the section
    // needs no new one.
    FLDshowWindow(o, (e.flags & REPlineHidden) == 0);
    b.objects[ident] = o;
    return o;
}

}  // namespace

// ---- the window

repdesignwin::repdesignwin(const CLASSREF& ref, bool embedded) : fldwindow(nullptr), cls(ref)
{
    kind = REPkindDesignWindow;
    if (embedded)
        winFlags |= REPwinEmbedded;
    // The change check applies to a window of its own; an embedded one is never marked read-only
    // here.
    readOnly = !embedded && FMTcheckChange(cls) != 0;
    if (std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls))
        REPreadDesignGrid(*this, *f);
    winFlags |= REPwinConstructed;
}

repdesignwin::~repdesignwin()
{
    // The class may have been deleted while the window was open, so the library is asked to detach
    // only when it still exists. This may follow the detach already made by canClose.
    if (CLASSREF::exists(cls))
        cls.library->detachEditor(cls.number, 0, this);
}

void repdesignwin::createWindow(FLDCREATE& record)
{
    // The base creates the window first, because the client rectangle below is read from its
    // handle.
    fldwindow::createWindow(record);
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = REPkindDesignBody;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    // The client size is turned into inclusive edges and held to one pixel, so an empty client
    // area gives 0 to 0.
    rec.rect = qrect{0, 0, std::max(client.right - client.left, 1) - 1, std::max(client.bottom - client.top, 1) - 1};
    body = new repdesignbody(&rec, this);
    body->setDefaults();
    // The window's colours are handed on after the body's setDefaults, which would otherwise
    // overwrite them.
    if (embedded()) {
        body->background = background;
        body->foreground = foreground;
    }
    body->createWindow(rec);
}

void repdesignwin::setDefaults()
{
    fldwindow::setDefaults();
    background = foreground = REPcolourFace;
    textSpec.colour = REPcolourFace;
}

void repdesignwin::activate(bool on)
{
    fldwindow::activate(on);
    if (!on)
        save(false);
}

bool repdesignwin::canClose(int flag, int option)
{
    // A refusal by the base returns before anything is saved or detached, so the window can go on
    // being used.
    if (!fldwindow::canClose(flag, option))
        return false;
    // Saving comes before the closing bit is set, because save does nothing once that bit is
    // there.
    save(true);
    REPcloseSortDialog(*this);
    winFlags |= REPwinClosing;
    if (CLASSREF::exists(cls))
        cls.library->detachEditor(cls.number, 0, this);
    return true;
}

bool repdesignwin::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Arrow keys are offered to the body first; one it does not take goes on to the base like
    // other keys.
    if (body && message == os::msg::keyDown && key.isVirtual() &&
        REParrowKey(*body, KEYvcharToVirtual(key.getVChar()), key.isShift(), key.isCtrl()))
        return true;
    return fldwindow::keyEvent(win, message, key, flag);
}

void repdesignwin::save(bool flag)
{
    // Writing needs flag set, a body, a class that may be changed and a window not yet closing;
    // otherwise the call does nothing.
    if ((winFlags & REPwinClosing) || !flag || readOnly || !body)
        return;
    // The collapsed sections are put away first, so that the save that follows comes after them.
    REPsaveCollapsed(body->layout);
    if (std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls))
        f->saveClass(true);
}

void repdesignwin::setTitle()
{
    if (!windowObject)
        return;
    str255 title, name;
    RESloadString(REPtextDesignTitle, title);
    CLASSREF::fullName(cls, name);
    // The name goes into the title's insertion point; when insertstr reports that it could not
    // insert, the name is added at the end.
    if (!title.insertstr(name))
        title.concat(name);
    if (readOnly) {
        str255 prefix;
        RESloadString(REPtextReadOnlyTitle, prefix);
        prefix.concat(title);
        title = prefix;
    }
    XWNDsetTitle(windowObject, title);
}

bool repdesignwin::showField(std::int32_t ident)
{
    if (!body || !body->objectOf(ident))
        return false;
    if (std::unique_ptr<wrfmt> f = WRFMTconstructFromData(body->layout.edited)) {
        // The walk selects the wanted field and deselects the others in one pass, so exactly the
        // field with this ident is left selected.
        for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);)
            WRFMTsetFieldSelected(*f, WRFMTcurrentFieldIdent(*f) == ident);
    }
    // Showing a marker also makes its section the current one; an ordinary field leaves the
    // current section as it was.
    if (auto* m = dynamic_cast<repsectionmarker*>(body->objectOf(ident))) {
        body->layout.current = m->fieldIdent;
        REPmarkCurrentSection(body->layout);
    }
    return true;
}

// ---- the body

repdesignbody::repdesignbody(const FLDCREATE* record, repdesignwin* w) : fldbasic(record), window(w)
{
    layout.real = w->cls;
    // Both references name the class itself until REPmakeEditCopy decides whether a copy is
    // needed.
    layout.edited = w->cls;
    layout.viewFlags = REPviewRulers | REPviewSidePanel | REPviewOutlineAll | REPviewOutlineCurrent;
    if (w->embedded())
        layout.viewFlags |= REPviewEmbedded;
}

repdesignbody::~repdesignbody()
{
    layout.collapsed.reset();
    layout.lines.clear();
    REPdropEditCopy(layout);
}

void repdesignbody::setDefaults()
{
    fldbasic::setDefaults();
    background = foreground = REPcolourFace;
}

void repdesignbody::createWindow(FLDCREATE& record)
{
    fldbasic::createWindow(record);
    // The order counts: the real class gets its mandatory sections before the edit copy is made
    // from it, and the line table is built from the finished copy.
    REPensureMandatorySections(layout.real);
    REPmakeEditCopy(layout, true);
    REPloadCollapsed(layout);
    REPbuildLineTable(layout, false, window);
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = REPkindDesignSurface;
    // This size is provisional; REPrelayout sets the real one below, once the settings and the
    // page are known.
    rec.rect = qrect{REPsurfaceInset, REPsurfaceInset, REPsurfaceInset + 99, REPsurfaceInset + 99};
    surface = new repdesignsurface(&rec);
    surface->body = this;
    surface->surfaceFlags = REPsurfPageView | REPsurfBreaks;
    if (window->embedded())
        surface->surfaceFlags |= REPsurfEmbedded;
    surface->setDefaults();
    surface->createWindow(rec);
    loadSettings(*this);
    // The first line table was built with the markers shown. If the settings just loaded hide
    // them, the lines have other heights and the table is built again.
    if (!layout.markersShown())
        REPbuildLineTable(layout, false, window);
    layout.viewFlags |= REPviewCreated;
    REPrelayout(*this);
    REPbuildDesignObjects(*this);
}

intptr_t repdesignbody::broadcast(int notification, intptr_t first, intptr_t second)
{
    if (notification == REPqueryEditsClass) {
        // The first argument carries a pointer to a class reference. The answer is nonzero when
        // this body edits that class, and a null pointer gives 0.
        const auto* ref = reinterpret_cast<const CLASSREF*>(first);
        return ref && ref->library == layout.real.library && ref->number == layout.real.number;
    }
    return fldbasic::broadcast(notification, first, second);
}

fldbasic* repdesignbody::objectOf(std::int32_t ident) const
{
    // Looks up with find and not with the index operator, which would add an empty entry for an
    // unknown ident.
    auto at = objects.find(ident);
    return at == objects.end() ? nullptr : at->second;
}

// ---- the surface

void repdesignsurface::createWindow(FLDCREATE& record)
{
    // The rectangle is widened by the inset on all four sides, which brings the left and top that
    // the body passes in back to 0.
    record.rect.left -= REPsurfaceInset, record.rect.top -= REPsurfaceInset;
    record.rect.right += REPsurfaceInset, record.rect.bottom += REPsurfaceInset;
    fldbasic::createWindow(record);
}

void repdesignsurface::setDefaults()
{
    fldbasic::setDefaults();
    background = foreground = REPcolourWindow;
    pattern = 0;
}

// ---- the marker

void repsectionmarker::setDefaults()
{
    fldbasic::setDefaults();
    textSpec.colour = REPcolourLabel;
    pattern = 0;
    background = foreground = REPcolourFace;
}

void repsectionmarker::setCaption(const strxxx& text)
{
    str255 t;
    t = text;
    // The caption is kept in the system's character set, and captionText must read it back with
    // the same tag.
    caption = std::string(t.cstring(STRtagOs), std::size_t(t.length()));
    if (hasWindow())
        redraw(true);
}

void repsectionmarker::captionText(strxxx& out)
{
    // A caption that was set wins over the section's name. For subheadings and subtotals it is put
    // behind a fixed text; for other sections it stands alone.
    if (!caption.empty()) {
        str255 c;
        c.set(caption.c_str(), STRtagOs);
        if (sectionType == REPsecPosition) {
            out = c;
            return;
        }
        const bool heading = sectionType >= REPsecFirstSubHeading && sectionType <= REPsecLastSubHeading;
        const bool subtotal = sectionType >= REPsecFirstSubtotal && sectionType <= REPsecLastSubtotal;
        if (heading || subtotal) {
            RESloadString(heading ? REPtextSubHeadingCaption : REPtextSubtotalCaption, out);
            out.concat(c);
            return;
        }
        out = c;
        return;
    }
    str255 insert;
    if (sectionType == REPsecPosition)
        insert.set(std::to_string(line).c_str(), STRtagInternal);
    else
        insert.set(name.c_str(), STRtagInternal);
    REPsectionName(sectionType, out, &insert);
}

// ---- functions

void REPreadDesignGrid(repdesignwin& w, wrfmt& f)
{
    wrfmt::sizeSettings s;
    f.getSizeSettings(s);
    // A step of 0 means that the class has none set and takes the default, so a grid step read
    // here is not 0 unless that default is.
    w.gridH = s.horizontal ? s.horizontal : REPdefaultGridStep;
    w.gridV = std::int16_t(s.vertical ? s.vertical : REPdefaultGridStep);
    w.gridFlags = std::uint8_t((s.flag3 ? REPgridShow : 0) | (s.flag4 ? REPgridSnap : 0) | (s.flag5 ? REPgridSnapLines : 0));
}

qrect REPfieldRect(const REPlayout& l, wrfmt& f, crb* r)
{
    const int kind = f.fieldKind(r);
    // A damaged class may give any numbers: each part is held to a range whose sums stay in range.
    auto held = [](std::int64_t n) {
        // The reach is 2 to the power of 24, or 16777216, so adding two or three held values stays
        // far inside 32 bits.
        constexpr std::int64_t reach = std::int64_t(1) << 24;
        return std::int32_t(std::clamp(n, -reach, reach));
    };
    const std::int32_t left = held(REPmilsToPixels(l, r->getLong(WRfldLeft)));
    const std::int32_t width = held(REPmilsToPixels(l, r->getLong(WRfldWidth)));
    const std::int32_t offset = held(REPpointsToPixels(l, r->getLong(WRfldOffset)));
    std::int32_t points = r->getLong(WRfldHeight);
    std::int32_t height = 0;
    // For text-like kinds a negative height counts lines: -3 with a line height of 16 pixels gives
    // 48. The value is widened before the sign changes, so the smallest 32-bit number does not
    // overflow.
    if (REPisTextLike(kind) && points < 0)
        height = held(-std::int64_t(points) * REPtextLineHeight(l, r->getLong(WRfldAppearance16)));
    else
        height = held(REPpointsToPixels(l, points));
    // A line keeps its two end points as they are, without the step to inclusive edges or the
    // minimum size, so it may be flat or run upwards.
    if (kind == REPkindLine)
        return qrect{left, offset, left + width, offset + height};
    // A text-like field uses its offset within the line only when this flag bit is set and
    // otherwise starts at the line's top; other kinds always use it.
    const bool atOffset = !REPisTextLike(kind) || (std::uint32_t(r->getLong(WRfldFlags)) & 0x4000000u);
    const std::int32_t top = atOffset ? offset : 0;
    // The size is at least one pixel, so a width of 0 gives right equal to left.
    return qrect{left, top, left + std::max(width, 1) - 1, top + std::max(height, 1) - 1};
}

void REPbuildDesignObjects(repdesignbody& b, bool selectFirst)
{
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(b.layout.edited);
    if (!f || !b.surface)
        return;
    bool firstTime = false;
    if (!(f->windowFlags() & WRflagReportNew)) {
        // The bit is set at once, so the marker defaults in loadMarker are written on the first
        // build of the class and later changes to them survive.
        f->setWindowFlag(WRflagReportNew, true);
        firstTime = true;
    }
    REPcomputePage(b);
    std::map<std::int32_t, fldbasic*> before;
    // The old map is emptied field by field: an object whose field still exists moves back, and
    // what remains belongs to deleted fields and is freed after the loop.
    before.swap(b.objects);
    repdesignobject* first = nullptr;
    for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);) {
        const std::int32_t ident = WRFMTcurrentFieldIdent(*f);
        if (auto at = before.find(ident); at != before.end()) {
            // The object must be back in the map before placeObject runs, since that looks there
            // to decide between moving it and making a new one.
            b.objects[ident] = at->second;
            before.erase(at);
        }
        repdesignobject* o = placeObject(b, *f, firstTime);
        if (!first)
            first = o;
    }
    for (auto& [ident, gone] : before)
        delete gone;
    if (selectFirst && first)
        b.window->showField(first->fieldIdent);
    // Restacking waits until the objects exist and the leftovers are gone.
    REPnormaliseFields(*f, b.window, 1);
}

void REPrestackObjects(repdesignwin& w, bool all)
{
    if (!w.body)
        return;
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(w.body->layout.edited);
    if (!f)
        return;
    // From the last field to the first: each object goes behind the one of the field after it.
    os::Win after = 0;
    for (int n = f->firstListCount(); n >= 1; --n) {
        WRFMTsetCurrentField(*f, n);
        auto* o = dynamic_cast<repdesignobject*>(w.body->objectOf(WRFMTcurrentFieldIdent(*f)));
        if (!o)
            continue;
        o->fieldNumber = n;
        // Markers are left out of the stacking. The first object found has nothing to go behind
        // and keeps its place; it is the reference for the next.
        if (o->reportKind != REPkindMarker && (all || WRFMTisFieldSelected(*f)) && o->hasWindow()) {
            if (after)
                WNDsetWindowPos(FLDgetHwnd(o), after, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize);
            after = FLDgetHwnd(o);
        }
    }
}

void REPrefreshStructure(repdesignwin& w)
{
    if (!w.body)
        return;
    REPlayout& l = w.body->layout;
    bool rebuild = false;
    if (l.viewFlags & REPviewReorder) {
        // The request is used up before the rebuild, so that one request leads to one reordering.
        // Without it the table itself reports whether anything changed, and unchanged objects are
        // left alone.
        l.viewFlags &= ~REPviewReorder;
        REPbuildLineTable(l, true, &w);
        rebuild = true;
    } else {
        rebuild = REPbuildLineTable(l, false, &w);
    }
    if (rebuild) {
        REPrelayout(*w.body);
        REPbuildDesignObjects(*w.body);
    }
}

void REPreloadWindow(repdesignwin& w)
{
    if (!w.body)
        return;
    // The sort dialog is closed before the structure under it is rebuilt. Unlike
    // REPrefreshStructure, this rebuilds in any case.
    REPcloseSortDialog(w);
    REPbuildLineTable(w.body->layout, true, &w);
    REPrelayout(*w.body);
    REPbuildDesignObjects(*w.body);
}

void REPdestroyMarkerObject(repdesignwin& w, std::int32_t ident)
{
    if (!w.body)
        return;
    auto at = w.body->objects.find(ident);
    if (at == w.body->objects.end())
        return;
    delete at->second;
    // The entry must go with the object: the next REPbuildDesignObjects would otherwise find it
    // without a field and delete it a second time.
    w.body->objects.erase(at);
}

void REPsaveWindowSettings(repdesignwin& w)
{
    if (!w.body)
        return;
    // An embedded window leaves the stored position alone but still saves the side width and the
    // view switches.
    if (w.windowObject && !w.embedded()) {
        qrect r;
        XWNDgetWindowRect(w.windowObject, r);
        CFGsetRect(REPconfigGroup, CFGrect{r.left, r.top, r.right, r.bottom});
    }
    CFGsetValue(REPconfigGroup, REPconfigSideWidth, w.body->sideWidth);
    const std::uint32_t v = w.body->layout.viewFlags;
    std::int32_t flags = 0;
    flags |= (v & REPviewRulers) ? 2 : 0;
    flags |= (v & REPviewSidePanel) ? 4 : 0;
    flags |= (v & REPviewMarkersHidden) ? 8 : 0;
    flags |= (v & REPviewOutlineAll) ? 16 : 0;
    flags |= (v & REPviewOutlineCurrent) ? 32 : 0;
    flags |= (w.body->surface && (w.body->surface->surfaceFlags & REPsurfPageView)) ? 64 : 0;
    CFGsetValue(REPconfigGroup, REPconfigViewFlags, flags);
}

repdesignwin* REPfindDesignWindow(const CLASSREF& cls)
{
    // Windows already closed are freed first, so the search does not meet them.
    sweep();
    xwnd* o = nullptr;
    while (XWNDnextWindow(o)) {
        auto* w = dynamic_cast<repdesignwin*>(o->rootField);
        if (!w || !FLDisField(w) || w->kind != REPkindDesignWindow)
            continue;
        // The first window on the class settles the search: one without a usable handle gives
        // null, and no further window is tried.
        if (w->cls.library == cls.library && w->cls.number == cls.number)
            return w->hasWindow() && FLDgetHwnd(w) ? w : nullptr;
    }
    return nullptr;
}

int REPopenDesignWindow(const CLASSREF& cls, std::int32_t showField)
{
    if (!CLASSREF::exists(cls))
        return REPerrNoSuchReport;
    // The check comes before the search, so a class that may not be changed is refused even when a
    // window on it is already open.
    if (int e = FMTcheckChange(cls))
        return e == LIBerrComposed ? REPerrClassReadOnly : e;
    if (repdesignwin* open = REPfindDesignWindow(cls)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        if (showField)
            open->showField(showField);
        return 0;
    }
    // The window is entered in the list before its window object is made, because that object does
    // not take ownership of it.
    owned().push_back(std::make_unique<repdesignwin>(cls, false));
    repdesignwin* w = owned().back().get();
    w->setDefaults();
    int error = 0;
    cls.library->attachEditor(cls.number, 0, w, error);
    qrect r{REPwindowLeft, REPwindowTop, REPwindowLeft + REPwindowWidth - 1, REPwindowTop + REPwindowHeight - 1};
    xwnd* o = XWNDcreateAt(new xwnd, w, &r, XWNDcaption | XWNDsysMenu | XWNDsizable | XWNDmaxBox, 0);
    // Creating the window object also builds the body through createWindow, so a missing body
    // counts as a failed opening.
    if (!o || !w->body) {
        ERRreport("Repmod", 4861, true, REPerrDesignNoMemory);
        return REPerrDesignNoMemory;
    }
    w->setTitle();
    // The margins are converted before the window is shown, so the first painting already has the
    // final layout.
    REPmakeMarginsPrintable(*w);
    if (std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls)) {
        w->body->layout.stateFlags = (f->windowFlags() & REPclassStackingFlag)
                                         ? w->body->layout.stateFlags | REPstateStacking
                                         : w->body->layout.stateFlags & ~REPstateStacking;
    }
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    if (showField)
        w->showField(showField);
    return 0;
}

bool REPownerAllowsDelete(repdesignwin& w)
{
    // The answer starts as allowed, and the owning field may change it while it handles the event.
    // A window without an owner may therefore be deleted.
    w.lastMayDelete = 1;
    if (w.owningField && FLDisField(w.owningField)) {
        fldevent event(REPeventMayDelete, &w, nullptr, nullptr, FLDgetHwnd(&w), true, 0, nullptr);
        qevent* result = nullptr;
        w.owningField->handleChildEvent(&w, event, result);
    }
    return w.lastMayDelete == 1;
}

void REPcloseDesignWindow(repdesignwin* w)
{
    if (!w)
        return;
    if (w->windowObject && XWNDisObject(w->windowObject))
        XWNDclose(w->windowObject, 1, 0);
    // The sweep may free the window just closed, so the caller must not use the pointer
    // afterwards.
    sweep();
}

// ---- the parts above a field

namespace {

fldbasic* ancestorOfKind(fldbasic* field, int kind)
{
    // The search starts at the parent, so a field that is itself of the wanted kind is not its own
    // answer. A null field gives null, which the casts of the callers pass on.
    for (fldbasic* at = field ? field->parent : nullptr; at; at = at->parent)
        if (at->kind == kind)
            return at;
    return nullptr;
}

}  // namespace

repdesignsurface* REPfindDesignSurface(fldbasic* field)
{
    return dynamic_cast<repdesignsurface*>(ancestorOfKind(field, REPkindDesignSurface));
}

repdesignbody* REPfindDesignBody(fldbasic* field)
{
    return dynamic_cast<repdesignbody*>(ancestorOfKind(field, REPkindDesignBody));
}

repdesignwin* REPfindEnclosingDesignWindow(fldbasic* field)
{
    return dynamic_cast<repdesignwin*>(ancestorOfKind(field, REPkindDesignWindow));
}

const CLASSREF* REPdesignWindowClass(fldbasic* field)
{
    repdesignwin* w = REPfindEnclosingDesignWindow(field);
    // The pointer leads into the window object itself and is good only as long as that window
    // lives.
    return w ? &w->cls : nullptr;
}

CLASSREF REPdesignBodyClassRef(fldbasic* field)
{
    repdesignbody* b = REPfindDesignBody(field);
    // This is the real class, even while the body edits a copy. It is returned by value, and
    // without a body an empty reference comes back.
    return b ? b->layout.real : CLASSREF{};
}
