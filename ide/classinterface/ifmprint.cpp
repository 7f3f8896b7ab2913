// Printing the class interface window's list: a text print job with one block per method (its
// call form, return type, description and parameters) or one line per property. The lines are
// made first (IFMprintLines), so what is printed can be checked without a printer.
#include <memory>

#include "calc/evaluator.h"
#include "core/strings.h"
#include "ide/classinterface/ifmwindow.h"
#include "ide/methodeditor/medshared.h"
#include "notation/item.h"
#include "print/printapi.h"
#include "print/textprint.h"
#include "values/fldval.h"

namespace {

// Two columns sharing the page: the name or call, and the type.
constexpr const char* columnLayout = "2:M90,M90";
// Joins the names without a blank after it, so parameters a and b print as "name(a,b)".
constexpr char listSeparator = ',';

// Trailing blanks stay; a text of blanks alone becomes empty, which the callers use to leave out
// the description line.
std::string leftTrimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// Builds one printed line; the second cell stays empty for descriptions and parameters, and both
// cells for the blank line between rows.
IFMprintLine line(const std::string& first, const std::string& second, bool bold, bool inherited)
{
    IFMprintLine l;
    l.cells[0] = first;
    l.cells[1] = second;
    l.bold = bold;
    l.inherited = inherited;
    return l;
}

// The return type's text of a method row, and its description.
void methodFacts(IFMwindow& w, int row, std::string& type, std::string& description,
                 std::vector<IFMparameter>& params, recdef*& definition)
{
    // row counts from 1 and must be within w.methods, as it is not checked here.
    const IFMrow& r = w.methods[size_t(row - 1)];
    fftdesc returnType;
    // Type 0 is set first because IFMbuildParameterList leaves the return type alone for built-in
    // rows and for methods it cannot read. Its result is not needed: such rows print with the "no
    // type" text.
    returnType.type = 0;
    IFMbuildParameterList(w, r, params, definition, returnType, description);
    if (returnType.type == 0)
        type = MEDtext(IFMtextNoType);
    else if (returnType.type == 255)
        type = MEDtext(IFMtextAnyType);
    else
        type = IFMtypeText(returnType, r.cls.library);
}

// Puts out the call in bold, then the description if there is one, then a line for each parameter.
void methodBlock(IFMwindow& w, int row, std::vector<IFMprintLine>& out)
{
    const IFMrow& r = w.methods[size_t(row - 1)];
    std::string type, description;
    std::vector<IFMparameter> params;
    recdef* definition = nullptr;
    methodFacts(w, row, type, description, params, definition);
    std::string names;
    for (const IFMparameter& p : params)
        names += (names.empty() ? "" : std::string(1, listSeparator)) + p.name;
    // A built-in row prints its syntax text unchanged, with brackets and defaults, while other
    // methods show just the names collected above, hidden ones left out.
    const std::string call = r.id == IFMbuiltinId ? r.name + "(" + r.builtinParams + ")" : r.name + "(" + names + ")";
    out.push_back(line(call, type, true, r.inherited));
    if (r.id == IFMbuiltinId) {
        // A built-in entry's help text repeats its syntax before the first ")".
        const size_t open = description.find('('), close = description.find(')');
        if (open != std::string::npos && close != std::string::npos && open < close)
            description = description.substr(close + 1);
    }
    if (description = leftTrimmed(description); !description.empty())
        out.push_back(line(description, std::string(), false, false));
    for (const IFMparameter& p : params) {
        std::string typeText = p.type, typeDescription = p.typeDescription, text;
        // Only rows read from a definition have types to look up; the others print the texts they
        // already hold.
        if (definition && p.column >= 1) {
            fftdesc t;
            RECDEFgetColumnType(definition, p.column, t);
            str255 className, desc;
            RECDEFgetColumnClass(*definition, p.column, className, false);
            RECDEFgetColumnDesc(*definition, p.column, desc);
            typeText = IFMtypeText(t, r.cls.library);
            typeDescription = IFMtypeDescription(t, r.cls.library, MEDplain(className));
            text = MEDplain(desc);
        }
        out.push_back(line(p.name + ": " + typeText + "(" + typeDescription + ") " + text, std::string(), false, false));
    }
    // The definition belongs to this call and is needed until the last parameter is printed. For a
    // built-in row it is null here.
    RECDEFdelete(definition);
}

}  // namespace

// The class name fills the place left for it in the title text, which differs for methods and
// properties.
std::string IFMprintTitle(const IFMwindow& w)
{
    return MEDfill(MEDtext(w.propertiesMode ? IFMtextPrintTitleProperties : IFMtextPrintTitleMethods), IFMtitle(w));
}

// Each row ends with a blank line: a method with a description and two parameters takes five
// lines, a property without a description two.
std::vector<IFMprintLine> IFMprintLines(IFMwindow& w)
{
    std::vector<IFMprintLine> out;
    for (int row = 1; row <= int(w.methods.size()); ++row) {
        const IFMrow& r = w.methods[size_t(row - 1)];
        if (w.propertiesMode) {
            std::string type, description;
            std::vector<IFMparameter> params;
            recdef* definition = nullptr;
            methodFacts(w, row, type, description, params, definition);
            // A property prints no parameters, so the definition that came with its type is
            // released at once.
            RECDEFdelete(definition);
            out.push_back(line(r.name, type, false, r.inherited));
            if (description = leftTrimmed(description); !description.empty())
                out.push_back(line(description, std::string(), false, false));
        } else {
            methodBlock(w, row, out);
        }
        out.push_back(line(std::string(), std::string(), false, false));
    }
    return out;
}

// The lines are complete before the print job is made, so nothing in the job depends on reading
// the library while printing.
int IFMprint(IFMwindow& w)
{
    const std::vector<IFMprintLine> lines = IFMprintLines(w);
    int error = 0;
    auto* printer = new pritextobj(MEDstr(IFMprintTitle(w)), error, false, true);
    if ((error = printer->openMade(error)) != 0)
        return error;
    const std::string headings =
        w.propertiesMode ? MEDtext(IFMtextPropertyHeadings) + "," + MEDtext(IFMtextPropertyHeadings2)
                         : MEDtext(IFMtextMethodHeadings) + "," + MEDtext(IFMtextMethodHeadings2);
    // The two heading texts are joined with a comma into one string for the two columns of the
    // layout.
    printer->setColumns(headings, columnLayout, true);
    for (const IFMprintLine& l : lines) {
        if (error)
            break;
        // Emphasis marks inherited rows. It is switched off again before the line ends, so it
        // cannot run on into the next one.
        printer->setEmphasis(l.inherited, 2);
        for (int column = 0; column < 2 && error == 0; ++column)
            if (!l.cells[column].empty())
                error = printer->printCellText(MEDstr(l.cells[column]), column, l.bold && column == 0);
        printer->setEmphasis(false, 2);
        printer->newLine();
    }
    // Reached after a failed cell too, so that the job is closed either way; the earlier error is
    // handed in, and printer must not be used after this.
    error = printer->closeDeleting(error);
    if (error)
        PRIreportError(error);
    return error;
}
