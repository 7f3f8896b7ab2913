// The file list window: see filelist.h.
#include "exec/filelist.h"

#include <memory>

#include "core/services.h"
#include "core/threadrec.h"

#include "exec/assigncommands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/services.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace {

constexpr int fileClassKind = 1;

// The one owner of the model, handed out by reference so that the command can fill it and closing
// can empty it.
std::unique_ptr<FILELISTwindow>& window()
{
    static std::unique_ptr<FILELISTwindow> w;
    return w;
}

}  // namespace

void FILELISTwindow::refresh()
{
    // Emptied first, so a line number given to confirm counts in the lines of the latest refresh.
    lines_.clear();
    qcontext* main = CTXmain();
    void* task = main ? main->record.currentTask : nullptr;
    for (libfile* l = nullptr; APPlibNext(l, true, task);) {
        auto* library = dynamic_cast<tqappfile*>(l);
        if (!library)
            continue;
        str255 name;
        // The loop has no step of its own: nextClassOfKind moves number on from 0 until it returns
        // false.
        for (int32_t number = 0; library->nextClassOfKind(number, fileClassKind, name, true, false);)
            lines_.push_back({library->internalName, name});
    }
}

int FILELISTwindow::confirm(int line)
{
    qcontext* main = CTXmain();
    if (!main)
        return FILELISTerrNoLine;
    // Cleared before the checks, so each later error return leaves the flag at 0.
    main->record.flag = 0;
    if (line < 1 || size_t(line) > lines_.size())
        return FILELISTerrNoLine;
    const FILELISTline& chosen = lines_[size_t(line - 1)];
    auto* library = dynamic_cast<tqappfile*>(APPlibFindByName(chosen.library, true, main->record.currentTask));
    // The file class is looked up again by its name: the library may have changed meanwhile.
    int32_t found = 0;
    str255 name;
    if (library)
        for (int32_t number = 0; library->nextClassOfKind(number, fileClassKind, name, true, false);)
            if (name.compare(chosen.name, true) == 0) {
                // A match leaves its class number here; 0 still means none, also when the library
                // was not found.
                found = number;
                break;
            }
    if (!found)
        return FILELISTerrNoLine;
    // A file class of a library: its number is the kind of its references, in the library's
    // context.
    FVALREF file(found, 0);
    file.context.init(library);
    DATAsetMainFile(DATAstateOf(*main), file);
    main->record.flag = 1;
    return 0;
}

int FILELISTcommand()
{
    qcontext* main = CTXmain();
    if (!main || THRVcontext() != main)
        return ASSIGNerrMainOnly;
    auto& w = window();
    if (!w)
        w = std::make_unique<FILELISTwindow>();
    // Refreshed before it is shown, so a reused model does not offer its old lines.
    w->refresh();
    SVCtell(EXECserviceTable().fields.showFileList, *w);
    return 0;
}

// The pointer stays owned here and dangles after FILELISTclose.
FILELISTwindow* FILELISTcurrent() { return window().get(); }

void FILELISTclose() { window().reset(); }
