// The font name and size combo boxes. See fontcombo.h.
#include "fields/fontcombo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "notation/item.h"
#include "os/window.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The style marks a name line starts with when escapes are kept: an outline font shows icon 164
// then moves to text position 20; another font only moves to the position.
constexpr char outlineMarks[] = {27, 6, 'A', '4', '#', 27, 3, '1', '4', '#'};
constexpr char plainMarks[] = {27, 3, '1', '4', '#'};
// Both mark arrays are brace lists with no closing zero, so they may be used only together with
// their sizeof.
constexpr int32_t startingSize = 6;

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// The first sibling with a window of a kind (from the parent's first child on).
fldbasic* siblingOfKind(fldbasic* self, int32_t kind)
{
    // A sibling without a window yet is passed over, so when two boxes are created in turn it is
    // the later one that finds the earlier and makes the link.
    for (fldbasic* f = self->parent ? self->parent->firstChild : nullptr; f; f = f->nextSibling)
        if (f != self && f->kind == kind && FLDgetHwnd(f))
            return f;
    return nullptr;
}

// Links a box with the first sibling of the other kind, both ways; the other, or null.
template <class Other, class Self>
Other* linkSibling(Self* self, int32_t kind)
{
    auto* other = dynamic_cast<Other*>(siblingOfKind(self, kind));
    if (other) {
        // Each side stores the pointer with the other's serial number; the pair is what linkedName
        // and linkedSize check before they hand the pointer out.
        self->linked = other;
        self->linkedSerial = other->serialNumber;
        other->linked = self;
        other->linkedSerial = self->serialNumber;
    }
    return other;
}

// Reads the leading digits only: "12pt" gives 12, and text that starts with no number gives 0.
int32_t wholeNumber(const std::string& text) { return int32_t(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

std::vector<int32_t> FONTCOMBOcandidates(int32_t largest)
{
    std::vector<int32_t> out;
    // The step depends on the size just added: 9 is followed by 10, then come 12, 14 and so on to
    // 24, then 30 and 36. A largest below the first size gives an empty list.
    for (int32_t size = FONTCOMBOsmallest; size <= largest; size += size < 10 ? 1 : size < 24 ? 2 : 6)
        out.push_back(size);
    return out;
}

std::vector<int32_t> FONTCOMBOofferedSizes(bool outline, const std::function<int32_t(int32_t)>& heightAt, int32_t largest)
{
    std::vector<int32_t> out;
    for (int32_t size : FONTCOMBOcandidates(largest))
        if (size >= 2 && (outline || heightAt(size) != heightAt(size - 1)))
            out.push_back(size);
    return out;
}

// ---- the size combo box

fldfontsizecombo::fldfontsizecombo(const FLDCREATE* record, bool link) : fldcombo(record), linkFlag(link)
{
    kind = FONTCOMBOkindSize;
    linesShown = FONTCOMBOlines;
}

fldfontsizecombo::~fldfontsizecombo()
{
    // The other box may have been linked to a different size box since, so its pointer is cleared
    // only while it still names this one.
    if (fldfontnamecombo* n = linkedName(); n && n->linked == this)
        n->linked = nullptr;
}

fldfontnamecombo* fldfontsizecombo::linkedName() { return linked && FLDisSame(linked, linkedSerial) ? linked : nullptr; }

void fldfontsizecombo::createWindow(FLDCREATE& record)
{
    fldcombo::createWindow(record);
    if (!linkFlag)
        return;
    if (auto* n = linkSibling<fldfontnamecombo>(this, FONTCOMBOkindName)) {
        // The sizes are built here because fillList(false) returns at once when the names are
        // already built. When it does fill the list, it ends in selectFromEntry, which builds
        // these sizes again for the name then current.
        rebuildSizes();
        n->fillList(false);
    }
}

void fldfontsizecombo::rebuildSizes()
{
    qfnt font = FLDfontOf(nullptr);
    font.size = uint8_t(startingSize);
    // Without a linked name box, or with no current line in it, the sizes are those of the field's
    // own font.
    if (fldfontnamecombo* n = linkedName(); n && n->currentLine())
        n->fontOfLine(font, n->currentLine(), false, 0, 0);
    const bool outline = GDIfontIsTrueType(&font, 0);
    std::vector<std::string> texts;
    std::vector<int32_t> sizes = FONTCOMBOofferedSizes(
        outline,
        [font](int32_t size) {
            qfnt at = font;
            // The font holds its size in one byte, so the measured size is kept within 1 to 255.
            // The lambda works on copies, so font itself keeps its size.
            at.size = uint8_t(std::clamp(size, 1, 255));
            return GDIfontHeight(&at);
        },
        largest);
    for (int32_t size : sizes)
        texts.push_back(std::to_string(size));
    setLinesFromStrings(texts, sizes);
}

void fldfontsizecombo::selectSize(int32_t size)
{
    // The entry takes the size even when no line offers it; the loop then ends without setting a
    // current line.
    setEntryText(std::to_string(size));
    for (int32_t n = 1; n <= lineCount(); ++n)
        if (lineValue(n) == size) {
            setCurrentLine(n);
            return;
        }
}

void fldfontsizecombo::applyEntry() { selectSize(wholeNumber(entryText())); }

void fldfontsizecombo::refreshData(bool)
{
    rebuildSizes();
    applyEntry();
}

bool fldfontsizecombo::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Acts only on the box's own event while no result is set yet. The typed size is settled
    // before the base class passes the event on, so whoever hears it finds entry and line already
    // matched.
    if (!result && event.field() == this &&
        (event.code == FLDevForward || (event.code == FLDevFocused && !isClassField())))
        applyEntry();
    return fldcombo::sendEventToOwner(event, result);
}

// ---- the name combo box

fldfontnamecombo::fldfontnamecombo(const FLDCREATE* record, bool link, bool system, bool forReport)
    : fldcombo(record), linkFlag(link), systemFonts(system), report(forReport)
{
    kind = FONTCOMBOkindName;
    linesShown = FONTCOMBOlines;
    if (!systemFonts)
        fontTable = static_cast<tqappfile*>(getLibrary(nullptr));
}

fldfontnamecombo::~fldfontnamecombo()
{
    if (fldfontsizecombo* s = linkedSize(); s && s->linked == this)
        s->linked = nullptr;
}

fldfontsizecombo* fldfontnamecombo::linkedSize() { return linked && FLDisSame(linked, linkedSerial) ? linked : nullptr; }

void fldfontnamecombo::createWindow(FLDCREATE& record)
{
    if (entry)
        entry->options |= EDoHScroll;
    fldcombo::createWindow(record);
    if (!linkFlag)
        return;
    if (auto* s = linkSibling<fldfontsizecombo>(this, FONTCOMBOkindSize)) {
        // The names come first because the sizes are measured in the font of the current name. The
        // explicit rebuild after it covers the case where fillList finds its list up to date and
        // returns early.
        fillList(false);
        s->rebuildSizes();
    }
}

void fldfontnamecombo::fillList(bool force)
{
    // The list is reused while the table pointer and the report flag are those it was built from.
    // A change inside the same table does not show here, so such a caller must pass force.
    if (!force && built && builtForReport == report && builtFrom == fontTable)
        return;
    std::vector<std::string> names;
    std::vector<int32_t> values;
    if (systemFonts) {
        for (const auto& [name, type] : FONTLIST::installed(report)) {
            names.push_back(name);
            values.push_back(type);
        }
    } else if (fontTable) {
        LIBfontTable& table = LIBtables(*fontTable).fonts[report ? 1 : 0];
        if (!table.loaded)
            LIBloadSystemTables(*fontTable);
        // Entries 1 to 16 of the stored table are the indexes 0 to 15.
        for (int32_t index = 0; index < FONTCOMBOtableEntries; ++index) {
            const str80& name = table.entries[size_t(index) + 1].name;
            if (name.isEmpty())
                continue;
            str255 copy;
            copy = name;
            copy.convertCharset(STRtagOs);
            names.emplace_back(copy.cstring(STRtagOs), size_t(copy.length()));
            values.push_back(index);
        }
    }
    setLinesFromStrings(names, values);
    builtFrom = fontTable;
    built = true;
    builtForReport = report;
    // The entry text outlives the change of lines, so the current line is looked up again from it,
    // and a linked size box follows.
    selectFromEntry();
}

void fldfontnamecombo::selectText(const std::string& text)
{
    const int32_t count = lineCount();
    int32_t winner = 0;
    const std::string wanted = upper(text);
    for (int32_t n = 1; n <= count; ++n) {
        const std::string line = upper(lineText(n, false));
        if (line == wanted) {
            winner = n;
            break;
        }
        if (!winner && line.size() >= wanted.size() && line.compare(0, wanted.size(), wanted) == 0)
            winner = n;
    }
    // A match completes the entry to the line's own spelling; with none, the current line becomes
    // 0 and the text stays as given.
    setCurrentLine(winner);
    setEntryText(winner ? lineText(winner, false) : text);
}

void fldfontnamecombo::selectFromEntry()
{
    selectText(entryText());
    if (fldfontsizecombo* s = linkedSize())
        s->rebuildSizes();
}

// The index is the value stored with a line, not its position. The linked sizes are not rebuilt
// here; the caller follows with selectFromEntry for that.
void fldfontnamecombo::selectIndex(int32_t index)
{
    for (int32_t n = 1; n <= lineCount(); ++n)
        if (lineValue(n) == index) {
            setCurrentLine(n);
            setEntryText(lineText(n, false));
            return;
        }
    setCurrentLine(0);
    setEntryText(std::string());
}

void fldfontnamecombo::setFontTable(tqappfile* table, bool forReport)
{
    if (table == fontTable && forReport == report)
        return;
    fontTable = table;
    report = forReport;
    fillList(true);
}

void fldfontnamecombo::fontOfLine(qfnt& out, int32_t line, bool withSizeAndStyle, int32_t size, int32_t style)
{
    // System fonts are known by name alone. Size and style stay as the caller set them unless
    // asked for, which lets rebuildSizes keep its starting size.
    if (systemFonts) {
        const std::string name = lineText(line, false);
        GDIsetFontName(&out, name.data(), uint16_t(std::min<size_t>(name.size(), 65535)));
        if (withSizeAndStyle) {
            out.size = uint8_t(std::clamp(size, 1, 255));
            out.style = uint8_t(style);
        }
        return;
    }
    // The table's entry by its number (the line's index + 1), with the size and style asked for.
    qspec spec;
    spec.kind = 11;
    // The entry number sits in the low bits, the size in 9 bits from bit 16 and the style in 7
    // bits from bit 25. Index 2 with size 12 and style 1 packs to 0x020C0003. The masks keep size
    // and style out of each other's bits.
    spec.setPacked(11, uint32_t(lineValue(line) + 1) | (withSizeAndStyle ? (uint32_t(size & 0x1FF) << 16) | (uint32_t(style & 0x7F) << 25) : 0u));
    FONTfromSpec(spec, out, fontTable, report);
}

std::string fldfontnamecombo::lineText(int32_t line, bool keepEscapes)
{
    // The base is asked for plain text and the marks are added below. fontOfLine calls this method
    // again for system fonts, but with keepEscapes false, so that call returns before it could
    // recurse further.
    std::string text = fldcombo::lineText(line, false);
    if (!keepEscapes || !getList())
        return text;
    qfnt font = FLDfontOf(nullptr);
    fontOfLine(font, line, false, 0, 0);
    const bool outline = GDIfontIsTrueType(&font, 0);
    return (outline ? std::string(outlineMarks, sizeof outlineMarks) : std::string(plainMarks, sizeof plainMarks)) + text;
}

void fldfontnamecombo::refreshData(bool)
{
    fillList(false);
    selectFromEntry();
}

bool fldfontnamecombo::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Leaving or entering the box matches the typed name to a line and then rebuilds the sizes; a
    // click rebuilds only the sizes, from the line already current.
    if (!result && event.field() == this) {
        if (event.code == FLDevForward || (event.code == FLDevFocused && !isClassField()))
            selectFromEntry();
        else if (event.code == FLDevClick)
            if (fldfontsizecombo* s = linkedSize())
                s->rebuildSizes();
    }
    return fldcombo::sendEventToOwner(event, result);
}

intptr_t fldfontnamecombo::broadcast(int notification, intptr_t first, intptr_t second)
{
    const bool tableKind = notification == FONTCOMBOwindowTableChanged || notification == FONTCOMBOreportTableChanged;
    // Only a change to the table on show counts, and only of the kind, window or report, that this
    // box lists. The pointer is unchanged then, so the refill has to be forced.
    if (tableKind && reinterpret_cast<tqappfile*>(first) == fontTable &&
        (notification == FONTCOMBOreportTableChanged) == report) {
        fillList(true);
        selectFromEntry();
    }
    return fldcombo::broadcast(notification, first, second);
}

// ---- properties

bool FLDfontComboAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    auto* size = dynamic_cast<fldfontsizecombo*>(field);
    auto* name = dynamic_cast<fldfontnamecombo*>(field);
    // The contents property applies to both boxes, the font source to the name box alone; false
    // reports that the property was not handled here.
    if ((!size && !name) || (id != COMBOpropContents && (id != FONTCOMBOpropFontSource || !name)))
        return false;
    if (op == FLDopCanAssign) {
        NOTsetBool(result, id == COMBOpropContents || !field->inDesign());
        return true;
    }
    if (id == FONTCOMBOpropFontSource) {
        if (op == FLDopGet)
            return true;
        if (op != FLDopAssign || !value)
            return false;
        // An item reference to an instance makes its library's window font table the one shown.
        notationitem* item = value->type() == fftItemRef ? value->getItemRef(false, false) : nullptr;
        RECREF context;
        // If the reference does not lead to an instance with an owner, the table stays as it is
        // and the result is false, yet the property still counts as handled.
        const bool taken = item && item->contextOf(context) == 1 && context.instance && context.owner;
        if (taken)
            name->setFontTable(static_cast<tqappfile*>(context.owner), false);
        NOTsetBool(result, taken);
        return true;
    }
    if (op == FLDopGet) {
        const std::string text = static_cast<fldcombo*>(field)->entryText();
        if (size)
            result.setLong(wholeNumber(text));
        else
            result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    if (size) {
        size->selectSize(value->getLong());
    } else if (value->type() == fftInteger || value->type() == fftNumber) {
        // A number assigned to a name box counts from 1 while line values of a font table start at
        // 0, so 1 selects index 0.
        name->selectIndex(value->getLong() - 1);
        name->selectFromEntry();
    } else {
        str255 t;
        value->getChar(t);
        // The list's names are in the platform's character set, so the assigned text is converted
        // before it is compared with them.
        t.convertCharset(STRtagOs);
        name->setEntryText(std::string(t.cstring(STRtagOs), size_t(t.length())));
        name->selectFromEntry();
    }
    NOTsetBool(result, true);
    return true;
}
