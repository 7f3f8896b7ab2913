// The method cache and the sequence log over stored method lines from elsewhere: a damaged line
// block read into a cache entry, every line's offset found again by the binary search, its packed
// row attached in place and read column by column, the block lines and event lines searched from
// every line, and each line logged as text. The entry leaves the cache when discarded.
//
// Input: a flag byte (bit 0 bound through a call's position, bits 1-3 the set of block commands
// searched), an event code (2 bytes), the length of an event name (1 byte) and the name, then the
// line block (a leading byte, then the lines).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/strings.h"
#include "exec/commands.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodcache.h"
#include "exec/methodcachetable.h"
#include "exec/methodcall.h"
#include "exec/seqlog.h"
#include "exec/services.h"
#include "fuzz/harness.h"
#include "library/classref.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

std::string current;  // the block the library hands the cache

void installReader()
{
    static const bool installed = [] {
        EXECservices s = EXECserviceTable();
        s.library.readLines = [](const THRVclassRef&, int16_t, int16_t, handle& block) {
            if (!block.setSize(int32_t(current.size())))
                return false;
            std::memcpy(block.data(), current.data(), current.size());
            return true;
        };
        EXECsetServices(s);
        const std::string folder = FUZZfolder() + "/seqlog";
        std::filesystem::create_directories(folder);
        SEQLOGsetFolder(folder);
        SEQLOGsetLineSeparator("\r\n");
        SEQLOGcontrol(3000);
        return true;
    }();
    (void)installed;
}

void readRows(methodcacheentry& e)
{
    int error = 0;
    crb buffer(error);
    if (error)
        return;
    for (int i = 1; i <= e.lineCount; ++i) {
        const MCACHEline& line = e.lines[size_t(i)];
        FUZZcheck(line.offset == e.offsets[size_t(i)]);
        FUZZcheck(line.dataOffset >= line.offset && line.dataLength >= 0);
        FUZZcheck(line.dataOffset + line.dataLength <= e.block.size());
        FUZZcheck(e.lineIndexOfOffset(line.offset) == (line.offset <= 1 ? 1 : i));
        buffer.attachPackedRow(&e.block, line.dataOffset, line.dataLength);
        for (int c = 1; c <= 10; ++c) {
            fldval* v = buffer.getFieldVal(c, false);
            if (v) {
                unsigned char* raw = nullptr;
                int32_t length = 0;
                v->getRaw(raw, length);
            }
        }
        FUZZcheck(!buffer.isChangedDeep());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    installReader();
    const CLASSREF& cls = FUZZcodeClass();
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    const int32_t code = in.u16();
    const std::string_view nameBytes = in.take(in.byte());
    const std::string_view bytes = in.rest();
    current.assign(1, '\0');
    current.append(bytes);

    const THRVclassRef key{cls.library, cls.number};
    int line = 0;
    methodcacheentry* e =
        (flags & 1) ? MCACHEbind(key, 7, 0, true, int32_t(code), line) : MCACHEacquire(key, 7, 0, true);
    FUZZcheck(e != nullptr);
    FUZZcheck(e->lineCount >= 0 && e->lines.size() == size_t(e->lineCount) + 2);
    FUZZcheck(e->offsets.size() == e->lines.size() && e->offsets.back() == e->block.size() + 1);
    FUZZcheck(std::is_sorted(e->offsets.begin(), e->offsets.end()));
    FUZZcheck(line >= 0 && line <= e->lineCount + 1);
    readRows(*e);

    const str255 name(int(nameBytes.size()), nameBytes.data(), STRtagInternal);
    const CMDset set = CMDset((flags >> 1) % 10);
    for (int from = 0; from <= e->lineCount; ++from) {
        uint16_t command = 0;
        const int found = e->findBlockLine(from, set, command);
        FUZZcheck(found == 0 || (found > from && found <= e->lineCount && command == e->lines[size_t(found)].command));
        const int event = e->findEventLine(from, code, name);
        FUZZcheck(event == 0 || (event > from && event <= e->lineCount));
    }
    // Each line logged as text, the way a run with the log on writes it.
    methodcall* call = methodcall::initForClass(cls.library, cls.number, 0, 0);
    for (int i = 1; i <= e->lineCount && i <= 40; ++i) {
        seqnrec reader(e->block, e->lines[size_t(i)].offset);
        str255 text;
        SEQlineText(reader, cls, call->contextRecord, text, nullptr);
        call->lineNumber = i;
        SEQLOGwriteLine(*call, text);
    }
    delete call;
    // A second user shares the entry; discarded while in use, it goes with its last release.
    methodcacheentry* again = MCACHEacquire(key, 7, 0, false);
    FUZZcheck(again == e);
    MCACHEdiscard(key, 7, 0);
    FUZZcheck(MCACHEacquire(key, 7, 0, false) == nullptr);
    MCACHErelease(again);
    MCACHErelease(e);
    FUZZcheck(MCACHEcount() == 0);
    return 0;
}
