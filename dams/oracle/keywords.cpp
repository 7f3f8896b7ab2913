// Type names, information rows and keyword commands of the OCI modules: what the host asks
// outside statement execution. None of them calls the server.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// Longest keyword text that DAMgetInfoRow accepts; a longer one fails before the record is
// changed. commandMax does the same for DAMcommand, whose text also holds the arguments.
constexpr int32_t infoKeywordMax = 24;
constexpr int32_t commandMax = 49;
constexpr int32_t defaultDateError = 30000;
// The low five bits of a subtype hold the decimal places and the next bit selects the shorter
// number form. For a number, 0x22 means 2 places in short form, which gives "NUMBER(10,2)".
constexpr int placesMask = 0x1F;
constexpr int shortFormFlag = 0x20;

// Cuts the text to leave room for the terminator and reports the copied length without it. The
// answer buffer must hold DAM_INFO_ANSWER_SIZE bytes.
void reply(DAMinfoRowRecord* r, const std::string& text)
{
    size_t n = std::min<size_t>(text.size(), DAM_INFO_ANSWER_SIZE - 1);
    std::memcpy(r->answer, text.data(), n);
    r->answer[n] = 0;
    *r->length = int32_t(n);
}

// Reads a word (letters and digits, upper-cased) after skipping spaces.
std::string word(const std::string& text, size_t& i)
{
    // i is left on the first character that is not part of the word, so a caller can test the
    // delimiter or read on. The result is empty when no letter or digit follows the spaces.
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string w;
    // The cast matters because isalnum and toupper are undefined for negative char values, which
    // accented letters can have.
    while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])))
        w += char(std::toupper(static_cast<unsigned char>(text[i++])));
    return w;
}

// One part of DEFAULTDATE; false with the message in failure when it fails (an empty message
// when the text is not a number).
bool applyDatePart(DAMconnection& conn, const std::string& part, std::string& failure)
{
    std::string code;
    size_t i = 0;
    while (i < part.size() && std::isalpha(static_cast<unsigned char>(part[i])))
        code += char(std::toupper(static_cast<unsigned char>(part[i++])));
    // Rejects longer codes here; an unlisted single letter, or no letter at all, falls through the
    // table to the same message at the end.
    if (code.size() > 1 && code != "MI") {
        failure = "Parameter invalid must be one of C,c,Y,y,M,m,D,d,H,h,MI,Mi,S,s";
        return false;
    }
    // A code without a value resets its slot to 0. That differs from an explicit zero where an
    // offset is added: "H" stores 0, while "H0" stores 1.
    bool given = i < part.size();
    int value = 0;
    if (given) {
        const char* start = part.c_str() + i;
        char* end = nullptr;
        long v = std::strtol(start, &end, 10);
        if (end == start) {
            failure.clear();
            return false;
        }
        value = int(v);
    }
    // One row for each code: its slot in defaultDate, the accepted range, and the offset that
    // turns the value into an Oracle DATE byte. "C19" stores 119 in slot 0, and "MI30" stores 31
    // in slot 5.
    struct range {
        const char* code;
        int slot, low, high, add;
        const char* message;
    };
    static const range ranges[] = {
        {"C", 0, 0, 99, 100, "Century value invalid must be between 0 and 99"},
        {"Y", 1, 0, 99, 100, "Year value invalid must be between 0 and 99"},
        {"M", 2, 0, 12, 0, "Month value invalid must be between 0 and 12"},
        {"D", 3, 0, 31, 0, "Day value invalid must be between 0 and 31"},
        {"H", 4, 0, 23, 1, "Hour value invalid must be between 0 and 23"},
        {"MI", 5, 0, 59, 1, "Minute value invalid must be between 0 and 59"},
        {"S", 6, 0, 59, 1, "Second value invalid must be between 0 and 59"},
    };
    for (const range& r : ranges) {
        if (code != r.code)
            continue;
        if (!given) {
            conn.defaultDate[r.slot] = 0;
            return true;
        }
        if (value < r.low || value > r.high) {
            failure = r.message;
            return false;
        }
        conn.defaultDate[r.slot] = uint8_t(value + r.add);
        return true;
    }
    failure = "Parameter invalid must be one of C,c,Y,y,M,m,D,d,H,h,MI,Mi,S,s";
    return false;
}

}  // namespace

// An incomplete record is answered with success and nothing is written. The name depends on the
// dialect, the length limit and, for long text and binary data, on the interface the module is
// built for. A host type without a case of its own gets the binary type.
int32_t DAMgetTypeName(DAMcursor& c, const DAMtypeNameRecord* r)
{
    if (!r || !r->type || !r->buffer)
        return statusOk;
    const DAMconnection& conn = *c.connection;
    const bool seven = conn.dbVersion == dialectOracle7;
    const int32_t limit = limitOf(conn);
    const int places = r->type->subtype & placesMask;
    const bool shortForm = (r->type->subtype & shortFormFlag) != 0;
    std::string text;
    switch (r->type->type) {
    case hostChar:
        if (r->type->length > limit)
#ifdef OCIDAM7
            text = "LONG";
#else
            text = "CLOB";
#endif
        else
            text = std::string(seven ? "VARCHAR2(" : "VARCHAR(") + std::to_string(r->type->length) + ")";
        break;
    case hostBool: text = seven ? "VARCHAR2(3)" : "VARCHAR(5)"; break;
    case hostDate: text = "DATE"; break;
    case hostSequence: text = "NUMBER(11,0)"; break;
    case hostNumber:
        text = places == floatingScale ? "FLOAT"
                                       : std::string(shortForm ? "NUMBER(10," : "NUMBER(16,") + std::to_string(places) + ")";
        break;
    case hostInteger: text = shortForm ? "NUMBER(3,0)" : "NUMBER(11,0)"; break;
    default:
#ifdef OCIDAM7
        text = "LONG RAW";
#else
        text = "BLOB";
#endif
        break;
    }
    // The caller's buffer must hold 256 bytes.
    std::snprintf(r->buffer, 256, "%s", text.c_str());
    return statusOk;
}

// length works both ways: the keyword's length coming in, the answer's length going out. An
// unknown keyword fails with an empty answer.
int32_t DAMgetInfoRow(DAMcursor& c, DAMinfoRowRecord* r)
{
    if (!r || !r->length || !r->keyword || *r->length > infoKeywordMax)
        return statusFailed;
    // The keyword must be copied before length is reset. It is taken by its length, so it needs no
    // terminator, and a negative length counts as empty.
    std::string text(r->keyword, size_t(std::max(*r->length, 0)));
    *r->length = 0;
    r->answer[0] = 0;
    std::string keyword;
    for (char ch : text) {
        if (ch == ' ' || ch == ',' || ch == 0)
            break;
        keyword += char(std::toupper(static_cast<unsigned char>(ch)));
    }
    const DAMconnection& conn = *c.connection;
    if (keyword == "VERSION")
        reply(r, versionText);
    else if (keyword == "VENDORAPI")
        reply(r, vendorApiText);
    else if (keyword == "GETDESCRIBETABLES")
        reply(r, c.describeTables == describeAll ? "ALL" : "USER");
    else if (keyword == "GETSQLSENT")
        reply(r, c.sentText);
    else if (keyword == "GETTRANSACTIONMODE")
        reply(r, conn.transactionMode == modeAutomatic ? "AUTOMATIC"
                 : conn.transactionMode == modeGeneric ? "GENERIC"
                                                       : "SERVER");
    else if (keyword == "GETBATCHSIZE") {
        // The batch size is handed back through the cursor's error fields, not the answer, whose
        // length stays 0.
        c.errorCode = c.batchSize;
        c.errorText = "Batch size";
    } else if (keyword == "GETPLSQLARRAYSIZE")
        reply(r, std::to_string(c.plsqlArraySize));
    else if (keyword == "WARNCODE")
        reply(r, std::to_string(c.warningCode));
    else if (keyword == "WARNTEXT")
        reply(r, c.warningText);
    else
        return statusFailed;
    return statusOk;
}

// Expects "<COMMAND> arguments" in any letter case, with length used both ways as in
// DAMgetInfoRow. Settings go to the connection or the cursor, and a refused argument usually
// leaves its reason in the answer.
int32_t DAMcommand(DAMcursor& c, DAMinfoRowRecord* r)
{
    if (!r || !r->length || !r->keyword || *r->length > commandMax)
        return statusFailed;
    std::string text(r->keyword, size_t(std::max(*r->length, 0)));
    *r->length = 0;
    r->answer[0] = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i >= text.size() || text[i] != '<')
        return statusFailed;
    ++i;
    std::string command = word(text, i);
    if (i >= text.size() || text[i] != '>')
        return statusFailed;
    ++i;
    DAMconnection& conn = *c.connection;
    if (command == "DBVERSION") {
        std::string v = word(text, i);
        if (v == "ORACLE5")
            conn.dbVersion = dialectOracle5;
        else if (v == "ORACLE6")
            conn.dbVersion = dialectOracle6;
        else if (v == "ORACLE7") {
            conn.dbVersion = dialectOracle7;
            // Looks ahead with a copy of the position, so i moves on just when the word is DB2.
            // "ORACLE7 DB2 SIM" selects the gateway dialect and sets its flag; plain "ORACLE7"
            // keeps the Oracle 7 dialect.
            size_t k = i;
            if (word(text, k) == "DB2") {
                conn.dbVersion = dialectGateway;
                i = k;
                if (word(text, k) == "SIM")
                    conn.dbFlags |= gatewaySimFlag;
            }
        } else {
            reply(r, "Unsupported Oracle version");
            return statusFailed;
        }
        return statusOk;
    }
    if (command == "DESCRIBETABLES") {
        std::string v = word(text, i);
        if (v == "ALL")
            c.describeTables = describeAll;
        else if (v == "USER")
            c.describeTables = describeUser;
        return statusOk;
    }
    if (command == "NULLASEMPTY") {
        // The date exception is dropped first, so a plain ON covers dates again.
        conn.nullAsEmptyExceptDate = 0;
        std::string v = word(text, i);
        if (v == "ON")
            conn.nullAsEmpty = 1;
        else if (v == "OFF")
            conn.nullAsEmpty = 0;
        else if (v == "EXCEPT") {
            conn.nullAsEmpty = 1;
            if (word(text, i) == "DATE")
                conn.nullAsEmptyExceptDate = 1;
        } else {
            reply(r, "Invalid parameter");
            return statusFailed;
        }
        return statusOk;
    }
    if (command == "TRAILINGSPACES") {
        std::string v = word(text, i);
        if (v == "ON")
            conn.trailingSpaces = 1;
        else if (v == "OFF")
            conn.trailingSpaces = 0;
        else {
            reply(r, "Invalid parameter");
            return statusFailed;
        }
        return statusOk;
    }
    // Parts are applied one after another, as in "C19,Y98,M1", and a failing part leaves the
    // earlier ones in effect. A comma is what ends a part; empty parts are skipped.
    if (command == "DEFAULTDATE") {
        std::string rest = trimText(text.substr(i));
        size_t k = 0;
        while (k < rest.size()) {
            while (k < rest.size() && (rest[k] == ',' || rest[k] == ' '))
                ++k;
            if (k >= rest.size())
                break;
            size_t e = rest.find(',', k);
            std::string part = trimText(rest.substr(k, e == std::string::npos ? std::string::npos : e - k));
            k = e == std::string::npos ? rest.size() : e;
            std::string failure;
            if (!applyDatePart(conn, part, failure)) {
                // An empty message means the value was not a number: the command then fails
                // without a reply or an error code.
                if (!failure.empty()) {
                    reply(r, failure);
                    c.errorCode = defaultDateError;
                    c.errorText = failure;
                }
                return statusFailed;
            }
        }
        return statusOk;
    }
    // Sets the byte budget that addHostVar divides by the value size when a list has no explicit
    // array size. The command succeeds when its argument starts with a digit.
    if (command == "PLSQLARRAYSIZE") {
        std::string v = word(text, i);
        c.plsqlArraySize = std::atoi(v.c_str());
        bool digits = !v.empty() && std::isdigit(static_cast<unsigned char>(v[0]));
        return digits ? statusOk : statusFailed;
    }
    reply(r, "Unsupported keyword for Oracle");
    return statusFailed;
}

}  // namespace oci
