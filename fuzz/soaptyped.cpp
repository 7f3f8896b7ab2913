// Posted SOAP envelopes from outside, read as the server reads them for an operation's method:
// every parameter text checked against its XML Schema type, the lists and rows of complex types
// (one of them holding lists of itself) made into the lists the method gets, and those lists
// written back into a response as an answer would be. What the method gets must hold every row
// and nested list the envelope carried, every text must reach it as it was sent (whatever the
// encoding the envelope declared), and every response must read back as XML.
//
// Input: the request body.
#include <memory>
#include <string>

#include "core/strings.h"
#include "core/unicode.h"
#include "fuzz/harness.h"
#include "rows/qlist.h"
#include "server/soapxml.h"
#include "server/websvc.h"
#include "values/fldval.h"

namespace {

SRVwsservice shop()
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "shop";
    s.types = {{"person", {{"name", 21}, {"born", 23}}},
               {"item",
                {{"name", 21},
                 {"qty", 26},
                 {"price", 25},
                 {"ok", 22},
                 {"pic", 28},
                 {"parts", SRVwsList, "item"},
                 {"owner", SRVwsRow, "person"},
                 {"seq", 24}}}};
    s.operations = {
        {"order", {{"pItems", SRVwsList, "item"}, {"pWho", SRVwsRow, "person"}, {"pCount", 26}}, SRVwsList, "item"},
        {"echo", {{"text", 21}}, 21},
        {"stamp", {{"pDate", 23}, {"pNum", 25}, {"pFlag", 22}, {"pBin", 28}}, 23},
    };
    return s;
}

bool complex(int type) { return type == SRVwsList || type == SRVwsRow; }

// Whether the list the method got holds the rows (and, cell by cell, the nested lists) of the
// value the envelope carried. Below the nesting limit a value is read as empty on both sides.
bool sameShape(const SRVwsservice& s, int type, const std::string& typeName, const SRVwsvalue& sent, fldval& got,
               int depth)
{
    const SRVwstype* t = s.type(typeName);
    if (!t || depth >= SRVwsMaxNesting)
        return true;
    if (got.type() != fftList)
        return false;
    qlist* list = got.getList(false, true, false);
    if (!list)
        return false;
    // A row has its one row whether or not the envelope carried its element.
    const std::size_t rows = type == SRVwsRow ? std::min<std::size_t>(sent.rows.size(), 1) : sent.rows.size();
    const std::size_t have = std::size_t(list->rowCount());
    if (type == SRVwsRow ? have > 1 || have < rows : have != rows)
        return false;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < t->columns.size() && c < sent.rows[r].size(); ++c) {
            const SRVwsparam& column = t->columns[c];
            if (!complex(column.type))
                continue;
            fldval* cell = list->getColValRef(int32_t(r + 1), int32_t(c + 1), false);
            if (!cell || !sameShape(s, column.type, column.typeName, sent.rows[r][c], *cell, depth + 1))
                return false;
        }
    return true;
}

void readsBack(const std::string& envelope)
{
    SRVxmlnode root;
    FUZZcheck(SRVxmlRead(envelope.data(), envelope.size(), root).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    static const SRVwsservice s = shop();
    SRVsoapcall call;
    const std::string fault = SRVwsParseTyped(reinterpret_cast<const char*>(data), size, s, call);
    if (!fault.empty()) {
        readsBack(SRVsoapFault(fault.rfind("c:", 0) != 0, fault));
        return 0;
    }
    FUZZcheck(call.operation >= 0 && std::size_t(call.operation) < s.operations.size());
    const SRVwsoperation& op = s.operations[std::size_t(call.operation)];
    FUZZcheck(call.values.size() == op.parameters.size());
    std::unique_ptr<fldval[]> values(new fldval[call.values.size()]);
    SRVwsParameterValues(s, op, call.values, values.get());
    for (std::size_t i = 0; i < call.values.size(); ++i) {
        const SRVwsparam& p = op.parameters[i];
        if (complex(p.type))
            FUZZcheck(sameShape(s, p.type, p.typeName, call.values[i], values[i], 0));
        // A text reaches the method as it was sent: read back as UTF-8 it is the same text.
        if (p.type == 21) {
            const unsigned char* text = nullptr;
            std::int32_t n = 0;
            values[i].getCharData(STRtagInternal, text, n);
            CHRconvToOs utf8(true, text, n, STRtagInternal);
            FUZZcheck(std::string(reinterpret_cast<const char*>(utf8.dataPtr()), std::size_t(utf8.len())) ==
                      call.values[i].text);
        }
        // Each value answered back as the method's result of the parameter's type.
        SRVwsoperation back = op;
        back.returnType = p.type;
        back.returnTypeName = p.typeName;
        const SRVwsvalue result = SRVwsResultValue(s, back, values[i]);
        if (p.type == SRVwsList)
            FUZZcheck(result.rows.size() == call.values[i].rows.size());
        readsBack(SRVsoapBuildResponse(s, back, result, call.connectionId));
    }
    return 0;
}
