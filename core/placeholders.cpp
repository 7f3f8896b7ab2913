// Stand-ins for the error reporter and the text loader, used until the real
// ones (numbered texts, message boxes, per-thread error codes) take their place.
// They keep the contracts of errors.h and texts.h: a fatal report ends the
// process with -1; a non-fatal one answers the stored error code; every text is
// missing.
#include <cstdio>
#include <cstdlib>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"

int ERRreport(const char* file, int line, bool fatal, int number, const strxxx* objectText, bool)
{
    if (fatal) {
        std::fprintf(stderr, "zarvo: fatal error %d (%s:%d)\n", number, file ? file : "", line);
        std::fflush(stderr);
        std::exit(-1);
    }
    (void)objectText;
    return number < 100000 ? number + 100000 : number;
}

int ERRreportNoLocation(bool fatal, int number, const strxxx* objectText)
{
    return ERRreport("", 0, fatal, number, objectText, false);
}

int RESloadString(int, strxxx& out)
{
    out.set("", 2);
    return 0;
}

void RESloadStringConv(int id, strxxx& out, int tag)
{
    RESloadString(id, out);
    out.convertCharset(tag);
}
