// The data file browser's window: see browserwindow.h.
#include "ide/datatools/browserwindow.h"

#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/keys.h"
#include "core/threadrec.h"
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
#include "ide/datatools/datamaint.h"
#include "ide/datatools/segmentwindow.h"
#include "listfields/listbase.h"
#include "menus/fieldcommands.h"
#include "menus/menu.h"
#include "menus/menubarfield.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

constexpr int textHeadingFiles = 14667, textHeadingGroups = 14668, textHeadingSlots = 14669;
// The list grows with the window.
constexpr uint32_t floatStretch = 2;
// The menu bar runs across the window's top.
constexpr uint32_t floatAcross = 1;
constexpr int keyUp = 30, keyDelete = 34;
constexpr int32_t browserMenus[] = {DXMmenuDataFiles, DXMmenuSlots, DXMmenuView, DXMmenuIndexOption};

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
        buildMenuBar(client);
        const qrect place = WNDretireStandIn(this, DXMbrowserFieldList, qrect{0, 30, client.right, client.bottom - 20});
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = DXMbrowserFieldList;
        rec.rect = place;
        rec.style |= FLDstyleVisible | FLDstyleVScroll;
        list = new fldlist(&rec);
        // The slot commands work on every selected slot.
        list->optionsA |= LSTaMultiple;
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
            shown = {REStext(DXMtextGroup1), REStext(DXMtextGroup2)};
        } else if (DXMslotRecord* r = record()) {
            heading = textHeadingSlots;
            for (const DXMslotLine& s : r->group(levels.group()))
                shown.push_back(DXMslotLineText(r->file(), s));
        }
        for (size_t i = 0; i < shown.size(); ++i)
            list->insertLine(int32_t(i + 1), shown[i]);
        if (!shown.empty())
            list->setCurrentLine(1, true);
        setText(WNDfieldByNumber(this, DXMbrowserFieldHeading), REStext(heading));
        str255 status;
        DXMstatusText(levels.level(), int(shown.size()), status);
        setText(WNDfieldByNumber(this, DXMbrowserFieldStatus), textOf(status));
        str255 t;
        levels.title(t);
        if (windowObject)
            XWNDsetTitle(windowObject, t);
        FLDinvalidateTree(this, true, true, true);
    }

    void buildMenuBar(const qrect& client)
    {
        auto* bar = WNDmakeInPlaceOf<FLDmenuBar>(this, DXMbrowserFieldMenuBar, qrect{0, 0, client.right, 18}, FLDstyleVisible);
        WNDsetFloat(bar->fieldWindow, floatAcross);
        // A menu shows the state of the moment it opens.
        bar->mayOpen = [this](int) {
            showMenuStates();
            return true;
        };
        for (int32_t menu : browserMenus) {
            qmenuref ref;
            if (MNUmakeWindowMenu(menu, this, ref)) {
                // The restricted form drops the lines that change the data files' make-up.
                for (int line = MENUgetLineCount(ref); line >= 1; --line)
                    if (const int32_t command = MENUcommandOfLine(ref, line);
                        command && !DXMbrowserCommandShown(state(), command))
                        MENUdeleteCommand(ref, command);
            }
            bar->addMenu(ref);
            menus.push_back(ref);
            MENUrelease(ref);
        }
    }

    DXMbrowserState state()
    {
        DXMbrowserState s;
        s.level = levels.level();
        s.group = levels.group();
        s.filesOpen = !files.empty();
        s.readOnly = levels.file() && DMisFileReadOnly(levels.file());
        s.restricted = restricted;
        return s;
    }

    // The data files menu ends with the recently used data files, read again each time it opens
    // (another window may have opened one).
    void showRecentFiles(qmenuref ref)
    {
        for (int command = DXMbrowseRecentFirst; command <= DXMbrowseRecentLast; ++command)
            MENUdeleteCommand(ref, command);
        for (int n = 0; n <= DXMbrowseRecentLast - DXMbrowseRecentFirst; ++n) {
            str255 name, path;
            if (!DXMrecentDataFile(n, name, path))
                break;
            const std::string number = n < 9 ? "&" + std::to_string(n + 1) : "1&0";
            MENUappendLine(ref, DXMbrowseRecentFirst + n, number + "  " + textOf(name));
        }
    }

    void showMenuStates()
    {
        DXMbrowserState s = state();
        const DXMreorganiseState reorganise =
            s.level == 2 ? DXMreorganiseStateOf(levels.file(), selectedSlots()) : DXMreorganiseState{};
        s.reorganisable = reorganise.reorganisable;
        for (const qmenuref& ref : menus) {
            if (!MENUfromRef(ref))
                continue;
            if (MENUlineOfCommand(*MENUfromRef(ref), DXMbrowseCloseFile))
                showRecentFiles(ref);
            if (MENUlineOfCommand(*MENUfromRef(ref), DXMbrowseIndexKeep))
                for (int command = DXMbrowseIndexKeep; command <= DXMbrowseIndexRecreate; ++command)
                    MENUcheckCommand(ref, command, DXMindexOptionOfCommand(command) == indexOption);
            if (MENUlineOfCommand(*MENUfromRef(ref), DXMbrowseReorganise)) {
                MENUcheckCommand(ref, DXMbrowseReorganise, reorganise.lighterDue);
                MENUcheckCommand(ref, DXMbrowseReorganiseFully, reorganise.fullDue);
                MENUcheckCommand(ref, DXMbrowseReorganiseForced, reorganise.fullDue);
            }
            for (int line = 1, count = MENUgetLineCount(ref); line <= count; ++line)
                if (const int32_t command = MENUcommandOfLine(ref, line)) {
                    const bool enabled = DXMbrowserCommandEnabled(s, command);
                    if (MENUisCommandEnabled(ref, command) != enabled)
                        MENUenableCommand(ref, command, enabled);
                }
        }
    }

    // The slot numbers of the selected lines at level 2.
    std::vector<int32_t> selectedSlots()
    {
        std::vector<int32_t> slots;
        DXMslotRecord* r = record();
        if (!r || levels.level() != 2 || !list)
            return slots;
        const auto& group = r->group(levels.group());
        for (int32_t line = 1, count = list->getLineCount(); line <= count; ++line)
            if (list->isSelectedOrCurrent(line) && size_t(line) <= group.size())
                slots.push_back(group[size_t(line) - 1].slot);
        return slots;
    }

    void report(int error)
    {
        if (error && error != 1)
            ERRreportNoLocation(false, error);
    }

    // A command of the menus or of a key.
    void command(int number)
    {
        if (!DXMbrowserCommandEnabled(state(), number))
            return;
        DMfileRef* file = chosenFile();
        switch (number) {
        case DXMbrowseUp: up(); break;
        case DXMbrowseDown: down(list ? list->getCurrentLine() : 0); break;
        case DXMbrowseCheckLog: DXMopenLogWindow(false); break;
        case DXMbrowseSegments: DXMopenSegmentWindow(file); break;
        case DXMbrowseMakeCurrent:
            if (file && DMisOpenFile(file)) {
                THRVsetCurrentDataFile(THRVrecord(), file, true);
                dataFilesChanged();
            }
            break;
        case DXMbrowseCloseFile:
            if (file && DMisOpenFile(file)) {
                DMcloseDataFile(file);
                dataFilesChanged();
            }
            break;
        case DXMbrowseCheckStructure:
            if (file) {
                bool clean = true;
                const int e = DXMcheckStructure(file, false, clean);
                if (e >= 100)
                    report(e);
                else if (clean)
                    MSGokText(DXMtextNoFindings, false);
                else
                    DXMopenLogWindow(false);
            }
            break;
        case DXMbrowseRepairStructure:
            report(DXMrepairStructure(file));
            refreshSlots();
            break;
        case DXMbrowseCheckSlots:
        case DXMbrowseCheckRepair:
        case DXMbrowseReorganise:
        case DXMbrowseReorganiseFully:
        case DXMbrowseReorganiseForced:
            report(DXMslotCommand(file, number, selectedSlots(), indexOption));
            refreshSlots();
            break;
        case DXMbrowseDeleteSlots:
            report(DXMdeleteSlots(file, selectedSlots()));
            refreshSlots();
            break;
        case DXMbrowseToggleUnique:
            report(DXMtoggleUnique(file, selectedSlots()));
            refreshSlots();
            break;
        case DXMbrowseIndexKeep:
        case DXMbrowseIndexRebuild:
        case DXMbrowseIndexRecreate: indexOption = DXMindexOptionOfCommand(number); break;
        case DXMbrowseSelectCurrentOnly:
            if (list && list->getCurrentLine() >= 1)
                list->setCurrentLine(list->getCurrentLine(), true);
            break;
        default:
            if (number == DXMbrowseOpenFile || number == DXMbrowseCreateFile ||
                (number >= DXMbrowseRecentFirst && number <= DXMbrowseRecentLast))
                openFile(number);
            break;
        }
    }

    // Opens a data file (the file dialog, or a recently used one) and shows the data files with
    // the new one chosen.
    void openFile(int number)
    {
        DMfileRef* opened = nullptr;
        if (const int e = DXMopenDataFileCommand(number, opened)) {
            ERRreportNoLocation(false, e);
            return;
        }
        if (!opened)
            return;
        files = DXMbuildFileList(files);
        levels = DXMbrowserLevels{};
        show();
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].record && files[i].record->file() == opened && list)
                list->setCurrentLine(int32_t(i + 1), true);
    }

    // The slots are read again and shown, the current line kept where it can be.
    void refreshSlots()
    {
        const int32_t current = list ? list->getCurrentLine() : 0;
        if (DXMslotRecord* r = record())
            r->invalidate();
        show();
        if (list && current >= 1 && current <= list->getLineCount())
            list->setCurrentLine(current, true);
    }

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmCommand) {
            command(int(wp));
            return 1;
        }
        return fldDialogWindow::eventProc(win, message, wp, lp, flag);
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
        if (event.code == FLDevKey && event.key.isVirtual() && event.key.getVChar() == keyDelete) {
            deleteKey();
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

    // The delete key: the selected slots at level 2 in group 1; at the data files, after a
    // question naming it, the current one closes.
    void deleteKey()
    {
        if (restricted)
            return;
        if (levels.level() == 2 && levels.group() == 1) {
            command(DXMbrowseDeleteSlots);
            return;
        }
        DMfileRef* file = chosenFile();
        if (levels.level() != 0 || !file)
            return;
        str255 question, name;
        RESloadStringConv(DXMtextCloseQuestion, question, STRtagInternal);
        const int32_t line = list ? list->getCurrentLine() : 0;
        if (line >= 1 && size_t(line) <= files.size())
            name = files[size_t(line) - 1].name;
        question.insertstr(name);
        if (MSGnoYesIcon(question, MSGiconQuestion))
            command(DXMbrowseCloseFile);
    }

    const bool restricted;
    std::vector<qmenuref> menus;
    // How a reorganisation treats the indexes (0: the engine's default).
    int indexOption = 0;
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
