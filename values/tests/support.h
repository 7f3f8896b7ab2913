// Test support: the text module, a fatal handler that throws, fakes of the
// objects values hold (lists, object instances and references), and makers of
// the values tests start from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings.h"
#include "values/fldval.h"
#include "values/holders.h"

// Thrown by the fatal handler the tests install.
struct fatalError {
    int number;
};

std::string textOf(const strxxx& s);
std::string textOf(fldval& v);   // the value's text (getChar)

// A character value of the bytes, with a character-set tag.
void setText(fldval& v, std::string_view text, int tag = STRtagInternal);
// A stamp with only a date.
datestamptype date(int y, int m, int d);

// A stand-in list: its stored form is "L", rows, columns, row flag. It has a
// name of its own (the real qlist lives in the same binary) and crosses the
// value's interface as a qlist pointer.
class fakelist {
public:
    int rows = 0;
    int columns = 0;
    bool row = false;
    bool heldByItem = false;
    int defined = 0;           // define calls
    std::int32_t current = 0;
    static int live;
    fakelist() { ++live; }
    fakelist(const fakelist& o) : rows(o.rows), columns(o.columns), row(o.row), current(o.current) { ++live; }
    ~fakelist() { --live; }
};
inline qlist* asList(fakelist* f) { return reinterpret_cast<qlist*>(f); }
inline fakelist* fakeOf(qlist* l) { return reinterpret_cast<fakelist*>(l); }

// A stand-in object instance and a reference to it.
class objinst {
public:
    std::string name;
    bool alive = true;
};

class objref {
public:
    objinst* instance = nullptr;
    static int live;
    objref() { ++live; }
    ~objref() { --live; }
};

struct fakeListOps : FVALlistOps {
    void release(void* o) override;
    void* copy(void* o, int& error) override;
    std::int32_t storedSize(void*) override { return 4; }
    void writeStored(void* o, unsigned char* out) override;
    void* fromStored(const unsigned char* d, std::int32_t n, int& error) override;
    void* makeEmpty() override { return new fakelist; }
    bool isEmpty(void*) override { return false; }
    qlist* fromStoredMode(const unsigned char* d, std::int32_t n, int, int& error) override
    {
        return static_cast<qlist*>(fromStored(d, n, error));
    }
    void define(qlist* l, bool asRow) override
    {
        ++fakeOf(l)->defined;
        fakeOf(l)->row = asRow;
    }
    void setCurrentRow(qlist* l, std::int32_t r) override { fakeOf(l)->current = r; }
    std::int32_t rowCount(qlist* l) override { return fakeOf(l)->rows; }
    std::int32_t columnCount(qlist* l) override { return fakeOf(l)->columns; }
    bool isRow(qlist* l) override { return fakeOf(l)->row; }
    bool moveInstance(qlist*, qlist*) override { return false; }
};

struct fakeObjRefOps : FVALobjRefOps {
    void release(void* o) override { delete static_cast<objref*>(o); }
    void* copy(void* o, int&) override
    {
        auto r = new objref;
        r->instance = static_cast<objref*>(o)->instance;
        return r;
    }
    std::int32_t storedSize(void*) override { return 8; }
    void writeStored(void*, unsigned char* out) override
    {
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<unsigned char>(i + 1);
    }
    void* fromStored(const unsigned char*, std::int32_t, int&) override { return nullptr; }
    void* makeEmpty() override { return nullptr; }
    bool isEmpty(void* o) override { return !instanceOf(static_cast<objref*>(o)); }
    objinst* instanceOf(objref* r) override { return r->instance && r->instance->alive ? r->instance : nullptr; }
};

struct fakeObjectOps : FVALobjectOps {
    void release(void*) override {}
    void* copy(void* o, int&) override { return new objinst(*static_cast<objinst*>(o)); }
    std::int32_t storedSize(void*) override { return 0; }
    void writeStored(void*, unsigned char*) override {}
    void* fromStored(const unsigned char*, std::int32_t, int&) override { return nullptr; }
    void* makeEmpty() override { return nullptr; }
    bool isEmpty(void*) override { return false; }
    void name(objinst* o, strxxx& out) override { out.set(o->name.c_str(), STRtagInternal); }
};

extern fakeListOps testListOps;
extern fakeObjRefOps testObjRefOps;
extern fakeObjectOps testObjectOps;
