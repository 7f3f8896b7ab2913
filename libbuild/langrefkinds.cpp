// The language reference's class kinds, field kinds and their properties: see langrefparts.h.
//
// Each field kind's properties are what the class format answers for a new field of that kind
// on a scratch class: the ids it answers (code 0), whether a source can set them (code 10), and
// their value on the new field, the default. The notation texts name and describe them; the
// inspector's tables give a property's kind of value and the constants that name its values.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "ide/inspector/inspectorinfo.h"
#include "libbuild/langrefparts.h"
#include "libbuild/libsource.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// Codes passed to fieldAttribute() and classAttribute(): the first reads a property's value, the
// second asks whether the property can be set and leaves its answer in the value buffer.
constexpr int codeGet = 0, codeCanAssign = 10;

// Makes a text fit one cell of a markdown table row. A bare "|" would start a new cell and a line
// break would end the row, so "a|b" becomes "a\|b" and each CR or LF becomes a space; a CR LF pair
// gives two spaces.
std::string cell(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '|' ? std::string("\\|") : c == '\n' || c == '\r' ? std::string(" ") : std::string(1, c);
    return out;
}

std::string codeText(const std::string& s)
{
    std::string t = s;
    // A backtick inside the text would close the code span early, so it is shown as an apostrophe.
    std::replace(t.begin(), t.end(), '`', '\'');
    return "`" + t + "`";
}

// The name of a constant, or an empty string when the id has none. Callers rely on the empty
// result to skip gaps in a range and to leave a cell blank.
std::string constName(int id)
{
    str255 name;
    if (CALCgetConstName(id, name) <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// The constant of a value among first to last (0: none).
int constantOfValue(int first, int last, int32_t value)
{
    int16_t id = 0;
    // An unset range (first 0) is never searched. Constant ids start at 1, so 0 is free to mean
    // that nothing was found, and callers then print the plain number.
    return first > 0 && CALCfindConstByValue(first, last, value, id) ? id : 0;
}

// The colour constants (the catalogue's colour group).
void colourRange(int& first, int& last)
{
    // Both stay 0 when no text begins with the colour prefix. Otherwise they span the lowest to
    // the highest matching id, so matches at 5, 6 and 9 give 5 to 9, with whatever lies between
    // included.
    first = last = 0;
    for (int id = 1; id <= CALCbuiltinConstLast; ++id) {
        std::string_view bytes;
        // rfind() with position 0 can match only at the start of the text, which makes it a prefix
        // test that does not search the rest.
        if (!REStextBytes(uint32_t(31000 + id), bytes) || bytes.rfind("colour~", 0) != 0)
            continue;
        if (!first)
            first = id;
        last = id;
    }
}

// One row of a property table. Everything is kept as finished text, so a row stays usable after
// the scratch class and the value buffer it was read from are gone.
struct property {
    int id = 0;
    // The type column, the default as printed, and the constants column. The type also steers
    // describe(): "boolean" there decides how the default is shown and that kTrue and kFalse are
    // listed.
    std::string type, shown, constants;
    bool settable = false;
    std::string what;  // said of it here in place of its notation description
};

// A report field's property that says what it totals, which a window field's same number does not.
constexpr int reportTotalProperty = 535;
// Put into the report fields' rows by LANGwriteClassKinds() before they are written; the window
// and remote form tables keep the notation's own description of this number.
constexpr char reportTotalWhat[] =
    "What the field prints in a subtotal or totals section of the values of its data name: 0 the value itself, 1 "
    "their total, 2 their average, 3 their count, 4 the smallest, 5 the largest";

// The field kinds' constants: the inspector's range for the kind property also holds the column
// types and the toolbar controls, which a window field's kind never is.
constexpr int fieldKindFirst = 87, fieldKindLast = 129, fieldKindProperty = 441;

// A property's kind of value, its value shown and the constants it takes (from the inspector's
// ranges, or the range given).
property describe(int id, fldval& value, bool settable, int ownFirst = 0, int ownLast = 0)
{
    property p;
    p.id = id;
    p.settable = settable;
    const PRPinfo info = NOTpropertyInfo(id);
    int first = ownFirst, last = ownLast;
    // A range given by the caller wins: the || stops before PRPconstantRange() can overwrite first
    // and last. The second half rejects a range that is unset or runs backwards.
    const bool ranged = (ownFirst > 0 || PRPconstantRange(id, first, last)) && first > 0 && last >= first;
    // Done after ranged is worked out, so the colour range serves only to find the default's name
    // and the ends of the list; the constants column has its own wording for colours.
    if (info.valueKind == PRPkindColour)
        colourRange(first, last);
    const int32_t type = value.type();
    // The order of the tests matters. What the inspector says of the property comes before how the
    // value happens to be stored, so a colour held as a number reads "colour" and not "number". A
    // bit set with a range is kept out of the "constant" test so that it can reach "sum of
    // constants", unless its value is itself of type fftConstant.
    if (info.valueKind == PRPkindColour)
        p.type = "colour";
    else if (info.valueKind == PRPkindCalculation)
        p.type = "calculation";
    else if (info.valueKind == PRPkindBoolean || type == fftBool)
        p.type = "boolean";
    else if (type == fftConstant || (ranged && info.valueKind != PRPkindBitSet))
        p.type = "constant";
    else if (info.valueKind == PRPkindBitSet)
        p.type = "sum of constants";
    else if (type == fftChar)
        p.type = "text";
    else if (type == fftNumber || type == fftInteger || type == fftSequence)
        p.type = "number";
    else if (type == fftList)
        p.type = "list";
    else if (type == fftItemRef)
        p.type = "item reference";
    else if (type == fftPicture)
        p.type = "picture";
    else
        p.type = "value";

    // The default is printed by the stored type of the value, not by p.type, because the type
    // decides which getter applies. Types without a branch here, such as pictures and item
    // references, read "empty".
    if (type == fftChar) {
        str255 t;
        value.getChar(t);
        p.shown = t.length() ? "'" + std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length())) + "'"
                             : std::string("empty");
    } else if (type == fftBool) {
        // Anything but fvbYes prints as kFalse, so a boolean that holds no answer yet is shown as
        // kFalse too.
        p.shown = value.getBool() == fvbYes ? "kTrue" : "kFalse";
    } else if (type == fftNumber || type == fftInteger || type == fftConstant || type == fftSequence) {
        const int32_t n = value.getLong();
        // A constant value names its own constant: constants of other groups may share its number.
        bool isConst = false;
        const int own = type == fftConstant ? value.getConst(1, CALCbuiltinConstLast, isConst) : 0;
        // Three choices in order: a boolean looks for no constant, a value that is a constant
        // keeps its own id, and any other number is looked up in the property's range. With c left
        // at 0 the number itself is printed, as for a sum of several constants that no single one
        // equals.
        int c = p.type == "boolean" ? 0 : isConst && own ? own : constantOfValue(first, last, n);
        if (p.type == "boolean")
            p.shown = n ? "kTrue" : "kFalse";
        else
            p.shown = c ? constName(c) : std::to_string(n);
    } else if (type == fftList) {
        p.shown = "an empty list";
    } else {
        p.shown = "empty";
    }
    if (info.valueKind == PRPkindColour) {
        p.constants = "the colour constants (" + constName(first) + " ... " + constName(last) + ") or rgb(r, g, b)";
    } else if (ranged) {
        std::vector<std::string> names;
        // Ids without a name are gaps in the range and are left out, so the count printed below is
        // of named constants and can be less than last - first + 1.
        for (int c = first; c <= last; ++c)
            if (!constName(c).empty())
                names.push_back(constName(c));
        // Up to 12 names are listed in full. From 13 on only the ends and the count appear, as
        // "first ... last (13 constants)", which keeps the table row readable.
        if (names.size() > 12)
            p.constants = names.front() + " ... " + names.back() + " (" + std::to_string(names.size()) + " constants)";
        else
            for (const std::string& n : names)
                p.constants += (p.constants.empty() ? "" : ", ") + n;
    } else if (p.type == "boolean") {
        p.constants = "kTrue, kFalse";
    }
    return p;
}

// The properties a field of the format answers.
std::vector<property> fieldProperties(wrfmt& format, int field)
{
    std::vector<property> out;
    // Every notation id is tried on the field, and the ones it answers are its properties. The
    // rows therefore come out in the order of LSallNotationIds(), which sameIds() depends on when
    // it compares two lists.
    for (int id : LSallNotationIds()) {
        fldvalbuf value, can;
        if (!format.fieldAttribute(field, id, codeGet, 0, nullptr, value))
            continue;
        // Settable needs both an answer to the question and the value 1 in it; a property that
        // gives no answer is shown as read only.
        const bool settable = format.fieldAttribute(field, id, codeCanAssign, 0, nullptr, can) && can.getLong() == 1;
        // The kind property gets its own narrower range, which describe() uses in place of the
        // inspector's.
        if (id == fieldKindProperty)
            out.push_back(describe(id, value, settable, fieldKindFirst, fieldKindLast));
        else
            out.push_back(describe(id, value, settable));
    }
    return out;
}

// The same probe as fieldProperties(), put to the class itself. No range is passed, so each
// property uses the inspector's.
std::vector<property> classProperties(wrfmt& format)
{
    std::vector<property> out;
    for (int id : LSallNotationIds()) {
        fldvalbuf value, can;
        if (!format.classAttribute(id, codeGet, 0, nullptr, value))
            continue;
        const bool settable = format.classAttribute(id, codeCanAssign, 0, nullptr, can) && can.getLong() == 1;
        out.push_back(describe(id, value, settable));
    }
    return out;
}

void writeTable(std::ostringstream& md, const std::vector<property>& props)
{
    md << "| Property | Type | Default | What it is | Constants |\n|---|---|---|---|---|\n";
    // A row's own text, when it has one, replaces the notation description. The texts that may
    // hold "|" or line breaks go through cell(), since one of them unescaped would shift or split
    // the row.
    for (const property& p : props)
        md << "| " << codeText(LSnotationName(p.id)) << (p.settable ? "" : " (read only)") << " | " << p.type << " | "
           << cell(p.shown) << " | " << cell(p.what.empty() ? LSnotationDescription(p.id) : p.what) << " | "
           << cell(p.constants) << " |\n";
    md << "\n";
}

// Compares the number only. Two kinds that answer the same property with different defaults still
// count as sharing it.
bool sameProperty(const property& a, const property& b) { return a.id == b.id; }

// The kinds a class takes, each with its properties, and the properties all of them share.
struct kindProperties {
    // Points into the table of LSfieldKinds(), which must outlive this. writeKinds() also compares
    // these pointers to recognise the same kind in two classes, so both must come from the same
    // table.
    const LSfieldKindName* kind;
    std::vector<property> props;
};

// Makes an empty scratch class of the given kind, reads its properties, then tries to add a field
// of each known kind and reads the properties of those it accepts. Returns false with error set
// only when the class cannot be made; a kind it refuses is simply missing from out.
bool probeKinds(tqappfile* lib, int classKind, std::vector<kindProperties>& out, std::vector<property>& classProps,
                std::string& error)
{
    int e = 0;
    std::unique_ptr<wrfmt> format(classKind == LIBkindRemoteForm
                                      ? new WRFMTremote(static_cast<const crb*>(nullptr), lib, &e)
                                      : new wrfmt(static_cast<const crb*>(nullptr), lib, classKind == LIBkindReport, &e));
    // The constructor reports failure through e, so this must be checked before the format is
    // used.
    if (e) {
        error = "a scratch class of kind " + std::to_string(classKind) + " cannot be made (error " + std::to_string(e) + ")";
        return false;
    }
    // Read before any field is added, so the defaults are those of a class without fields.
    classProps = classProperties(*format);
    for (const LSfieldKindName& k : LSfieldKinds()) {
        // A nonzero result means this class does not take the kind. Accepted fields stay on the
        // scratch class, and the new one is reached through currentField() straight after it is
        // added.
        if (WRFMTaddField(*format, k.kind, true, 1, 0, 20, 100, 0) != 0)
            continue;
        out.push_back({&k, fieldProperties(*format, format->currentField())});
    }
    return true;
}

bool sameIds(const std::vector<property>& a, const std::vector<property>& b)
{
    // The sizes are compared first because this form of std::equal reads as many items from b as a
    // holds. The lists are compared place by place, which works because both were filled in the
    // same id order.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameProperty);
}

// The kinds of a class, each with the properties it takes beyond those every kind takes; a kind
// whose properties are those of the same kind of another class (like) points there.
void writeKinds(std::ostringstream& md, const std::string& title, const std::string& intro,
                const std::vector<kindProperties>& kinds, const std::vector<kindProperties>* like = nullptr,
                const std::string& likeWhere = std::string())
{
    if (kinds.empty())
        return;
    // What every kind answers, listed once with the defaults of the first kind.
    std::vector<property> common = kinds.front().props;
    // Starts from the first kind's properties and drops each one that some kind lacks. If the
    // first kind answers 1, 2, 3 and the second 2, 3, 4, then 2 and 3 remain; 1 is listed under
    // the first kind and 4 under the second.
    for (const kindProperties& k : kinds)
        common.erase(std::remove_if(common.begin(), common.end(),
                                    [&](const property& p) {
                                        return std::none_of(k.props.begin(), k.props.end(),
                                                            [&](const property& q) { return sameProperty(p, q); });
                                    }),
                     common.end());
    md << "### " << title << "\n\n" << intro << "\n\n";
    md << "#### Properties of every field\n\nEvery kind below takes these (the defaults are those of a new `"
       << kinds.front().kind->word << "` field):\n\n";
    writeTable(md, common);
    for (const kindProperties& k : kinds) {
        md << "#### " << k.kind->word << "\n\n";
        int c = 0;
        // Takes the first word that begins with kField and stands for this kind; c marks that the
        // line is written, so further names of the same kind add nothing. A kind without such a
        // word gets the shorter line below.
        for (const std::string& name : LSfieldKindWords())
            if (name.rfind("kField", 0) == 0 && LSfieldKindOfName(name) == k.kind->kind && !c) {
                c = 1;
                md << "`field " << k.kind->word << " NAME TOP LEFT HEIGHT WIDTH` (or kind " << k.kind->kind << ", "
                   << codeText(name) << "): " << k.kind->what << ".\n\n";
            }
        if (!c)
            md << "`field " << k.kind->word << " NAME TOP LEFT HEIGHT WIDTH` (or kind " << k.kind->kind << "): "
               << k.kind->what << ".\n\n";
        if (k.kind->more && !like)  // said once, where the window class's fields are
            md << k.kind->more << "\n\n";
        const kindProperties* same = nullptr;
        // Without a class to compare with, the loop never runs and the kind is written out in
        // full. Only the property ids must agree, so the pointer to the other class says nothing
        // of differing defaults.
        for (size_t n = 0; like && n < like->size(); ++n)
            if ((*like)[n].kind == k.kind && sameIds((*like)[n].props, k.props))
                same = &(*like)[n];
        if (same) {
            md << "It takes the properties it takes in " << likeWhere << ".\n\n";
            continue;
        }
        std::vector<property> own;
        // Matched by id against the shared list, so a shared property is not repeated here even
        // when this kind's default differs from the first kind's.
        for (const property& p : k.props)
            if (std::none_of(common.begin(), common.end(), [&](const property& q) { return sameProperty(p, q); }))
                own.push_back(p);
        if (own.empty()) {
            md << "It takes the properties of every field only.\n\n";
            continue;
        }
        md << "Besides those of every field:\n\n";
        writeTable(md, own);
    }
}

}  // namespace

// Writes the whole part on classes and fields to md: the class kinds, the class properties, then
// the fields of each class. On false md already holds the heading and the class kinds table, so a
// caller should not use what was written.
bool LANGwriteClassKinds(std::ostringstream& md, tqappfile* lib, std::string& error)
{
    md << "## Classes and fields\n\n";
    md << "This part lists what class sources (app/libsource.md) name: the kinds of class, the kinds of field of "
          "window, report and remote form classes, and every property each takes, by the name a `property` line "
          "uses (`property $backcolor kGray`; the number of the property works too). A property marked read only "
          "is answered but not set by a source. A constant's name (`kGray`) stands for its value; \"sum of "
          "constants\" means several constants added together.\n\n";
    md << "### Class kinds\n\n| Kind | Number | Constant | What it is |\n|---|---|---|---|\n";
    static const struct {
        const char* word;
        int kind;
        const char* what;
    } classKinds[] = {
        {"file", 1, "the columns of a data file's records, with their indexes"},
        {"window", 2, "a window: its title, properties and fields"},
        {"report", 3, "a report: its sections and the fields printed in them"},
        {"search", 4, "the lines of a search that chooses records"},
        {"menu", 5, "a menu: its title and lines"},
        {"task", 6, "a task: the variables and methods its instances share; the start-up task opens the library"},
        {"code", 7, "methods that other classes call"},
        {"toolbar", 8, "a toolbar: its controls"},
        {"schema", 9, "a server table's columns"},
        {"table", 10, "the methods of lists defined from a schema or query class"},
        {"object", 11, "objects: instances with variables and methods"},
        {"query", 12, "columns of schema classes joined for one list"},
        {"remotetask", 32, "a task that serves web clients and publishes a web service"},
        {"remoteform", 33, "a form shown by a web client"},
    };
    for (const auto& k : classKinds) {
        std::string constant;
        // The constant is found by its text and its value together, because constants of other
        // groups can have the same number. The first match ends the search, and a kind without one
        // gets an empty cell.
        for (int id = 1; id <= CALCbuiltinConstLast && constant.empty(); ++id) {
            std::string_view bytes;
            if (REStextBytes(uint32_t(31000 + id), bytes) && bytes.find("A class kind") != std::string_view::npos &&
                CALCconstValue(id) == k.kind)
                constant = constName(id);
        }
        md << "| `kind " << k.word << "` | " << k.kind << " | " << (constant.empty() ? "" : codeText(constant)) << " | "
           << k.what << " |\n";
    }
    md << "\n";

    std::vector<kindProperties> window, report, remote;
    std::vector<property> windowClass, reportClass, remoteClass;
    // All three classes are probed before any of their tables is written, and the first failure
    // stops the rest with its message in error.
    if (!probeKinds(lib, LIBkindWindow, window, windowClass, error) ||
        !probeKinds(lib, LIBkindReport, report, reportClass, error) ||
        !probeKinds(lib, LIBkindRemoteForm, remote, remoteClass, error))
        return false;
    for (kindProperties& k : report)
        for (property& p : k.props)
            if (p.id == reportTotalProperty)
                p.what = reportTotalWhat;
    md << "### Window class properties\n\nA `property` line before the first `field` of a window class sets these:\n\n";
    writeTable(md, windowClass);
    md << "### Report class properties\n\nA `property` line before the first `field` of a report class sets these:\n\n";
    writeTable(md, reportClass);
    md << "### Remote form class properties\n\nA `property` line before the first `field` of a remote form class "
          "sets these:\n\n";
    writeTable(md, remoteClass);
    writeKinds(md, "Fields of window classes",
               "A window's field is written `field KIND NAME TOP LEFT HEIGHT WIDTH`, its place and size in pixels "
               "within the window. These are the kinds a window class takes:",
               window);
    writeKinds(md, "Fields of report classes",
               "A report's field is written `field KIND NAME LINE LEFT HEIGHT WIDTH`: its line (1 to 1000, each "
               "line as high as its tallest font, a sixth of an inch without one), its left and width in thousandths "
               "of an inch (or a measure: `1.5in`, `3cm`, `25mm`) and its height in points. A field prints in the "
               "section whose `divider` stands above it; fields above the first divider print nowhere. These are "
               "the kinds a report class takes:",
               report);
    // The window's kinds are passed for comparison, so a kind with the same property ids in both
    // classes gets one sentence that points to the window class instead of a second table.
    writeKinds(md, "Fields of remote form classes",
               "A remote form's field is written as a window's. These are the kinds a remote form class takes:", remote,
               &window, "a window class");
    return true;
}
