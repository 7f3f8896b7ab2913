// The calendar component: one month as 7 columns by 6 rows of day cells under an optional row of
// weekday names, the days of the months before and after filling the cells around it. A click
// picks the current date; a click on a day of another month moves to that month.
//
// Dates are broken-down local times normalised by the C library, so a day past the end of a month
// carries into the next. Today is taken once, at construct.
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "webcomponents/frame/frame.h"

namespace klpw {

namespace {

// The ids run on by one from 1, so propCurrDayIcon is 26. They tie the table, integer(), flag()
// and the property calls together, and row() derives text numbers from them, so an id put in the
// middle shifts all that follow.
enum : int32_t {
    propShowHeading = 1, propShortName, propHeadingMode, propDayMode, propCurrDayMode, propFirstDay, propAllowChange,
    propHeadingText, propMonthText, propTodayText, propOtherText, propTodayBold, propCurrDay, propCurrDayText,
    propHeadingBold, propCurrDayColour, propDayColour, propOtherDayColour, propHeadingColour, propTodayColour,
    propOtherDayMode, propHeadingFont, propHeadingSize, propDayFont, propDaySize, propCurrDayIcon,
};
enum : int32_t { eventChange = 1, eventDoubleClick = 3 };
// Stands for "not in the grid" in currentCell and todayCell. It lies outside the indexes 0 to 41,
// so it has to be tested for before cells is indexed with it.
constexpr int16_t noCell = 99;
constexpr int32_t sunday = 12;
// Seven texts in a row for each form, Sunday first: full names from 3000 to 3006, short ones from
// 3007 to 3013. drawHeading adds a weekday from 0 to 6 to the base.
constexpr int32_t firstDayName = 3000, firstShortName = 3007;
constexpr uint8_t styleBold = 1;
constexpr int32_t dateSubtype = 255;

// The text number follows from the id: id 1 gives 4000, id 26 gives 4025.
constexpr ECOproperty row(int32_t id, int32_t type, int32_t flags = 0) { return ECOproperty{id, 3999 + id, type, flags, 0, 0, 0}; }

const ECOproperty properties[] = {
    row(propShowHeading, fftBoolean), row(propShortName, fftBoolean),
    row(propHeadingMode, fftInteger, ECOflagHostConstants), row(propDayMode, fftInteger, ECOflagHostConstants),
    row(propCurrDayMode, fftInteger, ECOflagHostConstants), row(propOtherDayMode, fftInteger, ECOflagHostConstants),
    row(propFirstDay, fftInteger, ECOflagHostConstants), row(propAllowChange, fftBoolean),
    row(propHeadingText, fftInteger, ECOflagColour), row(propMonthText, fftInteger, ECOflagColour),
    row(propTodayText, fftInteger, ECOflagColour), row(propOtherText, fftInteger, ECOflagColour),
    row(propTodayBold, fftBoolean), row(propCurrDay, fftDate), row(propCurrDayText, fftInteger, ECOflagColour),
    row(propHeadingBold, fftBoolean), row(propCurrDayColour, fftInteger, ECOflagColour),
    row(propDayColour, fftInteger, ECOflagColour), row(propOtherDayColour, fftInteger, ECOflagColour),
    row(propHeadingColour, fftInteger, ECOflagColour), row(propTodayColour, fftInteger, ECOflagColour),
    row(propHeadingFont, fftInteger, ECOflagFont), row(propHeadingSize, fftInteger),
    row(propDayFont, fftInteger, ECOflagFont), row(propDaySize, fftInteger), row(propCurrDayIcon, fftInteger, 0x800),
};
// The rows above name the host's constants of borders (1401 to 1420) and first days (626 to 632).
const ECOmethodEventParam dateParam[] = {{10000, fftDate, 0, 0}};
// Both events declare one date parameter, which matches the single value sendDate passes for
// either of them.
const ECOmethodEvent events[] = {{eventChange, 5000, 0, 1, dateParam, 0, 0}, {eventDoubleClick, 5002, 0, 1, dateParam, 0, 0}};

// With previous and thisMonth both 0 the cell belongs to the month after. today and current are
// independent of each other, so one cell can carry both marks.
struct cell {
    uint8_t previous = 0, thisMonth = 0, today = 0, current = 0;
    int16_t day = 0;
};

// The year counts from 1900 and the month from 0, as in std::tm. Noon keeps the date clear of
// clock changes around midnight, and -1 leaves it to the C library to find out whether summer time
// applies.
std::tm noon(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return t;
}

// mktime rewrites the fields in place: out-of-range days and months carry over, and tm_wday and
// tm_yday get filled in, which grid and daysIn rely on. False means the date can't be represented.
bool normalise(std::tm& t) { return std::mktime(&t) != std::time_t(-1); }

// Expects a month from 0 to 11; grid passes values that are already normalised.
int daysIn(int year, int month)
{
    if (month == 1) {
        // February's length is the distance between two days of the year: 1 February is day 31, 1
        // March is day 59 or 60, so the result is 28 or 29 without a leap year rule of its own.
        std::tm feb = noon(year, 1, 1), mar = noon(year, 2, 1);
        if (!normalise(feb) || !normalise(mar))
            return 28;
        return mar.tm_yday - feb.tm_yday;
    }
    // Counted from 0, these are April, June, September and November.
    return month == 3 || month == 5 || month == 8 || month == 10 ? 30 : 31;
}

class calendar : public FRAMEinstance {
public:
    calendar(intptr_t window, bool noWindow) : FRAMEinstance(window), noWindow(noWindow)
    {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &today);
        current = today;
        // Fills the cells at once, so that a paint or click finds a complete month. The member
        // initialisers have run by now, so firstDay already has its default.
        grid();
    }

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    int32_t canAssign(int32_t) override { return 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;

    int32_t* integer(int32_t id);
    uint8_t* flag(int32_t id);
    void grid();
    void layout();
    qrect cellRect(int i) const;
    void draw(HDC dc);
    void drawHeading(HDC dc);
    void drawCell(HDC dc, int i);
    int cellAt(int32_t x, int32_t y) const;
    void click(intptr_t lParam, bool twice);
    void sendDate(int32_t event);
    void setIcon(int32_t icon);
    int32_t iconOf(int day) const;

    // True when there is no window of its own to measure or invalidate; the rectangle then comes
    // from the host's draw record. message also sets it for the length of one such drawing.
    bool noWindow;
    // Derived by layout from rect and the heading settings. cellRect depends on them, so layout
    // has to run before cells are drawn or hit.
    int16_t columnWidth = 0, rowHeight = 0, headingHeight = 0;
    uint8_t allowChange = 1, showHeading = 1, shortName = 1;
    int32_t currDayMode = 0, dayMode = 3, headingMode = 3, otherDayMode = 3, firstDay = sunday;
    // Indexes into cells, or noCell. currentCell must agree with the one cell whose current flag
    // is set, as click uses it to find the mark to remove.
    int16_t currentCell = noCell, todayCell = noCell;
    int32_t headingText = int32_t(0x80000012), monthText = int32_t(0x80000012), todayText = int32_t(0x8000001E);
    int32_t otherText = int32_t(0x80000011), currDayText = int32_t(0x80000012);
    uint8_t todayBold = 1, headingBold = 1;
    int32_t currDayColour = int32_t(0x80000033), dayColour = int32_t(0x80000033), otherDayColour = int32_t(0x80000033);
    int32_t headingColour = int32_t(0x80000033), todayColour = int32_t(0x80000033);
    int32_t headingFont = 1, headingSize = 6, dayFont = 1, daySize = 6;
    int32_t lastIcon = 0;
    // Pairs of day number and icon, with no month or year: an icon set on the 5th shows on the 5th
    // of whichever month is displayed.
    std::vector<std::pair<int, int32_t>> dayIcons;
    // Row by row: index i is column i % 7 and row i / 7.
    cell cells[42];
    std::tm current{}, today{};
    // The right and bottom edges belong to the rectangle, hence the + 1 wherever a width or height
    // is taken from it.
    qrect rect;
};

// Maps an id to its field so that reading and writing share one switch. Null means the id isn't a
// plain number; the current date and its icon are handled by the callers. Font ids are found here
// too, but setProperty must translate their values first.
int32_t* calendar::integer(int32_t id)
{
    switch (id) {
    case propHeadingMode: return &headingMode;
    case propDayMode: return &dayMode;
    case propCurrDayMode: return &currDayMode;
    case propOtherDayMode: return &otherDayMode;
    case propFirstDay: return &firstDay;
    case propHeadingText: return &headingText;
    case propMonthText: return &monthText;
    case propTodayText: return &todayText;
    case propOtherText: return &otherText;
    case propCurrDayText: return &currDayText;
    case propCurrDayColour: return &currDayColour;
    case propDayColour: return &dayColour;
    case propOtherDayColour: return &otherDayColour;
    case propHeadingColour: return &headingColour;
    case propTodayColour: return &todayColour;
    case propHeadingFont: return &headingFont;
    case propHeadingSize: return &headingSize;
    case propDayFont: return &dayFont;
    case propDaySize: return &daySize;
    default: return nullptr;
    }
}

// The same for the yes/no properties; null lets the callers go on to the next kind.
uint8_t* calendar::flag(int32_t id)
{
    switch (id) {
    case propShowHeading: return &showHeading;
    case propShortName: return &shortName;
    case propAllowChange: return &allowChange;
    case propTodayBold: return &todayBold;
    case propHeadingBold: return &headingBold;
    default: return nullptr;
    }
}

// Rebuilds all 42 cells and both cell indexes from current, today and firstDay. Needed whenever
// the displayed month or the first weekday changes; a new day within the month can do without it.
void calendar::grid()
{
    std::tm first = noon(current.tm_year, current.tm_mon, 1);
    // The neighbouring months wrap over the year by hand: January (0) has month 11 of the year
    // before as its predecessor.
    const int pm = current.tm_mon == 0 ? 11 : current.tm_mon - 1, py = current.tm_mon == 0 ? current.tm_year - 1 : current.tm_year;
    const int nm = current.tm_mon == 11 ? 0 : current.tm_mon + 1, ny = current.tm_mon == 11 ? current.tm_year + 1 : current.tm_year;
    std::tm previous = noon(py, pm, 1), next = noon(ny, nm, 1);
    // Nothing has been written yet, so on a date the C library can't handle the former grid stays
    // whole.
    if (!normalise(first) || !normalise(previous) || !normalise(next))
        return;
    // First days are 12 (Sunday) to 18 (Saturday); any other number counts modulo a week.
    const int g = first.tm_wday, f = int(((int64_t(firstDay) - sunday) % 7 + 7) % 7);
    // The negative count of leading days, from -7 to -1. With weeks from Sunday (f 0) and the
    // first on a Wednesday (g 3) it is -3. When both agree it is -7 rather than 0, so the month
    // before fills at least one cell in every grid.
    const int o = f == g ? -7 : g < f ? f - g - 7 : f - g;
    const int previousDays = daysIn(previous.tm_year, previous.tm_mon), days = daysIn(first.tm_year, first.tm_mon);
    // With o = -3 and 31 days in the month before, counting starts at 29, giving 29, 30, 31, 1 and
    // so on. At most 7 + 31 = 38 cells are used up, so the month always fits in 42.
    int day = previousDays + o + 1, part = 0;  // 0 the month before, 1 this month, 2 the month after
    // Today may lie outside these six weeks, and then todayCell has to stay noCell.
    currentCell = todayCell = noCell;
    for (int i = 0; i < 42; ++i) {
        // The change of month is tested before the cell is written, because ++day at the end of
        // the loop can step past the last day.
        if (part == 0 && day > previousDays) {
            part = 1;
            day = 1;
        } else if (part == 1 && day > days) {
            part = 2;
            day = 1;
        }
        const std::tm& month = part == 0 ? previous : part == 1 ? first : next;
        cell& c = cells[i];
        // Replaces the whole cell, which also clears today and current marks left from the former
        // month.
        c = cell{uint8_t(part == 0), uint8_t(part == 1), 0, 0, int16_t(day)};
        // Compares day, month and year, so today is also marked when it falls among the filling
        // days of a neighbouring month.
        if (month.tm_mon == today.tm_mon && day == today.tm_mday && month.tm_year == today.tm_year) {
            c.today = 1;
            todayCell = int16_t(i);
        }
        // The current date is marked within its own month only; the same day number in a filling
        // cell stays unmarked.
        if (part == 1 && day == current.tm_mday && month.tm_year == current.tm_year) {
            c.current = 1;
            currentCell = int16_t(i);
        }
        ++day;
    }
}

void calendar::layout()
{
    // Without a window, rect keeps what the last draw record set.
    if (!noWindow)
        WNDgetClientRect(hwnd(), rect);
    // The division drops the remainder, which cellRect gives to the last column: a width of 200
    // makes columns of 28, and the seventh gets 32.
    columnWidth = int16_t((rect.right - rect.left + 1) / 7);
    headingHeight = 0;
    if (showHeading) {
        qfnt f = FRAMEdefaultFont(4);
        ECOgetFont(window, f, int16_t(headingFont), int16_t(headingSize));
        // The 4 extra pixels match the inset of 2 above and below with which drawHeading clips the
        // names.
        headingHeight = int16_t(GDIfontPart(f, headingBold ? styleBold : 0, eFontLineHeight) + 4);
    }
    rowHeight = int16_t((rect.bottom - rect.top + 1 - headingHeight) / 6);
}

// Uses the measures of the last layout. Rows start one pixel below the heading: with rowHeight 20
// and nothing above, row 0 covers 1 to 20 and row 1 covers 21 to 40. The last column and row
// stretch to the edges of rect.
qrect calendar::cellRect(int i) const
{
    const int column = i % 7, row = i / 7;
    qrect r;
    r.left = rect.left + column * columnWidth;
    r.top = rect.top + headingHeight + row * rowHeight + 1;
    r.right = column == 6 ? rect.right : r.left + columnWidth - 1;
    r.bottom = row == 5 ? rect.bottom : rect.top + headingHeight + (row + 1) * rowHeight;
    return r;
}

void calendar::drawHeading(HDC dc)
{
    qfnt f = FRAMEdefaultFont(4);
    ECOgetFont(window, f, int16_t(headingFont), int16_t(headingSize));
    HOBJ font = GDIcreateFont(f, headingBold ? styleBold : 0);
    HOBJ old = GDIselectObject(dc, font);
    // The host offers components no date formats: the names are the library's own texts.
    const int f0 = int(((int64_t(firstDay) - sunday) % 7 + 7) % 7);
    for (int c = 0; c < 7; ++c) {
        qrect r{rect.left + c * columnWidth, rect.top, c == 6 ? rect.right : rect.left + (c + 1) * columnWidth - 1,
                rect.top + headingHeight - 1};
        GDIfillColour(dc, r, uint32_t(headingColour));
        WNDpaintBorder(hwnd(), dc, r, int16_t(headingMode));
        // With firstDay 13, f0 is 1: column 0 takes short name 3008 and column 6 wraps round to
        // 3007.
        const std::string name = RESloadString(FRAMEmodule(), (shortName ? firstShortName : firstDayName) + (f0 + c + 7) % 7);
        qrect clip{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        // Keeps a long name out of the neighbouring columns. The clip is set back to the whole
        // component before the next column is filled.
        GDIsetClipRect(dc, &clip);
        GDIsetTextColor(dc, uint32_t(headingText));
        GDIdrawText(dc, (r.left + r.right) / 2, r.top + 2, name.data(), uint16_t(name.size()), 2);
        GDIsetClipRect(dc, &rect);
    }
    // The font must be out of the device context before it is deleted, so the former one goes back
    // in first.
    GDIselectObject(dc, old);
    GDIdeleteObject(font);
}

void calendar::drawCell(HDC dc, int i)
{
    const cell& c = cells[i];
    const qrect r = cellRect(i);
    // today has no border mode of its own: a cell that is today but not current gets the border of
    // its month.
    const int32_t mode = c.current ? currDayMode : c.thisMonth ? dayMode : otherDayMode;
    // The background ranks current above today, while the ink below ranks today above current.
    // When today is picked, both stay visible: the fill of the current day with the text colour of
    // today.
    const int32_t fill = c.current ? currDayColour : c.today ? todayColour : c.thisMonth ? dayColour : otherDayColour;
    const int32_t ink = c.today ? todayText : c.current ? currDayText : c.thisMonth ? monthText : otherText;
    GDIfillColour(dc, r, uint32_t(fill));
    WNDpaintBorder(hwnd(), dc, r, int16_t(mode));
    qfnt f = FRAMEdefaultFont(4);
    ECOgetFont(window, f, int16_t(dayFont), int16_t(daySize));
    HOBJ font = GDIcreateFont(f, c.today && todayBold ? styleBold : 0);
    HOBJ old = GDIselectObject(dc, font);
    const qrect inset{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    const std::string number = std::to_string(c.day);
    GDIsetTextColor(dc, uint32_t(ink));
    GDIdrawText(dc, inset.left, inset.top, number.data(), uint16_t(number.size()), 0);
    GDIselectObject(dc, old);
    GDIdeleteObject(font);
    // Icons are kept by day number alone, so a filling cell with the same number must not show
    // one.
    if (!c.thisMonth)
        return;
    if (const int32_t icon = iconOf(c.day)) {
        EXTBMPref ref(uint32_t(icon), 0, nullptr);
        const int size = EXTBMPref::getBmpSize(uint32_t(icon));
        const qrect box = ref.getRect(size);
        const qrect place{inset.right - box.right, inset.top, inset.right, inset.bottom};
        ref.draw(dc, place, size, 0, 0, -1, 2 | 2 << 2);
    }
}

void calendar::draw(HDC dc)
{
    // Measures afresh on each drawing, since the size, the fonts or the heading may have changed
    // since the last.
    layout();
    if (showHeading)
        drawHeading(dc);
    for (int i = 0; i < 42; ++i)
        drawCell(dc, i);
    if (!noWindow && ECOisShowNumber(window))
        ECOdrawNumberEx(window, dc, 1);
    ECOdrawMultiKnobs(window, dc);
}

// Tests the same rectangles that are drawn, so the wider last column and taller last row need no
// special case. -1 for the heading and whatever lies outside the cells.
int calendar::cellAt(int32_t x, int32_t y) const
{
    for (int i = 0; i < 42; ++i) {
        const qrect r = cellRect(i);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i;
    }
    return -1;
}

void calendar::sendDate(int32_t event)
{
    if (!ECOisZARVOinTrueRuntime(window))
        return;
    EXTfldval v;
    ECOdate d;
    // Turns the C library's counting back into calendar numbers: 124 becomes 2024 and month 0
    // becomes 1.
    d.year = int16_t(current.tm_year + 1900);
    d.month = uint8_t(current.tm_mon + 1);
    d.day = uint8_t(current.tm_mday);
    d.hasDate = 1;
    v.setDate(d, dateSubtype);
    EXTfldval* params[1] = {&v};
    ECOsendEvent(window, event, params, 1, 1);
}

void calendar::click(intptr_t lParam, bool twice)
{
    ECOhideTooltip(window);
    if (!allowChange)
        return;
    layout();
    // The position is packed as two signed 16-bit halves, x in the low one; the casts keep
    // negative values, so 0xFFFF is -1.
    const int i = cellAt(int16_t(uintptr_t(lParam) & 0xFFFF), int16_t((uintptr_t(lParam) >> 16) & 0xFFFF));
    if (i < 0)
        return;
    const int32_t event = twice ? eventDoubleClick : eventChange;
    if (cells[i].thisMonth) {
        const int old = currentCell;
        current.tm_mday = cells[i].day;
        // Clearing comes before setting: on a click on the day already picked, both touch the same
        // cell and the mark must survive.
        if (old != noCell)
            cells[old].current = 0;
        cells[i].current = 1;
        currentCell = int16_t(i);
        if (noWindow)
            return;
        if (old != noCell) {
            const qrect o = cellRect(old);
            WNDinvalidateRect(hwnd(), &o);
        }
        const qrect n = cellRect(i);
        WNDinvalidateRect(hwnd(), &n);
    } else {
        // The month is stepped without looking at the year; January minus one is month -1, which
        // normalise turns into December of the year before. Noon and -1 replace the time and
        // summer time flag current may still have from construct.
        current.tm_mday = cells[i].day;
        current.tm_mon += cells[i].previous ? -1 : 1;
        current.tm_hour = 12;
        current.tm_isdst = -1;
        if (normalise(current))
            grid();
        if (!noWindow)
            WNDinvalidateRect(hwnd(), nullptr);
    }
    // Sent after current has changed, so a handler that reads the date property gets the new day.
    sendDate(event);
    if (!noWindow)
        WNDupdateWindow(hwnd());
}

int32_t calendar::iconOf(int day) const
{
    for (const auto& [d, icon] : dayIcons)
        if (d == day)
            return icon;
    return 0;
}

// Sets the icon of the current day. An existing entry is overwritten, so each day number has one
// entry at most; icon 0 stays in the list and reads as none.
void calendar::setIcon(int32_t icon)
{
    for (auto& [d, i] : dayIcons)
        if (d == current.tm_mday) {
            i = icon;
            return;
        }
    dayIcons.emplace_back(current.tm_mday, icon);
}

int32_t calendar::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    if (id == propCurrDay) {
        ECOdate d;
        // A value that gives no date is refused before anything changes.
        if (!value.getDate(d))
            return 0;
        // 2024 becomes 124; a year of 1900 or less is taken as counted from 1900 already, so 99
        // means 1999. A day past the month's end carries over: 31 April becomes 1 May.
        std::tm t = noon(d.year > 1900 ? d.year - 1900 : d.year, d.month - 1, d.day);
        if (normalise(t)) {
            current = t;
            grid();
            if (!noWindow)
                WNDinvalidateRect(hwnd(), nullptr);
        }
    } else if (uint8_t* b = flag(id)) {
        *b = value.getLong() == 1;
    } else if (id == propHeadingFont || id == propDayFont) {
        *integer(id) = ECOgetFontIndex(window, value);
    } else if (int32_t* n = integer(id)) {
        *n = value.getLong();
        // A new first weekday moves every day to another cell; the other numbers affect measures
        // and painting only.
        if (id == propFirstDay)
            grid();
    } else if (id == propCurrDayIcon) {
        lastIcon = value.getLong();
        setIcon(lastIcon);
    }
    if (id != propCurrDay)
        layout();
    if (!noWindow)
        repaintIfSetup();
    return 1;
}

int32_t calendar::getProperty(EXTCompInfo* info, int32_t id)
{
    if (id == propCurrDay) {
        EXTfldval v;
        ECOdate d;
        d.year = int16_t(current.tm_year + 1900);
        d.month = uint8_t(current.tm_mon + 1);
        d.day = uint8_t(current.tm_mday);
        d.hasDate = 1;
        v.setDate(d, dateSubtype);
        ECOaddParam(info, v, 0, 0, 0, 0, 0);
    } else if (id == propCurrDayIcon) {
        // Answers for the current day, so the value changes as another date is picked; 0 when that
        // day has none.
        returnLong(info, iconOf(current.tm_mday));
    } else if (uint8_t* b = flag(id)) {
        returnBool(info, *b);
    } else if (int32_t* n = integer(id)) {
        returnLong(info, *n);
    } else {
        returnEmpty(info);
    }
    return 1;
}

bool calendar::message(uint32_t message, intptr_t, intptr_t lParam, EXTCompInfo*, int32_t& answer)
{
    switch (message) {
    case eECOmessDrawToDC:
        if (lParam) {
            ECOdrawRecord record;
            std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
            rect = qrect{record.left, record.top, record.right, record.bottom};
            // While noWindow is set, layout keeps the record's rectangle instead of asking for the
            // client area. The former value is restored for later messages.
            const bool had = noWindow;
            noWindow = true;
            if (record.dc)
                draw(static_cast<HDC>(record.dc));
            noWindow = had;
        }
        return false;
    case WM_PAINT: {
        WNDpaintStruct ps;
        HDC dc = WNDbeginPaint(hwnd(), ps);
        if (dc)
            draw(dc);
        // Ends the paint even when no device context came back, so each begin has its end.
        WNDendPaint(hwnd(), ps);
        answer = 0;
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // In design the press is left unhandled for the host, and the date doesn't change.
        if (ECOisDesign(window))
            return false;
        click(lParam, message == WM_LBUTTONDBLCLK);
        answer = 1;
        return true;
    default: return false;
    }
}

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t wParam)
{
    // The low byte of wParam decides whether the instance works without a window; if so, the
    // window's style is left alone.
    const bool noWindow = (wParam & 0xFF) != 0;
    if (!noWindow)
        WNDsetWindowLong(HWIN(window), WNDlongExStyle, WNDgetWindowLong(HWIN(window), WNDlongExStyle) | WNDexComponent);
    return new calendar(window, noWindow);
}

bool library(intptr_t, uint32_t message, intptr_t, intptr_t, EXTCompInfo*, int32_t& answer)
{
    if (message != eECOmessCanDrawToDC)
        return false;
    answer = 1;
    return true;
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.componentFlags = ECOcompFlagsWindowReport;
    s.properties = properties;
    // Counts come from the arrays, so a new row needs no second change here.
    s.propertyCount = int32_t(std::size(properties));
    s.events = events;
    s.eventCount = int32_t(std::size(events));
    s.ownTabNameId = ECOstrOwnTab;
    s.make = make;
    s.library = library;
    return s;
}

// Built at load time; properties and events are defined above it, and the description keeps
// pointers to them.
const FRAMEcomponent calendarComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::calendarComponent, window, message, wParam, lParam, info);
}
