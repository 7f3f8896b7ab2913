// A small host for talking to the CLI module directly: it loads the built library, sends
// messages as the program does, gives parameters in row sets, allocates result buffers after
// message 27 and reads the fetched rows back as text. The tests and the benchmark use it.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dams/cli/hostservices.h"
#include "sql/damproto.h"

namespace damhost {

// The long parameter values the reader hands over, by their parameter record.
struct longSource {
    // bytes holds the whole value, at is how much of it has been handed over, and calls counts the
    // reads so a test can check how the module pulled it.
    std::string bytes;
    size_t at = 0;
    int calls = 0;
};
// The reader callback gets only the parameter record, no object of ours, so values are found by
// that record's address in one map for the whole program. A static in an inline function is the
// same map in every source file that includes this header.
inline std::map<const DAMcolumn*, longSource>& longSources()
{
    static std::map<const DAMcolumn*, longSource> m;
    return m;
}
// length is the room in buffer on entry and the bytes delivered on return. A 10-byte value read
// with room for 4 gives 4, 4, 2 and then 0, each with status 0, so the end shows as a short or
// empty piece. An unregistered record gives -1. at is never rewound, so one registration delivers
// its value once.
inline int16_t readLong(int32_t, int32_t, void* buffer, int32_t* length, DAMcolumn* record)
{
    auto it = longSources().find(record);
    if (it == longSources().end() || !length)
        return -1;
    longSource& s = it->second;
    ++s.calls;
    size_t n = std::min(size_t(*length), s.bytes.size() - s.at);
    std::memcpy(buffer, s.bytes.data() + s.at, n);
    s.at += n;
    *length = int32_t(n);
    return 0;
}

// Parameters of one execution.
class parameters {
public:
    // reserve must cover the number of parameters to be added. The keys in longSources are
    // addresses inside columns_, and growth beyond the reserve would move the records away from
    // their keys.
    explicit parameters(size_t reserve = 16)
    {
        columns_.reserve(reserve);
        lengths_.reserve(reserve);
        longs_.reserve(reserve);
        indicators_.reserve(reserve);
        buffers_.reserve(reserve);
    }
    ~parameters()
    {
        // The entries go with the records, since a later object may get the same addresses and
        // would otherwise find old values under them.
        for (DAMcolumn& c : columns_)
            longSources().erase(&c);
    }
    // Characters; longPiece above 0 sends them as long data in pieces of that size.
    parameters& text(const std::string& s, int32_t longPiece = 0, int32_t element = -1)
    {
        // Without element the slot is as wide as the text: "abc" gives an element size of 3. A
        // larger element leaves the rest of the slot zero.
        DAMcolumn& c = add(21, DAMxferChars, element < 0 ? int32_t(s.size()) : element, s);
        if (longPiece > 0) {
            longs_.back() = longPiece;
            longSources()[&c] = longSource{s, 0, 0};
        }
        return *this;
    }
    parameters& binary(const std::string& s, int32_t longPiece)
    {
        // The slot itself stays empty. The length record states the full size, while the bytes are
        // reachable only through readLong.
        DAMcolumn& c = add(28, DAMxferBytes, 4, s.substr(0, 0));
        lengths_.back() = int32_t(s.size());
        longs_.back() = longPiece;
        longSources()[&c] = longSource{s, 0, 0};
        return *this;
    }
    // The 8 bytes of the double are followed by two zero bytes to fill the 10-byte element.
    parameters& number(double v) { return add(25, DAMxferNumber, 10, bytesOf(v) + std::string(2, '\0')), *this; }
    parameters& integer(int32_t v) { return add(26, DAMxferInt32, 4, bytesOf(v)), *this; }
    parameters& boolean(bool v) { return add(22, DAMxferUInt8, 1, std::string(1, char(v ? 1 : 0))), *this; }
    parameters& stamp(const DAMdateStamp& s, int16_t transfer = DAMxferDateTime)
    {
        return add(23, transfer, 12, bytesOf(s)), *this;
    }
    parameters& null(int16_t hostType = 21)
    {
        add(hostType, hostType == 21 ? DAMxferChars : DAMxferNumber, 8, "");
        // The indicator alone marks the null; the slot keeps its zeros and a length of 0.
        indicators_.back() = -1;
        return *this;
    }
    // Pointers are wired here and not in add(), because later additions may still move the vectors
    // and the strings in them. Call it after the last parameter. The result belongs to this object
    // and must not outlive it.
    DAMrowSet* set()
    {
        for (size_t i = 0; i < columns_.size(); ++i) {
            columns_[i].lengths = &lengths_[i];
            columns_[i].longLengths = &longs_[i];
            columns_[i].indicators = &indicators_[i];
            columns_[i].data = buffers_[i].data();
        }
        set_ = DAMrowSet{int16_t(columns_.size()), 1, 1, 0, reinterpret_cast<void*>(&readLong), columns_.data()};
        return &set_;
    }
    // i counts from 0, although bind numbers count from 1. For a parameter that isn't long this
    // creates an empty entry, which the destructor removes again.
    const longSource& source(size_t i) { return longSources()[&columns_[i]]; }

private:
    template <typename T>
    static std::string bytesOf(const T& v)
    {
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }
    DAMcolumn& add(int16_t hostType, int16_t transfer, int32_t element, const std::string& bytes)
    {
        DAMcolumn c{};
        c.hostType = hostType;
        c.transferType = transfer;
        c.elementSize = element;
        // Taken before the push, so the first parameter gets number 1.
        c.bindNumber = int16_t(columns_.size() + 1);
        columns_.push_back(c);
        lengths_.push_back(int32_t(bytes.size()));
        longs_.push_back(0);
        indicators_.push_back(0);
        std::string b = bytes;
        // The buffer covers the larger of value and element, plus 4 zero bytes: 3 characters in an
        // element of 8 take 12 bytes.
        b.resize(std::max<size_t>(b.size(), size_t(std::max(element, 0))) + 4, '\0');
        buffers_.push_back(b);
        return columns_.back();
    }
    std::vector<DAMcolumn> columns_;
    std::vector<int32_t> lengths_, longs_;
    std::vector<int16_t> indicators_;
    std::vector<std::string> buffers_;
    DAMrowSet set_{};
};

using row = std::vector<std::string>;

// The module, loaded once per host; sessions are slots of its cursors.
class host {
public:
    struct session {
        DAMsessionSlot slot = nullptr;
        std::string name;
    };

    explicit host(const char* path, CLIhostServiceFn services = nullptr, DAMhostTypeMapFn typeMap = nullptr)
    {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a message. On
        // failure entry_ stays null, introduce() sends nothing and ready() is false.
        library_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (library_)
            entry_ = reinterpret_cast<DAMentryProc>(dlsym(library_, DAM_ENTRY_NAME));
        introduce(services, typeMap);
    }
    // Over an entry linked into the program.
    explicit host(DAMentryProc entry, CLIhostServiceFn services = nullptr, DAMhostTypeMapFn typeMap = nullptr)
        : entry_(entry)
    {
        introduce(services, typeMap);
    }
    void introduce(CLIhostServiceFn services, DAMhostTypeMapFn typeMap)
    {
        if (entry_) {
            DAMsetCallbackRecord r{};
            r.hostValueProc = reinterpret_cast<void*>(services);
            r.typeMapProc = typeMap;
            introduced_ = send(nullptr, eDAMmsgSetCallback, intptr_t(&r)) == 0;
        }
    }
    ~host()
    {
        // Order matters: sessions are deleted while the module still runs, then it is terminated,
        // and only then is the library holding entry_ unloaded.
        for (auto& s : sessions_)
            if (s->slot)
                send(s.get(), eDAMmsgDeleteSession, 0);
        if (entry_)
            send(nullptr, eDAMmsgTerminate, 0);
        if (library_)
            dlclose(library_);
    }
    bool ready() const { return introduced_; }

    // The entry is called without a check, so ready() should hold first. The module gets the
    // address of the slot and can fill it in. Its context comes back in the block and is kept only
    // on status 0, to be passed with every later message whatever the session.
    int32_t send(session* s, int code, intptr_t argument)
    {
        DAMparamBlock block{context_, s ? s->name.c_str() : "", argument, nullptr};
        int32_t r = entry_(uint32_t(code), s ? &s->slot : nullptr, &block, 0, 0);
        if (r == 0)
            context_ = block.moduleContext;
        return r;
    }
    template <typename T>
    int32_t send(session* s, int code, T* record)
    {
        return send(s, code, reinterpret_cast<intptr_t>(record));
    }

    // A new session: its own connection, or a further cursor on another's.
    session* open(const std::string& name, session* sharing = nullptr)
    {
        // Held by pointer, so a session keeps its address when the vector grows. One that fails to
        // open stays in the list, and the destructor skips it if its slot is still null.
        sessions_.push_back(std::make_unique<session>());
        session* s = sessions_.back().get();
        s->name = name;
        if (send(s, eDAMmsgCreateSession, sharing ? intptr_t(sharing->slot) : 0) != 0)
            return nullptr;
        return s;
    }
    int32_t close(session* s)
    {
        int32_t r = send(s, eDAMmsgDeleteSession, 0);
        // Cleared whatever the status, so the destructor doesn't delete the session a second time.
        s->slot = nullptr;
        return r;
    }
    int32_t logon(session* s, const char* source, const char* user, const char* password)
    {
        DAMlogonRecord r{source, user, password, nullptr};
        return send(s, eDAMmsgLogon, &r);
    }
    // Each call replaces the record, which ends any reference returned earlier; error() copies the
    // text out.
    DAMstatusRecord& status(session* s)
    {
        status_ = std::make_unique<DAMstatusRecord>();
        send(s, eDAMmsgGetError, status_.get());
        return *status_;
    }
    std::string error(session* s) { return status(s).errorText; }

    int32_t prepare(session* s, const std::string& text)
    {
        // The length travels as int16_t, which limits a statement to 32767 bytes.
        DAMprepareRecord r{text.c_str(), int16_t(text.size()), 0, nullptr};
        return send(s, eDAMmsgPrepare, &r);
    }
    int32_t execute(session* s, DAMrowSet* set = nullptr) { return send(s, eDAMmsgExecute, intptr_t(set)); }
    int32_t run(session* s, const std::string& text, DAMrowSet* set = nullptr)
    {
        int32_t r = prepare(s, text);
        return r ? r : execute(s, set);
    }

    // Message 27 and the buffers the host gives its columns; the row set, or null.
    DAMrowSet* results(session* s, int32_t* status = nullptr)
    {
        DAMresultsRecord r{nullptr, nullptr, 1};
        int32_t e = send(s, eDAMmsgGetResultInfo, &r);
        if (status)
            *status = e;
        if (e || !r.rowSet)
            return nullptr;
        buffers_.clear();
        DAMrowSet* set = r.rowSet;
        auto buffer = [this](size_t n) {
            buffers_.push_back(std::make_unique<char[]>(n + 1));
            std::memset(buffers_.back().get(), 0, n + 1);
            return buffers_.back().get();
        };
        for (int i = 0; i < set->columnCount; ++i) {
            DAMcolumn& c = set->columns[i];
            size_t rows = size_t(set->rowsPerBatch);
            // One block per column for the whole batch: 10 rows of 20 bytes take 200 bytes of
            // data, 40 of lengths, 20 of indicators and 40 of long lengths, each with a spare zero
            // byte.
            c.data = buffer(rows * size_t(c.elementSize));
            c.lengths = reinterpret_cast<int32_t*>(buffer(rows * 4));
            c.indicators = reinterpret_cast<int16_t*>(buffer(rows * 2));
            c.longLengths = reinterpret_cast<int32_t*>(buffer(rows * 4));
        }
        return set;
    }
    int32_t fetch(session* s, int16_t direction = 0, void* columnProc = nullptr)
    {
        DAMfetchRecord r{1, direction, columnProc};
        return send(s, eDAMmsgFetch, &r);
    }
    // One cell of the fetched block as text: "(null)" for a null, numbers in %.15g, dates as
    // "Y-M-D H:N:S.hh flags", long values pulled with message 29.
    std::string cell(session* s, DAMrowSet* set, int column, int32_t row = 0)
    {
        DAMcolumn& c = set->columns[column];
        // The indicator comes first, as the other fields are only read for a row that holds a
        // value.
        if (c.indicators[row] == -1)
            return "(null)";
        if (c.indicators[row] == -2)
            return "(delivered)";
        if (c.longLengths[row] > 0) {
            std::string out;
            std::vector<char> piece(size_t(c.longLengths[row]));
            // Reads on until a piece comes back short. With pieces of 4, a 10-byte value arrives
            // as 4, 4, 2; an 8-byte value needs a third read that returns 0.
            for (;;) {
                DAMlongDataRecord r{int16_t(column), row, piece.data(), int32_t(piece.size()), &c};
                if (send(s, eDAMmsgGetLongData, &r) != 0)
                    return "(long data refused)";
                out.append(piece.data(), size_t(r.length));
                if (r.length != int32_t(piece.size()))
                    return out;
            }
        }
        // Rows lie elementSize apart, so row 3 of a 12-byte column starts at byte 36. Values are
        // copied out with memcpy because a row's start need not be aligned for its type.
        const char* p = static_cast<const char*>(c.data) + int64_t(row) * c.elementSize;
        char text[64];
        switch (c.transferType) {
        case DAMxferChars:
        // Uses the row's length and not a terminator, so zero bytes inside the value are kept.
        case DAMxferBytes: return std::string(p, size_t(c.lengths[row]));
        case DAMxferInt8: return std::to_string(int(int8_t(p[0])));
        case DAMxferUInt8: return std::to_string(int(uint8_t(p[0])));
        case DAMxferInt16: { int16_t v; std::memcpy(&v, p, 2); return std::to_string(v); }
        case DAMxferInt32: { int32_t v; std::memcpy(&v, p, 4); return std::to_string(v); }
        // The "#" tells this transfer type apart from a plain 32-bit integer in the text.
        case DAMxferTextNumber: { int32_t v; std::memcpy(&v, p, 4); return "#" + std::to_string(v); }
        case DAMxferFloat: { float v; std::memcpy(&v, p, 4); std::snprintf(text, sizeof text, "%.7g", v); return text; }
        case DAMxferDouble: { double v; std::memcpy(&v, p, 8); std::snprintf(text, sizeof text, "%.15g", v); return text; }
        case DAMxferDateTime: {
            DAMdateStamp d;
            std::memcpy(&d, p, sizeof d);
            // For example "2024-03-05 07:08:09.50 1111", where the last four digits say whether
            // date, time, seconds and hundredths are present.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d %d%d%d%d", d.year, d.month, d.day,
                          d.hour, d.minute, d.second, d.hundredths, d.hasDate, d.hasTime, d.hasSeconds,
                          d.hasHundredths);
            return text;
        }
        default: return "(transfer " + std::to_string(c.transferType) + ")";
        }
    }
    // Every row of the current result as text; the status that ended the fetching in *end.
    std::vector<row> rows(session* s, int32_t* end = nullptr)
    {
        std::vector<row> out;
        int32_t e = 0;
        DAMrowSet* set = results(s, &e);
        if (!set) {
            if (end)
                *end = e;
            return out;
        }
        // Each fetch refills the same buffers, so the cells are turned into text before the next
        // one. Any nonzero status ends the loop, whether the rows ran out or the fetch failed; the
        // caller tells which from *end.
        while ((e = fetch(s)) == 0)
            for (int32_t r = 0; r < set->rowsHeld; ++r) {
                row line;
                for (int i = 0; i < set->columnCount; ++i)
                    line.push_back(cell(s, set, i, r));
                out.push_back(line);
            }
        if (end)
            *end = e;
        return out;
    }
    // A keyword command: its status, and its answer text in reply.
    int32_t command(session* s, const std::string& text, std::string* reply = nullptr)
    {
        auto r = std::make_unique<DAMinfoRowRecord>();
        // Goes in as the length of the command and is read back as the length of the answer, so it
        // must live until the reply is taken. A negative value gives an empty reply.
        int32_t length = int32_t(text.size());
        r->length = &length;
        r->keyword = text.c_str();
        int32_t e = send(s, eDAMmsgCommand, r.get());
        if (reply)
            reply->assign(r->answer, size_t(std::max(length, 0)));
        return e;
    }
    std::string typeName(session* s, int16_t type, int16_t subtype, int32_t length)
    {
        DAMtypeRecord t{type, subtype, length};
        // The status isn't returned; as the buffer starts zeroed, a message that writes nothing
        // gives an empty name.
        char buffer[256] = {};
        DAMtypeNameRecord r{&t, buffer};
        send(s, eDAMmsgGetTypeName, &r);
        return buffer;
    }

private:
    void* library_ = nullptr;
    DAMentryProc entry_ = nullptr;
    void* context_ = nullptr;
    bool introduced_ = false;
    std::vector<std::unique_ptr<session>> sessions_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::unique_ptr<DAMstatusRecord> status_;
};

}  // namespace damhost
