// Seeds of the data file targets: data files, file classes and journals, made by the engine itself.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "calc/bindiff.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/base64.h"
#include "core/ports.h"
#include "rows/variant.h"
#include "core/resbundle.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/records.h"
#include "datafile/remote.h"
#include "datafile/searchclass.h"
#include "datafile/transaction.h"
#include "exec/compiler.h"
#include "exec/linereader.h"
#include "exec/methodcopy.h"
#include "exec/methodline.h"
#include "exec/taskfmt.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"
#include "datafile/index.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/instbinary.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "os/jpeg.h"
#include "os/png.h"
#include "platform/colpalette.h"
#include "platform/colpix.h"
#include "platform/gdipixmap.h"
#include "platform/packbits.h"
#include "platform/sharedpict.h"
#include "library/colourmap.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "values/fldval.h"

#include "fuzz/seeds.h"

// ---- data files ------------------------------------------------------------------------------------------

bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file class 600 whose descriptor is the first record written, then records and a value.
void fillDataFile(dmresolver* dm, const strxxx& name, int records, int valueLength)
{
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0)
        return;
    dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
    TRANSbegin(t);
    dmfileclass* c = nullptr;
    f->addFileClass(t, c, 600, str255("FUZZCLASS", STRtagInternal), dmblockaddr{});
    if (c) {
        std::string descriptor(DMdescriptorSize, '\0');
        dmblockaddr catalog;
        DMrecordOp(*c, DMopInsert, t, reinterpret_cast<const unsigned char*>(descriptor.data()), DMdescriptorSize,
                   catalog, DMkindRecord, true, nullptr);
        for (int i = 0; i < records; ++i) {
            std::string record = "record " + std::to_string(i) + ":" + std::string(std::size_t(20 + i * 37), 'r');
            dmblockaddr a;
            DMrecordOp(*c, DMopInsert, t, reinterpret_cast<const unsigned char*>(record.data()),
                       static_cast<std::int32_t>(record.size()), a, DMkindRecord, true, nullptr);
        }
        if (valueLength > 0) {
            std::string big(std::size_t(valueLength), 'v');
            dmblockaddr value;
            DMvalueOp(*c, DMopInsert, t, value, reinterpret_cast<const unsigned char*>(big.data()), valueLength,
                      nullptr, 0, nullptr, false, nullptr);
        }
        unsigned char d[DMdescriptorSize];
        DMstoreDescriptor(*c, d);
        DMrecordOp(*c, DMopUpdate, t, d, DMdescriptorSize, catalog, DMkindRecord, true, nullptr);
    }
    TRANSend(t, true, false, false);
    DMremoveOpenFile(f, false);
}

void dataFileSeeds(const std::string& folder)
{
    writer put(folder, "datafile");
    dmresolver* dm = nullptr;
    if (DMattachDataManager(dm) != 0)
        return;
    FUZZskipSyncs();
    const struct {
        int records, valueLength;
    } variants[] = {{-1, 0}, {0, 0}, {4, 0}, {3, 700}};
    int n = 0;
    for (const auto& v : variants) {
        const std::string path = FUZZfolder() + "/SEED" + std::to_string(++n) + ".DF1";
        str255 name;
        name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
        if (DMcreateDataFile(name, FILEfolder(), false, true, nullptr) != 0)
            continue;
        if (v.records >= 0)
            fillDataFile(dm, name, v.records, v.valueLength);
        put(fileBytes(path));
    }
    DMsetIoHook({});
    DMdetachDataManager(dm);
}

// The people file with the stored key descriptor of its NAME index made longer than an index key
// can be (two parts of 200 bytes): building its keys once wrote past the key image.
void lengthenNameKey(const std::string& path)
{
    dmresolver* dm = FUZZdataManager();
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0)
        return;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmfileclass* c = DMclassByName(*f, t, str255("PEOPLE", STRtagInternal), true, false);
        dmindex* ix = c ? c->indexes : nullptr;
        while (ix && ix->column != 2)
            ix = ix->next;
        if (ix && f->indexTableBuffer && DMreadRecord(t, *f->indexTableBuffer, ix->row, false) == 0) {
            const unsigned char stored[] = {0, 2, 0, 2, 1, 0, 200, 0, 0, 0, 0, 2, 1, 0, 200, 0, 0, 0};
            fldvalbuf v;
            v.setData(fftBinary, stored, sizeof stored, 0);
            f->indexTableBuffer->assignCol(5, v, true, false, false);
            DMupdateRecord(t, *f->indexTableBuffer);
        }
        TRANSend(t, true, false, false);
    }
    DMremoveOpenFile(f, false);
}

namespace {

// A sound people file and the same file damaged in its table row, an index leaf and a key
// descriptor; and a sound file of more people when asked.
void peopleFileSeeds(const std::string& folder, const char* target, int more = 0)
{
    writer put(folder, target);
    const std::string path = FUZZfolder() + "/PEOPLE.DF1";
    if (!FUZZmakePeopleFile(path, 10))
        return;
    const bytes sound = fileBytes(path);
    put(sound);
    // Eight bytes over the packed row through which the file finds its index table's records.
    bytes patched = sound;
    if (patched.size() > 2108)
        patched.replace(2100, 8, "ABCDEFGH");
    put(patched);
    // Zeros over a key of an index leaf: its entries out of order.
    bytes zeros = sound;
    if (zeros.size() > 12 * 512)
        zeros.replace(11 * 512 + 6 + 14, 4, bytes(4, '\0'));
    put(zeros);
    lengthenNameKey(path);
    put(fileBytes(path));
    if (more > 0 && FUZZmakePeopleFile(path, more))
        put(fileBytes(path));
}

}  // namespace

void dataClassSeeds(const std::string& folder) { peopleFileSeeds(folder, "dataclass"); }

void dataCheckSeeds(const std::string& folder) { peopleFileSeeds(folder, "datacheck"); }

// The people files, and one of 150 people whose indexes hold inner blocks above their leaves.
void indexFindSeeds(const std::string& folder) { peopleFileSeeds(folder, "indexfind", 150); }

// The people file with a second segment that the later records and index blocks went to; the
// input is segment 1's block count (16 bits, little-endian), its bytes, then segment 2's.
void segmentSeeds(const std::string& folder)
{
    writer put(folder, "segments");
    const std::string path = FUZZfolder() + "/SEGS.DF1";
    if (!FUZZmakePeopleFile(path, 10))
        return;
    dmresolver* dm = FUZZdataManager();
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0 || !f)
        return;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        int added = 0;
        bool made = DMaddSegment(*f, t, 16, added) == 0;
        dmfileclass* c = made ? DMclassByName(*f, t, str255("PEOPLE", STRtagInternal), true, false) : nullptr;
        if (dmbuffer* b = c ? DMmakeClassBuffer(*c, t) : nullptr) {
            for (int i = 11; i <= 70 && made; ++i) {
                b->setLong(1, i * 10);
                fldvalbuf v;
                v.setChar(str255(("person " + std::to_string(i)).c_str(), STRtagInternal), 0);
                b->assignCol(2, v, true, false, false);
                made = DMinsertRecord(t, *b, 0) == 0;
            }
            delete b;
        }
        TRANSend(t, made, false, false);
    }
    DMremoveOpenFile(f, false);
    const bytes first = fileBytes(path), second = fileBytes(FUZZfolder() + "/SEGS.DF2");
    if (first.size() % 512 != 0 || second.empty())
        return;
    const bytes count = u16(static_cast<unsigned>(first.size() / 512));
    put(count + first + second);
    // Segment 2 cut to half: blocks the header counts lie past its end.
    put(count + first + second.substr(0, second.size() / 2));
    // Segment 2's size in the header's segment table (entry 2 at 80 + 16) made larger than its file.
    bytes grown = first;
    if (grown.size() > 100)
        grown.replace(96, 4, bytes("\0\0\x7f\xff", 4));
    put(count + grown + second);
}

// Journals of commits that a process left there (its writes in place failed after the journal's
// commit frame was synced), recorded against the target's own people file: records changed and
// added, and the NAME index's key descriptor made longer than a key.
void journalSeeds(const std::string& folder)
{
    writer put(folder, "journal");
    dmresolver* dm = FUZZdataManager();
    const std::string path = FUZZfolder() + "/PEOPLE.DF1";
    for (int variant = 0; variant < 2; ++variant) {
        std::filesystem::remove(path + ".jnl");
        if (!FUZZmakePeopleFile(path, 30))
            return;
        str255 name;
        name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
        dmdatafile* f = nullptr;
        if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0)
            return;
        bool committed = false;
        DMsetIoHook([&committed](const DMioEvent& e) {
            if (e.op == DMioOp::sync && e.segment == 0)
                committed = true;
            if (e.op == DMioOp::sync)
                return DMioSkip;
            return committed && e.op == DMioOp::write && e.segment > 0 ? 5 : 0;
        });
        {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            TRANSbegin(t);
            dmfileclass* c = DMclassByName(*f, t, str255("PEOPLE", STRtagInternal), true, false);
            dmbuffer* b = c ? DMmakeClassBuffer(*c, t) : nullptr;
            dmindex* ix = c ? c->indexes : nullptr;
            if (b && ix && variant == 0) {
                DMindexEntry* e = b->findIndexEntry(ix->number);
                int r = e ? DMindexSearch(DMsearchFirst, t, *b, *e, nullptr, 0, false) : 22;
                for (int n = 0; r == 0 && n < 5; ++n) {
                    b->setNum(3, 99.5 + n);
                    DMupdateRecord(t, *b);
                    e = b->findIndexEntry(ix->number);
                    r = e ? DMindexSearch(DMsearchNext, t, *b, *e, nullptr, 0, false) : 22;
                }
                b->setLong(1, 777);
                DMinsertRecord(t, *b, 0);
            }
            while (ix && ix->column != 2)
                ix = ix->next;
            if (ix && variant == 1 && f->indexTableBuffer &&
                DMreadRecord(t, *f->indexTableBuffer, ix->row, false) == 0) {
                const unsigned char stored[] = {0, 2, 0, 2, 1, 0, 200, 0, 0, 0, 0, 2, 1, 0, 200, 0, 0, 0};
                fldvalbuf v;
                v.setData(fftBinary, stored, sizeof stored, 0);
                f->indexTableBuffer->assignCol(5, v, true, false, false);
                DMupdateRecord(t, *f->indexTableBuffer);
            }
            delete b;
            TRANSend(t, true, false, false);
        }
        DMremoveOpenFile(f, false);
        FUZZskipSyncs();
        put(fileBytes(path + ".jnl"));
    }
    std::filesystem::remove(path + ".jnl");
}

// A method line: command, then a packed row whose column 1 holds a calculation (kind 1) and
// whose column 2 holds the options.
bytes methodLine(unsigned command, const std::string& calc)
{
    bytes row(1, '\0');
    if (calc.empty()) {
        row += bytes{0x20, 1};
    } else {
        handle tokens;
        int32_t es = 0, ee = 0;
        RECREF ctx;
        if (DMtokenize(ctx, 1, reinterpret_cast<const uint8_t*>(calc.data()), int32_t(calc.size()), 0, tokens, es,
                       ee) != 0)
            return {};
        bytes p = byte(1) + handleBytes(tokens);
        row += byte(0x81) + byte(static_cast<int>(p.size())) + p;
    }
    row += bytes{0x64, 0, 0, 0, 1};
    row += byte(0xE0);
    bytes line(std::size_t(SEQencodedSize(uint16_t(command), int32_t(row.size()))), '\0');
    SEQwriteLine(reinterpret_cast<uint8_t*>(line.data()), uint16_t(command),
                 reinterpret_cast<const uint8_t*>(row.data()), int32_t(row.size()));
    return line;
}

void classRecordSeeds(const std::string& folder)
{
    writer put(folder, "classrecord");
    const std::string path = FUZZfolder() + "/SEEDS.LIB";
    std::filesystem::remove(path);
    tqappfile lib;
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    if (lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) != 0)
        return;
    const struct {
        int kind, lines, methods;
    } variants[] = {{7, 0, 0}, {7, 0, 3}, {1, 3, 2}, {2, 2, 1}};
    for (const auto& v : variants) {
        int error = 0;
        INSTFMT f(static_cast<const crb*>(nullptr), &lib, v.kind, error);
        if (error != 0)
            continue;
        for (int l = 1; l <= v.lines; ++l)
            f.setLineText(l, str255(("line" + std::to_string(l)).c_str(), STRtagInternal));
        for (int item = 0; item <= v.lines && item <= 1; ++item) {
            for (int m = 1; m <= v.methods; ++m) {
                f.setPosition(item, m);
                f.setMethodName(str255(m == 1 ? "$construct" : ("$m" + std::to_string(m)).c_str(), STRtagInternal));
                INSTcode code;
                code.bytes = byte(0) + methodLine(40, "1+2") + methodLine(40, "") + methodLine(257, "5");
                f.setLineData(code, false);
            }
        }
        f.rebuildIndexes(false);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        f.packedData(data, length);
        if (length > 0)
            put(byte(v.kind) + bytes(reinterpret_cast<const char*>(data), std::size_t(length)));
    }
    lib.close();
}

// Libraries as the library layer writes them: an empty one, and one with classes of several kinds
// with methods and a password.
void librarySeeds(const std::string& folder)
{
    writer put(folder, "library");
    for (int variant = 0; variant < 2; ++variant) {
        const std::string path = FUZZfolder() + "/SEED" + std::to_string(variant) + ".LIB";
        std::filesystem::remove(path);
        {
            tqappfile lib;
            LIBopenArgs args;
            args.create = true;
            bool converted = false;
            if (lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) != 0)
                return;
            if (variant == 1) {
                for (int kind : {1, 2, 7}) {
                    int32_t number = 0;
                    lib.createClass(str255(("Class" + std::to_string(kind)).c_str(), STRtagInternal), kind, number);
                }
                lib.setPasswordName(1, str255("SECRET", STRtagInternal));
            }
            lib.close();
        }
        std::ifstream in(path, std::ios::binary);
        put(bytes(std::istreambuf_iterator<char>(in), {}));
        std::filesystem::remove(path);
    }
}

// Stored rows of instances of the classes the instancerow target's library holds: an object
// instance with its superclass level, a table instance, a row naming a class that is not there,
// and one whose next row names a class of another kind.
void instanceRowSeeds(const std::string& folder)
{
    writer put(folder, "instancerow");
    auto row = [](const char* name, crb* next) {
        int error = 0;
        auto* r = new crb(error);
        r->growColumns(4);
        r->getFieldVal(INSTrowClass, true)->setChar(str255(name, STRtagInternal), 0);
        crb* vars = new crb(error);
        vars->growColumns(2);
        vars->getFieldVal(1, true)->setLong(7);
        vars->getFieldVal(2, true)->setChar(str255("text", STRtagInternal), 0);
        r->getFieldVal(INSTrowVariables, true)->setCrb(vars, true);
        if (next)
            r->getFieldVal(INSTrowNext, true)->setCrb(next, true);
        return r;
    };
    auto bytesOf = [](crb* r) {
        r->packRow(false, true);
        bytes b(reinterpret_cast<const char*>(r->rowBytes()), std::size_t(r->packedLength()));
        delete r;
        return b;
    };
    put(byte(1) + bytesOf(row("INSTROW.Obj", row("INSTROW.Base", nullptr))));
    put(byte(0) + bytesOf(row("INSTROW.Tab", nullptr)));
    put(byte(3) + bytesOf(row("INSTROW.Gone", nullptr)));
    put(byte(1) + bytesOf(row("INSTROW.Obj", row("INSTROW.Tab", nullptr))));
}

// Port profiles as port setup finds them: the plain form (the block at offset 69) and the tagged
// record (platform in column 1, block in column 3), each of a 9600 baud line with handshake, and a
// tagged record of another platform.
void portProfileSeeds(const std::string& folder)
{
    writer put(folder, "portprofile");
    PORTdcb dcb;
    if (!PORTbuildDcb("9600,e,7,2", dcb))
        return;
    dcb.flags |= PORTflagOutxCtsFlow | PORTflagOutX | PORTflagInX;
    dcb.xonChar = 17;
    dcb.xoffChar = 19;
    unsigned char block[PORTdcbSize];
    PORTdcbToBytes(dcb, block);
    const bytes blockBytes(reinterpret_cast<const char*>(block), PORTdcbSize);
    put("Win32" + bytes(64, '\0') + blockBytes);
    auto tagged = [&](const char* platform) {
        int error = 0;
        recdef* def = RECDEFinit(error);
        RECDEFsetColumnType(*def, 1, fftdesc{fftChar, 0, 255});
        RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 255});
        RECDEFsetColumnType(*def, 3, fftdesc{fftBinary, 0, 1000});
        crb record(def, true, false, error);
        fldvalbuf v;
        v.setCharData(STRtagInternal, platform, static_cast<std::int32_t>(std::strlen(platform)), 0);
        record.assignCol(1, v, false, false, false);
        v.setData(fftBinary, block, PORTdcbSize, 0);
        record.assignCol(3, v, false, false, false);
        record.packRow(false, false);
        return "TNV40" + bytes(reinterpret_cast<const char*>(record.rowBytes()), std::size_t(record.packedLength()));
    };
    put(tagged("Win32"));
    put(tagged("Other"));
    put("115200,n,8,1");
}
