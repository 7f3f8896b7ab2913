// A library's class table from outside as the design environment reads it: the file opened as a
// library, its class list filled as the class browser fills it (every kind, shown and hidden),
// every cell of it read as text and the list sorted by each column; the class browser opened on
// the library and painted; and the file class editor opened on each of the first file classes,
// painted and closed. Whatever the file holds, the answers are error numbers and every window
// closes again.
//
// Input: the bytes of the library file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/idenums.h"
#include "ide/fileclasses/fceeditor.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "windows/messageboxes.h"

namespace {

constexpr int maxFileClasses = 3;

void readList(tbrowserlist& list, std::vector<CLASSREF>& fileClasses)
{
    list.fill();
    for (qlist* rows : {&list.shown(), &list.hidden()}) {
        const int32_t count = std::min<int32_t>(rows->rowCount(), 200);
        for (int32_t r = 1; r <= count; ++r) {
            for (int c = 1; c <= CBRcolumnCount; ++c) {
                str255 text;
                CBRcellText(*rows, r, c, text);
            }
            CLASSREF cls = list.classOfRow(r, rows == &list.hidden());
            if ((CBRcellInt(*rows, r, CBRcolKindKey) & 0xFFFF) == LIBkindFile && cls.library &&
                int(fileClasses.size()) < maxFileClasses)
                fileClasses.push_back(cls);
        }
        for (int c = 1; c <= CBRcolumnCount; ++c)
            CBRsortList(*rows, c, c & 1);
    }
}

void browse(tqappfile* lib)
{
    tclassbrowser* browser = nullptr;
    if (CBRopenBrowser(lib, nullptr, nullptr, &browser) == 0 && browser) {
        FUZZpumpWindows();
        while (tclassbrowser* b = CBRfirstBrowser())
            XWNDclose(b->windowObject, 1, 0);
    }
    FUZZclearWindows();
}

void editFileClasses(const std::vector<CLASSREF>& classes)
{
    for (const CLASSREF& cls : classes) {
        if (FCEopen(cls, nullptr) == 0)
            FUZZpumpWindows();
        while (!FCEeditors().empty())
            FCEclose(FCEeditors().back());
        FUZZclearWindows();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    static const bool ready = [] {
        MSGsetAnswerer([](const MSGbox&) { return 6; });
        // The browser keeps its settings in the configuration file of the program's folder.
        FILEsetProgramFolder(FUZZfolder());
        CFGload();
        return true;
    }();
    (void)ready;
    const std::string path = FUZZfolder() + "/TABLE.LBS";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto* lib = new tqappfile;
    LIBopenArgs args;
    bool converted = false;
    if (lib->open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) == 0) {
        lib->internalName.set("TABLE", STRtagInternal);
        if (LIBloadSettings(*lib, true, 0) == 0) {
            LIBappendOpenLibrary(lib);
            std::vector<CLASSREF> fileClasses;
            {
                tbrowserlist all(lib, CBRiconLibrary, 0xFFFFFFFF);
                readList(all, fileClasses);
            }
            browse(lib);
            editFileClasses(fileClasses);
            LIBremoveOpenLibrary(lib);
        }
        lib->close();
    }
    delete lib;
    std::filesystem::remove(path);
    return 0;
}
