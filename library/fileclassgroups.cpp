// The file classes of a library as variable groups: see libfile.h.
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "library/errnums.h"
#include "library/libfile.h"

void tqappfile::notifyFileClasses()
{
    if (isNotationOnly())
        return;
    int32_t number = 0;
    str255 name;
    while (nextClassOfKind(number, LIBkindFile, name, true, true))
        notifyFileClass(number);
}

void tqappfile::notifyFileClass(int32_t number)
{
    if (!getFileClassNumber(number))
        return;
    str255 name;
    getClassName(number, name);
    if (name.isEmpty())
        return;
    RECREF ctx;
    ctx.owner = this;
    // A group made while a data file is current reads from it at once; later changes of the
    // current data file rebind the library's groups.
    auto* current = static_cast<DMfileRef*>(DMgetCurrentDataFile());
    DMvarLookup(ctx, number, name, 15, current && DMisOpenFile(current) ? current->file : nullptr, 0);
}
