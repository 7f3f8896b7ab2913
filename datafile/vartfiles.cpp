// The variable table's work with data files: see vartfiles.h.
#include "datafile/vartfiles.h"

#include <new>

#include "core/errnums.h"

#include "calc/services.h"
#include "calc/vartable.h"
#include "datafile/blockcache.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"

void VARTdetachFile(dmdatafile* file)
{
    if (!file)
        return;
    // The holders over the file go first, while the groups still name it as their data file.
    DMdropFileHolders(file, 0);
    auto detach = [&](VARTtable& table) {
        for (vargroup* head : table.buckets)
            for (vargroup* g = head; g; g = g->next)
                if (g->dataFile == file) {
                    // Runs once for each group that matches, so closing a file no group is bound
                    // to announces no change.
                    VARTbindingsChanged();
                    g->dataFile = nullptr;
                    g->modeByte = 0;
                }
    };
    // The address is kept so that the walk over the contexts skips one whose table is this same
    // main table.
    VARTtable* main = &VARTtableOf(nullptr);
    detach(*main);
    const VARTservices& s = VARTserviceTable();
    if (s.nextContext)
        for (qcontext* c = s.nextContext(nullptr); c; c = s.nextContext(c))
            if (VARTtable* t = &VARTtableOf(c); t != main)
                detach(*t);
}

void VARTnotifyGroup(dmtrans& t, const RECREF& ctx, int32_t kind, dmdatafile* file, int flag)
{
    vargroup* g = VARTfindGroup(t.context ? t.context : ctx.context, ctx, kind);
    // The group's next link is read after this call in VARTnotifyOwner, so GROUPfileChanged must
    // leave the group in its chain.
    if (g)
        GROUPfileChanged(*g, t, file, flag);
}

void VARTnotifyOwner(dmtrans& t, void* owner, dmdatafile* from, dmdatafile* to, int flag, bool builtinKey)
{
    VARTtable& main = VARTtableOf(nullptr);
    for (vargroup* head : main.buckets)
        for (vargroup* g = head; g; g = g->next) {
            // With builtinKey, from is not looked at: a matching group moves to the new file
            // whatever file it had, even none.
            bool named = builtinKey ? g->key == REFkindBuiltinDef : g->dataFile == from;
            if (g->owner == owner && named)
                GROUPfileChanged(*g, t, to, flag);
        }
}

int VARTnewTransaction(dmtrans*& out, qcontext* context, dmtrans* parent)
{
    // The nothrow form turns a failed allocation into a null out and an error number instead of an
    // exception.
    out = new (std::nothrow) dmtrans(DMfileManagerGet(), DMdataManager(), context, parent);
    return out ? 0 : ERRnoMemory;
}

void VARTfreeTransaction(dmtrans* t) { delete t; }

// A transaction without an engine answers false, just as a failed write does.
bool VARTflushFiles(dmtrans& t) { return t.engine && DMcacheFlush(*t.engine, &t); }

void VARTendFiles(dmtrans& t, dmdatafile* file, bool committed)
{
    if (!t.engine)
        return;
    // A file whose update another transaction owns is passed over, even when it is the one asked
    // for. If t updates A and B, passing A ends only A's update and null ends both.
    for (dmdatafile* f = t.engine->firstFile; f; f = f->next)
        if (f->updateOwner == &t && (!file || f == file))
            DMupdateEnded(*f, t, committed);
}
