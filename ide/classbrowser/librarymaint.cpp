// The class browser's work on a whole library: rebuild (1156) and rewrite classes (1180-1182).
// See librarymaint.h.
#include "ide/classbrowser/librarymaint.h"

#include <memory>
#include <string>

#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "datafile/services.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/idenums.h"
#include "library/classformat.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/linktable.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "windows/messageboxes.h"
#include "windows/working.h"

namespace {

void showResult(int error)
{
    if (error > 99)
        ERRreportNoLocation(false, error);
    else if (error)
        MSGokTextIcon(error, MSGiconStop);
}

// The kinds whose classes hold stored references a rewrite encodes again.
bool rewritableKind(int kind)
{
    switch (kind) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 32: case 33: return true;
    default: return false;
    }
}

// The working message of a walk, with a Cancel button and the wait cursor. One the application
// shows already stays as it is; only the walk's own is closed at its end.
class walkMessage {
public:
    explicit walkMessage(const strxxx& text) : opened_(!PRGisActive() && PRGopen(nullptr, true, false, 0, &text))
    {
        DMcursor(true);
    }
    ~walkMessage() { close(); }
    walkMessage(const walkMessage&) = delete;
    walkMessage& operator=(const walkMessage&) = delete;

    void say(const strxxx& text)
    {
        if (opened_)
            PRGsetText(text);
    }
    // Moves the bar to done of total and lets the Cancel button be pressed: false once it was
    // (or the user broke off). The pump runs before every class, however quick the last one was.
    bool step(size_t done, size_t total)
    {
        const auto& pump = SVCshellServices().modalPump;
        const bool broke = pump && pump(true, false);
        return PRGshowProgress(unsigned(done), unsigned(total)) && !broke;
    }
    void close()
    {
        if (opened_)
            PRGclose();
        if (cursor_)
            DMcursor(false);
        opened_ = cursor_ = false;
    }

private:
    bool opened_;
    bool cursor_ = true;
};

// The library's work context for the time of a rebuild: no other user changes it meanwhile.
class exclusiveUse {
public:
    explicit exclusiveUse(tqappfile* library) : library_(library), held_(library->beginWork() == 0) {}
    ~exclusiveUse()
    {
        if (held_ && libfile::isRegistered(library_))
            library_->endWork(false);
    }
    exclusiveUse(const exclusiveUse&) = delete;
    exclusiveUse& operator=(const exclusiveUse&) = delete;
    bool held() const { return held_; }

private:
    tqappfile* library_;
    bool held_;
};

void fileNameOf(tqappfile* library, str255& out) { library->getFileName(out); }

}  // namespace

void CBRclosingLibrary(tqappfile* library)
{
    if (!library)
        return;
    MSGokIcon(CBRtextWithName(CBRtxtClosingInstances, library->internalName), false);
    INSTcloseLibrary(library, true, false);
    XWNDfreeDeferred();
}

std::vector<int32_t> CBRlistClassNumbers(tclassbrowser* browser)
{
    std::vector<int32_t> numbers;
    tbrowserlist* list = browser ? browser->currentList() : nullptr;
    if (!list)
        return numbers;
    if (!list->filled())
        list->fill();
    for (bool hidden : {false, true}) {
        qlist& rows = hidden ? list->hidden() : list->shown();
        for (int32_t r = 1; r <= rows.rowCount(); ++r)
            if (const int32_t number = list->numberOfRow(r, hidden); number && number != CBRsettingsClass)
                numbers.push_back(number);
    }
    return numbers;
}

CBRlibraryWalk CBRrebuildLibrary(tclassbrowser* browser)
{
    CBRlibraryWalk walk;
    tqappfile* library = browser ? browser->currentLibrary() : nullptr;
    if (!library)
        return walk;
    exclusiveUse work(library);
    if (!work.held()) {
        MSGokTextIcon(CBRerrNotExclusive, MSGiconStop);
        walk.error = CBRerrNotExclusive;
        return walk;
    }
    str255 file;
    fileNameOf(library, file);
    if (!MSGyesNoIcon(CBRtextWithName(CBRtxtRebuildQuestion, file), false))
        return walk;
    CBRclosingLibrary(library);
    const std::vector<int32_t> numbers = CBRlistClassNumbers(browser);
    {
        walkMessage message(CBRtextWithName(CBRtxtRebuilding, file));
        walk.error = library->maintainClassTable();
        if (walk.error == 0) {
            str255 writing;
            RESloadStringConv(CBRtxtRebuildingClasses, writing, STRtagInternal);
            message.say(writing);
            for (size_t i = 0; i < numbers.size(); ++i) {
                if (!message.step(i, numbers.size())) {
                    walk.cancelled = true;
                    break;
                }
                int error = 0;
                std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(library, numbers[i], error));
                // A kind without a format (error 1) has nothing to write back.
                if (!format) {
                    if (error != 1 && !walk.error)
                        walk.error = error;
                    continue;
                }
                error = format->saveClass(true);
                if (error && !walk.error)
                    walk.error = error;
                else if (!error)
                    ++walk.written;
            }
        }
    }
    if (walk.error < 100)
        MSGokIcon(CBRtextWithName(CBRtxtRebuilt, file), false);
    else
        showResult(walk.error);
    if (CBRisBrowser(browser))
        browser->redrawViews();
    return walk;
}

CBRlibraryWalk CBRrewriteClasses(tclassbrowser* browser, int command)
{
    (void)command;  // the three commands differ only in notation options this program does not keep
    CBRlibraryWalk walk;
    tqappfile* library = browser ? browser->currentLibrary() : nullptr;
    if (!library)
        return walk;
    str255 file;
    fileNameOf(library, file);
    if (!MSGnoYesIcon(CBRtextWithName(CBRtxtRewriteQuestion, file), MSGiconQuestion))
        return walk;
    const std::vector<int32_t> numbers = CBRlistClassNumbers(browser);
    walkMessage message(CBRtextWithName(CBRtxtRewriting, file));
    // What an editor changed is in the library before its classes are read for the rewrite.
    library->saveChangedClasses();
    for (size_t i = 0; i < numbers.size(); ++i) {
        const int32_t number = numbers[i];
        if (!rewritableKind(library->getClassKind(number)))
            continue;
        if (!message.step(i, numbers.size())) {
            walk.cancelled = true;
            break;
        }
        int error = 0;
        std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(library, number, error));
        if (format) {
            klinktab fresh(LINKreencode, 0);
            error = format->remapReferences(&fresh, false);
            // The rewritten record is stored at once: a class left in the cache would lose it
            // when the cache lets it go.
            if (!error)
                error = format->saveClass(true);
            else if (!library->getEditor(number, 0) && !library->getEditor(number, 1))
                format->release();  // half rewritten: read again from the file next time
        }
        if (error && !walk.error)
            walk.error = error;
        else if (!error)
            ++walk.written;
    }
    message.close();
    if (walk.error)
        showResult(walk.error);
    if (CBRisBrowser(browser))
        browser->redrawViews();
    return walk;
}
