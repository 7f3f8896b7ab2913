// The variable table's work with data files: opening and closing a data file for a data manager,
// detaching a closing file from every variable group, passing a group's change of data file on
// to its value holders, the transactions of the execution contexts, and writing and ending the
// updates of the data files a transaction changed.
//
// The variable table itself (calc/vartable.h) knows nothing of data files; these operations live
// with the data file engine and work on its tables. The data manager's entry points
// (dmforwards.h) run them in the calling thread's current transaction.
#pragma once

#include <cstdint>

#include "calc/valueref.h"

class dmdatafile;
class dmtrans;
class qcontext;

// ---- value holders and groups ----
// Every variable group bound to the data file, in every execution context, is detached from it:
// its data file and mode are cleared, and the value holders over the file are freed (the file is
// closing).
void VARTdetachFile(dmdatafile* file);
// Binds the group of a kind to an open data file and mode (flag), passing the change on to its
// value holders. Nothing when the group cannot be found or made.
void VARTnotifyGroup(dmtrans& t, const RECREF& ctx, int32_t kind, dmdatafile* file, int flag);
// Every group of the owner in the main table that is bound to the first data file (with
// builtinKey, every group of the built-in definition's key) is bound to the second.
void VARTnotifyOwner(dmtrans& t, void* owner, dmdatafile* from, dmdatafile* to, int flag, bool builtinKey);

// ---- transactions ----
// A transaction of an execution context, a child of parent when given: 0, or 1109 when it cannot
// be made (out null). Each joins the data manager's list of transactions until freed.
int VARTnewTransaction(dmtrans*& out, qcontext* context, dmtrans* parent);
void VARTfreeTransaction(dmtrans* t);

// ---- the updates of a transaction ----
// Writes every change of the transaction to its data files, all of them or none (the journal
// makes the write whole): true when written; on failure no file keeps a part of it and the error
// is pending on the transaction.
bool VARTflushFiles(dmtrans& t);
// The end of the transaction's update passed on to each data file it updates (file null), or to
// the one file: committed tells whether the changes were written.
void VARTendFiles(dmtrans& t, dmdatafile* file, bool committed);
