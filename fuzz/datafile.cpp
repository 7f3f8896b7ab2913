// Native data files from elsewhere: the bytes of a file opened as a data file, its class table
// row, statistics and records read, a file class's chains walked from a descriptor found in the
// file, records written, changed and deleted, blocks allocated, record locks taken, and the
// transaction committed.
//
// Input: the bytes of the file (its first segment).
#include <string>

#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/locktable.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

namespace {

void readRecords(dmdatafile& f, dmtrans& t)
{
    dmfileclass* c = nullptr;
    str255 name("FUZZCLASS", STRtagInternal);
    if (!f.addFileClass(t, c, 600, name, dmblockaddr{}) || !c)
        return;
    std::uint32_t blocks = 0;
    for (int s = 1; s <= f.segmentCount && s < 16; ++s)
        blocks += f.seg[s].size;
    // The first records of the first blocks, read as records of the class; one of descriptor size
    // becomes the class's descriptor, so that its chains lead into the file.
    bool described = false;
    for (std::uint32_t block = 1; block <= blocks && block <= 24; ++block) {
        for (std::uint16_t slot = 1; slot <= 4; ++slot) {
            handle h;
            dmblockaddr a{1, slot, block};
            if (DMrecordOp(*c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &h) != 0)
                continue;
            if (!described && h.length() == DMdescriptorSize) {
                DMreadDescriptor(*c, h.data(), h.length());
                described = true;
            }
            DMvalueLength(*c, t, a);
            handle v;
            DMvalueOp(*c, DMopRead, t, a, nullptr, 0, &v, 0, nullptr, false, nullptr);
        }
    }
    // Writes through the class: a record added, grown, read back and deleted.
    std::string bytes(300, 'r');
    dmblockaddr at;
    if (DMrecordOp(*c, DMopInsert, t, reinterpret_cast<const unsigned char*>(bytes.data()), 300, at, DMkindRecord, true,
                   nullptr) == 0) {
        bytes.assign(1500, 'g');
        dmblockaddr a = at;
        DMrecordOp(*c, DMopUpdate, t, reinterpret_cast<const unsigned char*>(bytes.data()), 1500, a, DMkindRecord, true,
                   nullptr);
        handle h;
        a = at;
        if (DMrecordOp(*c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &h) == 0)
            FUZZcheck(h.length() == 1500);
        a = at;
        DMrecordOp(*c, DMopDelete, t, nullptr, 0, a, DMkindRecord, true, nullptr);
    }
    dmblockaddr value;
    std::string big(2500, 'v');
    DMvalueOp(*c, DMopInsert, t, value, reinterpret_cast<const unsigned char*>(big.data()), 2500, nullptr, 0, nullptr,
              false, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmresolver* dm = FUZZdataManager();
    dmdatafile* f = FUZZopenDataFileBytes(data, size, "FUZZ.DF1");
    if (!f)
        return 0;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        if (f->classTableBuffer && f->classRow.isSet() &&
            DMreadRecord(t, *f->classTableBuffer, f->classRow, false) == 0) {
            for (int c = 1; c <= 11; ++c)
                if (fldval* v = f->classTableBuffer->getFieldVal(c, false)) {
                    str255 text;
                    v->getChar(text);
                }
        }
        DMfileStats stats;
        DMfileStatistics(*f, t, stats);
        readRecords(*f, t);
        for (int i = 0; i < 3; ++i) {
            dmblockaddr a;
            unsigned char* block = nullptr;
            DMallocBlock(*f, t, a, block);
        }
        TRANSend(t, true, false, false);
    }
    if (f->lockTable) {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        f->lockTable->list.insert(t, 2, 5, false);
        f->lockTable->lock(t, dmblockaddr{1, 3, 4}, false);
        f->lockTable->unlock(t, dmblockaddr{1, 3, 4}, false);
    }
    DMremoveOpenFile(f, false);
    return 0;
}
