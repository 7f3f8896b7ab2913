// Test support for rows and lists: a fixture that registers the real list,
// record definition and record buffer operations with values (and puts back
// whatever was registered before), definitions and record buffers made from a column table,
// byte helpers, and stand-in value references for the column-source services.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/kernelservices.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "values/services.h"

struct colspec {
    std::int32_t type;
    int subtype = 0;
    std::int32_t length = 0;
    const char* name = "";
};

// A new definition with the columns (owned by the caller).
recdef* makeDef(std::initializer_list<colspec> columns);

// A record buffer over a definition it owns.
struct buffer {
    int error = 0;
    crb b;
    explicit buffer(std::initializer_list<colspec> columns) : b(makeDef(columns), true, false, error) {}
};

// Bytes as upper-case hexadecimal pairs separated by spaces: "00 27 E0".
std::string hexOf(const unsigned char* data, std::int32_t length);
std::string rowHex(crb& b);  // packs first
std::vector<unsigned char> bytesFromHex(const std::string& hex);

std::string cellText(fldval& v);

// A stand-in reference: what the variable table would make.
struct fakeref {
    std::int32_t kind = 0;
    std::int32_t number = 0;
    std::string name;
    bool lasting = true;
    fldval* variable = nullptr;  // what it names
    std::uint32_t call = 0;      // a local variable's method call id
};
inline FVALREF* asRef(fakeref& r) { return reinterpret_cast<FVALREF*>(&r); }
inline const fakeref& fromRef(const FVALREF& r) { return reinterpret_cast<const fakeref&>(r); }
// Services over fakeref, with a table of names a context resolves.
LSTrefServices fakeRefServices(std::vector<fakeref>* known = nullptr);

// Registers the row services with one part replaced; the others stay as registered.
template <class Part>
void setRowServices(Part ROWservices::*part, Part value)
{
    replaceServicePart(ROWserviceTable, ROWsetServices, part, std::move(value));
}

class ListTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    FVALservices saved_;
};
