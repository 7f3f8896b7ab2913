// print/classprint: the class printer. A class prints its title, then its property table; the
// table's names are notation names, its values read through the class's notation item, so a
// printout shows what the inspector shows. Nothing here changes a class: a method-valued property
// is described, never called.
#include "print/classprint.h"

#include <algorithm>
#include <memory>
#include <string>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/texts.h"
#include "library/classformat.h"
#include "library/libfile.h"
#include "library/searchfmt.h"
#include "notation/classitem.h"
#include "notation/designsvc.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "print/document.h"
#include "print/printapi.h"
#include "print/services.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

// Base for kindNameText as well as the title text itself: class kinds 1 to 13 have their names in
// the 13 numbers after it, so those numbers cannot be given to other texts.
constexpr int textTitle = 5100;
constexpr int textClassHeads = 5138;
constexpr int textFieldHeads = 5139;
constexpr int textPropertyLayout = 5140;
constexpr int textTaskVariables = 5120;
constexpr int textClassVariables = 5121;
constexpr int textInstanceVariables = 5122;
constexpr int textFieldTitle = 5173;
constexpr int textSeveralClasses = 5168;
constexpr int textToolbarControlTitle = 5170;
constexpr int textMenuLineTitle = 5171;
constexpr int textNo = 3268;
constexpr int textYes = 3269;
// Returned by setClassTitle when kindNameText has no text for the class's kind; printClass then
// stops before printing anything.
constexpr int errNoKindName = 7;
constexpr int maxPropertyId = 1178;
// Attributes that keep a property out of printouts: run-time properties, hidden in design.
constexpr int notPrinted = 0x10 | 0x40;
// These are property kinds, as kindAndAttributes reports them. The class kinds kept in
// fmtprintobj::kind are a separate numbering, so the same number means different things in the
// two.
constexpr int kindBoolean = 4, kindBitSet = 9, kindMethod = 12;
constexpr int propMask = 246, propFont = 465, kindComponentConstant = 11;
// The operation valueText passes to the reader for the font property and for component constants;
// its other reads pass 0.
constexpr int opValueText = 690;
constexpr int constFalse = 1, constTrue = 2;

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// The name text of a kind: 5100 + kind for kinds 1 to 13, 5081 + kind for 33 and 34. Kind 32 would
// share 5113 with system tables; it has a text of its own, 5116.
int kindNameText(int kind)
{
    if (kind >= 1 && kind <= 13)
        return textTitle + kind;
    if (kind == 32)
        return 5116;
    // Kind 33 gives 5114 and kind 34 gives 5115, which lie between kind 13's 5113 and kind 32's
    // 5116.
    if (kind == 33 || kind == 34)
        return 5081 + kind;
    return 0;
}

// Without the service both results stay 0. Attributes of 0 pass the notPrinted test, so the
// property is still listed, and kind 0 makes valueText fall through to the value's plain text.
void kindAndAttributes(int id, int& kind, int& attributes)
{
    kind = 0;
    attributes = 0;
    if (PRIserviceTable().propertyKind)
        PRIserviceTable().propertyKind(id, kind, attributes);
}

// The text of a method-valued property: the parenthesised part of its description, or "()".
std::string methodParams(int id)
{
    str255 d;
    NOTgetItemDescription(id, d);
    const std::string s = plain(d);
    const std::size_t open = s.find('('), close = s.find(')');
    // Takes the text from the first "(" to the first ")", both included: "$do(a,b) runs" gives
    // "(a,b)". A description with neither, or with ")" before "(", gives "()".
    if (open != std::string::npos && close != std::string::npos && open < close)
        return s.substr(open, close - open + 1);
    return "()";
}

// Colours, patterns, lines, bit sets, icon ids and cursors.
bool drawnOrSet(int kind) { return (kind >= 6 && kind <= 10) || kind == 15; }

std::string valueText(const FMTvalueReader& read, int id, int kind)
{
    // This return has to come before the read below: reading a method-valued property through the
    // notation item could run the method.
    if (kind == kindMethod)
        return methodParams(id);
    fldvalbuf v;
    const int op = id == propFont || kind == kindComponentConstant ? opValueText : 0;
    read(id, op, v);
    str255 t;
    if (kind == kindBoolean) {
        // An empty value counts as 0. The number is then looked up among the constants from
        // constFalse to constTrue, and a number that neither of them has prints as its own text.
        const int32_t n = v.isEmpty() ? 0 : v.getLong();
        int16_t found = 0;
        if (CALCfindConstByValue(constFalse, constTrue, n, found))
            CALCgetConstName(found, t);
        else
            v.getChar(t);
        return plain(t);
    }
    // Samples and bit sets print as the text the inspector shows for them.
    if (drawnOrSet(kind) && PRIserviceTable().propertyValueText) {
        // Without the service these kinds go on to the tests below and normally end as the value's
        // plain character text.
        PRIserviceTable().propertyValueText(id, v, t);
        return plain(t);
    }
    // The same property id can come with the bit set kind, which the branch above prints; here the
    // value is a plain number and is written as bit ranges.
    if (id == propMask && kind != kindBitSet) {
        FMTmaskText(uint32_t(v.getLong()), t);
        return plain(t);
    }
    v.getChar(t);
    return plain(t);
}

// Only the name and id are kept for sorting. Values are read later, when their cells are printed.
struct propertyLine {
    std::string name;
    int id;
};

}  // namespace

fmtprintobj::fmtprintobj(const CLASSREF& c, const strxxx& documentName, int& error)
    : pritextobj(documentName, error, false, true), cls(c)
{
    if (CLASSREF::exists(cls))
        kind = cls.library->getClassKind(cls.number);
}

// A given text becomes the title as it stands. With null the title is built from the class's kind
// and full name, so cls and kind must already be set.
int fmtprintobj::setClassTitle(const strxxx* text)
{
    if (text) {
        setTitle(*text);
        return 0;
    }
    const int kindText = kindNameText(kind);
    if (!kindText)
        return errNoKindName;
    str255 t, kindName, full;
    RESloadString(textTitle, t);
    RESloadString(kindText, kindName);
    CLASSREF::fullName(cls, full);
    t.markersToNul();
    t.insertstrNul(kindName);
    t.insertstrNul(full);
    setTitle(t);
    return 0;
}

// Sets the title, prints the property table, then the sections that belong to the class's kind.
// Each step runs only while error is 0, so the first failure ends the printout and is what the
// caller gets back.
int fmtprintobj::printClass(bool withMethods)
{
    if (int e = setClassTitle(nullptr))
        return e;
    // System tables leave here: they print their styles and get neither a property table nor
    // variables or methods.
    if (kind == FMTkindSystemTable)
        return FMTprintStyles(*this);
    // Without the list service there is no way to tell which properties the kind has; only the
    // title has been set, and that counts as success.
    const auto& lists = PRIserviceTable().classKindProperties;
    if (!lists)
        return 0;
    APPFMTclassItem item(cls.library, cls.number, kind, nullptr, 0);
    int error = FMTprintProperties(*this, item, lists(kind), false);
    // The variable groups a kind keeps, in the order they print.
    std::vector<std::pair<int, int>> groups;
    // Task variables go in first, so kinds 6 and 32 print task, class and instance variables in
    // that order, while kind 2, for example, prints just the last two.
    if (kind == 6 || kind == 32)
        groups.push_back({125, textTaskVariables});
    if (kind == 2 || kind == 3 || kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 10 || kind == 11 ||
        kind == 32 || kind == 33) {
        groups.push_back({121, textClassVariables});
        groups.push_back({126, textInstanceVariables});
    }
    for (const auto& [group, heading] : groups)
        if (error == 0)
            error = FMTprintVariables(*this, group, heading);
    if (error == 0 && withMethods)
        error = FMTprintClassMethods(*this);
    if (error == 0 && kind == 1)
        error = FMTprintFileSections(*this);
    if (error == 0 && (kind == 2 || kind == 3 || kind == 33))
        error = FMTprintFields(*this, withMethods);
    if (error == 0 && (kind == 5 || kind == 8))
        error = FMTprintMenuLines(*this);
    if (error == 0 && kind == SRCHFMTkind)
        error = FMTprintSearchLines(*this);
    if (error == 0 && kind == SQLkindSchema)
        error = FMTprintColumns9(*this);
    if (error == 0 && kind == SQLkindQuery)
        error = FMTprintColumns12(*this);
    return error;
}

// Wraps a notation item in a reader, so that the table code need not know where values come from.
// The context names the printer's class, also when the item is one of its fields.
int FMTprintProperties(fmtprintobj& printer, notationitem& item, const std::vector<int16_t>& ids, bool fieldProperties)
{
    RECREF ctx;
    ctx.init(printer.cls.library);
    ctx.setClass(printer.cls.library, printer.cls.number);
    // The reader holds references to item and ctx. That works because the table code uses it
    // during the call and does not keep it.
    auto read = [&item, &ctx](int id, int op, fldval& out) {
        item.invoke(id, op, 0, ctx, 127, 255, nullptr, NOTnoParams, out, false);
    };
    return FMTprintPropertiesWith(printer, read, ids, fieldProperties);
}

int FMTprintPropertiesWith(fmtprintobj& printer, const FMTvalueReader& read, const std::vector<int16_t>& ids,
                           bool fieldProperties)
{
    // The inheritance marks come from the class's own format and say nothing about a field or a
    // line, so they are asked for only with the class headings.
    return FMTprintPropertyTable(printer, read, ids, fieldProperties ? textFieldHeads : textClassHeads, !fieldProperties);
}

// Prints the ids as two name and value pairs per row, sorted by name. Ids out of range, kept out
// by their attributes or without a name are dropped first, so that the rows are divided over what
// really prints.
int FMTprintPropertyTable(fmtprintobj& printer, const FMTvalueReader& read, const std::vector<int16_t>& ids,
                          int headingsText, bool classInheritance)
{
    std::vector<propertyLine> lines;
    for (int16_t id : ids) {
        if (id < 1 || id > maxPropertyId)
            continue;
        int kind = 0, attributes = 0;
        kindAndAttributes(id, kind, attributes);
        if (attributes & notPrinted)
            continue;
        str255 name;
        NOTgetItemName(id, name);
        // An id the text module gives no name has nothing to print under.
        if (name.length() > 0)
            lines.push_back({plain(name), id});
    }
    // Names compare byte by byte, so capitals sort before small letters. The stable sort keeps
    // properties with equal names in the order of ids.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const propertyLine& a, const propertyLine& b) { return a.name < b.name; });
    // When the columns cannot be set the table is left out without an error, and printClass goes
    // on with its next section.
    if (!printer.setColumns(textOf(headingsText), textOf(textPropertyLayout), true))
        return 0;
    int error = 0;
    std::unique_ptr<APPFMT> format;
    if (classInheritance && CLASSREF::exists(printer.cls))
        format.reset(APPFMTnewFormatForClass(printer.cls.library, printer.cls.number, error));
    // The format serves only to mark inherited properties and is tested for null before use, so an
    // error in making it must not stop the table.
    error = 0;
    const std::size_t half = (lines.size() + 1) / 2;
    for (std::size_t k = 0; k < half && error == 0; ++k) {
        for (std::size_t side = 0; side < 2 && error == 0; ++side) {
            const std::size_t at = k + side * half;
            if (at >= lines.size())
                break;
            const propertyLine& p = lines[at];
            int kind = 0, attributes = 0;
            kindAndAttributes(p.id, kind, attributes);
            // Set once per property, before its name cell, so that the name and the value are
            // treated alike. Side 0 uses cells 0 and 1, side 1 cells 2 and 3.
            printer.setEmphasis(format && format->isInherited(p.id), 2);
            error = printer.printCellText(internal(p.name), int(side * 2), false);
            // A sample needs the value itself as well as its text, so the property is read here
            // and again in valueText. A printer that draws no samples takes the text branch.
            if (error == 0 && FMTisSampleKind(kind) && printer.drawsSamples()) {
                fldvalbuf v;
                read(p.id, 0, v);
                error = printer.printSample(v, kind, int(side * 2 + 1), internal(valueText(read, p.id, kind)));
            } else if (error == 0)
                error = printer.printCellText(internal(valueText(read, p.id, kind)), int(side * 2 + 1), false);
        }
        printer.newLine();
    }
    // Turned off again, or an inherited last property would leave its emphasis on for whatever
    // prints next.
    printer.setEmphasis(false, 2);
    return error;
}

int FMTprintFields(fmtprintobj& printer, bool withMethods)
{
    (void)withMethods;
    const auto& lists = PRIserviceTable().fieldProperties;
    if (!lists)
        return 0;
    RECREF ctx;
    ctx.init(printer.cls.library);
    int error = 0;
    // Fields are tried by number from 1. The first number that yields no item ends the walk, as
    // does reaching the background fields.
    for (int16_t n = 1; n < NOTfirstBackgroundField && error == 0; ++n) {
        std::unique_ptr<notationitem> field(
            NOTnewFieldItem(ctx, printer.cls.library, printer.cls.number, printer.kind, n, nullptr, 0));
        if (!field)
            break;
        fldvalbuf name;
        field->invoke(1, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, name, false);
        str255 t, title;
        name.getChar(t);
        RESloadString(textFieldTitle, title);
        title.insertstr(t);
        printer.setSubtitle(title);
        error = FMTprintProperties(printer, *field, lists(), true);
    }
    // Cleared so that later sections do not print under the last field's name.
    printer.setSubtitle(internal(""));
    return error;
}

int FMTprintMenuLines(fmtprintobj& printer)
{
    const auto& lists = PRIserviceTable().itemKindProperties;
    if (!lists || !CLASSREF::exists(printer.cls))
        return 0;
    // The key under which the service keeps the properties of a line. Kinds 5 and 8 share it and
    // differ only in the subtitle text.
    constexpr int lineList = 1058;
    int error = 0;
    std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(printer.cls.library, printer.cls.number, error));
    if (!format || error)
        return 0;
    const int32_t count = format->lineCount(false);
    for (int32_t n = 1; n <= count && error == 0; ++n) {
        str255 name, title;
        format->getLineName(int(n), name);
        RESloadString(printer.kind == 8 ? textToolbarControlTitle : textMenuLineTitle, title);
        title.insertstr(name);
        printer.setSubtitle(title);
        // Lines have no notation item here: the reader asks the class's format for a property of
        // line n, so format must outlive the table call.
        auto read = [&format, n](int id, int op, fldval& out) {
            format->lineProperty(nullptr, int(n), id, op, 0, nullptr, out);
        };
        error = FMTprintPropertiesWith(printer, read, lists(lineList), true);
    }
    printer.setSubtitle(internal(""));
    return error;
}

// A null result with error 0 means that the class is not printable. An error from the constructor
// comes back together with a printer, so callers must look at both.
fmtprintobj* FMTcreatePrinter(void* context, const CLASSREF& cls, const strxxx& documentName, int& error)
{
    (void)context;
    error = 0;
    if (!FMTisPrintable(cls))
        return nullptr;
    return new fmtprintobj(cls, documentName, error);
}

bool FMTprintMethods(const CLASSREF& cls, void* context, int item, const std::vector<int>& methods, bool all)
{
    str255 name;
    CLASSREF::fullName(cls, name);
    int error = 0;
    fmtprintobj* printer = FMTcreatePrinter(context, cls, name, error);
    // Here a class that cannot be printed is a failure, unlike in FMTprintClass, which returns
    // true for it.
    if (!printer)
        return false;
    if ((error = printer->openMade(error)) != 0)
        return false;
    error = printer->setClassTitle(nullptr);
    if (error == 0)
        error = FMTprintMethodList(*printer, item, methods, all, "");
    // Runs whether or not printing succeeded. It takes the error so far and returns the final one,
    // and printer must not be used after it.
    error = printer->closeDeleting(error);
    if (error) {
        PRIreportError(error);
        return false;
    }
    return true;
}

bool FMTprintClass(const CLASSREF& cls, void* context, bool withMethods)
{
    // A missing or hidden class returns false with nothing reported; this differs from a class
    // whose kind is not printable.
    if (!CLASSREF::exists(cls) || (cls.library->getClassFlags(cls.number) & LIBflagHidden))
        return false;
    str255 name;
    CLASSREF::fullName(cls, name);
    int error = 0;
    fmtprintobj* printer = FMTcreatePrinter(context, cls, name, error);
    // A kind without a printer prints nothing, and that is no failure.
    if (!printer && error == 0)
        return true;
    if (!printer || (error = printer->openMade(error)) != 0)
        return false;
    error = printer->printClass(withMethods);
    error = printer->closeDeleting(error);
    if (error) {
        PRIreportError(error);
        return false;
    }
    return true;
}

// Carries one open printer between calls of FMTprintClassInto. The caller keeps the pointer, which
// is null before the first class and again once the document is closed.
struct FMTsharedPrint {
    fmtprintobj* printer = nullptr;
};

namespace {

int closeShared(FMTsharedPrint*& shared, int error)
{
    // Taken out before the holder is deleted. The caller's pointer is nulled too, so a further
    // call starts a new document instead of using the old one.
    fmtprintobj* printer = shared->printer;
    delete shared;
    shared = nullptr;
    return printer->closeDeleting(error);
}

}  // namespace

// Prints several classes into one document. Start with shared null, pass the same pointer for each
// class and set last on the final one. An error closes the document early and leaves shared null.
int FMTprintClassInto(const CLASSREF& cls, void* context, bool withMethods, FMTsharedPrint*& shared, bool last)
{
    int error = 0;
    if (!shared) {
        str255 name;
        RESloadString(textSeveralClasses, name);
        fmtprintobj* printer = FMTcreatePrinter(context, cls, name, error);
        // The first class of several cannot be printed: the document is made all the same.
        if (!printer && error == 0)
            printer = new fmtprintobj(cls, name, error);
        if (!printer)
            return error;
        if (error == 0)
            error = printer->openText(nullptr);
        else
            printer->close(true);
        if (error)
            return error;
        // Set only once the document is open, so a failed start leaves shared null.
        shared = new FMTsharedPrint{printer};
    } else if (!PRIdocIsValid(shared->printer->document())) {
        // The document went away (its job ended, or it failed): nothing more goes into it.
        closeShared(shared, FMTerrDocumentFailed);
        return FMTerrDocumentFailed;
    }
    fmtprintobj& printer = *shared->printer;
    // The printer was made for the first class and is pointed at each one in turn. Kind must
    // change together with cls, since printClass chooses its sections by it.
    printer.cls = cls;
    printer.kind = CLASSREF::exists(cls) ? cls.library->getClassKind(cls.number) : 0;
    // A class that cannot be printed is skipped without an error, but if it is the last one the
    // document must still be closed below.
    if (FMTisPrintable(cls))
        error = printer.printClass(withMethods);
    if (last || error)
        error = closeShared(shared, error);
    return error;
}

str255 FMTyesNo(bool flag)
{
    str255 out;
    RESloadString(flag ? textYes : textNo, out);
    return out;
}

// Writes the set bits, numbered from 1, as runs: 0x2E has bits 2, 3, 4 and 6 set and gives "2-4
// 6". A mask of 0 gives an empty text.
void FMTmaskText(uint32_t mask, strxxx& out)
{
    std::string s;
    for (int bit = 1; bit <= 32;) {
        if (!(mask & (1u << (bit - 1)))) {
            ++bit;
            continue;
        }
        int last = bit;
        // Shifting by last tests bit last + 1. The limit is checked first because a shift by 32 is
        // undefined; with all bits set the run stops at 32 and gives "1-32".
        while (last < 32 && (mask & (1u << last)))
            ++last;
        if (!s.empty())
            s += ' ';
        s += std::to_string(bit);
        if (last > bit)
            s += "-" + std::to_string(last);
        bit = last + 1;
    }
    out.set(s.data(), int(s.size()), STRtagInternal);
}
