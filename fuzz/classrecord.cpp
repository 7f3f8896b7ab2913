// Class records from library files made elsewhere: a packed class record loaded into a class
// format and read the way the library and the method executor read it: its slots, its line lists
// and their method lists, each method's name, identity, code and name index, the handled events,
// the link names of the file classes it refers to, and every method line walked and its
// parameters read and shown as text. The record is then packed again and must load again.
//
// Input: the first byte picks the format's kind, the rest is the packed class record.
#include <filesystem>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/memory.h"
#include "core/strings.h"
#include "exec/linereader.h"
#include "exec/methodline.h"
#include "fuzz/harness.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "values/fldval.h"

namespace {

// The library the formats belong to: one for the process, made empty on first use.
tqappfile& library()
{
    static tqappfile* lib = [] {
        auto* l = new tqappfile;
        std::string path = FUZZfolder() + "/classrecord.lib";
        std::filesystem::remove(path);
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        str255 name(path.c_str(), STRtagOs);
        FUZZcheck(l->open(name, FILEfolder(), args, converted) == 0);
        return l;
    }();
    return *lib;
}

// Every line of a method's code: its header, its parameters raw and as text.
void walkCode(const std::string& code)
{
    handle block;
    if (code.empty() || !block.setSize(int32_t(code.size())))
        return;
    std::memcpy(block.data(), code.data(), code.size());
    block.setLength(int32_t(code.size()));
    RECREF ctx;
    int32_t position = 0;
    for (int lines = 0; lines < 300; ++lines) {
        seqnrec line;
        int32_t total = 0;
        if (line.parseAt(block, position, total)) {
            FUZZcheck(total > 0 && position + total <= block.length());
            for (int k = 0; k < 8; ++k) {
                int kind = 0;
                const uint8_t* data = nullptr;
                int32_t length = 0;
                line.readParam(k, kind, data, length);
                if (length > 0)
                    FUZZcheck(data >= block.data() && data + length <= block.data() + block.length());
                handle text;
                line.detokenizeParam(k, ctx, true, text);
            }
            uint8_t raw[256];
            int32_t rawLength = 0;
            int kind = 0;
            line.getParamBytes(kind, raw, rawLength);
            FUZZcheck(rawLength >= 0 && rawLength <= 256);
            line.hasOption(1);
            line.getParamNumber(ctx);
            // The line as the method editor shows it, with its colour runs.
            std::string text;
            std::vector<uint8_t> runs;
            line.lineToText(CLASSREF{}, ctx, text, &runs, true);
        }
        if (!SEQnextLine(block, position))
            break;
    }
}

void readMethods(INSTFMT& f)
{
    const int32_t items = std::min<int32_t>(f.lineCount(false), 16);
    for (int item = 0; item <= items; ++item) {
        const int32_t count = std::min<int32_t>(f.getMethodCount(item), 24);
        for (int m = 1; m <= count; ++m) {
            str255 name;
            f.getMethodName(item, m, name);
            f.getMethodId(item, m);
            f.getMethodFlag(item, m);
            f.getPublicationKind(item, m, false);
            f.isMethodEmpty(item, m, true);
            f.getHandledEvents(item, m);
            INSTcode code;
            if (f.readCodeIfAny(item, m, code))
                walkCode(code.bytes);
        }
        f.getNameIndexData(item);
        str255 construct("$construct", STRtagInternal);
        f.findMethodByName(item, construct);
        bool parens = false;
        f.selectMethodByIds(item, 302, 0, &parens);
    }
}

void readLines(APPFMT& f)
{
    const int32_t lines = std::min<int32_t>(f.lineCount(false), 64);
    for (int32_t row = 1; row <= lines; ++row) {
        str255 name;
        f.getLineName(row, name);
        fldval value;
        f.getLineValue(row, value);
        f.getLineLong(row);
        f.methodListOf(row, false, true);
        f.getLineSource(row);
        f.getLineOrigin(row);
    }
    const int32_t overrides = std::min<int32_t>(f.lineCount(true), 16);
    for (int32_t row = 1; row <= overrides; ++row) {
        str255 name;
        f.getLineName(FMToverrideBase + row, name);
    }
    const int32_t second = std::min<int32_t>(f.secondLineCount(), 16);
    for (int32_t row = 1; row <= second; ++row) {
        str255 name;
        f.getLineName(FMTsecondBase + row, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinstallVariables();
    FUZZinput in(data, size);
    const int kind = in.byte() % 40;
    std::string_view bytes = in.rest();
    tqappfile& lib = library();

    int error = 0;
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, kind ? kind : 7, error);
    if (error != 0)
        return 0;
    if (f.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())) != 0)
        return 0;
    f.getClassKind();
    for (int slot = 1; slot <= 30; ++slot) {
        fldval* v = f.getSlot(slot, false, error);
        if (v) {
            unsigned char* raw = nullptr;
            int32_t length = 0;
            v->getRaw(raw, length);
        }
    }
    f.getPropertyRecord();
    f.getInheritPosition();
    f.inheritedIds();
    readLines(f);
    readMethods(f);
    f.relinkByNames(false);

    // What was read must pack again, and the packed form load again.
    const unsigned char* packed = nullptr;
    int32_t length = 0;
    f.packedData(packed, length);
    std::string again(reinterpret_cast<const char*>(packed), size_t(length > 0 ? length : 0));
    INSTFMT g(static_cast<const crb*>(nullptr), &lib, 7, error);
    if (error == 0 && !again.empty())
        FUZZcheck(g.loadPacked(reinterpret_cast<const unsigned char*>(again.data()), int32_t(again.size())) == 0);
    return 0;
}
