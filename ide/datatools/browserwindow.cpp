// The data file browser's window: see browserwindow.h.
#include "ide/datatools/browserwindow.h"

#include <memory>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/datatools/browsermodel.h"
#include "ide/datatools/checklogwindow.h"
#include "ide/datatools/segmentwindow.h"
#include "listfields/listbase.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

constexpr int textHeadingFiles = 14667, textHeadingGroups = 14668, textHeadingSlots = 14669;
// The list grows with the window.
constexpr uint32_t floatStretch = 2;
constexpr int keyUp = 30;

const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = DXMbrowserWindowId;
        return c;
    }();
    return &r;
}

std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(t.cstring(STRtagInternal), size_t(t.length()));
}

std::string loaded(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return textOf(t);
}

void setText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
}

class dataFileBrowser : public fldDialogWindow {
public:
    explicit dataFileBrowser(bool restricted) : fldDialogWindow(windowRecord()), restricted(restricted) {}

    void build()
    {
        qrect client{};
        WNDgetClientRect(FLDgetHwnd(this), &client);
        const qrect place = WNDretireStandIn(this, DXMbrowserFieldList, qrect{0, 30, client.right, client.bottom - 20});
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = DXMbrowserFieldList;
        rec.rect = place;
        rec.style |= FLDstyleVisible | FLDstyleVScroll;
        list = new fldlist(&rec);
        list->setDefaults();
        list->createWindow(rec);
        WNDsetFloat(list->fieldWindow, floatStretch);
        files = DXMbuildFileList();
        show();
        FLDsetFocusField(list);
    }

    // The level's lines, heading, title and status line.
    void show()
    {
        if (!list)
            return;
        list->clearLines();
        shown.clear();
        int heading = textHeadingFiles;
        if (levels.level() == 0) {
            for (const DXMfileLine& f : files)
                shown.push_back(textOf(f.name) + "  " + textOf(f.fullName) +
                                ((f.icon & DXMcurrentFileBit) ? "  *" : ""));
        } else if (levels.level() == 1) {
            heading = textHeadingGroups;
            shown = {loaded(DXMtextGroup1), loaded(DXMtextGroup2)};
        } else if (DXMslotRecord* r = record()) {
            heading = textHeadingSlots;
            for (const DXMslotLine& s : r->group(levels.group()))
                shown.push_back(DXMslotLineText(r->file(), s));
        }
        for (size_t i = 0; i < shown.size(); ++i)
            list->insertLine(int32_t(i + 1), shown[i]);
        if (!shown.empty())
            list->setCurrentLine(1, true);
        setText(WNDfieldByNumber(this, DXMbrowserFieldHeading), loaded(heading));
        str255 status;
        DXMstatusText(levels.level(), int(shown.size()), status);
        setText(WNDfieldByNumber(this, DXMbrowserFieldStatus), textOf(status));
        str255 t;
        levels.title(t);
        if (windowObject)
            XWNDsetTitle(windowObject, t);
        FLDinvalidateTree(this, true, true, true);
    }

    DXMslotRecord* record()
    {
        for (const DXMfileLine& f : files)
            if (f.record && f.record->file() == levels.file())
                return f.record.get();
        return nullptr;
    }

    bool down(int32_t line)
    {
        if (line < 1)
            return false;
        bool moved = false;
        if (levels.level() == 0 && size_t(line) <= files.size())
            moved = levels.down(files[size_t(line) - 1].record->file(), 0);
        else if (levels.level() == 1 && line <= 2)
            moved = levels.down(levels.file(), line);
        if (moved)
            show();
        return moved;
    }

    // The data file the browser stands on: the current line's at the top level, else the one shown.
    DMfileRef* chosenFile()
    {
        if (levels.level() > 0)
            return levels.file();
        const int32_t line = list ? list->getCurrentLine() : 0;
        return line >= 1 && size_t(line) <= files.size() && files[size_t(line) - 1].record
                   ? files[size_t(line) - 1].record->file()
                   : nullptr;
    }

    void up()
    {
        if (levels.level() == 0)
            return;
        levels.up();
        show();
    }

    // A data file opened or closed: the list is read again; a view of a closed file goes back to
    // the data files.
    void dataFilesChanged()
    {
        files = DXMbuildFileList(files);
        if (levels.file() && !DMisOpenFile(levels.file()))
            levels.fileClosed(levels.file());
        else if (DXMslotRecord* r = record())
            r->invalidate();
        show();
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevClick && number == DXMbrowserFieldUp) {
            up();
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClick && number == DXMbrowserFieldCheckLog) {
            DXMopenLogWindow(false);
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClick && number == DXMbrowserFieldSegments) {
            DXMopenSegmentWindow(chosenFile());
            result = &EVTemptyEvent;
            return;
        }
        if ((event.code == FLDevDoubleClick || event.code == FLDevOk) && number == DXMbrowserFieldList && list) {
            down(list->getCurrentLine());
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevKey && event.key.isVirtual() && event.key.getVChar() == keyUp) {
            up();
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevClose || event.code == FLDevCancel) {
            if (windowObject)
                XWNDclose(windowObject, 1, 0);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    const bool restricted;
    fldlist* list = nullptr;
    DXMbrowserLevels levels;
    std::vector<DXMfileLine> files;
    std::vector<std::string> shown;
};

dataFileBrowser* openWindow()
{
    xwnd* o = XWNDfindById(DXMbrowserWindowId);
    return o && !o->closed ? dynamic_cast<dataFileBrowser*>(o->rootField) : nullptr;
}

}  // namespace

void DXMopenBrowser(bool restricted)
{
    if (dataFileBrowser* open = openWindow()) {
        if (open->restricted == restricted) {
            XWNDbringToFront(open->windowObject, 1, 0);
            return;
        }
        XWNDclose(open->windowObject, 1, 0);
    }
    auto* w = new dataFileBrowser(restricted);
    xwnd* o = WNDopenDialog(w, uint32_t(DXMbrowserWindowId));
    if (!o)
        return;
    o->id = DXMbrowserWindowId;
    w->build();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
}

bool DXMbrowserOpen() { return openWindow() != nullptr; }

void DXMbrowserDataFileChanged(void*)
{
    if (dataFileBrowser* open = openWindow())
        open->dataFilesChanged();
}
