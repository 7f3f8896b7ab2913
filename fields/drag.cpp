// Field drag and drop: see drag.h.
#include "fields/drag.h"

#include <algorithm>

#include "core/ticks.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Records enter the registry under this tag on construction and leave it on destruction, which
// lets FLDisDragRecord tell a live record from a stale pointer.
constexpr uint32_t dragTag = REGtag("QFDR");
REGcounter dragSerials;

// The may-start state: set on a button down whose field declined to start at once.
bool mayStart = false;
qpoint downPoint;  // screen coordinates
// Set while the source handles FLDdragEnd. Mouse messages reaching fldbasic::dragDrop in that time
// neither start, move nor end a drag, so the ending cannot re-enter itself.
bool endingGuard = false;
// Set while the may-drop event is delivered; an FLDcanDrop call nested in it answers true without
// sending the event again.
bool testingGuard = false;

qpoint screenPoint(os::Win w, qpoint p)
{
    WNDmapWindowPoint(w, 0, &p);
    return p;
}

// The drop feedback: a 2-pixel frame inverted around the client area of the target, of its grid
// or, for a subwindow field, of its window's top field. Drawn twice it is gone.
void invertFeedback(fldbasic* target)
{
    // The frame goes around the whole grid when the target is a field in it, because the grid is
    // what the user sees as the target.
    fldbasic* framed = target;
    if (target->parent && (target->parent->kind == FLDkindGrid || target->parent->kind == FLDkindStringGrid))
        framed = target->parent;
    else if (target->kind == FLDkindSubwindow)
        framed = FLDgetTopParent(target);
    os::Win w = FLDgetHwnd(framed);
    os::Dc* dc = w ? WNDstartDraw(w) : nullptr;
    if (!dc)
        return;
    qrect r;
    WNDgetClientRect(w, &r);
    // The strips must not overlap, since a pixel inverted twice would look untouched. Edges count
    // as inside: with top 0 the upper strip takes rows 0 and 1, and the side strips begin at row
    // 2.
    const qrect strips[] = {{r.left, r.top, r.right, r.top + 1},
                            {r.left, r.bottom - 1, r.right, r.bottom},
                            {r.left, r.top + 2, r.left + 1, r.bottom - 2},
                            {r.right - 1, r.top + 2, r.right, r.bottom - 2}};
    for (const qrect& strip : strips)
        GDIinvertRect(dc, &strip);
    WNDendDraw(w, dc);
}

// The record holds plain pointers to fields that may be destroyed during the drag. The serial must
// match before such a pointer is used; otherwise these two give null.
fldbasic* liveTarget(FLDdragRecord& r) { return FLDisSame(r.target, r.targetSerial) ? r.target : nullptr; }
fldbasic* liveSource(FLDdragRecord& r) { return FLDisSame(r.source, r.sourceSerial) ? r.source : nullptr; }

// Puts a drag question to a field through its eventProc, so that a field class can answer it
// differently from fldbasic::dragDrop. The second argument is a record, a point or 0, depending on
// the code.
intptr_t ask(fldbasic* f, int code, intptr_t second)
{
    return f->eventProc(FLDgetHwnd(f), FLDmDragDrop, uintptr_t(code), second, 0);
}

void freeCurrent()
{
    FLDglobalState& g = FLDglobals();
    FLDdragRecord* r = g.drag;
    // The global is cleared before the delete, so nothing run by the destructor can find a
    // half-destroyed record there.
    g.drag = nullptr;
    delete r;
}

// The source kind bits of the drop options.
uint32_t sourceBit(int32_t kind)
{
    // FLDcanDrop tests this bit against the target's drop options. A kind not listed gives 0 and
    // is accepted only by a target whose options skip the kind test.
    switch (kind) {
    case FLDkindEntry:
    case FLDkindMultiLine: return 0x01;
    case FLDkindPushButton: return 0x02;
    case FLDkindList:
    case FLDkindIconArray:
    case FLDkindHeadedList: return 0x04;
    case FLDkindBytesCompared: return 0x08;
    case FLDkindDropList: return 0x10;
    case FLDkindPopupMenu: return 0x20;
    case FLDkindCombo: return 0x40;
    case FLDkindTable: return 0x80;
    default: return 0;
    }
}

// Ends the drag in a fixed order: capture released, end flags set, parent told, source told (which
// performs the drop), cursor restored, record freed. The flags come before the messages because
// dropAtEnd reads them to decide whether a drop is allowed.
void endDrag(fldbasic* f, FLDdragRecord& r, uint32_t message)
{
    FLDglobalState& g = FLDglobals();
    bool moved = r.state & FLDdragMovedSinceStart;
    WNDreleaseCapture(1);
    // Anything but a left release, such as a right press, marks the drag as cancelled: the target
    // still hears the leave, but gets no drop.
    if (message != FLDmLeftUp)
        r.ended |= FLDdragEndedRight;
    r.ended |= FLDdragEndedFlag;
    fldbasic* source = liveSource(r);
    if (source && source->parent)
        ask(source->parent, FLDdragEnding, intptr_t(&r));
    endingGuard = true;
    // The source is looked up again because the parent's handler may have destroyed it.
    if ((source = liveSource(r)))
        ask(source, FLDdragEnd, intptr_t(&r));
    endingGuard = false;
    // Copied out of the record, which is freed before the replayed click needs the point.
    qpoint start = r.startInSource;
    bool leftWithoutMove = message == FLDmLeftUp && !moved;
    // A cursor was saved only if the drag changed it; cursorShown stays 0 until the first change.
    if (r.cursorShown && r.cursorBefore)
        FLDsetCursorInDrag(r.cursorBefore);
    if (g.drag == &r)
        freeCurrent();
    // A press and release that never moved is a click at the start point.
    if (leftWithoutMove && source && FLDisField(source))
        source->mouseEvent(FLDgetHwnd(source), FLDmLeftDown, qkey::fromModifiers(), start, true);
    (void)f;
}

// The field that auto-scrolls while the cursor rests near its edge, and when it last did.
fldbasic* scrollingField = nullptr;
// Kept with the pointer so that a scrolling field destroyed in the meantime counts as no scrolling
// field.
uint32_t scrollingSerial = 0;
uint32_t lastScrollTick = 0;
bool scrolledOnce = false;

}  // namespace

bool FLDdragIsAutoScrolling() { return FLDisSame(scrollingField, scrollingSerial); }
uint32_t FLDdragLastScrollTime() { return lastScrollTick; }
void FLDdragSetLastScrollTime(uint32_t ticks)
{
    // The flag marks the stored time as meaningful. Until it is set, the first scroll is not held
    // back by the interval.
    lastScrollTick = ticks;
    scrolledOnce = true;
}

namespace {

// The cursor rests: the field under it (or one of its parents) that has room to scroll there does.
void autoScroll(FLDdragRecord& r, qpoint screen)
{
    if (r.state & FLDdragNoAutoScroll)
        return;
    // The field that scrolled last keeps being asked while the cursor rests. Once it answers 0 it
    // is forgotten, and the next call searches again from the window under the cursor.
    if (FLDdragIsAutoScrolling()) {
        if (!ask(scrollingField, FLDdragAutoScroll, intptr_t(&screen)))
            scrollingField = nullptr;
        return;
    }
    os::Win under = 0;
    int16_t hit = 0;
    WNDgetWindowFromPt(under, hit, &screen);
    // Walks from the innermost field outwards. A field is taken only if it permits scrolling and
    // actually reports it, so an inner list at its end leaves the scrolling to a container that
    // still has room.
    for (fldbasic* f = under ? FLDfromHwnd(under) : nullptr; f; f = f->parent)
        if (ask(f, FLDdragMayScroll, intptr_t(&r)) && ask(f, FLDdragAutoScroll, intptr_t(&screen))) {
            scrollingField = f;
            scrollingSerial = f->serialNumber;
            return;
        }
}

// One line towards the side of the zone the point lies beyond, where the bar has room.
bool scrollTowards(fldbasic* f, os::Win w, int which, int32_t at, int32_t low, int32_t high)
{
    os::ScrollInfo info;
    // A window without the matching scroll bar style, or without readable scroll info, does not
    // scroll in this direction.
    if (!(WNDgetWindowLong(w, -16) & (which == os::bar::vert ? os::ws::vScroll : os::ws::hScroll)) ||
        !os::scrollGetInfo(w, which, info))
        return false;
    // The last reachable position leaves a full page in view: a range of 0 to 99 with a page of 10
    // gives 99 + 1 - 10 = 90. Scrolling on at 90 is therefore refused.
    int32_t last = info.min < info.max ? info.max + 1 - info.page : info.max;
    uint32_t message = which == os::bar::vert ? FLDmVScroll : FLDmHScroll;
    // The third argument is the line direction: 0 towards the start of the range, 1 towards its
    // end.
    if (at < low && info.pos > info.min)
        return f->scroll(w, message, 0, 0, true);
    if (at > high && info.pos < last)
        return f->scroll(w, message, 1, 0, true);
    return false;
}

void moveDrag(fldbasic*, FLDdragRecord& r, qpoint screen)
{
    // A move message with an unchanged position means the cursor rests. It may auto-scroll, but
    // neither counts as movement nor searches for a target.
    if (screen.x == r.current.x && screen.y == r.current.y) {
        autoScroll(r, screen);
        return;
    }
    // Real movement ends the current auto-scroll; the next rest chooses a field anew.
    scrollingField = nullptr;
    r.state |= FLDdragMovedSinceStart;
    r.previous = r.current;
    // Stored before the window lookup below, which receives the address of screen.
    r.current = screen;
    os::Win under = 0;
    int16_t hit = 0;
    WNDgetWindowFromPt(under, hit, &screen);
    fldbasic* accepting = nullptr;
    os::Win acceptingWindow = 0;
    if (under) {
        r.dropPoint = screen;
        // Reset for each search, so a part reported by the may-drop answer belongs to this
        // position. A different part of the same field is treated as a change of target.
        r.newTargetPart = 0;
        for (fldbasic* f = FLDfromHwnd(under); f; f = f->parent) {
            if (ask(f, FLDdragMayDrop, intptr_t(&r))) {
                accepting = f;
                acceptingWindow = FLDgetHwnd(f);
                break;
            }
            // A refusing field also decides whether its containers are asked. If it does not pass
            // the drag on, there is no target even when a container would accept.
            if (!ask(f, FLDdragPassOn, intptr_t(&r)))
                break;
        }
    }
    fldbasic* old = liveTarget(r);
    if (accepting != old || r.newTargetPart != r.targetPart) {
        // The old target hears the leave while the record still names it; the record is then
        // switched, so the new target finds itself there on entering. With one field and a new
        // part, that field hears both.
        if (old)
            ask(old, FLDdragLeave, intptr_t(&r));
        r.target = accepting;
        r.targetSerial = FLDserialOf(accepting);
        r.targetWindow = acceptingWindow;
        r.targetPart = r.newTargetPart;
        r.state |= FLDdragTargetChanged;
        if (accepting)
            ask(accepting, FLDdragEnter, intptr_t(&r));
    }
    // The pointer says whether a release here would drop.
    const uint32_t cursor = accepting ? r.dragCursor : r.noDropCursor;
    if (cursor != r.cursorShown) {
        // The cursor from before the drag is saved once, at the first change, for endDrag to put
        // back.
        if (!r.cursorShown)
            r.cursorBefore = WNDgetCursorType();
        FLDsetCursorInDrag(cursor);
        r.cursorShown = cursor;
    }
}

}  // namespace

// ---- the record

FLDdragRecord::FLDdragRecord() : serial(dragSerials.take()), startTime(TIMEticks()) { REGenter(this, dragTag, serial); }

// Leaving the registry makes FLDisDragRecord false for this address, which code holding the
// pointer across events relies on.
FLDdragRecord::~FLDdragRecord() { REGleave(this); }

bool FLDisDragRecord(const void* p) { return p && REGisLive(p, dragTag); }

void FLDdragSetKind(FLDdragRecord& r, int kind)
{
    // The value is created on first use and changed in place by later calls.
    if (!r.dragValue)
        r.dragValue = std::make_unique<fldval>();
    r.dragValue->setLong(kind);
}

fldval& FLDdragDataValue(FLDdragRecord& r, bool clear)
{
    if (!r.dragData)
        r.dragData = std::make_unique<fldval>();
    // With clear set, earlier data becomes an empty character value; otherwise the value is
    // returned as it stands, for reading or filling.
    if (clear)
        r.dragData->setEmptyChar(0);
    return *r.dragData;
}

void FLDsetCursorInDrag(uint32_t cursor)
{
    // The lock is lifted just for the change and then put back as it was, so a locked cursor stays
    // locked to everyone else.
    const bool locked = WNDcursorLocked();
    WNDsetCursorLock(false);
    WNDsetCursorType(cursor);
    WNDsetCursorLock(locked);
}

bool FLDdragMoved(qpoint p)
{
    // Both points are in screen coordinates. Each axis is tested alone and must exceed the slop: a
    // distance of exactly FLDdragSlop is not yet a drag.
    int dx = p.x - downPoint.x, dy = p.y - downPoint.y;
    return dx > FLDdragSlop || dx < -FLDdragSlop || dy > FLDdragSlop || dy < -FLDdragSlop;
}

void FLDdragSourceGone(fldbasic* f)
{
    FLDglobalState& g = FLDglobals();
    // A source that goes away drops its drag at once: the record is freed and no target or method
    // hears an end. Drags of other fields are left alone.
    if (g.drag && g.drag->source == f) {
        freeCurrent();
        WNDreleaseCapture(1);
        mayStart = false;
    }
}

std::string FLDdragImageText(const std::string& text)
{
    if (text.size() <= size_t(FLDdragTextMax))
        return text;
    // The limit counts bytes of the original text; the dots come on top, so the result can be
    // three longer than FLDdragTextMax.
    return text.substr(0, size_t(FLDdragTextMax)) + "...";
}

bool FLDmakeDragImage(fldbasic* f, os::Win, FLDdragRecord& r, const std::string& text)
{
    // With neither icon nor text there is nothing to draw; the caller then falls back to a
    // rectangle of the source window's size.
    if (!f->icon && text.empty())
        return false;
    r.imageText = FLDdragImageText(text);
    // The image is the text's extent in the field's font beside the icon.
    qfnt font = FLDfontOf(f);
    int32_t textWidth = GDItextWidth(r.imageText.data(), uint16_t(r.imageText.size()), &font);
    int32_t iconSize = f->icon ? 16 : 0;
    // The 5 is added whenever there is text, even without an icon: text 40 wide gives 45 alone and
    // 40 + 16 + 5 = 61 with an icon. An icon alone gives 16.
    int32_t width = text.empty() ? iconSize : textWidth + iconSize + 5;
    int32_t height = std::max(iconSize, GDIfontHeight(&font));
    r.imageRect = qrect{0, 0, width, height};
    r.state |= FLDdragHasImage;
    return true;
}

// ---- starting

bool FLDstartDrag(fldbasic* f, os::Win win, const qkey& key, qpoint point, bool toMethods)
{
    FLDglobalState& g = FLDglobals();
    // The record belongs to this function until g.drag takes it over below; an earlier return must
    // delete it.
    auto* r = new FLDdragRecord;
    r->source = f;
    r->sourceSerial = f->serialNumber;
    r->startInSource = point;
    r->sourceWindow = win;
    // The source may put another window into the record; the base answer puts in the field's own.
    ask(f, FLDdragSourceWindow, intptr_t(r));
    r->current = r->start = screenPoint(win, point);
    // Offset of the image's corner from the cursor: a press at (12, 5) gives (-12, -5), so the
    // image lies where the field was gripped.
    r->imageOffset = qpoint{-point.x, -point.y};
    ask(f, FLDdragKindAsk, intptr_t(r));
    if (toMethods)
        ask(f, FLDdragBuildImage, intptr_t(r));
    // The methods hear the start before the drag becomes current, so they can still refuse it or
    // fill in its data.
    auto* e = new fldevent(FLDevDragStart, f, &point, &key, win, true, 0, nullptr);
    e->drag = r;
    e->defaultAction = 0;
    bool handled = EVdeliverFieldEvent(e, f);
    // The handlers may have refused, destroyed the source or freed the record. The drag goes on
    // only if all three tests pass, and the record is deleted only if it is still live.
    if (!handled || !FLDisSame(f, r->sourceSerial) || !FLDisDragRecord(r)) {
        if (FLDisDragRecord(r))
            delete r;
        return false;
    }
    // From here mouse messages go to the source's window even when the cursor is elsewhere, and
    // moveDrag finds the target itself.
    WNDsetCapture(FLDgetHwnd(f), 1);
    g.drag = r;
    r->ended = 0;
    // Built again after the event, so the image matches the field as the handlers left it.
    ask(f, FLDdragBuildImage, intptr_t(r));
    if (f->parent)
        ask(f->parent, FLDdragToParent, intptr_t(r));
    return true;
}

// ---- the drop test

bool FLDcanDrop(fldbasic* target, os::Win, FLDdragRecord& r, const qkey& key, bool)
{
    // The tests below run from cheap to costly, and the may-drop event comes last, for a pair that
    // has passed everything else.
    if (testingGuard)
        return true;
    if (target->inDesign())
        return false;
    if (!FLDacceptsInput(target))
        return false;
    fldbasic* source = liveSource(r);
    if (!source)
        return false;
    // These two modes ignore the target's drop options. They need a different field as target, and
    // top parents of the same kind, though not the same window.
    if (source->dragMode == 3 || source->dragMode == 4) {
        if (source == target)
            return false;
        fldbasic* a = FLDgetTopParent(source);
        fldbasic* b = FLDgetTopParent(target);
        if (!a || !b || a->kind != b->kind)
            return false;
    } else {
        uint32_t options = target->dropOptions;
        // Bit 0x4000 skips the source kind test. Otherwise one bit must match: options 0x05 take
        // entry fields (0x01) and lists (0x04), but not a push button (0x02).
        if (!(options & 0x4000)) {
            if (!options || !(options & sourceBit(source->kind)))
                return false;
        }
    }
    // A class field takes only other class fields unless the top bit of its options admits any
    // source. Modes from 5 up are refused here in either case.
    if (target->isClassField()) {
        bool anySource = (target->dropOptions & 0x80000000u) != 0;
        if (!anySource && !source->isClassField())
            return false;
        if (source->dragMode >= 5)
            return false;
    }
    // The source limits how far it may be dragged: 0 anywhere, 1 within its task, 3 within its
    // container, any other value within its top parent.
    switch (source->dragRange) {
    case 0: break;
    case 3:
        if (FLDgetContainer(source, false, false) != FLDgetContainer(target, false, false))
            return false;
        break;
    case 1:
        if (FLDgetTask(source) != FLDgetTask(target))
            return false;
        break;
    default:
        if (FLDgetTopParent(source) != FLDgetTopParent(target))
            return false;
        break;
    }
    // The guard is raised only around the delivery. The answer of the methods is the result of the
    // whole test.
    testingGuard = true;
    auto* e = new fldevent(FLDevMayDrop, target, &r.dropPoint, &key, 0, true, 0, nullptr);
    e->drag = &r;
    e->defaultAction = 0;
    bool handled = EVdeliverFieldEvent(e, target);
    testingGuard = false;
    return handled;
}

// ---- the base drag operation

namespace {

// The end of a drag over a target: the target leaves its feedback, and when it may take the drop
// and the source's methods agree, it gets the drop event; the source hears that the drag ended.
intptr_t dropAtEnd(fldbasic* source, FLDdragRecord* record, intptr_t lp)
{
    record->state |= FLDdragTargetChanged;
    // The release point replaces the point of the last target search.
    record->dropPoint = record->current;
    fldbasic* target = liveTarget(*record);
    if (target) {
        // The leave comes first, so the inverted frame is gone before drop handlers can redraw the
        // target.
        ask(target, FLDdragLeave, lp);
        // The target is tested again after each step that runs handlers, because any of them may
        // destroy it. The may-drop question is also repeated, as its answer may have changed since
        // the last move.
        if (!(record->ended & FLDdragEndedRight) && FLDisSame(target, record->targetSerial) &&
            ask(target, FLDdragMayDrop, lp)) {
            qkey key = qkey::fromModifiers();
            // The source's methods have a veto here: a refused query means no drop event reaches
            // the target.
            if (EVsendFieldEventToMethods(FLDevDropQuery, source, &key, nullptr, nullptr, 0) &&
                FLDisSame(target, record->targetSerial)) {
                auto* drop = new fldevent(FLDevDrop, target, &record->dropPoint, &key, 0, true, 0, nullptr);
                drop->drag = record;
                drop->defaultAction = 0;
                bool handled = EVdeliverFieldEvent(drop, target);
                // FLDdragDropDone is sent only for a handled drop whose record and target both
                // survived the event.
                if (handled && FLDisDragRecord(record) && FLDisSame(target, record->targetSerial))
                    ask(target, FLDdragDropDone, lp);
            }
        }
    }
    // The source hears the end whether or not anything was dropped, provided it still exists.
    if (FLDisField(source))
        EVsendFieldEventToMethods(FLDevDragEnded, source, nullptr, nullptr, nullptr, 0);
    if (FLDisDragRecord(record))
        record->target = nullptr;
    return 1;
}

// Near an edge with a scroll bar that has room: one line, at most every FLDdragScrollTicks.
intptr_t autoScroll(fldbasic* f, const qpoint* at)
{
    os::Win fw = FLDgetHwnd(f);
    if (!at || !fw)
        return 0;
    qrect rect, zone;
    WNDgetWindowRect(fw, &rect);
    zone = rect;
    // The field shrinks the rectangle to its inner zone; scrolling happens in the border left
    // between the two. With a rectangle from 100 to 300 and the base margin of 8, the zone is 108
    // to 292: 296 scrolls, 200 and 310 do not.
    f->eventProc(fw, FLDmDragDrop, FLDdragZone, intptr_t(&zone), 0);
    bool inRect = at->x >= rect.left && at->x <= rect.right && at->y >= rect.top && at->y <= rect.bottom;
    bool inZone = at->x >= zone.left && at->x <= zone.right && at->y >= zone.top && at->y <= zone.bottom;
    if (!inRect || inZone)
        return 0;
    // Too early for another line. The answer 1 still keeps the field as the scrolling one, where 0
    // would make the caller forget it.
    if (scrolledOnce && TIMEsince(FLDdragLastScrollTime()) < FLDdragScrollTicks)
        return 1;
    // In a corner the vertical bar goes first; the horizontal one is tried only when nothing
    // scrolled vertically.
    bool scrolled = scrollTowards(f, fw, os::bar::vert, at->y, zone.top, zone.bottom) ||
                    scrollTowards(f, fw, os::bar::horz, at->x, zone.left, zone.right);
    if (scrolled)
        FLDdragSetLastScrollTime(TIMEticks());
    return scrolled ? 1 : 0;
}

}  // namespace

// Serves two callers: FLDmDragDrop questions, sent to sources, targets and their containers, and
// raw mouse messages, which drive the drag from its source. A field class overrides single answers
// in its eventProc and leaves the rest to this base.
intptr_t fldbasic::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    FLDglobalState& g = FLDglobals();
    FLDdragRecord* r = g.drag && FLDisDragRecord(g.drag) ? g.drag : nullptr;
    if (message == FLDmDragDrop) {
        auto* record = reinterpret_cast<FLDdragRecord*>(lp);
        // The last parameter is a record only for some codes; for others it is a rectangle, a
        // point or 0. The codes that use the record test this flag first.
        bool valid = record && FLDisDragRecord(record);
        switch (int(wp)) {
        case FLDdragBuildImage: {
            if (!valid)
                return 0;
            str255 shown;
            FLDgetText(this, shown);
            std::string text(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
            // Without an image the flag is cleared and the source window's client rectangle serves
            // as the image's size.
            if (!FLDmakeDragImage(this, win, *record, text)) {
                record->state &= uint8_t(~FLDdragHasImage);
                WNDgetClientRect(record->sourceWindow, &record->imageRect);
            }
            return 1;
        }
        case FLDdragEnd: return valid ? dropAtEnd(this, record, lp) : 0;
        case FLDdragDropDone: return 1;
        case FLDdragMayDrop: return valid && FLDcanDrop(this, win, *record, qkey::fromModifiers(), flag != 0);
        case FLDdragEnter:
        case FLDdragLeave: {
            if (!valid)
                return 1;
            bool drawn = record->state & FLDdragFeedback;
            // Inverting is a toggle, so it is done only when the wanted state differs from the
            // drawn one. A second enter while the frame shows changes nothing; drawing again would
            // erase it.
            if ((wp == FLDdragEnter) != drawn)
                invertFeedback(this);
            record->state =
                uint8_t(wp == FLDdragEnter ? record->state | FLDdragFeedback : record->state & ~FLDdragFeedback);
            return 1;
        }
        case FLDdragDraw:
        case FLDdragErase:
        case FLDdragMoveImage:
            // The base draws no image here and only records whether one counts as shown; a draw
            // and a move both set the flag.
            if (valid)
                record->state = uint8_t(wp == FLDdragErase ? record->state & ~FLDdragImageShown
                                                           : record->state | FLDdragImageShown);
            return 1;
        case FLDdragStartNow:
        case FLDdragStartMoved: return FLDacceptsInput(this) && dragMode != 0;
        case FLDdragZone:
            if (auto* rect = reinterpret_cast<qrect*>(lp)) {
                rect->left += 8;
                rect->top += 8;
                rect->right -= 8;
                rect->bottom -= 8;
            }
            return 1;
        case FLDdragAutoScroll: return autoScroll(this, reinterpret_cast<const qpoint*>(lp));
        case FLDdragKindAsk:
            if (valid)
                FLDdragSetKind(*record, dragMode);
            return 1;
        case FLDdragPassOn:
            // Decides whether containers are asked after this field refused a drop. Modes 3 and 4
            // let them be; otherwise only a class field does, and only when it is disabled or
            // takes no input.
            if (dragMode == 3 || dragMode == 4)
                return 1;
            if (!isClassField())
                return 0;
            return !(!FLDisDisabled(this) && FLDacceptsInput(this));
        case FLDdragSourceWindow:
            if (valid)
                record->sourceWindow = FLDgetHwnd(this);
            return 0;
        case FLDdragMayScroll: return valid && !(record->state & FLDdragNoAutoScroll);
        case FLDdragToParent:
        case FLDdragEnding:
            // Handed to the parent's eventProc, whose base answer hands it on in turn, so the
            // containers hear it up to the top.
            if (parent)
                parent->eventProc(FLDgetHwnd(parent), FLDmDragDrop, wp, lp, flag);
            return 0;
        default: return 0;
        }
    }
    // The mouse side.
    qpoint point{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)};
    switch (message) {
    case FLDmLeftDown:
        if (endingGuard)
            return 0;
        mayStart = true;
        // Kept in screen coordinates, so the distance stays right even if the window moves before
        // the drag starts.
        downPoint = screenPoint(win, point);
        // A field may start dragging on the press itself. If it declines, mayStart stays set and
        // the drag waits for enough movement.
        if (ask(this, FLDdragStartNow, 0)) {
            mayStart = false;
            return FLDstartDrag(this, win, qkey::fromModifiers(), point, flag != 0);
        }
        return 0;
    case FLDmMouseMove:
        if (!r) {
            if (mayStart && FLDdragMoved(screenPoint(win, point))) {
                // Cleared before the field is asked, so one press gets one such question: after a
                // refusal, further moves do not ask again.
                mayStart = false;
                if (ask(this, FLDdragStartMoved, 0)) {
                    // The drag starts from the point of the press, not from where the slop was
                    // exceeded, so the image offset fits the spot that was gripped.
                    qpoint start = downPoint;
                    WNDmapWindowPoint(0, win, &start);
                    return FLDstartDrag(this, win, qkey::fromModifiers(), start, flag != 0);
                }
            }
            return 0;
        }
        if (endingGuard)
            return 0;
        moveDrag(this, *r, screenPoint(win, point));
        return 1;
    // Any of these ends a running drag; endDrag tells a left release, which may drop, from the
    // others, which cancel.
    case FLDmLeftUp:
    case FLDmRightDown:
    case FLDmRightUp:
        mayStart = false;
        if (!r || endingGuard)
            return 0;
        endDrag(this, *r, message);
        return 1;
    default: return 0;
    }
}

// ---- outside data

namespace {

// The names of a zero-separated block, up to the first empty name or the end of the block.
std::vector<std::string> namesOf(const std::vector<uint8_t>& block)
{
    std::vector<std::string> out;
    size_t at = 0;
    // The bytes "a", 0, "b", 0, 0, "c" give "a" and "b": the empty name stops the scan. A last
    // name without its zero is still taken, up to the end of the block.
    while (at < block.size()) {
        size_t end = at;
        while (end < block.size() && block[end] != 0)
            ++end;
        if (end == at)
            break;
        out.emplace_back(reinterpret_cast<const char*>(block.data() + at), end - at);
        at = end + 1;
    }
    return out;
}

void putText(qlist& list, int32_t row, int column, const std::string& text)
{
    // Column text is limited to 255 bytes; anything longer is cut off.
    str255 s(int(text.size() > 255 ? 255 : text.size()), text.data(), STRtagOs);
    fldval v;
    v.setChar(s, 0);
    list.putColVal(row, column, v);
}

}  // namespace

FLDdropRecord FLDdropRecordOfFiles(const WNDdropFilesRecord& files)
{
    FLDdropRecord r;
    r.names.assign(files.names.begin(), files.names.end());
    r.otherNames.assign(files.extensions.begin(), files.extensions.end());
    return r;
}

FLDdropRecord FLDdropRecordOfData(const WNDdropList& blocks)
{
    FLDdropRecord r;
    for (const std::string& b : blocks)
        r.blocks.emplace_back(b.begin(), b.end());
    return r;
}

void FLDtakeOutsideDrops(fldbasic* f, bool on)
{
    os::Win w = f ? FLDgetHwnd(f) : 0;
    if (!w)
        return;
    // Only class fields outside design mode can be registered; for others a request to switch on
    // becomes a switch off.
    on = on && f->isClassField() && !f->inDesign();
    WNDdragAcceptFiles(w, on ? 1 : 0);
    WNDregisterDropTarget(w, on ? 1 : 0);
}

// Code 0 always answers 1, codes 1 and 2 ask for and perform the drop, and 3 and 4 switch the
// feedback. The drop arrives at the methods as a drag record, like a drag between fields.
intptr_t FLDdropData(fldbasic* f, os::Win, uint32_t message, int code, const FLDdropRecord* drop)
{
    switch (code) {
    case 0: return 1;
    case 1:
    case 2: {
        if (!f->isClassField() || f->inDesign() || !drop)
            return 0;
        // A local record, never put in g.drag. It is live for the delivery below and leaves the
        // registry on return, so the event's pointer to it must not be kept.
        FLDdragRecord record;
        auto* list = new qlist;
        list->addColumn(nullptr, fftdesc{fftChar, 0, 255});
        list->addColumn(nullptr, fftdesc{message == FLDmDropFiles ? fftChar : fftBinary, 0, 255});
        if (message == FLDmDropFiles) {
            // The two name lists are paired by position; where the second is shorter, its column
            // gets an empty text.
            std::vector<std::string> a = namesOf(drop->names), b = namesOf(drop->otherNames);
            for (size_t i = 0; i < a.size(); ++i) {
                int32_t row = 0;
                list->addRow(&row);
                putText(*list, row, 1, a[i]);
                putText(*list, row, 2, i < b.size() ? b[i] : std::string());
            }
        } else {
            for (const std::vector<uint8_t>& block : drop->blocks) {
                // A block is a name, a zero and raw data: "ABC", 0, "xyz" gives "ABC" in column 1
                // and the three bytes "xyz" in column 2. Without a zero the whole block is the
                // name and the data is empty.
                size_t nul = 0;
                while (nul < block.size() && block[nul] != 0)
                    ++nul;
                int32_t row = 0;
                list->addRow(&row);
                putText(*list, row, 1, std::string(reinterpret_cast<const char*>(block.data()), nul));
                fldval raw;
                size_t restAt = nul < block.size() ? nul + 1 : block.size();
                raw.setData(fftBinary, block.data() + restAt, int32_t(block.size() - restAt), 0);
                list->putColVal(row, 2, raw);
            }
        }
        FLDdragSetKind(record, message == FLDmDropFiles ? FLDdragKindFiles : FLDdragKindData);
        FLDdragDataValue(record, false).setList(list, true, false);
        // There is no source field for outside data, so the target stands in as its own source.
        record.source = f;
        record.sourceSerial = f->serialNumber;
        qkey key = qkey::fromModifiers();
        auto* e = new fldevent(code == 1 ? FLDevMayDrop : FLDevDrop, f, nullptr, &key, 0, true, 0, nullptr);
        e->drag = &record;
        e->defaultAction = 0;
        return EVdeliverFieldEvent(e, f) ? 1 : 0;
    }
    case 3:
    // Both codes invert the whole client area, so the second call takes away what the first one
    // drew. They must come in pairs.
    case 4: {
        os::Win w = FLDgetHwnd(f);
        if (os::Dc* dc = w ? WNDstartDraw(w) : nullptr) {
            qrect r;
            WNDgetClientRect(w, &r);
            GDIinvertRect(dc, &r);
            WNDendDraw(w, dc);
        }
        return 1;
    }
    default: return 0;
    }
}
