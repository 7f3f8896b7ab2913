// The find results list: its rows, the hit lines built from positions, headers, printing and
// removal. See findresults.h.
#include "ide/search/findresults.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/strings.h"
#include "core/texts.h"
#include "ide/search/searchengine.h"

namespace {

constexpr char FARescape = 27;
constexpr char FARcodeIcon = 8;
constexpr char FARcodeLeft = 3;
constexpr int FARheaderDashes = 200;
// FARprintableResults takes a row that starts with this many dashes for a header rule, so it must
// not exceed FARheaderDashes.
constexpr size_t FARseparatorDashes = 18;

// Descriptions of hit lines.
enum : int {
    FARdescMethodName = 15975,
    FARdescMethodLine = 15976,
    FARdescLocal = 15977,
    FARdescInitial = 15978,
    FARdescTaskVar = 15979,
    FARdescParameter = 15980,
    FARdescClassVar = 15981,
    FARdescInstanceVar = 15983,
    FARdescName = 15985,
    FARdescDescription = 15986,
    FARdescCalculation = 15988,
    FARdescProperty = 15989,
    FARdescValueRef = 15990,
    FARdescQuery1 = 15991,
    FARdescQuery2 = 15992,
    FARdescQuery3 = 15993,
    FARdescClassName = 15994,
    FARdescVarDescription = 15995,
    FARdescValue = 15996,
    FARdescMethodText = 15997,
};

// The pointer is null until FARensureResults makes the list and again after FARfreeResults, so
// readers have to test it.
std::unique_ptr<FARresultsList>& theList() {
    static std::unique_ptr<FARresultsList> list;
    return list;
}

// The counter lives outside the list and is not reset with it, so order values stay unique and
// rising even after the list is freed and made anew.
int64_t& orderCounter() {
    static int64_t next = 1;
    return next;
}


// Calling an empty std::function throws, so an unregistered namer yields an empty name instead.
std::string named(const std::function<std::string(const FINDPOS&)>& f, const FINDPOS& p) {
    return f ? f(p) : std::string();
}

const char FARsep = '.';

// The suffix of a variable hit by the part it lies in.
std::string variablePart(const FINDPOS& p, int description) {
    // The tests run from the last part back to the first, because the flags of earlier parts can
    // still be set: with both the name and class flags set, the class test must win.
    if ((p.partFlags & FINDpartInitialDone) != 0)
        return " " + FARtext(FARdescVarDescription);
    if ((p.phaseFlags & FINDphaseVarClassDone) != 0)
        return FARtext(FARdescInitial);
    if ((p.phaseFlags & FINDphaseVarNameDone) != 0)
        return " " + FARtext(FARdescClassName);
    (void)description;
    return std::string();
}

// The place text after the class name, and the description, of a hit.
void describePlace(const FINDPOS& p, int kind, std::string& place, std::string& desc) {
    // The first phase bit not yet set picks the layout. Flags 0 give a class property, 1 a class
    // specific cell, 3 an object property, 7 a class level variable and 15 a place in a method.
    const FARnamers& n = FARgetNamers();
    auto propName = [&]() {
        int id = (p.propertyList != nullptr && p.propertyIndex >= 0) ? p.propertyList[p.propertyIndex] : 0;
        return n.propertyName ? n.propertyName(id) : std::to_string(id);
    };
    const uint8_t f = p.phaseFlags;
    if ((f & FINDphaseClassProps) == 0) {
        place += FARsep + propName();
        desc = FARtext(FARdescProperty);
        return;
    }
    if ((f & FINDphaseSpecific) == 0) {
        place += FARsep + std::to_string(p.object);
        static const int file[5] = {FARdescName, FARdescClassName, FARdescDescription, FARdescValue, 0};
        static const int search[5] = {FARdescName, FARdescCalculation, 0, 0, 0};
        static const int query[5] = {FARdescQuery1, FARdescQuery2, FARdescQuery3, FARdescDescription, FARdescValue};
        // Methods 1 to 5 map to table index 0 to 4, and other values fall back to 0. For kind 12
        // and method 4 this picks query[3], FARdescDescription; for kind 4 and method 3 it picks
        // 0, which leaves the description empty.
        const int part = p.method >= 1 && p.method <= 5 ? p.method - 1 : 0;
        int id = kind == 3 ? FARdescValueRef : kind == 4 ? search[part] : kind == 12 ? query[part] : file[part];
        desc = id != 0 ? FARtext(id) : std::string();
        return;
    }
    if ((f & FINDphaseObjects) == 0) {
        std::string obj = named(n.objectName, p);
        // An object without a name is shown by its number, so the place never has an empty segment
        // here.
        place += FARsep + (obj.empty() ? std::to_string(p.object) : obj) + FARsep + propName();
        desc = FARtext(FARdescProperty);
        return;
    }
    if ((f & FINDphaseVariables) == 0) {
        const int id = p.method == 125 ? FARdescTaskVar : p.method == 126 ? FARdescInstanceVar : FARdescClassVar;
        desc = FARtext(id) + variablePart(p, id);
        return;
    }
    const std::string group = p.methodGroup == 0 ? std::string() : FARsep + named(n.groupName, p);
    // This test must come before the FINDvariableLine test: both marks are negative, so their top
    // bit is set too, and -1 would otherwise pass for a variable line.
    if (p.line == FINDnone || p.line == FINDnameEntered) {
        place += group;
        desc = FARtext(FARdescMethodName);
        return;
    }
    place += group + FARsep + named(n.methodName, p);
    if ((uint32_t(p.line) & FINDvariableLine) != 0) {
        // The low 16 bits tell the variable lines apart: 0x80000000 stands for the method text,
        // while 0x80000003 is a parameter or a local, depending on FINDphaseVarHasAttr.
        if ((p.line & 0xFFFF) == 0) {
            desc = FARtext(FARdescMethodText);
            return;
        }
        const int id = (f & FINDphaseVarHasAttr) != 0 ? FARdescParameter : FARdescLocal;
        desc = FARtext(id) + variablePart(p, id);
        return;
    }
    desc = FARtext(FARdescMethodLine);
}

}  // namespace

void FARshowResultLine(int line, bool redraw) {
    if (FARgetNamers().showLine)
        FARgetNamers().showLine(line, redraw);
}

FARnamers& FARgetNamers() {
    static FARnamers namers;
    return namers;
}

// Each '$' in the loaded text takes the next insert in order. Inserted text is not scanned again,
// so a '$' in a search text stays as typed, and a '$' left over once the inserts run out is kept.
std::string FARtext(int id, const std::vector<std::string>& inserts) {
    str255 t;
    RESloadStringConv(id, t, STRtagInternal);
    std::string raw(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    std::string out;
    size_t next = 0;
    for (char c : raw) {
        if (c == '$' && next < inserts.size())
            out += inserts[next++];
        else
            out += c;
    }
    return out;
}

FARresultsList* FARresults() { return theList().get(); }

void FARensureResults() {
    if (!theList())
        theList() = std::make_unique<FARresultsList>();
}

void FARfreeResults() { theList().reset(); }

void FARdeleteResultRows(const std::vector<int32_t>& rows)
{
    FARresultsList* list = FARresults();
    if (!list)
        return;
    // Marking first lets all numbers refer to the list as it was, in any order. Duplicates and
    // numbers out of range do no harm: {2, 2, 9} on three rows leaves the first and third.
    std::vector<bool> drop(list->rows.size(), false);
    for (int32_t r : rows)
        if (r >= 1 && size_t(r) <= drop.size())
            drop[size_t(r - 1)] = true;
    std::vector<FARresultRow> kept;
    for (size_t i = 0; i < list->rows.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(list->rows[i]));
    list->rows = std::move(kept);
}

void FARsortResults(bool byDescription)
{
    FARresultsList* list = FARresults();
    if (!list)
        return;
    std::stable_sort(list->rows.begin(), list->rows.end(), [&](const FARresultRow& a, const FARresultRow& b) {
        if (byDescription && a.description != b.description)
            return a.description < b.description;
        // Order values are unique, so this settles equal descriptions, and with byDescription
        // false it restores the order in which rows were added.
        return a.order < b.order;
    });
}

// Answers the 1-based row number, hence the row - 1 in callers. The push_back can move the rows,
// so a reference to a row must be taken after this call.
int FARaddResultRow() {
    FARensureResults();
    FARresultRow row;
    row.order = orderCounter()++;
    theList()->rows.push_back(std::move(row));
    return int(theList()->rows.size());
}

std::string FARlineEscapes(int icon) {
    char buf[32];
    std::string out;
    if (icon != 0) {
        // An escape is the escape character, a code character, eight hex digits and a closing '#';
        // icon 5 gives the digits 00000005. FARstripEscapes relies on that '#' to find the end.
        std::snprintf(buf, sizeof buf, "%c%c%08X#", FARescape, FARcodeIcon, unsigned(icon));
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "%c%c%08X#", FARescape, FARcodeLeft, unsigned(FARtextIndent));
    out += buf;
    return out;
}

std::string FARstripEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != FARescape) {
            out += text[i];
            continue;
        }
        // The skip ends on the '#', which the loop's own increment then passes. An escape without
        // a '#' drops the rest of the text.
        const size_t end = text.find('#', i);
        if (end == std::string::npos)
            break;
        i = end;
    }
    return out;
}

int FARaddResultText(const std::string* text1, const std::string* text2, int icon) {
    const int row = FARaddResultRow();
    // Without an icon not even the indent escape is added, so a header rule starts with its
    // dashes, as FARprintableResults needs to recognise it. The joining space is added even when
    // both texts are null, which makes the blank row a single space.
    std::string line = icon != 0 ? FARlineEscapes(icon) : std::string();
    line += (text1 != nullptr ? *text1 : std::string()) + " " + (text2 != nullptr ? *text2 : std::string());
    theList()->rows[size_t(row - 1)].text = std::move(line);
    FARshowResultLine(row, false);
    return row;
}

int FARaddResultPosition(const FINDPOS& position, const std::string& found) {
    const int row = FARaddResultRow();
    const FARnamers& n = FARgetNamers();
    const int kind = n.classKind ? n.classKind(position.classLibrary, position.classNumber) : 0;
    std::string place = n.className ? n.className(position.classLibrary, position.classNumber) : std::string();
    std::string desc;
    describePlace(position, kind, place, desc);
    FARresultRow& r = theList()->rows[size_t(row - 1)];
    r.text = FARlineEscapes(position.replaced != 0 ? FARiconReplaced : 0) + place;
    r.description = std::move(desc);
    r.found = found;
    r.hasPosition = true;
    // The new row's position has no item yet, so copy(), which does not delete the old one, loses
    // nothing.
    r.position.copy(position);
    // The list keeps no notation item, only its kind: opening the line makes it anew.
    if (r.position.item != nullptr) {
        r.position.free();
        r.position.itemKind = position.itemKind;
    }
    FARshowResultLine(row, false);
    return row;
}

void FARwriteHeader(const FARsettings& s, int type, bool write, int& rowsBefore, const std::string& scopeText,
                    bool batch) {
    FARresultsList* list = FARresults();
    // This is set before the early return, so the caller gets the count even when no header is
    // written.
    rowsBefore = list != nullptr ? int(list->rows.size()) : 0;
    const int last = list != nullptr ? list->lastHeaderType : -1;
    const bool replacing = type == FARtypeReplace || type == FARtypeReplaceAll;
    const bool afterFind = last == -1 || last == FARtypeFind || last == FARtypeFindAll;
    // Even without write, a replace gets a header when the last one was for a find or there was
    // none. A replace after a replace gets none, and batch suppresses the header in every case.
    if (batch || !(write || (replacing && afterFind)))
        return;
    if (rowsBefore > 0)
        FARaddResultText(nullptr, nullptr, 0);
    const std::string dashes(FARheaderDashes, '-');
    FARaddResultText(&dashes, nullptr, 0);
    const std::string title = replacing ? FARtext(FARtextHeaderReplace, {s.findText, s.replaceText, scopeText})
                                        : FARtext(FARtextHeaderFind, {s.findText, scopeText});
    FARaddResultText(&title, nullptr, 0);
    FARaddResultText(&dashes, nullptr, 0);
    // The list is fetched again because it may have been null at the top; the rows added above
    // have created it.
    FARresults()->lastHeaderType = type;
}

bool FARpositionOfLine(int line, FINDPOS& out) {
    FARresultsList* list = FARresults();
    // copy() below does not delete an old item, so out is freed first. Clearing it here also means
    // that each false answer leaves an empty position.
    out.free();
    out.clear();
    if (list == nullptr || line < 1 || line > int(list->rows.size()))
        return false;
    const FARresultRow& r = list->rows[size_t(line - 1)];
    if (!r.hasPosition || r.position.isEmpty())
        return false;
    const FINDopeners& o = FINDgetOpeners();
    if (!o.libraryIsOpen || !o.libraryIsOpen(r.position.classLibrary))
        return false;
    out.copy(r.position);
    return true;
}

void FARremoveResults(void* library, uint32_t number) {
    FARresultsList* list = FARresults();
    if (list == nullptr)
        return;
    // Going from the back, an erase shifts only rows already looked at. A number of 0 matches
    // every class of the library.
    for (size_t i = list->rows.size(); i-- > 0;) {
        const FARresultRow& r = list->rows[i];
        if (r.hasPosition && r.position.classLibrary == library && (number == 0 || r.position.classNumber == number))
            list->rows.erase(list->rows.begin() + std::ptrdiff_t(i));
    }
    // The line shown is one past the last row left, with a redraw, since the removed rows may have
    // been anywhere.
    FARshowResultLine(int(list->rows.size()) + 1, true);
}

std::vector<std::vector<std::string>> FARprintableResults() {
    std::vector<std::vector<std::string>> out;
    FARresultsList* list = FARresults();
    if (list == nullptr)
        return out;
    for (const FARresultRow& r : list->rows) {
        // Only the dash rules are left out; header titles and blank rows are kept. Hit rows cannot
        // match, since their text begins with an escape character.
        if (r.text.compare(0, FARseparatorDashes, std::string(FARseparatorDashes, '-')) == 0)
            continue;
        out.push_back({FARstripEscapes(r.text), FARstripEscapes(r.description), FARstripEscapes(r.found)});
    }
    return out;
}

std::string FARstatusCount(const FARsettings& s) {
    std::string t = FARtext(FARtextStatusHits, {std::to_string(s.hitCount)});
    if (s.errorCount > 0)
        t += FARtext(FARtextStatusErrors, {std::to_string(s.errorCount)});
    return t;
}
