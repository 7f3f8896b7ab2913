// The SQL context table and the window extension table.
//
// The SQL slots serve the object data access module through the component interface; each takes
// the global lock for the call (slot 10's codes 18 and 19 let a component keep it across calls
// and give it back). The window extension table is two-way: the host fills slots 0 and 2, an
// extension of the host fills the others, which the host calls only when they are set.
#include <cstring>
#include <string>

#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/thread.h"
#include "calc/tokens.h"
#include "external/cbguard.h"
#include "external/extnums.h"
#include "external/javahooks.h"
#include "platform/wnd.h"
#include "platform/shell.h"
#include "sql/componentsql.h"
#include "sql/sqltokens.h"
#include "values/fldval.h"

namespace {

using cbslot::lax;
using cbslot::strict;

// The SQL text (the statement's collected text when empty) with each bind reference replaced by
// the placeholder, into result; the bind array gets the references.
int32_t prepareBindText(const RECREF& ctx, fldval* sql, const strxxx* placeholder, fldval& result,
                        SQLbindArray& binds)
{
    qlockGuard lock;
    handle tokens;
    const uint8_t* tokenBytes = nullptr;
    int32_t tokenLength = 0;
    if (sql && !sql->isEmpty()) {
        fldval copy;
        copy.assign(*sql);
        copy.makeOwnCopy();
        const unsigned char* data = nullptr;
        int32_t n = 0;
        copy.getCharData(STRtagInternal, data, n);
        tokbuf out{&tokens, 0};
        int e = SQLTOKtokenizeText(ctx, data, n, out);
        copy.freeData();
        if (e)
            return e;
        tokenBytes = out.data();
        tokenLength = out.length();
    } else {
        const SQLtextCollector* collected = SQLSVCthreadCollectorIfAny();
        if (!collected || collected->text().empty())
            return SQLSVCerrNoStatement;
    }
    std::string mark = placeholder ? std::string(reinterpret_cast<const char*>(placeholder->chars()),
                                                 size_t(placeholder->length()))
                                   : std::string();
    SQLSVCfreeBinds(binds, true);
    std::string text;
    int e = SQLSVCbuildText(ctx, tokenBytes, tokenLength, mark.c_str(), text, binds);
    if (e)
        return e;
    result.setCharData(STRtagInternal, text.data(), int32_t(text.size()), FVALdefaultSubtype);
    return 0;
}

void freeBinds(SQLbindArray& binds, uint8_t freeValues)
{
    qlockGuard lock;
    SQLSVCfreeBinds(binds, freeValues);
}

int32_t readBinds(void*, SQLbindArray& binds)
{
    qlockGuard lock;
    return SQLSVCreadBinds(binds, nullptr, 0);
}

void typeName(int32_t type, int32_t subtype, int32_t length, strxxx& out)
{
    qlockGuard lock;
    SQLSVCtypeText(type, subtype, length, out);
}

// Converts between two character sets into out (at most capacity bytes).
uint8_t convertChars(int32_t from, int32_t to, const void* data, int32_t length, unsigned char* out,
                     int32_t capacity)
{
    if (length < 0 || (!data && length > 0) || !out || capacity < length)
        return 0;
    qlockGuard lock;
    CHRSETscratch scratch;
    unsigned char* converted = nullptr;
    int32_t n = 0;
    if (!CHRSETconvert(from, data, length, to, converted, n, scratch, false) || n > capacity)
        return 0;
    if (n > 0)
        std::memcpy(out, converted, size_t(n));
    return 1;
}

void columnText(void*, void*, strxxx* text)
{
    if (text)
        text->setLength(0);
}

uint8_t loggedOn(void* session, const strxxx& name, const strxxx& server, const strxxx& user,
                 const strxxx& database)
{
    qlockGuard lock;
    return SQLSVCregisterSession(session, server, user, database, name);
}

void loggedOff(const strxxx& name)
{
    qlockGuard lock;
    SQLSVCunregisterSession(name);
}

SQLbindEntry* newBinds(void*, SQLbindArray& binds, int32_t count)
{
    if (count < 0 || count > 65535)
        return nullptr;
    qlockGuard lock;
    SQLSVCnewBinds(binds, count);
    return binds.entries.empty() ? nullptr : binds.entries.data();
}

int32_t writeBinds(SQLbindArray& binds)
{
    qlockGuard lock;
    return SQLSVCwriteBinds(binds);
}

int32_t serviceRequest(int32_t code, str15& session, void* record) { return SQLSVCcallback(code, session, record); }

// clang-format off
const cbslot::entry sqlEntries[] = {
    {0, lax<prepareBindText>()}, {1, strict<freeBinds>()}, {2, lax<readBinds>()}, {3, strict<typeName>()},
    {4, lax<convertChars>()}, {5, lax<columnText>()}, {6, lax<loggedOn>()}, {7, strict<loggedOff>()},
    {8, lax<newBinds>()}, {9, strict<writeBinds>()}, {10, lax<serviceRequest>()},
};
// clang-format on

// ---- window extension: the Java machine's hooks (javahooks.h) -----------------------------------------

const cbslot::entry extensionEntries[] = {{0, strict<JAVAenvironment>()}, {2, strict<JAVAframeMessage>()}};

}  // namespace

void CALLBACKfillSql(ECOslot* table) { CALLBACKfill(table, ECOtableSqlSlots, sqlEntries, int(std::size(sqlEntries))); }

void CALLBACKfillWindowExt(ECOslot* table)
{
    JAVAsetHooks(table);
    CALLBACKfill(table, ECOtableWindowExtSlots, extensionEntries, int(std::size(extensionEntries)));
}
