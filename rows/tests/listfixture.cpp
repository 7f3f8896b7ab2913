// Test support for rows and lists.
#include "rows/tests/listfixture.h"

#include <cstdio>

void ListTest::SetUp()
{
    // Must come before ROWprovideServices, or TearDown would restore the test's own registrations.
    saved_ = FVALserviceTable();
    ROWprovideServices();
    ROWsetServices({});
}

void ListTest::TearDown()
{
    // Parts set by a test may capture its locals by reference, so they are dropped rather than
    // left for the next test.
    ROWsetServices({});
    FVALsetServices(std::move(saved_));
}

recdef* makeDef(std::initializer_list<colspec> columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (const colspec& c : columns) {
        // Columns are numbered from 1, so the count goes up before it is used.
        ++n;
        RECDEFsetColumnType(*def, n, fftdesc{c.type, static_cast<std::int16_t>(c.subtype), c.length});
        if (c.name && *c.name)
            RECDEFsetColumnName(*def, n, str255(c.name));
    }
    return def;
}

std::string hexOf(const unsigned char* data, std::int32_t length)
{
    std::string s;
    char buf[4];
    for (std::int32_t i = 0; i < length; ++i) {
        // The buffer fits the longest piece exactly: a space, two digits and the terminator.
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
        s += buf;
    }
    return s;
}

std::string rowHex(crb& b)
{
    b.packRow(false, false);
    return hexOf(b.rowBytes(), b.packedLength());
}

std::vector<unsigned char> bytesFromHex(const std::string& hex)
{
    std::vector<unsigned char> out;
    unsigned value = 0;
    int digits = 0;
    for (char ch : hex) {
        // Only 0-9 and upper-case A-F count as digits; spaces and everything else are skipped.
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
        if (d < 0)
            continue;
        value = value << 4 | static_cast<unsigned>(d);
        // For "27" value is 2, then 2 << 4 | 7 = 0x27, which is stored. A single digit left at the
        // end is dropped.
        if (++digits == 2) {
            out.push_back(static_cast<unsigned char>(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

std::string cellText(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<std::size_t>(s.length()));
}

// The lookups keep the pointer, so the table must outlive the services. With null, every name is
// unknown.
LSTrefServices fakeRefServices(std::vector<fakeref>* known)
{
    LSTrefServices s;
    s.copy = [](const FVALREF& r) { return asRef(*new fakeref(fromRef(r))); };
    // Deletes, so it may only be given references made by copy or by a lookup, not elements of a
    // test's own table.
    s.free = [](FVALREF* r) { delete reinterpret_cast<fakeref*>(r); };
    s.equals = [](const FVALREF& a, const FVALREF& b) {
        return fromRef(a).kind == fromRef(b).kind && fromRef(a).number == fromRef(b).number;
    };
    s.isNull = [](const FVALREF& r) { return fromRef(r).kind == 0; };
    s.isLasting = [](const FVALREF& r) { return fromRef(r).lasting; };
    s.name = [](const FVALREF& r, bool, strxxx& out) { out.set(fromRef(r).name.c_str(), STRtagInternal); };
    s.typeOf = [](const FVALREF& r, bool, fftdesc& t, strxxx&) {
        if (!fromRef(r).variable)
            return false;
        t = fftdesc{fromRef(r).variable->type(), static_cast<std::int16_t>(fromRef(r).variable->subtype()), 0};
        return true;
    };
    s.systemVariable = [](const FVALREF& r) { return fromRef(r).kind == 100 ? fromRef(r).number : 0; };
    s.read = [](const FVALREF& r, void*, fldval& out) {
        if (!fromRef(r).variable)
            return false;
        out.assign(*fromRef(r).variable);
        return true;
    };
    s.assign = [](const FVALREF& r, void*, fldval& v) {
        if (!fromRef(r).variable)
            return false;
        fromRef(r).variable->assign(v);
        fromRef(r).variable->makeOwnCopy();
        return true;
    };
    s.valueOf = [](const FVALREF& r, void*) { return fromRef(r).variable; };
    s.kindOf = [](const FVALREF& r, std::int32_t& kind, std::int32_t& number) {
        kind = fromRef(r).kind;
        number = fromRef(r).number;
    };
    s.hasLibrary = [](void* context) { return context != nullptr; };
    // A test's context is the id of the call it runs in.
    s.methodCallOf = [](const FVALREF& r) { return fromRef(r).call; };
    s.runningCallOf = [](void* context) { return context ? *static_cast<std::uint32_t*>(context) : 0u; };
    auto lookup = [known](void*, const strxxx& name) -> FVALREF* {
        if (!known)
            return nullptr;
        // The first match wins, and the caller gets a new copy that it must free.
        for (fakeref& r : *known)
            if (name.compare(str255(r.name.c_str()), true) == 0)
                return asRef(*new fakeref(r));
        return nullptr;
    };
    s.resolveName = lookup;
    s.findVariable = lookup;
    return s;
}
