// The tests' data access module: it answers every message from a script and records every
// message it gets, so that a test can drive the host's side of the protocol and read back what
// the host sent, in order.
//
// The script is the file named by ZV_TESTDAM_SCRIPT (without it, "testdam-script.txt" in the
// current folder, as whole-program tests write it), read again on every call (a test may change
// it between calls); the record is appended to the file named by ZV_TESTDAM_LOG. A script line is
//     <code>[.<kind>] <answer> [key=value ...]        (# starts a comment)
// where <answer> is the status (or value) the module returns for that message code (message 25:
// for that kind). Without a line the answer is 0, and 4 for message 24. Keys:
//     context=<n>   write n into word 0 of the parameter block (the module's context)
//     text=<hex>    messages 25, 17 and 18: the bytes of the answer text
// Message 14 answers "T" and the host type.
//     describe=<n>  message 19: describe columns c1 to cn through the host's procedure
//     callback=<t>  messages 17 and 18: call the host back with type t (record: the 16-bit code=<n>),
//                   then with type 7, and record both answers
//     total=<n>     messages 29 and 32: the long value has n bytes ('a', 'b', ... repeating)
//     piece=<n>     message 32: the size of each piece handed to the host (default 7)
//     nofinal=1     message 32: never hand the piece with the end flag
//     overrun=1     message 29: claim one byte more than the host's buffer holds
//     typemap=1     message 21: ask the host for its type map at once (word 10 of the record)
//     escape=1      throw out of sqlmain, as a careless module written in C++ would
//     cols=<h>.<x>.<size>,...  message 27: a result of these columns (host type, transfer type,
//                   bytes per row); without it there is no result. rows=<n>: rows per block (5)
//     data=<row>;<row>...  message 5: the result's rows, cells separated by "|" ("~" is null);
//                   each fetch hands the next rows, as many as the block and the host's budget
//                   allow, and -5 once they are all gone
// Messages 26 and 4 record the statement text and each parameter (type, indicator, value; a
// long value is read back through the row set's procedure). Message 17 answers the keywords
// "lastprepared" and "lastcommand" with the text of the last message 26 and 18 (for programs,
// which see no record).
// A record line is "<code> <session name> ctx=<word 0>" with a few facts of the message after it.
//
// Each session context is an allocation that message 7 frees; message 22 frees what is left, so
// a host that forgets a message shows up as a leak. Nothing is thrown out of sqlmain.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sql/damproto.h"

namespace {

struct scriptLine {
    int32_t answer = 0;
    std::map<std::string, std::string> keys;
};

struct escapeRequest {};

struct sessionContext {
    int id = 0;
};

int introduced = 0;
int nextContext = 1;
std::set<sessionContext*> contexts;
int32_t servedColumn = -1, servedRow = -1, served = 0;  // message 29: how much of the cell went out
DAMrowSet result{};                 // message 27's answer
std::vector<DAMcolumn> resultColumns;
size_t fetched = 0;                 // rows of the script's data handed out since the last execute
std::string lastPrepared, lastCommand;  // what messages 26 and 18 brought last

std::map<std::string, scriptLine> readScript()
{
    std::map<std::string, scriptLine> script;
    const char* path = std::getenv("ZV_TESTDAM_SCRIPT");
    if (!path)
        path = "testdam-script.txt";
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return script;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line(buffer);
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string code;
        scriptLine entry;
        if (!(in >> code >> entry.answer))
            continue;
        std::string pair;
        while (in >> pair) {
            size_t eq = pair.find('=');
            if (eq != std::string::npos)
                entry.keys[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        script[code] = entry;
    }
    std::fclose(f);
    return script;
}

void record(const std::string& line)
{
    const char* path = std::getenv("ZV_TESTDAM_LOG");
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

long keyNumber(const scriptLine* line, const char* key, long otherwise)
{
    if (!line)
        return otherwise;
    auto it = line->keys.find(key);
    return it == line->keys.end() ? otherwise : std::strtol(it->second.c_str(), nullptr, 10);
}

std::string hexBytes(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

char cellByte(int32_t i) { return char('a' + i % 26); }

std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        out.push_back(part);
    return out;
}

// One parameter of message 4 as the record shows it.
std::string parameterText(DAMrowSet& set, int i)
{
    DAMcolumn& p = set.columns[i];
    std::ostringstream out;
    out << " p" << i + 1 << '=' << p.hostType << '/' << p.transferType << '/';
    if (p.indicators && *p.indicators == DAMindicatorNull)
        return out.str() + "null";
    if (p.longLengths && *p.longLengths > 0 && p.lengths) {  // long: pulled through the host's procedure
        std::string bytes;
        auto proc = reinterpret_cast<DAMhostBindDataFn>(set.procedure);
        char piece[5];
        for (int guard = 0; guard < 1000; ++guard) {
            int32_t n = sizeof piece;
            if (proc(i, 0, piece, &n, &p) != 0 || n <= 0)
                break;
            bytes.append(piece, size_t(n));
            if (n < int32_t(sizeof piece))
                break;
        }
        return out.str() + "long:" + bytes;
    }
    const char* d = static_cast<const char*>(p.data);
    int32_t n = p.lengths ? *p.lengths : 0;
    switch (p.transferType) {
    case DAMxferInt32: { int32_t v; std::memcpy(&v, d, 4); out << v; break; }
    case DAMxferDouble:
    case DAMxferNumber: { double v; std::memcpy(&v, d, 8); out << v; break; }
    case DAMxferUInt8: out << int(uint8_t(d[0])); break;
    default: out << '"' << std::string(d, size_t(n)) << '"'; break;
    }
    return out.str();
}

// Puts a cell's text into row r of a result column.
void putCell(DAMcolumn& c, int32_t r, const std::string& text)
{
    if (text == "~") {
        c.indicators[r] = DAMindicatorNull;
        c.lengths[r] = 0;
        return;
    }
    c.indicators[r] = 0;
    c.longLengths[r] = 0;
    char* d = static_cast<char*>(c.data) + int64_t(r) * c.elementSize;
    switch (c.transferType) {
    case DAMxferInt32: { int32_t v = int32_t(std::strtol(text.c_str(), nullptr, 10)); std::memcpy(d, &v, 4); c.lengths[r] = 4; break; }
    case DAMxferDouble: { double v = std::strtod(text.c_str(), nullptr); std::memcpy(d, &v, 8); c.lengths[r] = 8; break; }
    default: {
        size_t n = std::min(text.size(), size_t(c.elementSize));
        std::memcpy(d, text.data(), n);
        c.lengths[r] = int32_t(n);
        break;
    }
    }
}

int32_t answerMessage(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block)
{
    int code = int(message & 0xFF);
    std::map<std::string, scriptLine> script = readScript();
    const scriptLine* line = nullptr;
    std::string key = std::to_string(code);
    if (code == eDAMmsgGetServerInfo && block->argument)
        key += "." + std::to_string(reinterpret_cast<DAMserverInfoRecord*>(block->argument)->kind);
    if (auto it = script.find(key); it != script.end())
        line = &it->second;
    int32_t answer = line ? line->answer : code == eDAMmsgGetVersion ? DAM_INTERFACE_VERSION : 0;

    std::ostringstream log;
    log << code << ' ' << (block->sessionName ? block->sessionName : "(null)") << " ctx="
        << reinterpret_cast<intptr_t>(block->moduleContext);
    switch (code) {
    case eDAMmsgCreateSession: {
        log << (block->argument ? " shared" : " new");
        if (answer >= 0 && slot) {
            auto* c = new sessionContext{nextContext++};
            contexts.insert(c);
            *slot = c;
        }
        break;
    }
    case eDAMmsgDeleteSession:
        if (slot && *slot) {
            auto* c = static_cast<sessionContext*>(*slot);
            if (contexts.erase(c))
                delete c;
            *slot = nullptr;
        }
        break;
    case eDAMmsgLogon: {
        auto* r = reinterpret_cast<DAMlogonRecord*>(block->argument);
        log << " host=" << r->host << " user=" << r->user << " pwlen=" << std::strlen(r->password);
        break;
    }
    case eDAMmsgSetTransactionMode: log << " mode=" << block->argument; break;
    case eDAMmsgSetCallback: {
        auto* r = reinterpret_cast<DAMsetCallbackRecord*>(block->argument);
        log << " version=" << r->version[0] << '.' << r->version[1] << '.' << r->version[2] << '.' << r->version[3]
            << " file=" << r->fileName;
        if (answer >= 0)
            ++introduced;
        if (keyNumber(line, "typemap", 0)) {
            record(log.str());
            log.str("");
            r->typeMapProc();
        }
        break;
    }
    case eDAMmsgTerminate:
        if (introduced > 0 && --introduced == 0) {
            for (sessionContext* c : contexts)
                delete c;
            contexts.clear();
        }
        break;
    case eDAMmsgGetServerInfo: {
        auto* r = reinterpret_cast<DAMserverInfoRecord*>(block->argument);
        log << " kind=" << r->kind;
        if (line && line->keys.count("text")) {
            std::string text = hexBytes(line->keys.at("text"));
            std::snprintf(r->buffer, DAM_SERVER_INFO_SIZE, "%s", text.c_str());
        }
        break;
    }
    case eDAMmsgGetInfoRow:
    case eDAMmsgCommand: {
        auto* r = reinterpret_cast<DAMinfoRowRecord*>(block->argument);
        int32_t n = r->length ? *r->length : 0;
        std::string keyword(r->keyword ? r->keyword : "", size_t(n > 0 ? n : 0));
        log << " keyword=" << keyword;
        if (code == eDAMmsgCommand)
            lastCommand = keyword;
        if (code == eDAMmsgGetInfoRow && (keyword == "lastprepared" || keyword == "lastcommand")) {
            std::snprintf(r->answer, DAM_INFO_ANSWER_SIZE, "%s", (keyword == "lastcommand" ? lastCommand : lastPrepared).c_str());
            *r->length = int32_t(std::strlen(r->answer));
        } else if (line && line->keys.count("text")) {
            std::string text = hexBytes(line->keys.at("text"));
            std::snprintf(r->answer, DAM_INFO_ANSWER_SIZE, "%s", text.c_str());
            if (r->length)
                *r->length = int32_t(std::strlen(r->answer));
        }
        if (line && line->keys.count("callback")) {  // the host callback, asked inside this call
            DAMcbErrorCode code{int16_t(keyNumber(line, "code", 0))};
            int16_t status = block->callback(int32_t(keyNumber(line, "callback", 0)), &code);
            DAMcbErrorText text{};
            block->callback(eDAMcbErrorText, &text);
            log << " callback=" << status << " error=" << text.code << ":" << (text.text ? text.text : "");
        }
        break;
    }
    case eDAMmsgDescribe: {  // describe=<n>: columns c1 to cn through the host's procedure
        auto proc = reinterpret_cast<DAMhostDescribeRowFn>(block->argument);
        for (long i = 1; proc && i <= keyNumber(line, "describe", 0); ++i) {
            std::string name = "c" + std::to_string(i);
            DAMdescribeRecord d{name.c_str(), 0, uint32_t(10 * i), int32_t(i - 1), int16_t(i % 3 == 0 ? -1 : i % 2)};
            log << " row" << i << "=" << proc(int32_t(i), &d);
        }
        break;
    }
    case eDAMmsgGetTypeName: {  // "T" and the host type
        auto* r = reinterpret_cast<DAMtypeNameRecord*>(block->argument);
        std::snprintf(r->buffer, 256, "T%d", r->type ? int(r->type->type) : 0);
        log << " type=" << (r->type ? r->type->type : -1);
        break;
    }
    case eDAMmsgTypeMapEntry:
        log << " type=" << int(reinterpret_cast<DAMtypeMapRecord*>(block->argument)->entry->hostType);
        break;
    case eDAMmsgGetLongData: {
        auto* r = reinterpret_cast<DAMlongDataRecord*>(block->argument);
        log << " col=" << r->column << " row=" << r->row << " cap=" << r->length;
        if (r->column != servedColumn || r->row != servedRow)
            servedColumn = r->column, servedRow = r->row, served = 0;
        int32_t total = int32_t(keyNumber(line, "total", 0));
        int32_t capacity = r->length;
        int32_t n = total - served < capacity ? total - served : capacity;
        for (int32_t i = 0; i < n; ++i)
            static_cast<char*>(r->buffer)[i] = cellByte(served + i);
        served += n;
        r->length = keyNumber(line, "overrun", 0) ? r->length + 1 : n;
        if (n < capacity)  // the host stops after a short piece: the next request starts over
            servedColumn = servedRow = -1;
        break;
    }
    case eDAMmsgPrepare: {
        auto* r = reinterpret_cast<DAMprepareRecord*>(block->argument);
        lastPrepared = std::string(r->text, size_t(r->length > 0 ? r->length : 0));
        log << " text=" << lastPrepared;
        break;
    }
    case eDAMmsgExecute: {
        fetched = 0;
        if (auto* set = reinterpret_cast<DAMrowSet*>(block->argument))
            for (int i = 0; i < set->columnCount; ++i)
                log << parameterText(*set, i);
        break;
    }
    case eDAMmsgGetResultInfo: {
        auto* r = reinterpret_cast<DAMresultsRecord*>(block->argument);
        r->rowSet = nullptr;
        if (line && line->keys.count("cols")) {
            resultColumns.clear();
            for (const std::string& col : split(line->keys.at("cols"), ',')) {
                std::vector<std::string> f = split(col, '.');
                DAMcolumn c{};
                c.hostType = int16_t(std::atoi(f[0].c_str()));
                c.transferType = int16_t(f.size() > 1 ? std::atoi(f[1].c_str()) : 1);
                c.elementSize = f.size() > 2 ? std::atoi(f[2].c_str()) : 8;
                resultColumns.push_back(c);
            }
            result = DAMrowSet{};
            result.columnCount = int16_t(resultColumns.size());
            result.rowsPerBatch = int32_t(keyNumber(line, "rows", 5));
            result.columns = resultColumns.data();
            r->rowSet = &result;
        }
        log << " cols=" << (r->rowSet ? result.columnCount : -1);
        break;
    }
    case eDAMmsgFetch: {
        auto* r = reinterpret_cast<DAMfetchRecord*>(block->argument);
        log << " max=" << r->maxRows;
        std::vector<std::string> rows;
        if (line && line->keys.count("data"))
            rows = split(line->keys.at("data"), ';');
        if (line && line->keys.count("data") && fetched >= rows.size()) {
            answer = DAMstatusNoResultSet;
            break;
        }
        int32_t n = 0;
        while (fetched < rows.size() && n < result.rowsPerBatch && n < r->maxRows) {
            std::vector<std::string> cells = split(rows[fetched], '|');
            for (int k = 0; k < result.columnCount && size_t(k) < cells.size(); ++k)
                putCell(result.columns[k], n, cells[size_t(k)]);
            ++n;
            ++fetched;
        }
        result.rowsHeld = n;
        log << " rows=" << n;
        break;
    }
    case eDAMmsgGetLongDataByProc: {
        auto* r = reinterpret_cast<DAMlongDataProcRecord*>(block->argument);
        log << " col=" << r->column << " row=" << r->row;
        int32_t total = int32_t(keyNumber(line, "total", 0));
        int32_t piece = int32_t(keyNumber(line, "piece", 7));
        std::string cell;
        for (int32_t i = 0; i < total; ++i)
            cell += cellByte(i);
        int32_t at = 0;
        while (at < total) {
            int32_t n = total - at < piece ? total - at : piece;
            r->proc(cell.data() + at, n, 0);
            at += n;
        }
        if (!keyNumber(line, "nofinal", 0))
            r->proc(nullptr, 0, 1);
        break;
    }
    default: break;
    }
    if (!log.str().empty())
        record(log.str());
    if (keyNumber(line, "escape", 0))
        throw escapeRequest{};
    if (line && line->keys.count("context"))
        block->moduleContext = reinterpret_cast<void*>(intptr_t(keyNumber(line, "context", 0)));
    return answer;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t sqlmain(uint32_t message, DAMsessionSlot* slot,
                                                                   DAMparamBlock* block, intptr_t, intptr_t)
{
    try {
        return answerMessage(message, slot, block);
    } catch (escapeRequest&) {
        throw;
    } catch (...) {
        return DAMstatusModuleError;
    }
}
