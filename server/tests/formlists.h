// The lists of the remote task protocol as the server tests write and read them (a request's
// rows, a reply's cells), and a fixture of a library built from class sources whose form
// "Page" a client connects to, requests going through the dispatcher as a client sends them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/frame.h"
#include "server/remoteform.h"
#include "server/server.h"
#include "server/tests/shopfixture.h"
#include "values/fldval.h"

namespace {

// A request or reply list: column 1 the kind, the others of any type.
struct Cell {
    enum { none, integer, text, list, bytes } kind = none;
    int32_t n = 0;
    std::string s;
    std::shared_ptr<qlist> l;
    Cell() = default;
    Cell(int32_t v) : kind(integer), n(v) {}
    Cell(const char* v) : kind(text), s(v) {}
    Cell(const std::string& v) : kind(text), s(v) {}
    static Cell binary(const std::string& b)
    {
        Cell c;
        c.kind = bytes;
        c.s = b;
        return c;
    }
    static Cell of(std::shared_ptr<qlist> list)
    {
        Cell c;
        c.kind = Cell::list;
        c.l = std::move(list);
        return c;
    }
};
using Row = std::vector<Cell>;

std::shared_ptr<qlist> makeList(const std::vector<Row>& rows)
{
    std::shared_ptr<qlist> list(FORMnewReplyList().release());
    for (const Row& r : rows) {
        int32_t row = 0;
        list->addRow(&row);
        for (size_t c = 0; c < r.size(); ++c) {
            fldvalbuf v;
            switch (r[c].kind) {
            case Cell::integer: v.setLong(r[c].n); break;
            case Cell::text: v.setChar(text(r[c].s), 0); break;
            case Cell::bytes: v.setData(fftBinary, r[c].s.data(), int32_t(r[c].s.size()), 0); break;
            case Cell::list: {
                auto* copy = new qlist();
                copy->copyFrom(*r[c].l);
                v.setList(copy, true, false);
                break;
            }
            case Cell::none: continue;
            }
            list->putColVal(row, int(c + 1), v);
        }
    }
    return list;
}

std::string packed(qlist& list)
{
    std::string out(size_t(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

std::unique_ptr<qlist> unpacked(const std::string& bytes)
{
    int error = 0;
    std::unique_ptr<qlist> list(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     int32_t(bytes.size()), false, nullptr, error));
    EXPECT_EQ(error, 0);
    return list;
}

int32_t integerAt(qlist& list, int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, fftInteger, 0, v);
    return v.getLong();
}

std::string textAt(qlist& list, int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, 127, 0, v);
    str255 t;
    v.getChar(t);
    return textOf(t);
}

std::string bytesAt(qlist& list, int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, 127, 0, v);
    unsigned char* data = nullptr;
    int32_t n = 0;
    v.getRaw(data, n);
    return std::string(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
}

// A list held in a cell: a copy, or null.
std::unique_ptr<qlist> listAt(qlist& list, int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, 127, 0, v);
    return std::unique_ptr<qlist>(v.getList(true, true, false));
}

std::vector<int32_t> kinds(qlist& list)
{
    std::vector<int32_t> out;
    for (int32_t r = 1; r <= list.rowCount(); ++r)
        out.push_back(integerAt(list, r, 1));
    return out;
}

// The first row of a kind, 0 when none.
int32_t rowOf(qlist& list, int32_t kind, int32_t from = 1)
{
    for (int32_t r = from; r <= list.rowCount(); ++r)
        if (integerAt(list, r, 1) == kind)
            return r;
    return 0;
}

// A library built from class sources, connected to its form "Page": requests go through the
// dispatcher as a client sends them, and the form's methods are called by name.
class RemoteFormSource : public SRVTsourceTest {
protected:
    void connectPage(const std::string& library, const std::vector<std::pair<std::string, std::string>>& sources)
    {
        build(library, sources);
        auto request = makeList({{1, 0, 0, 0, 65541, 0}, {3, "ZarvoLibrary", library}, {3, "ZarvoClass", "Page"}});
        auto reply = dispatch(SRVmessConnect, packed(*request));
        ASSERT_TRUE(reply);
        task = {1, integerAt(*reply, 1, 2), integerAt(*reply, 1, 3), 0, 65541, 0, textAt(*reply, 1, 5)};
        formId = integerAt(*reply, 6, 2);
        task[3] = formId;
    }
    std::unique_ptr<qlist> dispatch(uint16_t type, const std::string& payload)
    {
        dispatchOnly(type, payload);
        if (lastReply.size() < SRVreplyHeader) {
            ADD_FAILURE() << "no reply";
            return nullptr;
        }
        return unpacked(lastReply.substr(SRVreplyHeader));
    }
    // The request dispatched, its reply kept whole in lastReply.
    void dispatchOnly(uint16_t type, const std::string& payload)
    {
        std::string sink;
        srvrequest r;
        r.type = type;
        r.payload = reinterpret_cast<const uint8_t*>(payload.data());
        r.payloadLength = uint32_t(payload.size());
        r.replySink = &sink;
        RTdispatch(r);
        lastReply = sink;
    }
    // The last reply's type and payload, as the frame carries them.
    uint16_t lastReplyType() const
    {
        return lastReply.size() < SRVreplyHeader ? 0 : uint16_t(uint8_t(lastReply[16]) << 8 | uint8_t(lastReply[17]));
    }
    std::string lastPayload() const { return lastReply.size() < SRVreplyHeader ? "" : lastReply.substr(SRVreplyHeader); }
    std::string lastReply;
    std::unique_ptr<qlist> call(const char* method, int32_t form = 0)
    {
        auto callList = makeList({{0, method, 0, 0, 0}});
        auto request = makeList({task, {RTrowMethodCall, form ? form : formId, 0, 8, Cell::of(callList)}});
        return dispatch(SRVmessMethod, packed(*request));
    }
    Row task;
    int32_t formId = 0;
};

}  // namespace
