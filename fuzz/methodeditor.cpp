// Method lines from a damaged library read by the method editor: the bytes stored as the code of a
// method of a subclass, the method shown in the editor at a line (as $showmethod asks), every line
// made current and shown as text, the lines commented out and back, copied and pasted after
// themselves, and the class saved; what was saved must read again as lines. Whatever the code
// holds, the editor keeps its limit of lines, the answers are error numbers and the editor closes.
//
// Input: one byte of choices (bits 0 to 6: the line to show; bit 7: skip the edits), then the
// method's code.
#include <string>
#include <vector>

#include "core/strings.h"
#include "exec/linereader.h"
#include "exec/methodblock.h"
#include "exec/methodline.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "windows/messageboxes.h"

namespace {

const std::vector<std::string>& sources()
{
    static const std::vector<std::string> s = {
        "class Base\nkind code\nmethod $construct\n  ;; base construct\nmethod shared\n  ;; the base version\n",
        "class Sub\nkind code\nsuperclass Base\nclassvar cN integer\nmethod shared\n  ;; overriding\n"
        "method own\n  ;; first\n  Calculate cN as 1\nmethod other\n  Do method own\n",
    };
    return s;
}

int rowNamed(const methodeditor& e, const std::string& name)
{
    for (size_t i = 0; i < e.methodTable.size(); ++i)
        if (e.methodTable[i].name == name)
            return int(i) + 1;
    return 0;
}

bool storeCode(tqappfile& lib, int32_t number, std::string_view bytes)
{
    int error = 0;
    INSTFMT format(&lib, number, error);
    bool parens = false;
    if (error != 0 || !format.selectMethodByNameValue(0, str255("own", STRtagInternal), 0, &parens))
        return false;
    INSTcode code;
    code.bytes.assign(bytes.data(), bytes.size());
    return format.setLineData(code, false) == 0;
}

void selectAllLines(methodeditor& e)
{
    e.lineList.selected.reset();
    for (int n = 1; n <= e.lines.lineCount() && n <= MEDmaxLines; ++n)
        e.lineList.selected.set(size_t(n));
}

void edit(methodeditor& e)
{
    e.methodListFocused = false;
    selectAllLines(e);
    MEDcommentLines(e, true);
    selectAllLines(e);
    MEDcommentLines(e, false);
    selectAllLines(e);
    if (MEDcopySelected(e, false) == 0) {
        MEDsetCurrentLine(e, e.lines.lineCount(), false);
        MEDpasteClipboard(e, false, false);
    }
    FUZZcheck(e.lines.lineCount() <= MEDmaxLines);
    MEDsaveClass(e, false, true);
}

// The stored lines of the method, each shown as text.
void readStored(tqappfile& lib, int32_t number)
{
    int error = 0;
    INSTFMT format(&lib, number, error);
    bool parens = false;
    if (error != 0 || !format.selectMethodByNameValue(0, str255("own", STRtagInternal), 0, &parens))
        return;
    INSTcode code;
    format.readCode(code, false);
    seqnrecbuf buffer;
    buffer.load(code.bytes, nullptr);
    CLASSREF cls;
    cls.library = &lib;
    cls.number = number;
    RECREF ctx;
    ctx.initLibClass(&lib, number);
    for (int n = 1; n <= buffer.lineCount() && n <= 2 * MEDmaxLines; ++n) {
        seqnrec reader;
        std::string text;
        if (buffer.getLine(n, reader) && reader.command())
            reader.lineToText(cls, ctx, text, nullptr, false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    static const bool answering = [] {
        MSGsetAnswerer([](const MSGbox&) { return 6; });
        return true;
    }();
    (void)answering;
    FUZZinput in(data, size);
    const int choices = in.byte();
    std::string_view code = in.rest();

    static tqappfile* lib = [] {
        tqappfile* l = FUZZsourceLibrary("methodeditor", sources());
        l->accessLevel = 0;  // as a library opened without a password is granted
        return l;
    }();
    const int32_t number = FUZZclassIn(*lib, "Sub");
    if (storeCode(*lib, number, code)) {
        methodpos p;
        p.library = lib;
        p.classNumber = number;
        p.group = MEDgroupNone;
        p.method = -1;
        if (methodeditor* e = MEDopenMethod(p, nullptr, nullptr)) {
            if (const int row = rowNamed(*e, "own")) {
                MEDselectMethod(*e, row, choices & 127, 0);
                FUZZpumpWindows();
                for (int n = 1; n <= e->lines.lineCount() && n <= MEDmaxLines; ++n) {
                    MEDsetCurrentLine(*e, n, false);
                    MEDfillLines(*e, n, n, 0);
                }
                if (!(choices & 128))
                    edit(*e);
                FUZZpumpWindows();
            }
        }
        FUZZclearWindows();
        readStored(*lib, number);
    }
    FUZZrestoreClass(*lib, number);
    return 0;
}
