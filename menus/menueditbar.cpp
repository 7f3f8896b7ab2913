// The menu editor's bar: its titles, the selected title and the line list shown under it.
#include <algorithm>
#include <memory>

#include "core/config.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "menus/menuclass.h"
#include "menus/menueditfields.h"
#include "menus/menunums.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"

namespace {

constexpr int32_t firstLeft = 2, titlePadding = 12, textInset = 6;
constexpr uint32_t faceColour = GDIcolourNumber(4), selectedColour = GDIcolourNumber(56),
                   textColour = GDIcolourNumber(7), selectedTextColour = GDIcolourNumber(14),
                   shadeColour = GDIcolourNumber(54), greyColour = GDIcolourNumber(17),
                   edgeColour = GDIcolourNumber(52);
// The line list stands on the title's bottom edge, overlapping it by this.
constexpr int32_t listOverlap = 2;

std::unique_ptr<menufmt> formatOf(const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return nullptr;
    int error = 0;
    auto f = std::make_unique<menufmt>(cls.library, cls.number, &error);
    return error ? nullptr : std::move(f);
}

qrect placeOf(const fldbasic* f)
{
    qrect r;
    FLDgetRectInParent(const_cast<fldbasic*>(f), r);
    return r;
}

}  // namespace

uint32_t MNUEDinheritedColour()
{
    int32_t colour = 0;
    CFGget(MNUEDsettingsGeneral, MNUEDinheritedColourSetting, colour, int32_t(MNUEDinheritedColourDefault));
    return uint32_t(colour);
}

fldmenueditbar::fldmenueditbar(const FLDCREATE* record) : FLDmenuBar(record) { kind = FLDkindMenuEditBar; }

fldmenueditbar::~fldmenueditbar() = default;

bool fldmenueditbar::editable() const { return !FLDisDisabled(this); }

fldmenueditlist* fldmenueditbar::lineList() const
{
    return FLDisSame(list_, listSerial_) ? static_cast<fldmenueditlist*>(list_) : nullptr;
}

bool fldmenueditbar::addTitle(const CLASSREF& cls, const CLASSREF& merged)
{
    if (titleCount() >= FLDmenuBarTitles)
        return false;
    // The bar's own title keeps no platform menu: the class stays in the editor's entry.
    titles_.push_back(Title{});
    entries_.push_back(MNUEDentry{cls, merged});
    computeTitles();
    return true;
}

void fldmenueditbar::setTitleClasses(int entry, const CLASSREF& cls, const CLASSREF& merged)
{
    if (entry < 1 || entry > entryCount())
        return;
    const bool wasSelected = entry == selected_;
    if (wasSelected)
        selectTitle(0);
    entries_[size_t(entry - 1)].cls = cls;
    entries_[size_t(entry - 1)].merged = merged;
    computeTitles();
    if (wasSelected)
        selectTitle(entry);
}

std::string fldmenueditbar::titleText(int entry) const
{
    if (entry < 1 || entry > entryCount())
        return {};
    std::unique_ptr<menufmt> f = formatOf(entries_[size_t(entry - 1)].cls);
    return f ? f->detokenise(f->getTextCalc(0)) : std::string();
}

void fldmenueditbar::computeTitles()
{
    for (int n = std::max(selected_, 1); n <= entryCount(); n++) {
        MNUEDentry& e = entries_[size_t(n - 1)];
        Title& t = titles_[size_t(n - 1)];
        splitMnemonic(titleText(n), t.text, t.mnemonic);
        e.left = t.left = n == 1 ? firstLeft : entries_[size_t(n - 2)].right;
        e.right = t.right = e.left + MENUmeasureText(t.text, 0) + titlePadding;
    }
    invalidateRect(nullptr);
}

bool fldmenueditbar::selectedClasses(CLASSREF& cls, CLASSREF& merged) const
{
    if (selected_ < 1 || selected_ > entryCount())
        return false;
    cls = entries_[size_t(selected_ - 1)].cls;
    merged = entries_[size_t(selected_ - 1)].merged;
    return true;
}

bool fldmenueditbar::titleInherited() const
{
    CLASSREF cls, merged;
    if (!selectedClasses(cls, merged))
        return false;
    std::unique_ptr<menufmt> f = formatOf(cls);
    return f && f->isInherited(MENUpropTitle);
}

void fldmenueditbar::mapLines()
{
    if (selected_ < 1 || selected_ > entryCount())
        return;
    MNUEDentry& e = entries_[size_t(selected_ - 1)];
    e.lines.clear();
    const CLASSREF from = CLASSREF::exists(e.merged) ? e.merged : e.cls;
    std::unique_ptr<menufmt> own = formatOf(from);
    if (!own)
        return;
    // Built each time: a superclass may have changed since.
    int error = 0;
    crb* record = own->makeFlatClass();
    std::unique_ptr<menufmt> flat = record ? std::make_unique<menufmt>(record, true, from.library, &error) : nullptr;
    if (!flat || error) {
        for (int32_t n = 1; n <= own->lineCountOf(); n++)
            e.lines.push_back(MNUEDsource{from, n, false});
        return;
    }
    for (int32_t r = 1; r <= flat->lineCountOf(); r++) {
        MNUEDsource s;
        int32_t row = 0;
        own->resolveInheritedLine(*flat, r, s.cls.library, s.cls.number, row, s.inherited);
        s.line = row;
        if (s.line > 0 && CLASSREF::exists(s.cls))
            e.lines.push_back(s);
    }
}

int32_t fldmenueditbar::mergedCount() const
{
    return selected_ >= 1 && selected_ <= entryCount() ? int32_t(entries_[size_t(selected_ - 1)].lines.size()) : 0;
}

int32_t fldmenueditbar::listLineOf(int32_t ownLine) const
{
    if (selected_ < 1 || selected_ > entryCount() || ownLine < 1)
        return 0;
    const std::vector<MNUEDsource>& lines = entries_[size_t(selected_ - 1)].lines;
    for (size_t i = 0; i < lines.size(); i++)
        if (!lines[i].inherited && lines[i].line == ownLine)
            return int32_t(i) + 1;
    return 0;
}

int32_t fldmenueditbar::ownLineAt(int32_t position) const
{
    if (selected_ < 1 || selected_ > entryCount())
        return 1;
    const std::vector<MNUEDsource>& lines = entries_[size_t(selected_ - 1)].lines;
    int32_t last = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].inherited)
            continue;
        if (int32_t(i) + 1 >= position)
            return lines[i].line;
        last = std::max(last, lines[i].line);
    }
    return last + 1;
}

bool fldmenueditbar::resolveLine(int32_t listLine, CLASSREF& cls, int32_t& line, bool& readOnly) const
{
    CLASSREF merged;
    if (!selectedClasses(cls, merged) || listLine < 0 || listLine > mergedCount())
        return false;
    if (listLine == 0) {
        line = 0;
        readOnly = titleInherited();
        return true;
    }
    const MNUEDsource& s = entries_[size_t(selected_ - 1)].lines[size_t(listLine - 1)];
    cls = s.cls;
    line = s.line;
    readOnly = s.inherited;
    return true;
}

int fldmenueditbar::checkLineEditable(int32_t listLine, CLASSREF& cls, int32_t& line) const
{
    bool readOnly = false;
    if (listLine < 1 || !resolveLine(listLine, cls, line, readOnly))
        return MNUerrNoLine;
    // An inherited line is not this class's to change, but its methods are its own class's.
    if (!editable() || CLASSREF::isReadOnly(cls))
        return MNUerrLineNotEditable;
    return 0;
}

fldmenueditlist* fldmenueditbar::makeLineList()
{
    fldbasic* top = FLDgetTopParent(this);
    if (!top)
        return nullptr;
    FLDCREATE rec;
    rec.initFromParent(top, nullptr);
    rec.kind = FLDkindMenuEditList;
    rec.border.kind = MNUEDlistBorder;
    rec.rect = qrect{0, 0, 99, 99};
    auto* list = new fldmenueditlist(&rec, this);
    list->setDefaults();
    list->textSpec = textSpec;
    list_ = list;
    listSerial_ = FLDserialOf(list);
    list->createWindow(rec);
    return list;
}

void fldmenueditbar::placeLineList()
{
    fldmenueditlist* list = lineList();
    if (!list || selected_ < 1)
        return;
    list->relayout();
}

void fldmenueditbar::selectTitle(int entry)
{
    if (entry < 0 || entry > entryCount() || entry == selected_)
        return;
    if (entry == 0) {
        if (fldmenueditlist* list = lineList())
            FLDshowWindow(list, false);
        selected_ = 0;
        invalidateRect(nullptr);
        return;
    }
    selected_ = entry;
    invalidateRect(nullptr);
    fldmenueditlist* list = lineList();
    if (list)
        list->fill();
    else
        list = makeLineList();
    if (!list)
        return;
    list->setCurrentLine(0, true);
    FLDsetFocusField(list);
    placeLineList();
    FLDshowWindow(list, list->getLineCount() > 0);
}

void fldmenueditbar::drawTitle(os::Dc& dc, const qrect& r, int entry, bool selected)
{
    std::unique_ptr<menufmt> f = formatOf(this->entry(entry).cls);
    const bool enabled = f && f->isEnabled(0);
    GDIfillColour(dc, os::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, selected ? selectedColour : faceColour);
    qfnt font = GDImenuFont;
    font.style = GDImenuFontStyle;
    os::Handle h = GDIcreateFont(&font, font.style);
    os::Handle old = dc.selectObject(h);
    dc.setBkMode(os::BkTransparent);
    const Title& t = titles_[size_t(entry - 1)];
    const int32_t y = r.top + (r.bottom - r.top + 1 - GDIfontPart(&font, font.style, eGDIfontHeight)) / 2;
    const auto draw = [&](int32_t x, int32_t top, uint32_t colour) {
        GDIsetTextColor(&dc, colour);
        GDIdrawText(&dc, x, top, t.text.data(), uint16_t(std::min<size_t>(t.text.size(), 0xFFFF)), 0);
    };
    std::unique_ptr<menufmt> own = formatOf(this->entry(entry).cls);
    if (own && own->isInherited(MENUpropTitle)) {
        // Its superclass's title: changed there, not here.
        draw(r.left + textInset, y, MNUEDinheritedColour());
    } else if (enabled) {
        draw(r.left + textInset, y, selected ? selectedTextColour : textColour);
    } else if (!selected) {
        // Disabled: engraved, a light copy below a grey one.
        draw(r.left + textInset, y, shadeColour);
        draw(r.left + textInset - 1, y - 1, greyColour);
    } else {
        draw(r.left + textInset - 1, y - 1, shadeColour);
    }
    dc.selectObject(old);
    GDIdeleteObject(h);
}

bool fldmenueditbar::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!FLDmenuBar::paint(win, ps) || !ps.dc)
        return false;
    const qrect r = placeOf(this);
    const int32_t width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    const fldmenueditlist* list = lineList();
    if (selected_ >= 1 && !(list && list->editingLine() == 0)) {
        const MNUEDentry& e = entry(selected_);
        drawTitle(*ps.dc, qrect{e.left, 0, e.right, height - 3}, selected_, true);
    }
    GDIfillColour(*ps.dc, os::Rect{0, height - 2, width, height - 1}, edgeColour);
    GDIfillColour(*ps.dc, os::Rect{0, height - 1, width, height}, shadeColour);
    return true;
}

bool fldmenueditbar::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown) {
        const int t = titleAt(point);
        if (t && t != selected_) {
            selectTitle(t);
            return true;
        }
        // A press on the selected title makes the title the current item; pressed again, the
        // title is edited in place.
        if (t && t == selected_) {
            if (fldmenueditlist* list = lineList()) {
                if (list->getCurrentLine())
                    list->setCurrentLine(0, true);
                else
                    list->editInPlace(0);
            }
            return true;
        }
    }
    // Presses outside the titles, and every other message, take the field's own handling (the
    // menu bar's would open a platform menu).
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool fldmenueditbar::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    const bool menuProperty = id == MENUpropTitle || id == MENUpropEnabled || id == MENUpropLevels ||
                              id == MENUpropHelpText || id == MENUpropHelpTopic;
    CLASSREF cls, merged;
    if (!menuProperty || !selectedClasses(cls, merged))
        return FLDmenuBar::attribute(id, op, value, result, params);
    std::unique_ptr<menufmt> f = formatOf(cls);
    if (!f || !f->classAttribute(id, op, value, result))
        return false;
    f.reset();
    if (op == MNUEDopAssign && result.getLong() == 1) {
        if (id == MENUpropTitle)
            computeTitles();
        if (id == MENUpropEnabled) {
            if (fldmenueditlist* list = lineList())
                list->invalidateRect(nullptr);
            invalidateRect(nullptr);
        }
    }
    return true;
}

intptr_t fldmenueditbar::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The title's in-place editor answers to the line list that opened it.
    if (message == FLDmInPlaceOwner) {
        fldmenueditlist* list = lineList();
        return list ? list->inPlaceAnswer(wp, lp) : 0;
    }
    if (message == FLDmCommand && wp == MNUEDcommandInsert) {
        if (fldmenueditlist* list = lineList())
            list->insertLine(1);
        return 1;
    }
    return FLDmenuBar::eventProc(win, message, wp, lp, flag);
}
