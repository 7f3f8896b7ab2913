// Library sources: the names a class file may write where the stored form keeps numbers (field
// kinds, properties, constants, measures) and the nearest known names offered when a word names
// nothing. See libsource.h.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "calc/constants.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "exec/compiler.h"
#include "exec/linetext.h"
#include "ide/inspector/inspectorinfo.h"
#include "libbuild/libsource.h"
#include "notation/names.h"
#include "windows/winnums.h"

namespace {

// Takes its argument by value, so the caller's string stays as it is. Each byte goes through
// uint8_t because tolower is undefined for the negative values a plain char can hold.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

// The edit distance of two names, case ignored (insertions, deletions, changes and swaps of two
// neighbours each cost 1).
size_t distance(const std::string& a, const std::string& b)
{
    // Both names are lowered once here, so every comparison below can be a plain character test.
    const std::string x = lower(a), y = lower(b);
    // Cell d[i][j] holds the cost of turning the first i characters of x into the first j of y.
    // The extra row and column stand for the empty beginnings, so empty names need no case of
    // their own.
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    // Against an empty beginning the cost is simply the number of characters, which seeds the
    // first column and then the first row.
    for (size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i)
        for (size_t j = 1; j <= y.size(); ++j) {
            // The three candidates are a deletion, an insertion, and a change that is free when
            // the characters agree. The swap test after it needs i and j above 1 because it looks
            // two back: "gird" against "grid" costs 1 through it, where two changes would cost 2.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    // The last cell covers both names in full.
    return d[x.size()][y.size()];
}

// The stored field kinds a source names by a word. The field kind constants (kFieldEntry, ...)
// name the same kinds; kinds they do not cover have only these words.
const LSfieldKindName fieldKindNames[] = {
    {"entry", WRkindEntry, "an entry field: shows its data and takes typing (in a report, prints its data)"},
    {"checkbox", WRkindCheckBox, "a check box bound to a boolean"},
    {"radio", WRkindRadio, "a radio button, one of a group bound to one number"},
    {"button", WRkindPushButton, "a push button"},
    {"buttonarea", WRkindButtonArea, "an area that takes clicks and shows nothing of its own"},
    {"list", WRkindListBox, "a list box over a list variable",
     "A click on a line makes it the list's current line and sends `evClick` to the field's `$event` method, so the "
     "method reads the chosen line through the list variable. A right click does the same on a line that is not "
     "chosen yet (a chosen line keeps the lines chosen with it); a right click below the lines of a list where "
     "several lines can be chosen unchooses them all and sends `evClick`. The headed list does the same."},
    {"picture", WRkindPicture, "a picture field (in a report, prints its picture)"},
    {"popupmenu", WRkindPopupMenu, "a button that shows a menu class (its text names the menu)"},
    {"droplist", WRkindDropList, "a drop-down list over a list variable"},
    {"popuplist", WRkindPopupList, "a popup list over a list variable"},
    {"combo", WRkindCombo, "a combo box: an entry with a drop-down list"},
    {"table", WRkindTable, "a table field: fields placed in it repeat for each line of its list"},
    {"subwindow", WRkindSubwindow, "a window class shown inside the window"},
    {"component", WRkindComponent, "a field of an external component",
     "Properties 861 and 862 name its component library and component. The component's own properties follow as "
     "`property` lines too, by the names its library gives them (`property $vertical kFalse`, looked up in the "
     "web components beside the builder) or by the component's number for them written negative "
     "(`property -6 0`); the web client gives a web component them, in the order written, when it makes the "
     "field, and a window of the program gives them to its component as the window opens."},
    {"masked", WRkindMasked, "an entry field with an input mask"},
    {"multiline", WRkindMultiLine, "an entry field of several lines"},
    {"scrollbox", WRkindScrollBox, "a box that scrolls the fields inside it"},
    {"tabstrip", WRkindTabStrip, "a strip of tabs"},
    {"fieldobject", WRkindBackgroundField, "a field object"},
    {"treelist", WRkindTreeList, "a tree of nodes"},
    {"stringgrid", WRkindStringGrid, "a grid of text cells over a list variable"},
    {"checklist", WRkindCheckList, "a list whose lines have check boxes"},
    {"tabpane", WRkindTabPane, "a pane with tabs that holds other fields"},
    {"groupbox", WRkindGroupBox, "a box with a title around other fields"},
    {"iconarray", WRkindIconArray, "an array of icons over a list variable"},
    {"datagrid", WRkindDataGrid, "a grid of cells shown and edited by their column's type"},
    {"pagepane", WRkindPagePane, "a pane of pages, one shown at a time"},
    {"reportdesign", WRkindReportDesign, "the design of a report class"},
    {"screenreport", WRkindReportScreen, "a field that shows output sent to the screen (`Send to window`, `Send to screen report field`)"},
    {"headedlist", WRkindHeadedList, "a list of columns with headings over a list variable",
     "`$sortindicator(column, descending)` puts a small triangle after the column's heading (pointing up, or down "
     "when descending is true; 0 takes it away); a heading 30 pixels wide or less, or one without a title, shows "
     "none. While the edge between two headings is dragged a line runs down the list at the pointer; letting go sets "
     "the width and sends `evColumnResized`."},
    {"colourpicker", WRkindColourPicker, "a button that picks a colour"},
    {"richtext", WRkindRichText, "an entry field of several lines whose text carries colours and font styles",
     "Its data is a character variable or column whose text holds the escapes of `style()`: "
     "`style(kEscColour, kRed)` colours the text after it and `style(kEscStyle, kBold)` (or kItalic, kUnderline, "
     "added together) sets its style, each until the next escape of its kind. The field always wraps its lines; "
     "the caret and the Delete and Backspace keys pass over the escapes as if they were not there, and typed text "
     "takes the colour and style in force where it is typed."},
    {"ruler", WRkindRuler, "a scale in centimetres, labelled at every centimetre",
     "A ruler taller than it is wide measures down the window, any other across it, from its own top or left "
     "edge; it scrolls with the window's other fields. It takes no focus and no clicks."},
    {"statictext", WRkindStaticText, "a line of plain text (its `$text`), aligned by `$textalign`",
     "The text is drawn as it stands, without calculations; `$text` reads it and a method may set it."},
    {"colourpalette", WRkindColourPalette, "a grid of colours over a number variable",
     "Sixteen rows of sixteen colours. A click on a colour, or the arrow keys while the field has the focus, puts "
     "the colour into the field's variable and sends `evClick`; when the variable holds one of the colours, its "
     "cell is marked."},
    {"patternpalette", WRkindPatternPalette, "a grid of fill patterns over a number variable",
     "Four rows of four cells, numbered 0 to 15 across the rows: the fill patterns, and 15 for none (a cross). A "
     "click on a cell, or the arrow keys while the field has the focus, puts its number into the field's variable "
     "and sends `evClick`; when the variable holds 0 to 15, that cell is marked."},
    {"linepalette", WRkindLinePalette, "a grid of line styles over a number variable",
     "Four rows of four cells, numbered 0 to 15 across the rows: the line styles, 7 a hairline and 15 for "
     "none (both drawn as their names). A click on a cell, or the arrow keys while the field has the focus, puts "
     "its number into the field's variable and sends `evClick`; when the variable holds 0 to 15, that cell is "
     "marked."},
    {"icon", WRkindIconField, "an icon (its `$iconid`), centred in the field",
     "`$iconid` reads the icon's id and a method may set it to another; an id of no icon shows nothing. It takes "
     "no focus and no clicks."},
    {"object", WRkindFirstSecond, "a text object: its text, with calculations in square brackets, is drawn (in a report, printed)"},
    {"roundrect", 68, "a rectangle with round corners"},
    {"oval", 69, "an oval"},
    {"twopoint", WRkindTwoPoint, "a line from one point to another (its height and width give the second point)"},
    {"rectangle", 71, "a rectangle"},
    {"backpicture", 72, "a picture drawn behind the fields"},
    {"border", 73, "a border"},
    {"label", WRkindBackground74, "a plain text, with calculations in square brackets"},
    {"divider", WRkindDivider, "(report classes) a section marker: the section it starts lies below it, down to the next"},
    {"special", WRkindSpecial, "(report classes) a special field"},
};

// The built-in constants whose names begin with the prefix (case ignored), in id order.
std::vector<std::string> constantsBeginning(const std::string& prefix)
{
    std::vector<std::string> out;
    // Ids are walked from 1 upwards, which is what gives the result its id order.
    for (int id = 1; id <= CALCbuiltinConstLast; ++id) {
        str255 name;
        // An id whose name call gives zero or less has no usable name here and is left out.
        if (CALCgetConstName(id, name) <= 0)
            continue;
        std::string n(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        // rfind with position 0 tests only the beginning of the name. The comparison is made in
        // lower case, but the name is kept in its own spelling, ready to show in a message.
        if (lower(n).rfind(lower(prefix), 0) == 0)
            out.push_back(n);
    }
    return out;
}

// A decimal number with a unit: false when the text is not one.
bool measure(const std::string& text, const char* unit, double& value)
{
    // The unit is matched without regard to case, and value is written only when the whole text
    // has been accepted.
    const std::string u(unit);
    // The text must be longer than the unit, so "cm" by itself is refused before any number is
    // looked for.
    if (text.size() <= u.size() || lower(text.substr(text.size() - u.size())) != u)
        return false;
    const std::string number = text.substr(0, text.size() - u.size());
    // Only digits, points and minus signs may stand before the unit, with at most one point and a
    // minus only in front: "-1.5in" passes, while "1-2cm" and "1.2.3mm" do not. A blank between
    // number and unit is refused as well.
    if (number.empty() || number.find_first_not_of("0123456789.-") != std::string::npos ||
        std::count(number.begin(), number.end(), '.') > 1 || number.find('-', 1) != std::string::npos)
        return false;
    value = std::stod(number);
    return true;
}

}  // namespace

// Ranks each known name by edit distance and keeps those within a limit that grows with the word:
// 2 for words of up to eight characters, 4 for one of twelve. The result may be empty and holds at
// most "most" names.
std::vector<std::string> LSnearestNames(const std::string& word, const std::vector<std::string>& known, size_t most)
{
    // Close enough to be a slip of the keys, or the word is the start of the name.
    const size_t limit = std::max<size_t>(2, word.size() / 3);
    std::vector<std::pair<size_t, std::string>> ranked;
    const std::string w = lower(word);
    for (const std::string& k : known) {
        // A name equal to the word apart from case is no suggestion, so it is skipped together
        // with empty names.
        if (k.empty() || lower(k) == w)
            continue;
        size_t d = distance(word, k);
        // Fewer than three characters would begin too many names to be a useful hint, so the start
        // of a name counts only from three on.
        const bool begins = w.size() >= 3 && lower(k).rfind(w, 0) == 0;
        // A name the word begins is kept however long it is, its distance capped at the limit so
        // that it ranks with the near misses: "che" is 5 away from "checkbox" but is ranked as 2.
        if (d <= limit || begins)
            ranked.emplace_back(begins ? std::min(d, limit) : d, k);
    }
    // Pairs sort by distance first and then by name, so names equally near come out in a fixed
    // order.
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> out;
    // The same name can occur more than once among the known ones, so repeats are dropped while
    // the list is filled.
    for (const auto& [d, k] : ranked)
        if (out.size() < most && std::find(out.begin(), out.end(), k) == out.end())
            out.push_back(k);
    return out;
}

// The text begins with a blank so that a caller can append it straight after the quoted word, as
// LSreadProperty does; when nothing is near, appending it changes nothing.
std::string LSnearestText(const std::string& word, const std::vector<std::string>& known)
{
    std::vector<std::string> near = LSnearestNames(word, known);
    if (near.empty())
        return std::string();
    std::string out = " (nearest known: ";
    for (size_t k = 0; k < near.size(); ++k)
        out += (k ? ", " : "") + near[k];
    return out + ")";
}

const std::vector<LSfieldKindName>& LSfieldKinds()
{
    // The vector is made on the first call and lives until the program ends, so callers may keep
    // the reference and pointers to its entries.
    static const std::vector<LSfieldKindName> all(std::begin(fieldKindNames), std::end(fieldKindNames));
    return all;
}

// The first entry of the table with this kind wins. Number text of up to three digits can be read
// back by LSfieldKindOfName.
std::string LSfieldKindWord(int kind)
{
    for (const LSfieldKindName& k : fieldKindNames)
        if (k.kind == kind)
            return k.word;
    return std::to_string(kind);
}

// Tries the table's words first, then the field kind constants, then a plain number, so a word of
// the table takes precedence over the other forms.
int LSfieldKindOfName(const std::string& word)
{
    // The table's words are all in lower case, so lowering the given word is enough to ignore
    // case.
    const std::string w = lower(word);
    for (const LSfieldKindName& k : fieldKindNames)
        if (w == k.word)
            return k.kind;
    // The catalogue's field kind constants name kinds too.
    if (w.rfind("kfield", 0) == 0) {
        int32_t value = 0;
        // The value must fit 0 to 255, and the loop then asks that the word be the full name of a
        // listed constant, letter case aside. A word that fails either test falls through to the
        // number test and ends as -1.
        if (LSconstantValue(word, value) && value >= 0 && value <= 255)
            for (const std::string& name : constantsBeginning("kField"))
                if (lower(name) == w)
                    return int(value);
    }
    // Three digits at most keep stoi far from overflow. The number is returned as given, without a
    // look in the table.
    if (!w.empty() && w.size() <= 3 && w.find_first_not_of("0123456789") == std::string::npos)
        return std::stoi(w);
    // Zero can be returned for the text "0", so "none" has to be a negative number.
    return -1;
}

// Lists the two worded forms LSfieldKindOfName reads, table words before constants; plain numbers
// are accepted there but not listed here.
std::vector<std::string> LSfieldKindWords()
{
    std::vector<std::string> out;
    for (const LSfieldKindName& k : fieldKindNames)
        out.push_back(k.word);
    for (const std::string& name : constantsBeginning("kField"))
        out.push_back(name);
    return out;
}

std::string LSnotationName(int id)
{
    std::string_view bytes;
    // Notation texts are kept at 26000 plus the id and read "$name:description". A text that does
    // not begin with "$" is not a name, and the empty test must come before the first character is
    // looked at.
    if (id <= 0 || !REStextBytes(uint32_t(26000 + id), bytes) || bytes.empty() || bytes[0] != '$')
        return std::string();
    // Without a colon, find gives npos and the whole text is the name.
    return std::string(bytes.substr(0, bytes.find(':')));
}

// Ids without a name are left out, so the result can be shorter than ids and its positions need
// not match.
std::vector<std::string> LSnotationNames(const std::vector<int>& ids)
{
    std::vector<std::string> out;
    for (int id : ids) {
        std::string n = LSnotationName(id);
        if (!n.empty())
            out.push_back(n);
    }
    return out;
}

std::string LSnotationDescription(int id)
{
    std::string_view bytes;
    // Here the colon is what counts: a text without one has a name at most, and so no description.
    if (id <= 0 || !REStextBytes(uint32_t(26000 + id), bytes) || bytes.find(':') == std::string_view::npos)
        return std::string();
    std::string out(bytes.substr(bytes.find(':') + 1));
    // A description may end in its parameters, "(a~b)".
    if (!out.empty() && out.back() == ')' && out.rfind('(') != std::string::npos)
        out = out.substr(0, out.rfind('('));
    // Cutting the parameters can leave the blank that stood before them: "The width (a~b)" becomes
    // "The width " and then "The width".
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Descriptions are compared in lower case, and either may be the beginning of the other, so the
// result does not depend on which of the two is the longer.
std::vector<int> LSpropertiesDescribedAlike(int id, const std::vector<int>& among)
{
    std::vector<int> out;
    const std::string d = lower(LSnotationDescription(id));
    // An empty description begins every other one and a very short one begins many, so fewer than
    // 8 characters match nothing; the same bound holds for the other side in the loop.
    if (d.size() < 8)
        return out;
    for (int other : among) {
        const std::string o = lower(LSnotationDescription(other));
        if (other != id && o.size() >= 8 && (o.rfind(d, 0) == 0 || d.rfind(o, 0) == 0))
            out.push_back(other);
    }
    return out;
}

// Asks for the text of every id up to PRPmaxPropertyId on each call and keeps nothing between
// calls. LSreadProperty needs it only when it composes an error message.
std::vector<int> LSallNotationIds()
{
    std::vector<int> out;
    for (int id = 1; id <= PRPmaxPropertyId; ++id)
        if (!LSnotationName(id).empty())
            out.push_back(id);
    return out;
}

int LSpropertyIdOfName(const std::string& word)
{
    // A "$" alone is too short for this branch and fails the digit test below, so it ends as 0.
    if (word.size() > 1 && word[0] == '$')
        return NOTfindNameId(STRtagInternal, reinterpret_cast<const unsigned char*>(word.data()), int32_t(word.size()));
    // Up to five digits always fit an int. The number is not checked against the notation names,
    // and "0" reads the same as no property.
    if (!word.empty() && word.size() <= 5 && word.find_first_not_of("0123456789") == std::string::npos)
        return std::stoi(word);
    return 0;
}

bool LSlooksLikeConstant(const std::string& word)
{
    // Case matters here: "kGray" passes, "kind" and "KGray" do not.
    if (word.size() < 2 || word[0] != 'k' || !std::isupper(uint8_t(word[1])))
        return false;
    // Any other character, a blank included, makes the word ordinary text, so a property value
    // such as "kGray paint" is kept as written.
    return std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
}

bool LSconstantValue(const std::string& word, int32_t& value)
{
    str255 name(int(word.size()), word.data(), STRtagInternal);
    int16_t id = 0;
    // Only ids from 1 to CALCbuiltinConstLast count as built-in constants; a name found outside
    // that range is refused, and value stays untouched.
    if (word.empty() || word.size() > 255 || !CALCfindConstByName(name, id) || id < 1 || id > CALCbuiltinConstLast)
        return false;
    value = CALCconstValue(id);
    return true;
}

std::vector<std::string> LSconstantNamesFor(int property)
{
    int first = 0, last = 0;
    std::vector<std::string> out;
    // The range must be a real one, starting above 0 and not running backwards, before its ids are
    // walked.
    if (property > 0 && PRPconstantRange(property, first, last) && last >= first && first > 0) {
        for (int id = first; id <= last; ++id) {
            str255 name;
            if (CALCgetConstName(id, name) > 0)
                out.emplace_back(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        }
        // A range in which no id has a name is treated like no range at all, and the full list
        // below is given instead.
        if (!out.empty())
            return out;
    }
    // Every name found here begins with "k" in either case, which is the same first letter
    // LSlooksLikeConstant asks for.
    return constantsBeginning("k");
}

// The name runs to the first blank and the value is the rest, so a value may hold blanks: "  $text
// Two words " gives "$text" and "Two words". The fields of out are filled before the checks, so
// after a false result they may be partly set and message says why.
bool LSreadProperty(const std::string& text, int line, LSproperty& out, std::string& message, bool componentField)
{
    std::string t = text;
    size_t a = t.find_first_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a);
    size_t sp = t.find_first_of(" \t");
    out.name = t.substr(0, sp);
    // A name with nothing at all after it gets an empty value, which is not an error here.
    std::string value = sp == std::string::npos ? std::string() : t.substr(t.find_first_not_of(" \t", sp));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    out.line = line;
    out.value = value;
    out.written = value;
    if (out.name.empty()) {
        message = "a property needs its name ($name) or number, and its value";
        return false;
    }
    // A negative number is not a form LSpropertyIdOfName knows, so "-6" comes back as 0 and is
    // given its id by the next test. That test takes one to five digits after the minus and
    // refuses "-0", since 0 means no property.
    out.id = LSpropertyIdOfName(out.name);
    // A component's own property by its number in the component: written negative, as the
    // notation keeps component property ids apart from its own.
    if (out.name.size() > 1 && out.name.size() <= 6 && out.name[0] == '-' &&
        out.name.find_first_not_of("0123456789", 1) == std::string::npos && std::stoi(out.name.substr(1)) > 0)
        out.id = -std::stoi(out.name.substr(1));
    // A component field's own property by name: the builder looks it up in the component.
    if (out.id == 0 && !(componentField && out.name.size() > 1 && out.name[0] == '$')) {
        // Reached only when no id was found. In a component field a "$name" skips this block and
        // the function goes on with id 0, which the caller must take as a name still to be looked
        // up in the component.
        if (out.name[0] != '$') {
            message = "a property is named by its notation name (\"$backcolor\") or its number (a component's own: its number in the component, negative), not \"" + out.name + "\"";
            return false;
        }
        // Suggestions are drawn from every notation name, but only for words written as one; a
        // word without "$" gets the message about the accepted forms instead.
        message = "no property is named \"" + out.name + "\"" +
                  LSnearestText(out.name, LSnotationNames(LSallNotationIds()));
        return false;
    }
    // A value in the form of a constant must name one: a misspelt constant stops the read and does
    // not pass as text.
    if (LSlooksLikeConstant(value)) {
        int32_t v = 0;
        str255 name(int(value.size()), value.data(), STRtagInternal);
        int16_t id = 0;
        // The constant's id is looked up separately because LSconstantValue gives only its value,
        // and several constants can share a value.
        if (value.size() <= 255 && CALCfindConstByName(name, id) && id >= 1 && id <= CALCbuiltinConstLast)
            out.constant = id;
        if (!LSconstantValue(value, v)) {
            // The names offered are those the property takes when a range is known for it, which
            // is why the id has to be settled before the value is read.
            message = "no constant is named \"" + value + "\"" + LSnearestText(value, LSconstantNamesFor(out.id));
            return false;
        }
        // From here on value holds the number as decimal text, while written still holds the
        // constant's name.
        out.value = std::to_string(v);
    }
    return true;
}

// Only a "$" name is shown as written; any other form is shown through its id, so a property
// written "0042" appears as 42.
std::string LSpropertyShown(const LSproperty& p)
{
    return p.name.empty() || p.name[0] != '$' ? std::to_string(p.id) : p.name;
}

bool LSreadMeasure(const std::string& word, bool horizontalReport, int& out)
{
    double value = 0;
    // Report classes keep horizontal places in thousandths of an inch.
    if (horizontalReport) {
        // The comma expression stores the result only after the range test has passed, so out is
        // untouched when the measure is too large. "1.5in" gives 1500.
        if (measure(word, "in", value))
            return std::abs(value) <= 30 && (out = int(std::lround(value * 1000)), true);
        // The limits of the three units are one length: 762 mm and 76.2 cm are both 30 inches, or
        // 30000 thousandths. Dividing by 25.4 turns millimetres into inches, so "25.4mm" gives
        // 1000.
        if (measure(word, "mm", value))
            return std::abs(value) <= 762 && (out = int(std::lround(value * 1000 / 25.4)), true);
        // Rounding goes to the nearest thousandth: "1cm" is 393.7 thousandths and is stored as
        // 394.
        if (measure(word, "cm", value))
            return std::abs(value) <= 76.2 && (out = int(std::lround(value * 1000 / 2.54)), true);
    }
    // A plain whole number is read in both cases; for a horizontal report place it is already in
    // thousandths, so "1500" equals "1.5in". Six characters at most keep stoi in range, a minus
    // may stand only in front, and the empty test must come first because word[0] is read after
    // it.
    if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789", word[0] == '-' ? 1 : 0) != std::string::npos ||
        word == "-")
        return false;
    // Here out is set before the range is tested, so a caller may use it only when the result is
    // true.
    out = std::stoi(word);
    return out >= -30000 && out <= 30000;
}

std::vector<std::string> LScommandNames()
{
    static std::vector<std::string> names;
    // The list is built on the first call and copied out on later ones, because laying out nearly
    // two thousand command numbers each time would be slow.
    if (!names.empty())
        return names;
    for (int c = 1; c < 2000; ++c) {
        // Only commands that can be compiled from text are of use as names a method line may begin
        // with.
        if (!INSTFMT2compilesFromText(c))
            continue;
        SEQlayout l;
        SEQcommandLayout(c, 0, l);
        std::string name, words;
        SEQtextHead(l.nameText, name);
        // The name's words up to its first part ("$").
        size_t start = 0;
        // Words are split at blanks and joined again with one blank between them; empty words from
        // doubled blanks are dropped. A head such as "Send to $1 now" would give "Send to".
        while (start < name.size()) {
            size_t end = name.find(' ', start);
            std::string w = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!w.empty() && w[0] == '$')
                break;
            if (!w.empty())
                words += (words.empty() ? "" : " ") + w;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // Commands whose heads begin with the same words give one name, and a head that starts
        // with a part gives none.
        if (!words.empty() && std::find(names.begin(), names.end(), words) == names.end())
            names.push_back(words);
    }
    return names;
}

std::vector<std::string> LSfunctionNames()
{
    static std::vector<std::string> names;
    if (!names.empty())
        return names;
    // Function texts are looked up at 30000 to 30499; numbers without a text are passed over, so
    // gaps do no harm.
    for (int id = 0; id < 500; ++id) {
        std::string_view bytes;
        if (!REStextBytes(uint32_t(30000 + id), bytes))
            continue;
        // The name is what stands before the opening parenthesis, so a text without one does not
        // describe a function and is skipped.
        size_t open = bytes.find('(');
        if (open == std::string_view::npos)
            continue;
        // A tilde before the parenthesis separates something in front from the name, so "a~b(c)"
        // gives "b". A tilde after the parenthesis belongs to the parameters and must not move the
        // start.
        size_t tilde = bytes.find('~');
        size_t start = tilde != std::string_view::npos && tilde < open ? tilde + 1 : 0;
        std::string name(bytes.substr(start, open - start));
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}
