// print/repsortcriteria: the sort fields dialog's criterion panes (the break criteria of the current
// row for its subtotals and its new page) and its rows inherited from the superclass.
//
// A criterion is two numbers, amount and start, whose meaning follows the type of the row's field:
// for dates the amount is a grouping code, for numbers it is the interval and the start is where
// the first interval begins, for everything else it is the count of leading characters compared.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/errors.h"
#include "core/numbers.h"
#include "fields/entry.h"
#include "fields/smallfields.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "platform/wnd.h"
#include "print/prinums.h"
#include "print/repdesignwin.h"
#include "print/repsortdialog.h"
#include "print/repsortgrid.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

constexpr std::int32_t paneTop = 200, paneHeight = 80, rowHeight = 24;

// Subtypes 0 to 2 hold a date alone and 6 a time alone; any other subtype is treated as date and
// time together.
bool dateOnly(int subtype) { return subtype >= 0 && subtype <= 2; }
constexpr int timeOnlySubtype = 6;
bool isNumberType(std::int32_t type) { return type == fftSequence || type == fftNumber || type == fftInteger; }

std::string textOf(int number)
{
    str255 t;
    ERRgetText(number, nullptr, t);
    return std::string(t.cstring(STRtagOs), std::size_t(t.length()));
}

void setFieldText(fldbasic* f, const std::string& text)
{
    // A field that does not exist is passed over, so callers can hand in a paneField result
    // untested.
    if (f)
        FLDsetText(f, STRtagOs, text.data(), std::int32_t(text.size()), true);
}

// The number's text with twelve decimal places.
std::string numberText(double x)
{
    fldval v;
    v.setNum(x, 12);
    str255 t;
    v.getChar(t);
    return std::string(t.cstring(STRtagOs), std::size_t(t.length()));
}

std::string trimmed(const std::string& s)
{
    // Only spaces are trimmed, and a text of nothing but spaces becomes empty. For " 12 " the
    // first other character is at 1 and the last at 2, so two characters are kept.
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A whole number of the text (nothing else in it); false when it is none.
bool readInteger(const std::string& typed, long& out)
{
    const std::string s = trimmed(typed);
    if (s.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    // Any character left after the digits refuses the text, as in "12a". The range test is needed
    // where long is wider than 32 bits. On a false answer the caller must not use out.
    return errno == 0 && *end == 0 && out >= INT32_MIN && out <= INT32_MAX;
}

// A number of the text, with the user's decimal character.
bool readNumber(const std::string& typed, double& out)
{
    std::string s = trimmed(typed);
    if (s.empty())
        return false;
    // strtod is given a point whatever the user types: with a comma as the decimal character,
    // "1,5" is read as "1.5".
    for (char& c : s)
        if (c == NUMdecimalChar())
            c = '.';
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // strtod also accepts words such as "inf" and "nan"; the isfinite test keeps them out of the
    // criteria.
    return errno == 0 && *end == 0 && std::isfinite(out);
}

// The grouping lines a subtype offers: the time lines, the date lines, or both (the date list's
// first line, each value, is the time list's first line too).
std::vector<std::string> groupingLines(int subtype)
{
    if (dateOnly(subtype))
        return REPlistTextLines(REPtextDateGroupings);
    std::vector<std::string> lines = REPlistTextLines(REPtextTimeGroupings);
    if (subtype != timeOnlySubtype) {
        const std::vector<std::string> dates = REPlistTextLines(REPtextDateGroupings);
        // The time lines must come first, because REPgroupingLine and REPgroupingCode count on
        // that order. The test for an empty list keeps the start from stepping past its end.
        lines.insert(lines.end(), dates.begin() + (dates.empty() ? 0 : 1), dates.end());
    }
    return lines;
}

}  // namespace

std::int32_t REPgroupingLine(int subtype, std::int32_t code)
{
    if (dateOnly(subtype))
        return code <= 6 ? 1 : code - 5;
    const std::int32_t last = subtype == timeOnlySubtype ? 7 : 21;
    return code < 0 || code + 1 > last ? 1 : code + 1;
}

std::int32_t REPgroupingCode(int subtype, std::int32_t line)
{
    if (dateOnly(subtype))
        return line <= 1 ? 0 : line + 5;
    return line < 1 ? 0 : line - 1;
}

// Makes the fields for every kind of criterion at once, all hidden and partly in the same place;
// showCriteria later shows those that fit the type of the row's field.
void repsortdialog::makePane(std::int32_t base)
{
    const std::int32_t top = paneTop + (base == REPpaneNewPage ? paneHeight : 0);
    // A field's number is the pane's base plus its part, which is how paneField finds it later.
    // Fields are 20 high in lines of 24: the new page pane's start field runs from 304 to 324.
    auto record = [&](std::int32_t part, std::int32_t left, std::int32_t right, std::int32_t line) {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = base + part;
        rec.rect = qrect{left, top + line * rowHeight, right, top + line * rowHeight + 20};
        return rec;
    };
    auto place = [&](fldbasic* f, FLDCREATE& rec) {
        f->setDefaults();
        f->createWindow(rec);
        FLDshowWindow(f, false);
    };
    FLDCREATE r = record(REPpaneLabel, 8, 200, 0);
    place(new fldstatic(&r), r);
    r = record(REPpaneGroupings, 208, 460, 0);
    place(new repsortdroplist(&r), r);
    // The interval and count fields begin at the same left edge and line as the grouping list, so
    // no two of the three may be shown together.
    r = record(REPpaneInterval, 208, 380, 0);
    place(new flded(&r), r);
    r = record(REPpaneCount, 208, 280, 0);
    place(new flded(&r), r);
    r = record(REPpaneStartLabel, 8, 200, 1);
    place(new fldstatic(&r), r);
    r = record(REPpaneStart, 208, 380, 1);
    place(new flded(&r), r);
}

fldbasic* repsortdialog::paneField(std::int32_t number) { return WNDfieldByNumber(this, number); }

bool repsortdialog::paneShown(std::int32_t number)
{
    // The window is looked up only for a field that has one, so a field not yet created counts as
    // not shown.
    fldbasic* f = paneField(number);
    return f && f->hasWindow() && WNDisWindowVisible(FLDgetHwnd(f));
}

std::string repsortdialog::paneText(std::int32_t number)
{
    fldbasic* f = paneField(number);
    // An entry field is asked for its own text; other kinds go through the general field call.
    if (auto* e = dynamic_cast<flded*>(f))
        return e->str();
    str255 t;
    if (f)
        FLDgetText(f, t);
    return std::string(t.cstring(STRtagOs), std::size_t(t.length()));
}

void repsortdialog::setPaneText(std::int32_t number, const std::string& text) { setFieldText(paneField(number), text); }

void repsortdialog::setPaneLine(std::int32_t number, std::int32_t line)
{
    // A number that names no drop list is ignored.
    if (auto* d = dynamic_cast<flddlist*>(paneField(number)))
        d->setCurrentLine(line);
}

std::vector<std::string> repsortdialog::paneLines(std::int32_t number)
{
    std::vector<std::string> out;
    if (auto* d = dynamic_cast<flddlist*>(paneField(number)))
        for (std::int32_t n = 1; d->getList() && n <= d->getList()->rowCount(); ++n)
            out.push_back(d->lineText(n));
    return out;
}

std::int32_t repsortdialog::paneLine(std::int32_t number)
{
    std::string text;
    auto* d = dynamic_cast<flddlist*>(paneField(number));
    // Without a drop list the answer is 0, which REPgroupingCode turns into code 0. The text is
    // filled in by the call and not used.
    return d ? d->currentLineText(text) : 0;
}

void repsortdialog::refreshCriteria()
{
    // Hiding comes before the row is looked at, so fields shown for the last row's type do not
    // stay beside the new ones, and a row without a field type shows none.
    for (std::int32_t base : {REPpaneSubtotals, REPpaneNewPage})
        for (std::int32_t part = REPpaneLabel; part <= REPpaneStartLabel; ++part)
            if (fldbasic* f = paneField(base + part))
                FLDshowWindow(f, false);
    std::int32_t type = 0;
    int subtype = 0;
    if (!rowFieldType(currentRow, type, subtype))
        return;
    // The two flags are independent: a row may show both panes, each with its own numbers.
    if (rowFlag(currentRow, REPsortColSubtotals))
        showCriteria(currentRow, type, subtype, false);
    if (rowFlag(currentRow, REPsortColNewPage))
        showCriteria(currentRow, type, subtype, true);
}

void repsortdialog::showCriteria(int row, std::int32_t type, int subtype, bool newPage)
{
    const std::int32_t base = newPage ? REPpaneNewPage : REPpaneSubtotals;
    const WRFMTreportEntry& e = props.entries[row];
    // Each entry keeps four numbers: 0 and 1 are the amount and start for subtotals, 2 and 3 those
    // for the new page. checkCriterion stores by the same layout.
    const double amount = e.numbers[newPage ? 2 : 0], start = e.numbers[newPage ? 3 : 1];
    auto show = [&](std::int32_t part) {
        if (fldbasic* f = paneField(base + part))
            FLDshowWindow(f, true);
    };
    if (type == fftDate) {
        const bool both = !dateOnly(subtype) && subtype != timeOnlySubtype;
        setFieldText(paneField(base + REPpaneLabel), textOf(both ? REPtextDateTimeLabel : REPtextGroupingLabel));
        if (auto* d = dynamic_cast<repsortdroplist*>(paneField(base + REPpaneGroupings)))
            d->setLines(groupingLines(subtype), REPgroupingLine(subtype, std::int32_t(amount)));
        show(REPpaneLabel);
        show(REPpaneGroupings);
    } else if (isNumberType(type)) {
        setFieldText(paneField(base + REPpaneLabel), textOf(REPtextIntervalLabel));
        setFieldText(paneField(base + REPpaneInterval), numberText(amount));
        setFieldText(paneField(base + REPpaneStartLabel), textOf(REPtextStartLabel));
        setFieldText(paneField(base + REPpaneStart), numberText(start));
        show(REPpaneLabel);
        show(REPpaneInterval);
        show(REPpaneStartLabel);
        show(REPpaneStart);
    } else {
        setFieldText(paneField(base + REPpaneLabel), textOf(REPtextCharsLabel));
        // The amount is kept as a double but a count is whole, so 3.0 is shown as "3".
        setFieldText(paneField(base + REPpaneCount), std::to_string(long(amount)));
        show(REPpaneLabel);
        show(REPpaneCount);
    }
}

bool repsortdialog::checkCriterion(int row, std::int32_t paneField, int event)
{
    (void)event;
    if (row < 1 || row > REPmaxSortFields)
        return false;
    // The pane is told from the field number: one above the new page base belongs to that pane,
    // any other to the subtotals.
    const bool newPage = paneField > REPpaneNewPage;
    const std::int32_t part = paneField - (newPage ? REPpaneNewPage : REPpaneSubtotals);
    std::int32_t type = 0;
    int subtype = 0;
    if (!rowFieldType(row, type, subtype))
        return false;
    // These refer into the entry itself, so an assignment below stores the criterion at once. Each
    // refusal returns before assigning, and the former value stays.
    double& amount = props.entries[row].numbers[newPage ? 2 : 0];
    double& start = props.entries[row].numbers[newPage ? 3 : 1];
    // The parameter hides the paneField method in this function, so the field is reached through
    // paneText and paneLine, which take its number.
    const std::string text = paneText(paneField);
    // The part has to suit the type the row's field has now; an event from a field meant for
    // another type falls through to false.
    if (part == REPpaneCount && type != fftDate && !isNumberType(type)) {
        long n = 0;
        if (!readInteger(text, n)) {
            showMessage(REPtextNotAnInteger);
            return false;
        }
        // Zero is allowed, and so is REPmostBreakChars itself.
        if (n < 0 || n > REPmostBreakChars) {
            showMessage(REPtextCharsRange);
            return false;
        }
        amount = double(n);
        return true;
    }
    if (part == REPpaneGroupings && type == fftDate) {
        amount = double(REPgroupingCode(subtype, paneLine(paneField)));
        return true;
    }
    if ((part == REPpaneInterval || part == REPpaneStart) && isNumberType(type)) {
        double x = 0;
        long n = 0;
        // Number fields may have decimals in the interval and start; integer and sequence fields
        // take whole numbers only. The message shown follows the same choice.
        if (type == fftNumber ? !readNumber(text, x) : !readInteger(text, n)) {
            showMessage(type == fftNumber ? REPtextNotANumber : REPtextNotAnInteger);
            return false;
        }
        (part == REPpaneInterval ? amount : start) = type == fftNumber ? x : double(n);
        return true;
    }
    return false;
}

// ---- rows inherited from the superclass

void repsortdialog::setInherited(int row, bool inherit)
{
    repdesignwin* w = design();
    if (!w || row < 1 || row > REPmaxSortFields || !CLASSREF::exists(w->cls))
        return;
    if (inherit) {
        // The nearest superclass that has the sort field of its own gives it.
        tqappfile* library = w->cls.library;
        // The search begins at the class being designed, but the first step already goes to its
        // superclass, so the class never supplies its own row.
        std::int32_t number = w->cls.number;
        bool found = false;
        // At most ten levels are climbed, which also ends the search if the chain of superclasses
        // runs in a circle.
        for (int depth = 0; depth < 10 && !found; ++depth) {
            libfile* owner = nullptr;
            std::int32_t super = 0;
            // The superclass may be in another library, so the owner that comes back is checked as
            // registered before it is used.
            if (!library->getSuperclass(number, owner, super, nullptr) || !libfile::isRegistered(owner))
                break;
            int error = 0;
            wrfmt s(static_cast<tqappfile*>(owner), super, true, &error);
            if (error)
                break;
            // A superclass that inherits this sort field itself is passed over, and the search
            // goes on above it.
            if (!s.isInherited(REPpropSortInheritedBase + row)) {
                WRFMTreportProps theirs;
                WRFMTgetReportProperties(s, theirs);
                props.entries[row] = theirs.entries[row];
                found = true;
            }
            // The superclass just examined becomes the start of the next step, together with its
            // library, since a number has meaning only within its own.
            library = static_cast<tqappfile*>(owner), number = super;
        }
        // With no superclass to give the field, the row keeps its entry and its state.
        if (!found)
            return;
        // Set after the copy, which brought the superclass's own flags along. This flag and
        // inheritedRows say the same thing and must change together.
        props.entries[row].flags[4] = true;
        inheritedRows[row] = true;
    } else {
        int error = 0;
        wrfmt f(w->cls.library, w->cls.number, true, &error);
        if (error)
            return;
        // The row is read again from the class, replacing the inherited entry. The flag is cleared
        // afterwards because the reading fills the entry.
        readRow(row, f, props.entries[row]);
        props.entries[row].flags[4] = false;
        inheritedRows[row] = false;
    }
    // The entry has to be final by now, as the row shown is filled from it.
    fillRow(row);
    if (grid)
        grid->refreshCells();
    // Goes on to the next row, stopping at the last one; a row left without a name stays current.
    setCurrentRow(rowName(row).empty() ? row : std::min(row + 1, REPmaxSortFields));
}

void repsortdialog::contextCommand(int row, int command)
{
    // Any other command is ignored; setInherited checks the row itself.
    if (command == REPsortCmdInherit)
        setInherited(row, true);
    else if (command == REPsortCmdOwn)
        setInherited(row, false);
}

bool repsortdialog::contextMarked(int row, int command) const
{
    // Rows count from 1, and the check keeps inheritedRows from being read outside its rows. For a
    // valid row exactly one of the two commands is marked.
    if (row < 1 || row > REPmaxSortFields)
        return false;
    if (command == REPsortCmdInherit)
        return inheritedRows[row];
    if (command == REPsortCmdOwn)
        return !inheritedRows[row];
    return false;
}
