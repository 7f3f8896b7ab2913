// print/classprintsections: the variable tables and the methods of a printed class definition.
//
// Variables are read from the class's own definitions of each group; methods from its stored code,
// a line at a time as the method editor shows it. Nothing is written back.
#include <algorithm>
#include <memory>
#include <string>

#include "core/memory.h"
#include "core/texts.h"
#include "exec/answers.h"
#include "exec/linereader.h"
#include "exec/methodblock.h"
#include "library/classformat.h"
#include "library/filefmt.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "print/classprint.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int textVariablesHeads = 5141;
constexpr int textVariablesLayout = 5142;
constexpr int textMethodTitle = 5172;
constexpr int textMethodStateBase = 5173;  // states 1 to 3 take 5174 to 5176
constexpr int textParameters = 5124;
constexpr int textLocals = 5123;
constexpr int textLinesHeads = 5143;
constexpr int textLinesLayout = 5144;
constexpr int textDescriptionLayout = 5198;
constexpr int textSummaryLayout = 5199;
constexpr int textNoErrors = 3207;
constexpr int textErrors = 3208;
constexpr int textLineError = 2950;
constexpr int cmdSetPassword = 234;
constexpr int cmdOpenLibrary = 46;
const std::string masked = "*****";

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

std::string textOf(int n)
{
    str255 t;
    RESloadString(n, t);
    return plain(t);
}

std::string withMarker(int n, const std::string& part)
{
    std::string t = textOf(n);
    const std::size_t at = t.find('$');
    if (at != std::string::npos)
        t.replace(at, 1, part);
    return t;
}

str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

int cell(fmtprintobj& p, const std::string& s, int column) { return p.printCellText(internal(s), column, false); }

// A method's stored lines with their indentation; empty when the method has no code.
bool loadLines(const CLASSREF& cls, int item, int method, seqnrecbuf& lines)
{
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    INSTcode code;
    if (error || !format.readCodeIfAny(item, method, code))
        return false;
    lines.load(code.bytes, nullptr);
    lines.computeIndents();
    return true;
}

// Which columns of a definition a table shows.
enum : int { anyVariable, onlyParameters, onlyLocals };

int printVariableTable(fmtprintobj& printer, recdef& def, int headingText, int which)
{
    const int count = RECDEFcolumnCount(&def);
    auto shown = [&def, which](int n) {
        str255 name;
        RECDEFgetColumnName(def, n, name);
        int flags = 0;
        const bool parameter = RECDEFgetColumnAttr(def, n, flags) > 0;
        return name.length() > 0 && (which == anyVariable || (which == onlyParameters) == parameter);
    };
    bool any = false;
    for (int n = 1; n <= count && !any; ++n)
        any = shown(n);
    if (!any || !printer.setColumns(withMarker(textVariablesHeads, textOf(headingText)), textOf(textVariablesLayout), true))
        return 0;
    int error = 0;
    for (int n = 1; n <= count && error == 0; ++n) {
        if (!shown(n))
            continue;
        str255 name, description, className, typeName, init;
        RECDEFgetColumnName(def, n, name);
        RECDEFgetColumnDesc(def, n, description);
        FILEFMTtype t;
        RECDEFgetColumnType(&def, n, t.type);
        FILEFMTtypeText(t, printer.cls.library, typeName, false, false, false, nullptr);
        RECDEFgetColumnClass(def, n, className, false);
        fldvalbuf initial;
        RECDEFgetColumnCalc(def, n, initial);
        initial.getChar(init);
        const std::string cells[] = {std::to_string(n), plain(name), plain(typeName), plain(className), plain(init),
                                     plain(description)};
        for (int c = 0; c < 6 && error == 0; ++c)
            error = cell(printer, cells[c], c);
        printer.newLine();
    }
    return error;
}

// Under a line in error: text 2950, three spaces and the error's text; the count grows.
int printLineError(fmtprintobj& printer, int errorText, int& errors)
{
    if (errorText == 0)
        return 0;
    ++errors;
    const int e = cell(printer, textOf(textLineError) + "   " + textOf(errorText), 1);
    printer.newLine();
    return e;
}

}  // namespace

std::string FMTmaskedLineText(int command, const std::string& text)
{
    const std::size_t open = text.find('{'), close = text.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return text;
    std::string parameter = text.substr(open + 1, close - open - 1);
    if (command == cmdSetPassword)
        parameter = masked;
    else if (command == cmdOpenLibrary) {
        // file, internal name, password: "," or "/" between them.
        std::size_t cut = std::string::npos;
        int seen = 0;
        for (std::size_t i = 0; i < parameter.size(); ++i)
            if ((parameter[i] == ',' || parameter[i] == '/') && ++seen == 2) {
                cut = i;
                break;
            }
        if (cut == std::string::npos)
            return text;
        parameter = parameter.substr(0, cut + 1) + masked;
    } else
        return text;
    return text.substr(0, open + 1) + parameter + text.substr(close);
}

int FMTprintMethod(fmtprintobj& printer, INSTFMT& format, int item, int method, const std::string& prefix, int& errors)
{
    str255 name;
    format.getMethodName(item, method, name);
    std::string title = withMarker(textMethodTitle, prefix + plain(name));
    const int state = format.getPublicationKind(item, method, false);
    if (state >= 1 && state <= 3)
        title += textOf(textMethodStateBase + state);
    printer.setSubtitle(internal(title));
    format.setPosition(item, method);
    fldvalbuf description;
    format.getMethodDesc(description);
    int error = 0;
    if (!description.isEmpty() && printer.setColumns("", textOf(textDescriptionLayout), true)) {
        str255 d;
        description.getChar(d);
        error = cell(printer, plain(d), 0);
        printer.newLine();
    }
    if (recdef* variables = INSTmethodVariableDef(printer.cls.library, printer.cls.number, item, method)) {
        if (error == 0)
            error = printVariableTable(printer, *variables, textParameters, onlyParameters);
        if (error == 0)
            error = printVariableTable(printer, *variables, textLocals, onlyLocals);
        RECDEFdelete(variables);
    }
    if (error || !printer.setColumns(textOf(textLinesHeads), textOf(textLinesLayout), true))
        return error;
    seqnrecbuf lines;
    if (!loadLines(printer.cls, item, method, lines))
        return error;
    const std::vector<int32_t> widths = printer.columnWidths;
    SEQnesting nesting;
    for (int n = 1; n <= lines.lineCount() && error == 0; ++n) {
        str255 text;
        seqnrec line;
        if (!lines.getLine(n, line) ||
            !EXECmethodLineText(printer.cls.library, printer.cls.number, int16_t(item), int16_t(method), int16_t(n), text))
            break;
        // Each level of indentation moves the line's text right.
        if (widths.size() >= 2) {
            const int32_t shift = FMTindentStep * lines.indent(n);
            printer.columnWidths[0] = widths[0] + shift;
            printer.columnWidths[1] = std::max<int32_t>(0, widths[1] - shift);
        }
        error = cell(printer, std::to_string(n), 0);
        if (error == 0)
            error = cell(printer, FMTmaskedLineText(line.command(), plain(text)), 1);
        printer.newLine();
        if (error == 0)
            error = printLineError(printer, SEQcheckNesting(nesting, n == 1, false, line.command()), errors);
    }
    // A block still open at the end is an error of the method too.
    if (error == 0)
        error = printLineError(printer, SEQcheckNesting(nesting, false, true, 0), errors);
    if (widths.size() >= 2) {
        printer.columnWidths[0] = widths[0];
        printer.columnWidths[1] = widths[1];
    }
    printer.setSubtitle(internal(""));
    return error;
}


int FMTprintVariables(fmtprintobj& printer, int kind, int headingText)
{
    if (!CLASSREF::exists(printer.cls))
        return 0;
    int error = 0;
    INSTFMT format(printer.cls.library, printer.cls.number, error);
    if (error)
        return 0;
    recdef* def = format.getGroupVars(kind, false);
    return def ? printVariableTable(printer, *def, headingText, anyVariable) : 0;
}

int FMTprintMethodList(fmtprintobj& printer, int item, const std::vector<int>& methods, bool all, const std::string& prefix)
{
    if (!CLASSREF::exists(printer.cls))
        return 0;
    int error = 0;
    INSTFMT format(printer.cls.library, printer.cls.number, error);
    if (error)
        return 0;
    std::vector<int> chosen = methods;
    if (all) {
        chosen.clear();
        for (int32_t m = 0; m < format.getMethodCount(item); ++m)
            chosen.push_back(int(m));
    }
    bool any = false;
    int errors = 0;
    for (int m : chosen) {
        if (error || m < 0 || m >= format.getMethodCount(item) || format.isMethodEmpty(item, m, true))
            continue;
        any = true;
        error = FMTprintMethod(printer, format, item, m, prefix, errors);
    }
    if (any && error == 0) {
        printer.newLine();
        printer.setColumns("", textOf(textSummaryLayout), false);
        const std::string summary = errors ? withMarker(textErrors, std::to_string(errors)) : textOf(textNoErrors);
        error = printer.printCellText(internal(summary), 0, true);
        printer.newLine();
    }
    return error;
}

int FMTprintClassMethods(fmtprintobj& printer, int item)
{
    std::string prefix;
    if (item > 0 && CLASSREF::exists(printer.cls)) {
        int error = 0;
        std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(printer.cls.library, printer.cls.number, error));
        str255 name;
        if (format && !error)
            format->getLineName(item, name);
        prefix = plain(name) + ".";
    }
    return FMTprintMethodList(printer, item, {}, true, prefix);
}
