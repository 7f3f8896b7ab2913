// print/repdesignclip: copy, cut, paste and delete of report fields in the design window.
//
// A copy is a class record holding the selected fields, each with its absolute vertical position
// in pixels in property 5 and offset 0, so that a paste can place it anywhere by adding the
// target's position. On the clipboard it travels as the packed class record (type 3). Pasting and
// deleting write to the real class and mark the body's structure as changed.
#include <algorithm>

#include "core/clipboard.h"
#include "core/errors.h"
#include "core/memory.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "platform/wnd.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Tested against WRfldFlags2 in REPdeleteSelection, where a field with this bit set is left out of
// the deletion.
constexpr std::uint32_t flagLocked = 1u << 6;  // flag word B

// A negative height counts text lines and anything else is points, so -2 with a 16 pixel text line
// gives 32 pixels. The line height depends on the field's own font value, so two fields with the
// same negative height can differ in pixels.
std::int32_t heightPixels(const REPlayout& l, wrfmt& f, crb* r)
{
    const std::int32_t h = r->getLong(WRfldHeight);
    return h < 0 ? -h * REPtextLineHeight(l, r->getLong(WRfldAppearance16)) : REPpointsToPixels(l, h);
}

// Copies one field of the source into the real class at (x, y) pixels; false on a refusal.
bool pasteField(REPlayout& l, wrfmt& real, wrfmt& source, bool fromReport, std::int32_t x, std::int32_t y)
{
    // Kind and name are read before the new field is added, because the add needs the kind and the
    // name is compared with the others further down.
    crb* from = WRFMTcurrentFieldRecord(source);
    const int kind = source.fieldKind(from);
    str255 name;
    WRFMTcurrentFieldName(source, name);
    WRFMTsetCurrentField(real, 0);
    // A nonzero answer is a refusal. REPpasteClass then returns at once, before its saveClass
    // call.
    if (WRFMTaddField(real, kind, true, 0, 0, 0, 0, 0) != 0)
        return false;
    const int number = real.currentField();
    crb* to = WRFMTfieldRecordAt(real, true);
    from = WRFMTcurrentFieldRecord(source);
    // Copies every filled property and marks it changed. Position and size are written again
    // below, because the copied values are in the source's terms and not in those of the target
    // lines.
    for (int c = 1; c <= REPlastFieldProperty; ++c) {
        fldval* v = from->getFieldVal(c, false);
        if (v && !v->isEmpty()) {
            to->assignCol(c, *v, true, false, true);
            to->markChanged(c);
        }
    }
    const std::int32_t top = from->getLong(WRfldTop) + y;
    std::int32_t left = from->getLong(WRfldLeft), width = from->getLong(WRfldWidth), height = from->getLong(WRfldHeight);
    // A source that is no report holds pixels here, while a report class keeps left and width in
    // mils and height in points.
    if (!fromReport) {
        left = REPpixelsToMils(l, left);
        width = REPpixelsToMils(l, width);
        height = REPpixelsToPoints(l, height);
    }
    std::int32_t line = 0, offset = 0;
    // A top above the surface counts as 0. One at or below the total height goes to the last line,
    // with the offset REPpointToLine gave.
    REPpointToLine(l, std::max(0, top), line, offset);
    if (top >= REPtotalHeight(l))
        line = l.last();
    WRFMTsetCurrentField(real, number);
    // The line found is an index into the layout's table. The class wants its own line number, so
    // the index goes through classLine, and 0 stands in when the table is empty.
    real.setFieldLong(WRfldTop, l.lines.empty() ? 0 : l.lines[std::size_t(line)].classLine);
    real.setFieldLong(WRfldOffset, offset);
    // The shift x is in pixels, so the left edge goes from mils to pixels, is moved, and goes back
    // to mils.
    real.setFieldLong(WRfldLeft, REPpixelsToMils(l, REPmilsToPixels(l, left) + x));
    real.setFieldLong(WRfldWidth, width);
    real.setFieldLong(WRfldHeight, height);
    str255 existing;
    bool taken = false;
    // Looks for another field with the same name. The new field's own number is left out, and an
    // empty name ends the loop at once because it gets a new name anyway.
    for (WRFMTsetCurrentField(real, 0); WRFMTnextField(real) && !name.isEmpty();) {
        WRFMTcurrentFieldName(real, existing);
        taken = taken || (real.currentField() != number && existing.compare(name, true) == 0);
    }
    real.setLineText(number, name);
    if (taken || name.isEmpty())
        real.nameNewLine(number);
    return true;
}

// The visible section of the highlighted marker: its top and height in surface pixels.
bool sectionArea(const REPlayout& l, std::int32_t& top, std::int32_t& height)
{
    // The area starts below the highlighted marker's line and ends at the next marker or at the
    // end of the table. With a marker at 100, 20 high, and the next at 300, top is 120 and height
    // 180.
    const std::int32_t k = REPmarkerLine(l, l.highlighted);
    if (k < 0)
        return false;
    top = l.lines[std::size_t(k)].top + l.lines[std::size_t(k)].height;
    std::int32_t bottom = REPtotalHeight(l);
    for (std::int32_t i = k + 1; i <= l.last(); ++i)
        if (l.lines[std::size_t(i)].marker) {
            bottom = l.lines[std::size_t(i)].top;
            break;
        }
    height = bottom - top;
    return true;
}

}  // namespace

// Edges are inclusive, so a class without fields gives {0, 0, -1, -1}, which is 0 wide and 0 high
// by right - left + 1. The walk moves the current field of f.
qrect REPboundingRect(const REPlayout& l, wrfmt& f, bool reportUnits)
{
    qrect out{0, 0, -1, -1};
    bool any = false;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);) {
        crb* r = WRFMTcurrentFieldRecord(f);
        std::int32_t left = r->getLong(WRfldLeft), top = r->getLong(WRfldTop);
        std::int32_t width = r->getLong(WRfldWidth), height = r->getLong(WRfldHeight);
        // Only left, width and height are converted. The top of a copied field is in pixels
        // already.
        if (reportUnits) {
            left = REPmilsToPixels(l, left);
            width = REPmilsToPixels(l, width);
            height = heightPixels(l, f, r);
        }
        // A field without width or height still covers one pixel: left 10 and width 0 give right
        // 10.
        const qrect q{left, top, left + std::max(width, 1) - 1, top + std::max(height, 1) - 1};
        // The first rectangle is taken whole, so the empty starting value never pulls the union
        // towards 0, 0.
        out = any ? qrect{std::min(out.left, q.left), std::min(out.top, q.top), std::max(out.right, q.right),
                          std::max(out.bottom, q.bottom)}
                  : q;
        any = true;
    }
    return out;
}

// Returns the packed bytes whether or not they go to the clipboard, and an empty string when the
// class cannot be opened or copied. The class being edited is not saved here.
std::string REPcopySelection(repdesignbody& b, bool put)
{
    REPlayout& l = b.layout;
    std::unique_ptr<wrfmt> edit = WRFMTconstructFromData(l.edited);
    if (!edit)
        return {};
    int error = 0;
    wrfmt copy(edit->record(), l.edited.library, true, &error);
    if (error)
        return {};
    // Keep the selected own fields, each at its absolute position.
    for (int n = copy.firstListCount(); n >= 1; --n) {
        // The loop counts down, so deleting field n cannot renumber the fields still to be
        // visited.
        WRFMTsetCurrentField(copy, n);
        const std::int32_t ident = WRFMTcurrentFieldIdent(copy);
        auto* o = dynamic_cast<repdesignobject*>(b.objectOf(ident));
        if (!WRFMTisFieldSelected(copy) || !o || o->classLevel() > 0) {
            WRFMTdeleteField(copy);
            continue;
        }
        crb* r = WRFMTcurrentFieldRecord(copy);
        const qrect in = REPfieldRect(l, copy, r);
        const std::int32_t line = std::clamp<std::int32_t>(r->getLong(WRfldTop), 0, l.last());
        // Field n is made current again after the REPfieldRect call, because the writes below go
        // to the current field.
        WRFMTsetCurrentField(copy, n);
        // The line's top plus the field's place within the line: a line at 200 and a field 6
        // pixels into it give 206.
        copy.setFieldLong(WRfldTop, l.lines[std::size_t(line)].top + in.top);
        copy.setFieldLong(WRfldOffset, 0);
    }
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    copy.packedData(data, length);
    // The bytes are copied into a string of their own, because the packed data comes from the
    // local copy, which ends with this method.
    std::string bytes(reinterpret_cast<const char*>(data), std::size_t(std::max(length, 0)));
    if (put && !bytes.empty())
        if (int e = CLIPputData(REPclipFields, bytes.data(), std::int32_t(bytes.size()), true))
            ERRreport("Repmod", 4615, false, e);
    return bytes;
}

// The shift x, y is added to each field's stored position, so the fields keep their places
// relative to each other.
bool REPpasteClass(repdesignbody& b, const std::string& bytes, std::int32_t x, std::int32_t y)
{
    REPlayout& l = b.layout;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(l.real);
    if (!real || bytes.empty())
        return false;
    int error = 0;
    APPFMT holder(nullptr, l.real.library, WRclassReport, error);
    if (error || holder.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), std::int32_t(bytes.size())))
        return false;
    const bool fromReport = holder.getClassKind() == WRclassReport;
    wrfmt source(holder.record(), false, l.real.library, fromReport, &error);
    if (error)
        return false;
    // Set before the first field is added, so it stays set also when a refusal ends the loop
    // early.
    l.stateFlags |= REPstateStructure;
    for (WRFMTsetCurrentField(source, 0); WRFMTnextField(source);) {
        // Only report fields: a window class's fields are taken only when they are components
        // that may print, which this window cannot tell, so none are.
        if (!fromReport)
            continue;
        // The place in the source is kept and restored around pasteField, because WRFMTnextField
        // goes on from the current field.
        const int at = source.currentField();
        if (!pasteField(l, *real, source, fromReport, x, y))
            return false;
        WRFMTsetCurrentField(source, at);
    }
    real->saveClass(false);
    return true;
}

// Centres the copied fields in the highlighted section and needs such a section to exist. The
// bytes are unpacked here only to measure them; REPpasteClass unpacks them again.
bool REPpaste(repdesignbody& b)
{
    REPlayout& l = b.layout;
    std::int32_t top = 0, height = 0;
    if (!sectionArea(l, top, height))
        return false;
    handle h;
    // Copied fields are preferred to a whole class, and the paste gives up only when neither can
    // be fetched.
    if (CLIPget(REPclipFields, h) != 0 && CLIPget(REPclipClass, h) != 0)
        return false;
    const std::string bytes(reinterpret_cast<const char*>(h.data()), std::size_t(std::max(h.length(), 0)));
    int error = 0;
    APPFMT holder(nullptr, l.real.library, WRclassReport, error);
    if (error || holder.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), std::int32_t(bytes.size())))
        return false;
    wrfmt source(holder.record(), false, l.real.library, true, &error);
    const bool fromReport = holder.getClassKind() == WRclassReport;
    const qrect box = REPboundingRect(l, source, fromReport);
    const std::int32_t bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
    // A section too low for the box is extended first. Its area must then be read again, because
    // the extension rebuilds the line table.
    if (bh > height)
        if (auto* m = dynamic_cast<repdesignobject*>(b.objectOf(l.highlighted)))
            REPextendSection(b, m->fieldIdent, bh), sectionArea(l, top, height);
    qrect visible{0, 0, 0, 0};
    if (b.hasWindow())
        WNDgetClientRect(FLDgetHwnd(&b), &visible);
    // With a client width of 600 and a box 200 wide at left 50, x is 200 - 50 = 150, so the
    // leftmost field lands at 200. A box wider than the window, or no window at all, puts it at 0.
    const std::int32_t x = std::max(0, (visible.right - visible.left - bw) / 2) - box.left;
    const std::int32_t y = top + std::max(0, (height - bh) / 2) - box.top;
    const bool ok = REPpasteClass(b, bytes, x, y);
    // The table is rebuilt before the design objects, and also after a failed paste.
    if (b.window) {
        REPbuildLineTable(l, false, b.window);
        REPbuildDesignObjects(b);
    }
    return ok;
}

void REPdeleteSelection(repdesignbody& b, bool forced)
{
    REPlayout& l = b.layout;
    repdesignwin* w = b.window;
    if (w && w->readOnly)
        return;
    // Only an embedded window asks its owner, and forced skips the question.
    if (w && w->embedded() && !forced && !REPownerAllowsDelete(*w))
        return;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(l.real);
    if (!real)
        return;
    auto* current = dynamic_cast<repsectionmarker*>(b.objectOf(l.current));
    // A marker of any other type stands for a section of the report, which is switched off through
    // REPsetSection. No field is deleted in that case.
    if (current && current->sectionType != REPsecPosition) {
        REPsetSection(l, current->sectionType, false, w);
        return;
    }
    // The idents are collected from the edit copy and deleted from the real class afterwards.
    // Idents are used because field numbers change with each deletion.
    std::vector<std::int32_t> idents;
    if (current) {
        idents.push_back(current->fieldIdent);
        // Both values name the marker about to go, so they are cleared before it is deleted.
        l.current = l.highlighted = 0;
    } else if (std::unique_ptr<wrfmt> edit = WRFMTconstructFromData(l.edited)) {
        for (WRFMTsetCurrentField(*edit, 0); WRFMTnextField(*edit);) {
            if (!WRFMTisFieldSelected(*edit))
                continue;
            auto* o = dynamic_cast<repdesignobject*>(b.objectOf(WRFMTcurrentFieldIdent(*edit)));
            if (!o || o->classLevel() > 0 || o->reportKind == REPkindMarker ||
                (std::uint32_t(edit->fieldLong(WRfldFlags2)) & flagLocked))
                continue;
            idents.push_back(o->fieldIdent);
        }
    }
    // The select call takes a number or an ident, so the ident is compared as well. Otherwise a
    // field whose number happens to equal the ident could be deleted.
    for (std::int32_t ident : idents)
        if (WRFMTselectFieldByNumberOrIdent(*real, ident) && WRFMTcurrentFieldIdent(*real) == ident)
            WRFMTdeleteField(*real);
    real->saveClass(false);
    l.viewFlags |= REPviewReorder;
    if (w)
        REPrefreshStructure(*w);
    ++b.changeEvents;
    b.changed = true;
}

void REPcopyToClipboard(repdesignbody& b) { REPcopySelection(b, true); }

void REPcut(repdesignbody& b)
{
    REPcopyToClipboard(b);
    // The copy must come first, since the deletion removes what it reads. A window of its own
    // forces the deletion, while an embedded one still has its owner asked.
    REPdeleteSelection(b, b.window && !b.window->embedded());
}
