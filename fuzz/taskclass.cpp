// Task class records from library files made elsewhere: a packed class record loaded into the
// task class format (local or remote task), upgraded, its settings read as columns and as class
// properties, each property asked whether it can be assigned and assigned a value from the input,
// and its references passed through a link table. The record then packs again and loads again
// with the settings as they were left; a rejected service name leaves the stored one.
//
// Input: a byte (bit 0 a remote task class, bit 1 messages for rejected names), a value in the
// layout of FUZZvalue, then the packed class record.
#include <string>

#include "core/strings.h"
#include "exec/taskfmt.h"
#include "fuzz/harness.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/linktable.h"
#include "values/fldval.h"

namespace {

const int properties[] = {TASKpropLifeTime,
                          TASKpropIdleTime,
                          TASKpropMaximum,
                          TASKpropText,
                          TASKpropExplicit,
                          TASKpropServiceName,
                          1,
                          944,
                          1162};

// A text in the internal character set (a value keeps the set it came in).
std::string textOf(const strxxx& s)
{
    str255 internal(s);
    internal.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(internal.chars()), size_t(internal.length()));
}

std::string serviceNameOf(taskfmt& f)
{
    str255 name;
    f.getServiceName(name);
    return textOf(name);
}

void readSettings(taskfmt& f)
{
    for (int column = 0; column <= 9; ++column)
        f.getColumnLong(column);
    str255 text;
    f.getText5(text);
    serviceNameOf(f);
    for (int id : properties)
        for (int mode : {0, 10}) {
            fldvalbuf out;
            f.property(id, mode, nullptr, false, false, out);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    tqappfile* lib = FUZZcodeClass().library;
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    const int kind = (flags & 1) ? INSTkindRemoteTask : INSTkindTask;
    fldvalbuf value;
    FUZZvalue(in, value);
    const std::string_view bytes = in.rest();

    int error = 0;
    taskfmt f(static_cast<const crb*>(nullptr), lib, kind, &error);
    FUZZcheck(error == 0);
    if (f.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())) != 0)
        return 0;
    f.upgrade();
    readSettings(f);

    for (int id : properties) {
        const std::string before = serviceNameOf(f);
        fldvalbuf out;
        if (!f.property(id, 9, &value, false, flags & 2, out))
            continue;
        if (id == TASKpropServiceName) {
            const std::string after = serviceNameOf(f);
            str255 wanted;
            value.getChar(wanted);
            FUZZcheck(after == before || (after == textOf(wanted) && taskfmt::serviceNameAllowed(wanted)));
        }
    }
    readSettings(f);
    klinktab table(LINKrenumber, 125);
    table.add(1, 2);
    f.remapReferences(&table, false);

    const unsigned char* packed = nullptr;
    int32_t length = 0;
    f.packedData(packed, length);
    if (length <= 0)
        return 0;
    const std::string again(reinterpret_cast<const char*>(packed), size_t(length));
    taskfmt g(static_cast<const crb*>(nullptr), lib, kind, &error);
    FUZZcheck(error == 0);
    FUZZcheck(g.loadPacked(reinterpret_cast<const unsigned char*>(again.data()), int32_t(again.size())) == 0);
    g.upgrade();
    FUZZcheck(g.getColumnLong(TASKcolVersion) == f.getColumnLong(TASKcolVersion));
    FUZZcheck(serviceNameOf(g) == serviceNameOf(f));
    return 0;
}
