// print/classprintkinds: the sections of the class kinds that hold lines rather than fields: search
// lines, the columns of schema classes, the lines of query classes, and the style table.
//
// Every value is read through the class format's line properties or the notation items of the
// styles, as the editors show them; nothing is written back.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "core/errors.h"
#include "core/texts.h"
#include "fields/styletable.h"
#include "fields/styletableitems.h"
#include "library/libfile.h"
#include "library/searchfmt.h"
#include "notation/item.h"
#include "notation/params.h"
#include "print/classprint.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

constexpr int textSearchHeads = 5130;
constexpr int textSearchLayout = 5131;
constexpr int textSchemaHeads = 5132;
constexpr int textSchemaLayout = 5133;
constexpr int textQueryHeads = 5149;
constexpr int textQueryLayout = 5150;
constexpr int textStyleHeads = 5151;
constexpr int textSearchKinds = 5200;  // the names of the line kinds, in the order of their constants
constexpr int textPlatformHeads = 5152;
constexpr int constFalse = 1, constTrue = 2;

// Line properties the sections read.
constexpr int propText = 2;  // a search line's comment
constexpr int propFieldName = 443;
constexpr int propKind = 570;
constexpr int propValueText = 436;
constexpr int propLineValue = 1091;

// The style printout's own property lists; in a platform entry's, 1138 stands for the style's
// further properties.
const std::vector<int16_t> styleIds = {1,   102, 2,   140,  141,  142, 180, 145, 154, 164,
                                       957, 990, 143, 1052, 1091, 25,  885, 890, 891, 892,
                                       893, 1023, 1024, 1025, 1026, 1027, 1028, 1030};
const std::vector<int16_t> platformIds = {1, 894, 466, 467, 468, 721, 464, 416, 417, 1019, 720, 494, 1138};
constexpr int16_t idFurtherProperties = 1138;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return plain(t);
}

str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

std::string valueText(fldval& v)
{
    str255 t;
    v.getChar(t);
    return plain(t);
}

// The cells of one line, then a new line; the first error ends it.
int printLine(fmtprintobj& printer, const std::vector<std::string>& cells)
{
    int error = 0;
    for (std::size_t c = 0; c < cells.size() && error == 0; ++c)
        if (!cells[c].empty())
            error = printer.printCellText(internal(cells[c]), int(c), false);
    printer.newLine();
    return error;
}

// A line property's value as text; empty when the format does not know it.
template <class Format>
std::string lineText(Format& format, int line, int id)
{
    fldvalbuf v;
    if (!format.lineProperty(nullptr, line, id, 0, 0, nullptr, v))
        return {};
    return valueText(v);
}

std::string constantName(int id)
{
    str255 name;
    if (id > 0)
        CALCgetConstName(id, name);
    return plain(name);
}

std::string yesNo(bool on) { return constantName(on ? constTrue : constFalse); }

}  // namespace

int FMTprintSearchLines(fmtprintobj& printer)
{
    int error = 0;
    searchfmt format(printer.cls.library, printer.cls.number, error);
    if (error)
        return error;
    if (!printer.setColumns(textOf(textSearchHeads), textOf(textSearchLayout), true))
        return 0;
    const int count = std::max(format.lines.lineCount(true), 1);
    for (int n = 1; n <= count && error == 0; ++n) {
        std::vector<std::string> cells(4);
        cells[0] = std::to_string(n);
        if (n <= int(format.lines.lines.size()) && !format.lines.isLineEmpty(n)) {
            const int kind = format.lines.lineKind(n);
            if (kind == SRCHcomparison)
                cells[1] = lineText(format, n, propFieldName);
            // A comment line shows its comment; the others the name of their kind (a comparison's
            // that of its operator) and their value.
            if (kind == SRCHcomment)
                cells[2] = lineText(format, n, propText);
            else {
                fldvalbuf v;
                // The kind reads as its constant, or as the constant's number where none is named.
                const std::int32_t id = format.lineProperty(nullptr, n, propKind, 0, 0, nullptr, v) ? v.getLong() : 0;
                if (id >= SRCHFMTfirstKindConst && id <= SRCHFMTlastKindConst)
                    cells[2] = textOf(textSearchKinds + int(id) - SRCHFMTfirstKindConst);
                cells[3] = lineText(format, n, propValueText);
            }
        }
        error = printLine(printer, cells);
    }
    return error;
}

int FMTprintColumns9(fmtprintobj& printer)
{
    int error = 0;
    sctabfmt format(printer.cls.library, printer.cls.number, error);
    if (error)
        return error;
    if (!printer.setColumns(textOf(textSchemaHeads), textOf(textSchemaLayout), true))
        return 0;
    const int32_t count = format.SCTABlineCount();
    for (int32_t n = 1; n <= count && error == 0; ++n) {
        if (!format.SCTABselectLine(n))
            continue;
        str255 name, className;
        format.SCTABlineName(name);
        format.className(className);
        std::vector<std::string> cells(7);
        cells[0] = std::to_string(n);
        cells[1] = plain(name);
        cells[2] = lineText(format, n, SCTABpropType);
        const int type = format.type();
        if (type == fftChar)
            cells[3] = std::to_string(format.getLength());
        else if (className.length() > 0)
            cells[3] = plain(className);
        else
            cells[3] = lineText(format, n, SCTABpropSubtype);
        cells[4] = lineText(format, n, propLineValue);
        cells[5] = yesNo(format.primaryKey());
        cells[6] = yesNo(format.nulls());
        error = printLine(printer, cells);
    }
    return error;
}

int FMTprintColumns12(fmtprintobj& printer)
{
    int error = 0;
    queryfmt format(printer.cls.library, printer.cls.number, error);
    if (error)
        return error;
    if (!printer.setColumns(textOf(textQueryHeads), textOf(textQueryLayout), true))
        return 0;
    const int32_t count = format.SCTABlineCount();
    for (int32_t n = 1; n <= count && error == 0; ++n) {
        if (!format.SCTABselectLine(n))
            continue;
        str255 schema, column, alias;
        format.schemaName(schema);
        format.columnName(column);
        format.alias(alias);
        error = printLine(printer, {std::to_string(n), plain(schema), plain(column), plain(alias),
                                    lineText(format, n, propLineValue)});
    }
    return error;
}

int FMTprintStyle(fmtprintobj& printer, std::int32_t style, std::int16_t variant)
{
    tqappfile* library = printer.cls.library;
    fldstyletable& table = STYLEtable(*library);
    const int32_t row = table.findStyleByNumber(style);
    if (row <= 0)
        return 0;
    RECREF ctx;
    ctx.init(library);
    std::unique_ptr<notationitem> item(variant == 0 ? NOTnewStyleItem(ctx, library, style, nullptr, 0)
                                                    : NOTnewStyleVariantItem(ctx, library, style, variant, nullptr, 0));
    if (!item)
        ERRreport("FMTPRINT", __LINE__, true, PRIfatalNoJob);
    std::vector<int16_t> ids;
    for (int16_t id : variant == 0 ? styleIds : platformIds) {
        if (id != idFurtherProperties) {
            ids.push_back(id);
            continue;
        }
        for (const qstyleproperty& p : table.readPropertyList(row))
            ids.push_back(p.id);
    }
    auto read = [&item, &ctx](int id, int op, fldval& out) {
        item->invoke(id, op, 0, ctx, 127, 255, nullptr, NOTnoParams, out, false);
    };
    return FMTprintPropertyTable(printer, read, ids, variant == 0 ? textStyleHeads : textPlatformHeads, false);
}

int FMTprintStyles(fmtprintobj& printer)
{
    tqappfile* library = printer.cls.library;
    if (!library)
        return 0;
    fldstyletable& table = STYLEtable(*library);
    int error = 0;
    for (int32_t row = 1; row <= table.styleCount() && error == 0; ++row) {
        const int32_t style = table.getStyleLong(row, STYLEcolNumber);
        error = FMTprintStyle(printer, style, 0);
        std::unique_ptr<qlist> variants = table.variantsOf(row);
        for (int32_t v = 1; variants && v <= variants->rowCount() && error == 0; ++v) {
            fldval* platform = variants->getColValRef(v, STYLEvarPlatform, false);
            if (platform)
                error = FMTprintStyle(printer, style, std::int16_t(platform->getLong()));
        }
    }
    return error;
}
