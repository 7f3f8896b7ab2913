// Seeds of the method text targets: method lines, compiled methods, class sources and what they compile to.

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

// ---- method texts and what they compile to -------------------------------------------------------

// Method texts of the target class "Obj" (harness.h): lines of most shapes the compiler knows,
// bad lines, continuations and comments.
const char* const methodTexts[] = {
    "Calculate cTotal as cTotal + 1\rCalculate iCount as len(cName)\rQuit method cTotal",
    "If iCount > 2\r  Calculate cName as 'many'\rElse If iCount = 1\r  Calculate cName as \"one\"\rEnd If",
    "For #1 from 1 to 10 step 2\r  Calculate cTotal as cTotal + #1 ;; summed\rEnd For",
    "Repeat\r  Calculate #1 as #1 + 1\r  Break to end of loop\rUntil #1 > 3",
    "For each line in list (From current line) from #LN to 1 step 1\rEnd For",
    "Search list (Option 2,Option 5)\rRun program evOK Returns #3\rSet port name {abc}",
    "Clear range #2 to #3\rCalculate lCount as 1 + &\r   2\rLocal variable lCount\rFrobnicate the #1",
    "Calculate tPath as con(tPath,'/x')\rCalculate Things.Qty as Things.Qty + 1\rCalculate Things.Name as cName",
    "Calculate $cinst.$name as 'x'\rCalculate #1 as pName\r;; a comment line\r\rQuit method",
};

// Compiles one text as a method of the class that FUZZcodeClass gives and returns a copy of the
// code bytes. The compile result is not looked at, so a text that makes no code comes back as an
// empty string; lineTextSeeds, methodCacheSeeds and remapSeeds test the size before they cut or
// copy.
bytes compiled(const char* text, bool keepBadLines)
{
    handle code;
    recdef* variables = nullptr;
    COMPresult result;
    INSTFMT2compileForClass(FUZZcodeClass(), nullptr, text, keepBadLines, code, variables, result);
    // The compile hands back a variable definition next to the code. Nothing here needs it, so it
    // is deleted before the return.
    RECDEFdelete(variables);
    // A negative size becomes 0 first, because cast straight to size_t it would ask for a huge
    // string.
    return bytes(reinterpret_cast<const char*>(code.data()), size_t(std::max<int32_t>(code.size(), 0)));
}

// Puts one selector byte before each raw text, uncompiled. The byte runs from 0 to 7 and starts
// again, so the ninth text gets 0 like the first.
void compilerSeeds(const std::string& folder)
{
    writer put(folder, "compiler");
    int n = 0;
    for (const char* text : methodTexts)
        put(byte(n++ % 8) + text);
}

// Writes class sources as plain text. Byte 0x1E stands between the pieces of an input that holds
// more than one.
void libSourceSeeds(const std::string& folder)
{
    writer put(folder, "libsource");
    put("class Counter\nkind task\ndescription Counts visits\nstartup\ntaskvar Path character\n"
        "classvar Total number\nmethod $construct\nparameter pName character 20\nlocal lCount integer\n"
        "  Calculate lCount as 1\n  Quit method lCount\n");
    // The literal is split after \x1e because a hex escape takes in all hex digits that follow,
    // and the c of "class" is one. The later "\x1e#" needs no split, since # is no hex digit.
    put("class Things\nkind file\ncolumn Name character 40\ncolumn Qty integer\n\x1e"
        "class Base\nkind object\ninstancevar Seen integer\nmethod $count\n  Calculate Seen as Seen + Things.Qty\n"
        "\x1e# a comment\nclass Sub\nkind 11\nsuperclass Base\nhidden\nmethod $twice\n"
        "  If Seen > 1\n    Quit method Seen * 2\n  End If\n");
    // "Frobnicate" gives the method a line that is no known command.
    put("class Menu1\nkind menu\nmethod $event\n  Frobnicate\n");
    // The two class names differ only in case.
    put("class Dup\nkind code\n\x1e"
        "class dup\nkind code\n");
    // Each of the two classes names the other as its superclass, so a walk up the superclasses
    // comes back to its start.
    put("class Loop\nkind object\nsuperclass Other\nmethod $m\n  Calculate #1 as 1\n\x1e"
        "class Other\nkind object\nsuperclass Loop\ninstancevar iX integer\n");
}

// Line blocks without their leading byte.
void lineTextSeeds(const std::string& folder)
{
    writer put(folder, "linetext");
    int n = 0;
    for (const char* text : methodTexts) {
        bytes code = compiled(text, true);
        // Code of one byte would leave nothing after the cut. The counter moves only when a seed
        // is written, so the selectors 0 to 3 follow each other without gaps even if a text is
        // passed over.
        if (code.size() > 1)
            put(byte(n++ % 4) + code.substr(1));
    }
}

// Paths as the methods of the class "Obj" write them; bit 0 of the first byte gives the method its
// parameter pName and local lCount.
void notationTextSeeds(const std::string& folder)
{
    writer put(folder, "notationtext");
    // In the path with \x1f the literal is split before "a", which would otherwise be read as a
    // further digit of the escape. The second \x1f is followed by a dot and needs no split.
    const char* const paths[] = {
        "$cinst.$ivars.$count()",
        "iList.$linecount",
        "lCount+iList.$linecount*2",
        "$cinst.N[1]",
        "$cinst.a[pName]b[lCount+1].c",
        "$cinst.N[`lCount+1].$name",
        "$cinst.N[ `odd-name`.a.b]",
        "$cinst.`quoted name`.$x",
        "$cinst.`\x1f"
        "a`b`\x1f.$x",
        "$cinst.$method(1,'two',lCount)(3)",
        "$cinst.$objs.$sendall($ref.$name)",
        "$ctask.tPath",
        "$cclass.$classvars.cTotal.$name",
        "$root.$libs.CODE.$classes.Obj.$name",
        "iList.$cols.$add('c',kCharacter,kSimplechar,10)",
        "iList.1.2",
        "join(pName,$cinst.$name)",
        "$cinst.[join('$',pName)]('x')",
        "$cinst.iList.$line",
    };
    // Each path is written twice in a row, first without the parameter and local, then with them,
    // so a name such as lCount is tried both ways.
    for (const char* p : paths) {
        put(byte(0) + p);
        put(byte(1) + p);
    }
}

// Puts a small header before the compiled lines: a selector below 32, the number 5 in two bytes
// and a counted name. The first seed thus begins 00 05 00 04 65 76 4F 4B, and the code follows
// without its leading byte.
void methodCacheSeeds(const std::string& folder)
{
    writer put(folder, "methodcache");
    int n = 0;
    for (const char* text : methodTexts) {
        bytes code = compiled(text, true);
        if (code.size() > 1)
            put(byte(n++ % 32) + u16(5) + counted("evOK") + code.substr(1));
    }
}

// Builds a task class for each variant through taskfmt, sets its properties and takes the packed
// form. A seed is the remote flag, the value and the packed bytes; for the first variant it starts
// 00, then 00 05 00 00 00 from intValue(5).
void taskClassSeeds(const std::string& folder)
{
    writer put(folder, "taskclass");
    tqappfile* lib = FUZZcodeClass().library;
    const struct {
        int kind;
        int32_t life, idle, maximum;
        const char* service;
        bytes value;
    } variants[] = {
        {INSTkindTask, 0, 0, 0, "", intValue(5)},
        {INSTkindRemoteTask, 30, 5, 10, "orders_2", textValue("shop")},
        {INSTkindRemoteTask, 0, 0, 1, "", textValue("9-9")},
    };
    for (const auto& v : variants) {
        int error = 0;
        // The cast gives the null pointer a type, so that overload resolution can pick the
        // constructor taking a crb pointer. A failure comes back in error, and the variant is then
        // left out.
        taskfmt f(static_cast<const crb*>(nullptr), lib, v.kind, &error);
        if (error)
            continue;
        fldvalbuf value, out;
        const std::pair<int, int32_t> numbers[] = {
            {TASKpropLifeTime, v.life}, {TASKpropIdleTime, v.idle}, {TASKpropMaximum, v.maximum}};
        for (const auto& [id, number] : numbers) {
            value.setLong(number);
            f.property(id, 9, &value, false, false, out);
        }
        value.setChar(str255(v.service, STRtagInternal), 0);
        f.property(TASKpropServiceName, 9, &value, false, false, out);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        // The data and length stay null and 0 unless the call fills them, and only a positive
        // length makes a seed. The bytes are copied while f is still alive.
        f.packedData(data, length);
        if (length > 0)
            put(byte(v.kind == INSTkindRemoteTask) + v.value +
                bytes(reinterpret_cast<const char*>(data), size_t(length)));
    }
}

// Parameter 0 of every line the texts compile to, under a few link tables.
void remapSeeds(const std::string& folder)
{
    writer put(folder, "remaprefs");
    // In each table the third byte is the number of u16 pairs that follow. The first one has two,
    // 1 with 2 and 2 with 300, and reads 01 00 02 01 00 02 00 02 00 2C 01; the tables with 0 there
    // end at that byte.
    const bytes tables[] = {
        byte(1) + byte(0) + byte(2) + u16(1) + u16(2) + u16(2) + u16(300),  // class variables renumbered
        byte(6) + byte(1) + byte(0),                                        // instance to class
        byte(3) + byte(0) + byte(0),                                        // collected
        byte(4) + byte(8) + byte(0),                                        // written again
        byte(0) + byte(5) + byte(1) + u16(1) + u16(3),                      // file classes
    };
    // Counts seeds over all texts and is not set back between them, so the limit of 60 holds for
    // the whole target.
    int n = 0;
    for (const char* text : methodTexts) {
        bytes code = compiled(text, false);
        handle block;
        // Code of fewer than two bytes, or a block that cannot be sized, passes over this text
        // only.
        if (code.size() < 2 || !block.setSize(int32_t(code.size())))
            continue;
        std::memcpy(block.data(), code.data(), code.size());
        int32_t position = 0;
        // SEQnextLine moves position on to the next line and ends the loop when there is none.
        // Lines without a parameter 0 use up no number.
        while (SEQnextLine(block, position) && n < 60) {
            seqnrec line(block, position);
            int kind = 0;
            const uint8_t* data = nullptr;
            int32_t length = 0;
            line.readParam(0, kind, data, length);
            if (!data || length <= 0)
                continue;
            // The table repeats every five seeds and the low bit every two, so ten seeds go by
            // before a pair of them comes again. Seed n = 7 takes table 2 and bit 1.
            put(tables[n % 5] + byte(128 + kind) + byte(n & 1) +
                bytes(reinterpret_cast<const char*>(data), size_t(length)));
            // The step stands apart because n is used twice in the expression above.
            ++n;
        }
    }
}

// Method blocks of a class whose methods use its variables: all methods, one method, and the
// whole block.
void methodCopySeeds(const std::string& folder)
{
    writer put(folder, "methodcopy");
    const CLASSREF& obj = FUZZcodeClass();
    int error = 0;
    // This is a new class in memory that collects the methods; from, below, opens the existing
    // fuzz class to read its variables.
    INSTFMT source(static_cast<const crb*>(nullptr), obj.library, 11, error);
    if (error)
        return;
    INSTFMT from(obj.library, obj.number, error);
    if (error)
        return;
    // The texts are compiled against the fuzz class, so source gets the same variable groups for
    // the code to refer to. A group that does not exist is passed over.
    for (int32_t group : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar})
        if (recdef* def = from.getGroupVars(group, true))
            source.setGroupVars(group, def, true, true);
    int m = 0;
    for (const char* text : methodTexts) {
        // setLineData and setMethodName take no method number, so the position must be set before
        // them. The methods are named $m0, $m1 and so on.
        source.setPosition(0, m);
        INSTcode code;
        code.bytes = compiled(text, true);
        source.setLineData(code, false);
        source.setMethodName(str255(("$m" + std::to_string(m)).c_str(), STRtagInternal));
        ++m;
    }
    for (int method : {-1, 0, 3}) {
        std::string block;
        // The seeds below cut off the first nine bytes of the block, so a failed export or a block
        // with nothing after them is passed over.
        if (INSTFMTexportItem(source, block, 0, method) != 0 || block.size() <= 9)
            continue;
        // pass takes the values 0, 3 and 6. Shifted by three they give the first bytes 0, 24 and
        // 48 for all methods, and 2, 26 and 50 for a single one.
        for (int pass = 0; pass < 8; pass += 3)
            put(byte((pass << 3) | (method >= 0 ? 2 : 0)) + block.substr(9));
        // Here the block keeps its first nine bytes, and the first byte of the seed is 1, which
        // the loop above cannot give.
        put(byte(1) + block);
    }
}
