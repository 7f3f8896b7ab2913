// The maintenance operations of maintops.h over the engine's file class operations and the
// segment files' syncs.
#include "datafile/maintops.h"


#include "calc/valueref.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/slotmaint.h"
#include "datafile/threadctx.h"

namespace {

constexpr int noAccess = 2;

// The reference is checked before it is followed, so a closed one gives null, which the callers
// turn into DMerrNotOpen.
dmdatafile* fileOf(const DMfileRef* ref) { return DMisOpenFile(ref) ? ref->file : nullptr; }

}  // namespace

int DMgetRefAccess(const FVALREF& ref)
{
    const int32_t kind = ref.getKind();
    if (!REFisFileClassKind(kind))
        return noAccess;
    // Outside any data work there is no group to restrict it.
    dmtrans* t = DMcurrentTrans();
    if (!t)
        return 0;
    // Starting from no access means that a mode the group lookup leaves unset answers 2.
    int mode = noAccess;
    if (TRANSgetGroupMode(*t, ref.context, kind, mode, false) != 0)
        return noAccess;
    // Values outside 0 and 1 become 2, so a mode of -1 or 5 grants nothing.
    return mode >= 0 && mode <= 1 ? mode : noAccess;
}

int DMdbReorganiseSlot(DMfileRef* file, int32_t slot, recdef& definition, int mode, int indexOption)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (f->readOnly)
        return DMerrReadOnly;
    // The index step starts only after the definition change has returned 0, since it works on the
    // indexes which that change leaves.
    if (int e = DMchangeSlotDef(*f, slot, definition, mode))
        return e;
    if (indexOption == DMindexOptionRebuild)
        return DMsetSlotIndexes(*f, slot, false, false);
    if (indexOption == DMindexOptionRecreate)
        return DMsetSlotIndexes(*f, slot, true, true);
    // The keep option ends here, and so does an option value that is none of the three.
    return 0;
}

int DMdbEmptyIndexes(DMfileRef* file, int32_t slot)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    DMmaintenance m(*f);
    // Once the maintenance object exists, both ways out pass their result through finish, even
    // when it could not start.
    if (m.error())
        return m.finish(m.error());
    return m.finish(DMdropIndexes(m.t(), *f, slot));
}

int DMdbRebuildIndexes(DMfileRef* file, int32_t slot)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (f->readOnly)
        return DMerrReadOnly;
    // Only flagged indexes are rebuilt, such as those DMdbEmptyIndexes has emptied; the others
    // keep their contents.
    return DMrebuildFlaggedIndexes(*f, slot);
}

int DMdbWriteSegments(DMfileRef* file)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    // There is no read-only test here, unlike in the operations that change the file.
    return DMwriteThrough(*f);
}
