// Test support: the text module, a fatal handler that throws, fakes of the
// objects values hold (lists, object instances and references), and makers of
// the values tests start from. The row and calculation tests start from the
// same environment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "core/tests/kernelservices.h"
#include "values/fldval.h"
#include "values/services.h"

// Thrown by the fatal handler the tests install.
struct fatalError {
    int number;
};

std::string textOf(const strxxx& s);
std::string textOf(fldval& v);  // the value's text (getChar)

// A character value of the bytes, with a character-set tag.
void setText(fldval& v, std::string_view text, int tag = STRtagInternal);
// A stamp with only a date.
datestamptype date(int y, int m, int d);

// A stand-in list: its stored form is "L", rows, columns, row flag. It has a
// name of its own (the row and calculation tests link the real qlist too) and
// crosses the value's interface as a qlist pointer.
class fakelist {
public:
    int rows = 0;
    int columns = 0;
    bool row = false;
    bool heldByItem = false;
    int defined = 0;  // define calls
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

// Registers the value services with one part replaced; the others stay as registered.
template <class Part>
void setValueServices(Part FVALservices::*part, Part value)
{
    replaceServicePart(FVALserviceTable, FVALsetServices, part, std::move(value));
}

// The operations of the stand-ins, as the environment registers them.
FVALlistOps fakeListOps();
FVALobjRefOps fakeObjRefOps();
FVALobjectOps fakeObjectOps();
