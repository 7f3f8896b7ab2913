// The tab strip; see tabstrip.h.
#include "fields/tabstrip.h"

#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/paint.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// A marker, not a colour to paint with. The strip's colour fields hold it until a colour is
// assigned, and painting swaps it for the fallback, so reading an unassigned colour property
// returns 0x80000031 itself.
constexpr uint32_t defaultColour = 0x80000031;
// The tabs' text takes the button text colour by default: in grey text (0x80000011) every tab
// of an enabled strip looked disabled.
constexpr uint32_t fillSelected = 0x80000033, fillUnselected = 0x8000002D, textDefault = 0x80000012,
                   shadow = 0x80000034, highlight = 0xFFFFFF;  // the white stock pen

// orDefault(0x80000031, fillSelected) gives 0x80000033, while an assigned 0xFF passes through
// unchanged.
uint32_t orDefault(uint32_t colour, uint32_t fallback) { return colour == defaultColour ? fallback : colour; }


}  // namespace

fldtabstrip::fldtabstrip(const FLDCREATE* record) : fldbasic(record)
{
    kind = FLDkindTabStrip;
    // The parent is kept with its serial number because the pointer alone cannot show whether the
    // parent still exists when a tab is chosen later. Without a record or a parent, notify stays
    // null.
    if (record && record->parent) {
        notify = record->parent;
        notifySerial = FLDserialOf(record->parent);
    }
}

// The cast inspects the object itself, so it runs only once FLDisField has accepted the pointer. A
// field of another class gives null.
fldtabstrip* FLDasTabStrip(fldbasic* f) { return FLDisField(f) ? dynamic_cast<fldtabstrip*>(f) : nullptr; }

void fldtabstrip::setDefaults()
{
    // The base sets its defaults first; in the other order it could overwrite the values below.
    fldbasic::setDefaults();
    textSpec.colour = defaultColour;
    textSpec.style = 0;
    pattern = 1;
    selectedFill = unselectedFill = selectedText = unselectedText = defaultColour;
}

void fldtabstrip::createWindow(FLDCREATE& record)
{
    fldbasic::createWindow(record);
    str255 t;
    std::string text;
    if (FLDgetText(this, t))
        text.assign(t.cstring(STRtagOs), size_t(t.length()));
    // Passing false makes tab 1 current without sending event 43 or telling the parent. A field
    // with no text gets no tabs and current stays 0.
    setTabs(text, false);
}

void fldtabstrip::addTab(const std::string& name, bool redraw)
{
    tabs.push_back(name);
    // setTabs passes false here so that a list of names does not repaint the window once for each
    // name. The current tab is not touched either way.
    if (redraw)
        if (os::Win w = FLDgetHwnd(this)) {
            WNDinvalidateRect(w, nullptr);
            WNDupdateWindow(w);
        }
}

int32_t fldtabstrip::nameWidth(const std::string& name)
{
    qfnt font = FLDfontOf(this);
    // The length is handed on as 16 bits. An empty name measures 0 without a text call, and its
    // tab is still two slants wide.
    return name.empty() ? 0 : GDItextWidth(name.data(), uint16_t(name.size()), &font);
}

int32_t fldtabstrip::tabRect(int n, qrect& out)
{
    // Tabs are numbered from 1. The rectangle is cleared before the range test so that a caller
    // ignoring the result still gets zeros for a tab that does not exist.
    out = qrect{0, 0, 0, 0};
    if (tabs.empty() || n < 1 || n > count())
        return 0;
    if (os::Win w = FLDgetHwnd(this))
        WNDgetClientRect(w, &out);
    int32_t width = 0, right = 0;
    // Each tab starts from the right edge of the one before, so all earlier tabs are measured too.
    // With margin 5, slant 6, overlap 5 and names 40 and 30 wide, tab 1 runs from 5 to 57 and tab
    // 2 from 52 to 94.
    for (int i = 1; i <= n; ++i) {
        width = nameWidth(tabs[size_t(i - 1)]);
        out.left = i == 1 ? leftMargin : right;
        out.right = out.left + width;
        adjustTabRect(i, out);
        right = out.right;
    }
    return width;
}

void fldtabstrip::adjustTabRect(int n, qrect& r) const
{
    // Every tab is its text and two slants wide; those after the first overlap the one before.
    if (n == 1) {
        r.right += 2 * slant;
        return;
    }
    // The overlap comes off both edges, which shifts the tab left and leaves its width at the name
    // plus two slants.
    r.left -= overlap;
    r.right += 2 * slant - overlap;
}

void fldtabstrip::drawBaseline(os::Dc* dc, const qrect& r)
{
    FLDdrawLine(dc, shadow, r.left, r.top, r.right, r.top);
    FLDdrawLine(dc, 0, r.left, r.top + 1, r.right, r.top + 1);
}

void fldtabstrip::eraseArea(os::Dc* dc, const qrect& r)
{
    (void)r;  // the field base erases the whole window; the tabs are drawn over it
    // The call names the base class because this class overrides eraseBackground to do nothing; a
    // plain virtual call would leave the old picture under the tabs.
    fldbasic::eraseBackground(FLDgetHwnd(this), dc);
}

// The number is not checked here: callers pass one from 1 to count(). The new tab is already
// current while event 43 runs, so a method reading it sees the proposed tab, and a refusal puts
// the old one back.
bool fldtabstrip::selectTab(int n)
{
    int before = current;
    current = n;
    // Methods run by the event may destroy this field. The serial is copied to a local first, and
    // when the field is gone the function returns without touching a member.
    uint32_t serial = serialNumber;
    bool accepted = EVsendFieldEvent(TABevChanging, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, n);
    if (!FLDisSame(this, serial))
        return false;
    if (!accepted) {
        current = before;
        return false;
    }
    invalidateRect(nullptr);
    // The parent may have gone as well, so it is compared with the serial stored at construction
    // before the message is sent.
    if (FLDisSame(notify, notifySerial))
        notify->eventProc(FLDgetHwnd(notify), TABmChanged, 0, n, 0);
    return true;
}

void fldtabstrip::setCurrentTab(int n)
{
    // A negative number names no tab: refused before any event says otherwise.
    if (n < 0 || n > count() || n == current)
        return;
    // Clearing the selection cannot be refused: no event is sent and the parent is not told.
    if (n == 0) {
        current = 0;
        invalidateRect(nullptr);
        return;
    }
    selectTab(n);
}

void fldtabstrip::setTabs(const std::string& text, bool keepCurrent)
{
    int before = current;
    tabs.clear();
    // Current is zero while the list is rebuilt, and it stays zero when the text is empty.
    current = 0;
    if (!text.empty()) {
        size_t start = 0;
        // The loop ends after the piece that has no comma behind it, so "A,,B" gives three tabs,
        // the middle one unnamed, and "A," gives two. In the last case start equals the text's
        // length, for which substr returns an empty string.
        for (;;) {
            size_t comma = text.find(',', start);
            addTab(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), false);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    if (tabs.empty())
        return;
    // Going from tab 3 to a list of two names asks for tab 1 through event 43; if that is refused,
    // no tab is current, since selectTab restores the 0 set above. When the old number still fits,
    // it is kept without an event.
    if (keepCurrent && count() < before)
        selectTab(1);
    else if (keepCurrent)
        current = before;
    else
        current = 1;
}

std::string fldtabstrip::tabsText() const
{
    std::string out;
    // The comma goes before every name but the first, so "A" and an unnamed tab give "A,", which
    // setTabs splits into the same two tabs.
    for (size_t i = 0; i < tabs.size(); ++i)
        out += (i ? "," : "") + tabs[i];
    return out;
}

std::vector<std::string> TABtipItems(const std::string& text)
{
    // There is one item from the start, so an empty text gives one empty item.
    std::vector<std::string> items(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') {
            items.back() += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == ',') {
            items.back() += ',';
            // The second comma of the pair is skipped so that it is not read again as a separator.
            // "a,,b,c" gives "a,b" and "c"; "a,,,b" gives "a," and "b".
            ++i;
        } else {
            items.emplace_back();
        }
    }
    for (std::string& item : items)
        if (item.size() > 255)
            item.resize(255);
    return items;
}

bool fldtabstrip::tabTip(FLDtipRequest& request)
{
    if (tips.empty() || tabs.empty())
        return false;
    qfnt font = FLDfontOf(this);
    // The band is as high as the drawn tabs, whose lower edge lies at the font height plus 2.
    // Points below it are turned away before the tips text is evaluated.
    const int32_t band = GDIfontHeight(&font) + 2;
    if (request.y >= band)
        return false;
    // Each item holds up to 255 characters; the whole text may be longer.
    constexpr int32_t wholeText = 0x7FFF;
    const std::vector<std::string> items = TABtipItems(tips.evaluate(wholeText));
    // Items match tabs by position, so tabs beyond the last item have no tip. Where two tabs
    // overlap, the lower number answers, even if the other is drawn in front.
    for (int n = 1; n <= count() && n <= int(items.size()); ++n) {
        qrect r;
        tabRect(n, r);
        if (request.x < r.left || request.x > r.right)
            continue;
        request.give(items[size_t(n - 1)], r.left, r.top, r.right, band, band + 8);
        return true;
    }
    return false;
}

intptr_t fldtabstrip::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A tip request with a data name is answered here (or not at all), never by the base.
    if (message == FLDmTooltip && wp == FLDtipAsked && lp && !tips.empty()) {
        tabTip(*reinterpret_cast<FLDtipRequest*>(lp));
        return 0;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

bool fldtabstrip::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A queued click that names a tab chooses it as a click would: a tab that is not current.
    if (!result && event.code == TABevQueuedClickWithNumber && event.field() == this) {
        // Tabs may have changed while the click was queued, so its number is checked against the
        // present count. The event counts as handled even when it selects nothing.
        const int n = int(event.value);
        if (!FLDisDisabled(this) && n >= 1 && n <= count() && n != current)
            selectTab(n);
        return true;
    }
    return fldbasic::sendEventToOwner(event, result);
}

bool fldtabstrip::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown && !FLDisDisabled(this) && FLDacceptsInput(this)) {
        // With tabs at 5 to 57 and 52 to 94, a press at 54 chooses tab 2 while tab 1 is current,
        // and tab 1 while tab 2 is. A press that chooses nothing is still consumed and does not
        // reach the base.
        for (int n = 1; n <= count(); ++n) {
            qrect r;
            tabRect(n, r);
            // Tabs overlap: the first one under the point that is not current is chosen.
            if (point.x >= r.left && point.x <= r.right && n != current) {
                // The event sent by selectTab can destroy the field, so the loop must not go on to
                // another tab.
                selectTab(n);
                return true;
            }
        }
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool fldtabstrip::paint(os::Win win, WNDpaintStruct& ps)
{
    os::Dc* dc = ps.dc;
    if (!dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    eraseArea(dc, client);
    if (baseline)
        drawBaseline(dc, client);
    qfnt font = FLDfontOf(this);
    const int32_t H = GDIfontHeight(&font), s = slant;
    auto drawTab = [&](int n, bool selected) {
        qrect r;
        int32_t w = tabRect(n, r);
        int32_t x = client.left + r.left, y = client.top;
        uint32_t fill = selected ? orDefault(selectedFill, fillSelected) : orDefault(unselectedFill, fillUnselected);
        // The trapezoid, filled row by row between its slanted sides.
        int32_t lift = selected ? 0 : 2, extra = selected ? 1 : 0;
        for (int32_t row = 0; row <= H + 2 - lift; ++row) {
            // The inset grows from 0 at the top to a full slant at the bottom. For font height 16,
            // slant 6 and an unselected tab, row 8 is inset by 3 and row 16 by 6. The test avoids
            // dividing by zero.
            int32_t inset = (H + 2 - lift) ? row * s / (H + 2 - lift) : 0;
            FLDdrawLine(dc, fill, x + inset, y + lift + row, x + 2 * s + w + extra - inset, y + lift + row);
        }
        // The black outline has a left side, a bottom and a right side but no top, because the tab
        // hangs from the baseline.
        FLDdrawLine(dc, 0, x, y + 2, x + s, y + H + 2);
        FLDdrawLine(dc, 0, x + s, y + H + 2, x + s + w, y + H + 2);
        FLDdrawLine(dc, 0, x + s + w, y + H + 2, x + 2 * s + w, y + 2);
        if (selected) {
            // A light left side, then the shadow along the bottom and up the right side.
            FLDdrawLine(dc, highlight, x + 1, y + 2, x + 1 + s, y + H + 1);
            FLDdrawLine(dc, shadow, x + 1 + s, y + H + 1, x + 1 + s + w - 2, y + H + 1);
            FLDdrawLine(dc, shadow, x + 1 + s + w - 2, y + H + 1, x + 1 + 2 * s + w - 2, y + 2);
        }
        const std::string& name = tabs[size_t(n - 1)];
        if (name.empty())
            return;
        os::Handle handle = GDIcreateFont(&font, font.style);
        os::Handle old = dc->selectObject(handle);
        dc->setBkMode(os::BkTransparent);
        uint32_t text = selected ? orDefault(selectedText, textDefault) : orDefault(unselectedText, textDefault);
        dc->setTextColor(os::Color(GDIgetRealColor(text)));
        GDIdrawText(dc, x + s + 1, y + 1, name.data(), uint16_t(name.size()), 0);
        // The old font is selected back first, since GDI objects must not be deleted while
        // selected into a device context.
        dc->selectObject(old);
        GDIdeleteObject(handle);
    };
    // The current tab is left for last so that it lies over the slants of both neighbours. When
    // current is 0, none is drawn in front.
    for (int n = 1; n <= count(); ++n)
        if (n != current)
            drawTab(n, false);
    if (current >= 1 && current <= count())
        drawTab(current, true);
    return true;
}

// ---- properties

namespace {

constexpr int propNames = TABpropNames, propSelectedFill = TABpropSelectedFill,
              propUnselectedFill = TABpropUnselectedFill, propSelectedText = TABpropSelectedText,
              propUnselectedText = TABpropUnselectedText, propBaseline = TABpropBaseline,
              propSecondFlag = TABpropSecondFlag, propOverlap = TABpropOverlap, propMargin = TABpropMargin,
              propCurrentTab = TABpropCurrentTab;

void answer(fldval& result, bool yes) { result.setBool(yes ? fvbYes : fvbNo, 0); }

uint32_t* colourOf(fldtabstrip* t, int id)
{
    // Reading and assigning share this lookup. Null means the property is not a colour, and the
    // callers then try the others.
    switch (id) {
    case propSelectedFill: return &t->selectedFill;
    case propUnselectedFill: return &t->unselectedFill;
    case propSelectedText: return &t->selectedText;
    case propUnselectedText: return &t->unselectedText;
    default: return nullptr;
    }
}

// The value of a property as it reads.
void readProperty(fldtabstrip* t, int id, fldval& result)
{
    if (id == propNames) {
        std::string names = t->tabsText();
        result.setCharData(STRtagOs, names.data(), int32_t(names.size()), 0);
    } else if (uint32_t* colour = colourOf(t, id)) {
        result.setLong(int32_t(*colour));
    } else if (id == propBaseline || id == propSecondFlag) {
        answer(result, id == propBaseline ? t->baseline : t->secondFlag);
    } else {
        // What remains is taken for the current tab without a test, which relies on
        // FLDtabStripAttribute having let through only the strip's own numbers.
        result.setLong(id == propOverlap ? t->overlap : id == propMargin ? t->leftMargin : t->current);
    }
}

// An assignment; false when the value is not one the property takes.
bool assignProperty(fldtabstrip* t, int id, fldval& value)
{
    if (id == propNames) {
        str255 text;
        value.getChar(text);
        text.convertCharset(STRtagOs);
        // The text is converted first because setTabs and the drawing work on bytes in the
        // system's character set. The current tab is kept where its number still exists.
        t->setTabs(std::string(text.cstring(STRtagOs), size_t(text.length())), true);
        t->invalidateRect(nullptr);
        return true;
    }
    bool ok = false;
    // A boolean becomes 1 or 0, so the switches take either form. A value that does not convert to
    // a number is refused before anything changes.
    int32_t n = value.type() == fftBool ? (value.getBool() == fvbYes ? 1 : 0) : value.getLongConv(ok);
    if (value.type() != fftBool && !ok)
        return false;
    // setCurrentTab repaints by itself when the tab changes, so this case leaves before the shared
    // repaint below.
    if (id == propCurrentTab) {
        t->setCurrentTab(int(n));  // event 43 may refuse the change
        return true;
    }
    if (uint32_t* colour = colourOf(t, id))
        *colour = uint32_t(n);
    else if (id == propBaseline)
        t->baseline = n == 1;
    else if (id == propSecondFlag)
        t->secondFlag = n == 1;
    else if (id == propOverlap)
        t->overlap = int16_t(n);
    else
        t->leftMargin = int16_t(n);
    t->invalidateRect(nullptr);
    return true;
}

// The data name (the tabs' tips): read as written; a text that does not tokenize is refused.
bool tipsProperty(fldtabstrip* t, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet:
        result.setCharData(STRtagOs, t->tips.source.data(), int32_t(t->tips.source.size()), 0);
        return true;
    case FLDopCanAssign: answer(result, true); return true;
    case FLDopAssign: {
        if (!value)
            return false;
        str255 text;
        value->getChar(text);
        text.convertCharset(STRtagOs);
        const std::string name(text.cstring(STRtagOs), size_t(text.length()));
        // The function's return value says that the operation was handled; whether the text was
        // accepted goes into the result.
        answer(result, t->tips.set(t->tips.context, name));
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool FLDtabStripAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldtabstrip* t = FLDasTabStrip(field);
    // The data name's number lies outside the ranges tested below, so it has to be dealt with
    // first.
    if (t && id == TABpropDataName)
        return tipsProperty(t, op, value, result);
    if (!t || !((id >= propNames && id <= propMargin) || id == propCurrentTab))
        return false;
    switch (op) {
    case FLDopGet: readProperty(t, id, result); return true;
    case FLDopCanAssign: answer(result, true); return true;
    case FLDopAssign:
        if (!value)
            return false;
        // A refused value still returns true with "no" in the result. False means that the field,
        // property or operation is not handled here, or that there was no value to assign.
        answer(result, assignProperty(t, id, *value));
        return true;
    default: return false;
    }
}
