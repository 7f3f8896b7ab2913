// Value holders: the record buffers through which transactions see the variable groups of the
// variable table (calc/vartable.h), and the transaction-side operations of the groups.
//
// A holder belongs to a group (its chain of holders, newest first) and to the transaction that
// owns it. In buffer mode 0 it reads and writes the group's data file through a record buffer of
// the group's file class (found by the group's name, made from the group's record definition
// when missing), and its current record is locked while its transaction is locking; in mode 1 it
// only reads; in mode 2 it is a plain record buffer without a data file (one shared holder). A
// nested transaction uses its parent's holder until it needs one of its own (a copy). A holder
// whose transaction ends passes to another transaction that would answer the same holder, or is
// freed.
//
// A group's data file (vargroup::dataFile) is the open data file object (dmdatafile) it is bound
// to, or none.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "datafile/records.h"

class crb;
class dmbuffer;
class handle;
class dmdatafile;
class dmtrans;
struct FVALREF;
struct RECREF;
struct vargroup;
class recdef;

class DMholder {
public:
    DMholder();
    ~DMholder();
    DMholder(const DMholder&) = delete;
    DMholder& operator=(const DMholder&) = delete;

    // The holder's record buffer over a file class in modes 0 and 1, else null.
    dmbuffer* fileBuffer() const;

    crb* buffer = nullptr;  // owned
    dmtrans* owner = nullptr;
    vargroup* group = nullptr;
    dmdatafile* dataFile = nullptr;  // none in mode 2
    uint8_t mode = 2;
    uint8_t locked = 0;
    uint8_t prepared = 0;
    uint8_t switchPending = 0;
    DMholder* next = nullptr;
    DMholder* prev = nullptr;
};

// dmbuffer is final, so its exact type answers what a dynamic_cast would, at a fraction of the
// cost (this runs for every binding lookup, in line).
inline dmbuffer* DMholder::fileBuffer() const
{
    return buffer && typeid(*buffer) == typeid(dmbuffer) ? static_cast<dmbuffer*>(buffer) : nullptr;
}

// ---- holders of a group ----
void GROUPlinkHolder(vargroup& group, DMholder* holder);
void GROUPunlinkHolder(vargroup& group, DMholder* holder);
void GROUPfreeHolders(vargroup& group);
// A holder of the transaction that ends (or given without one, or of a shared group) passes to
// another live transaction for which the group would answer it, or is freed.
void GROUPdropHolder(dmtrans* t, vargroup& group, DMholder* holder);
// The holder through which the transaction sees the group for a data file (none: the group's
// own): the shared holder; else its own or an ancestor's; else, unless noCreate, a new one. With
// ownCopy a holder of another transaction (modes 0 and 1) is copied for this one; a pending mode
// switch is made unless noSwitch; with prepare the holder is announced to its file class. Null
// when there is none (an error is then on the transaction).
DMholder* GROUPgetHolder(vargroup& group, dmtrans& t, dmdatafile* file, bool prepare, bool ownCopy, bool noSwitch,
                         bool noCreate);
// Makes a holder in a mode (15: the group's mode), linked at the position given or at the head.
DMholder* GROUPmakeHolder(vargroup& group, dmtrans& t, dmdatafile* file, int mode, DMholder* position);
// The group's record definition (built and kept when missing and the group has a name).
bool GROUPrecordDef(vargroup& group, recdef*& out);
// The stored mode, or (15, not asked for the stored one) the data manager's mode for the group.
int GROUPgetMode(vargroup& group, dmtrans& t, int& mode, bool stored);
int GROUPsetMode(vargroup& group, dmtrans& t, int mode, int extra);
// The group is bound to a data file: holders of a group that had none move to it.
void GROUPfileChanged(vargroup& group, dmtrans& t, dmdatafile* file, int flag);
// Whether a group of variables can hold new variables of the same definition once its values
// are reset: its one holder a plain buffer over its definition, nothing bound to a data file or
// watched, neither definition changed since they were made.
bool GROUPcanRecycle(vargroup& group);
// Readies such a group, out of every table, for new variables: the buffer's values as a new
// buffer's, the buffer a new object to the registry, the holder the transaction's as a new one
// would be.
void GROUPrecycle(vargroup& group, dmtrans& t);

// ---- holders of references ----
bool TRANSfindHolder(dmtrans& t, const RECREF& context, dmdatafile* file, int32_t kind, DMholder*& out, bool prepare,
                     int extra, bool noSwitch);
bool TRANSmakeHolder(dmtrans& t, const RECREF& context, dmdatafile* file, int32_t kind, DMholder*& out, bool prepare,
                     int extra, bool noSwitch);
// The record buffer of a reference bound to a notation item, as the item answers it.
crb* TRANSitemHolder(dmtrans& t, const FVALREF& reference, int32_t kind);
int TRANSgetGroupMode(dmtrans& t, const RECREF& context, int32_t kind, int& mode, bool stored);
int TRANSsetGroupMode(dmtrans& t, const RECREF& context, int32_t kind, int mode, int extra);
// The sequence number of the current record of the reference's holder when it reads that data
// file; 0 otherwise.
void TRANSgetFileRecord(dmtrans& t, const FVALREF& reference, dmdatafile* file, int32_t& number);
// The length of a referenced column's data (through its holder, without loading a column that is
// not loaded). A reference without a holder names a cell of its list at the row given (0: the
// current line; a row value's only row): that cell's data length; 0 when there is none.
int32_t TRANScolumnSize(dmtrans& t, const FVALREF& reference, int32_t row);
// Operations on part of a large binary column, through the reference's holder (found with
// prepare). Read gives the bytes read (into the handle given, else into the column) and write the
// bytes written, from the offset; both need a holder over a file class and a locking
// transaction. Length gives the column's data length. A reference without a holder works on the
// cell of its list at the row as above (a binary column; read needs the handle; a write past the
// end grows the value with zero bytes); 0 when the row is below 1 or past the end. Failures set
// error and give 0.
int32_t TRANSlargeDataOp(dmtrans& t, TRANSlargeOp op, const FVALREF& reference, int32_t row, int32_t offset,
                         int32_t count, const unsigned char* data, handle* into, int& error);

// A transaction goes away: each holder it owns passes to another transaction or is freed.
void DMtransactionGone(dmtrans& t);
// A private data context (dmtrans::ownBuffers) whose work is over, made as a new one would find
// it for another's work while it keeps its record buffers: no record current in any of them (no
// lock, no row handed out, no stored bytes, no values), each buffer a new object to the registry
// and its holder not yet prepared, no error pending. False when it holds what cannot be reset so
// (it is active or locking, has attached objects or iteration records, owns a holder that is not
// a buffer over a data file or is locked or switching): the caller frees it then.
bool DMresetDataContext(dmtrans& t);
// Frees the value holders of every group of every execution context that read a file class of
// a data file (number 0: every class of it).
void DMdropFileHolders(dmdatafile* file, int32_t fileClass);
