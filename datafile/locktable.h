// dmlocktable: the record locks of file classes in lock-table mode, kept as a shared key list
// (keylist.h) over the chain of 0xFA blocks that starts at header offset 28; the list's lock is
// the byte named by that address's index.
//
// A key in the table says only that someone locked the record; a process that dies leaves its
// keys behind. So each process that adds a key also holds a byte-range lock that says it is alive
// on the record: byte 2^31 + slot * 2^19 + block of the record's segment file, far beyond any
// data. A key found in the table whose byte nobody holds belongs to a dead process: it is taken
// over instead of refused. The table's format in the file stays as it is.
#pragma once

#include <cstdint>

#include "datafile/blockaddr.h"
#include "datafile/keylist.h"

class dmdatafile;
class dmtrans;

class dmlocktable {
public:
    dmlocktable(dmdatafile& file, const dmblockaddr& first);

    // 0, 1028 when the record is locked by a live holder (or the table is busy), or an error.
    int lock(dmtrans& t, const dmblockaddr& record, bool keepTableLocked);
    // Removes the record's key (waiting while the table is busy); an absent key changes nothing.
    int unlock(dmtrans& t, const dmblockaddr& record, bool keepTableLocked);
    int load(dmtrans& t) { return list.load(t); }
    int store(dmtrans& t) { return list.save(t); }

    DMkeyList list;

private:
    bool takeLive(const dmblockaddr& record);
    void dropLive(const dmblockaddr& record);

    dmdatafile& file_;
};
