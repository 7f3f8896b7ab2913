// The data file browser's window: see browserwindow.h.
//
// The window shows one level's lines in one of two views over the same lines: a headed list (every
// column, or the names only) and an icon array. Both views are rebuilt from the level's lines each
// time the level or the data files change; the window keeps which line is current across them.
#include "ide/datatools/browserwindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "fields/drag.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/datatools/browsermodel.h"
#include "ide/datatools/checklogwindow.h"
#include "ide/datatools/datamaint.h"
#include "ide/datatools/segmentwindow.h"
#include "library/icons.h"
#include "listfields/headedlist.h"
#include "listfields/iconarray.h"
#include "menus/fieldcommands.h"
#include "menus/menu.h"
#include "menus/menubarfield.h"
#include "menus/popup.h"
#include "menus/toolbarfield.h"
#include "menus/toolinstall.h"
#include "menus/toolwindow.h"
#include "platform/wndcomponents.h"
#include "platform/wndtheme.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

constexpr int textHeadingFiles = 14667, textHeadingGroups = 14668, textHeadingSlots = 14669;
// The tool bar's texts; control 7 shows the view style, control 2 to 5 change the data files.
constexpr int32_t toolbarText = 14760, toolView = 7, toolFirstChanging = 2, toolLastChanging = 5;
// Control 7's picture for each view style.
constexpr int32_t stylePictures[] = {2217, 2216, 1702};
// The design environment's print command: asked whether it may run (1038) and run (1039), code 1.
constexpr uint32_t msgPrintState = 1038, msgPrintRun = 1039;
constexpr uintptr_t printCode = 1;
// Float bits: stretch across, stretch down, move down.
constexpr uint32_t stretchAcross = 0x2, stretchDown = 0x8, moveDown = 0xC;
constexpr int32_t menuBarHeight = 18, lineHeight = 16, iconWidth = 18;
constexpr int keyUp = 30, keyDelete = 34;
// The icon array's open request and delete key (message 1025).
constexpr uintptr_t iconsDeleteKey = 0, iconsOpen = 1;
// Files dropped from another program are offered first (1), then given (2).
constexpr uintptr_t dropGiven = 2;
// Lists drag a value of their own making.
constexpr int16_t dragOwnValue = 2;
// The names' indent that the headed list draws a line's icon in.
constexpr const char* nameIndent = "     ";
constexpr int32_t browserMenus[] = {DXMmenuDataFiles, DXMmenuSlots, DXMmenuView, DXMmenuIndexOption, DXMmenuBars};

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

void place(fldbasic* f, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (f && f->fieldWindow)
        WNDmoveWindow(f->fieldWindow, left, top, std::max(right - left, 1), std::max(bottom - top, 1), 1);
}

// One line of the level shown: its icon, its cells (the name first) and what it stands for.
struct shownLine {
    uint32_t icon = 0;
    std::vector<std::string> cells;
    int32_t slot = 0;
};

class dataFileBrowser;

// What the views ask of the window.
struct viewOwner {
    virtual ~viewOwner() = default;
    virtual void openLine(int32_t line) = 0;
    virtual void lineMenu(fldbasic* view, int32_t line, os::Win win, qpoint at) = 0;
    virtual void deleteKey() = 0;
    virtual notationitem* dragItem(int32_t line) = 0;
    virtual uint32_t iconOf(int32_t line) = 0;
    // Whether a line's name may be edited in place, and the edited name given to it.
    virtual bool mayRename(int32_t line) = 0;
    virtual bool rename(int32_t line, const std::string& text) = 0;
    // Files dropped from another program: asked (1) whether they are taken, given (2) to open.
    virtual bool dropFiles(uintptr_t code, const WNDdropFilesRecord* files) = 0;
};

// Whether a message is a drop of files the window answers (its views pass it on).
bool isFileDrop(viewOwner* owner, uint32_t message, intptr_t lp) { return owner && message == FLDmDropFiles && lp; }

// Sets what a drag from a line carries (the line under the press becomes current first).
template <class V>
bool answerDrag(V& view, viewOwner* owner, uintptr_t code, intptr_t lp, int32_t line)
{
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    if (!owner || !record || !FLDisDragRecord(record) || code != FLDdragKindAsk)
        return false;
    if (line < 1 || line > view.getLineCount())
        return false;
    view.setCurrentLine(line, true);
    notationitem* item = owner->dragItem(line);
    if (!item)
        return false;
    if (!record->dragValue)
        record->dragValue = std::make_unique<fldval>();
    record->dragValue->setItemRef(item, true);
    return true;
}

// The headed list: each line's icon in its name's indent.
class browserDetails : public fldhlist {
public:
    browserDetails(const FLDCREATE* record, viewOwner* owner) : fldhlist(record), owner(owner) {}

    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override
    {
        fldhlist::drawLineContent(dc, r, n, highlighted);
        const uint32_t icon = owner ? owner->iconOf(n) : 0;
        if (!icon)
            return;
        // The slot's reorganisation status is drawn over its icon.
        for (uint32_t id : {icon & 0xFFFF, DXMstatusIcons[(icon >> DXMstatusShift) & 3]})
            if (ICNentry* entry = id ? ICNgetIcon(id, 0, nullptr) : nullptr) {
                ICNdraw(entry, dc, qrect{r.left + 1, r.top, r.left + iconWidth - 1, r.bottom}, 0, 0, false, 2, 2, -1,
                        false);
                ICNrelease(entry);
            }
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (owner && message == os::msg::rButtonDown) {
            const int32_t line = lineAtPoint(point);
            const bool onLine = line > 0 && line <= getLineCount();
            if (onLine && !isLineSelected(line))
                setCurrentLine(line, true);
            owner->lineMenu(this, onLine ? line : 0, win, point);
            return true;
        }
        // A click on the name of the line that was current already opens its name for editing.
        if (owner && message == FLDmLeftDown && !editedLine) {
            const int32_t line = lineAtPoint(point);
            renameLine = line >= 1 && line == getCurrentLine() && !key.isShift() && !key.isCtrl() &&
                                 columnUnder(point.x + scrollOffset()) == 1 && owner->mayRename(line)
                             ? line
                             : 0;
        }
        const bool done = fldhlist::mouseEvent(win, message, key, point, flag);
        if (owner && message == FLDmLeftUp && renameLine) {
            const int32_t line = renameLine;
            renameLine = 0;
            if (line == lineAtPoint(point) && line == getCurrentLine())
                startCellEdit(line, 1);
        }
        if (message == FLDmLeftDouble)
            renameLine = 0;
        return done;
    }
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (owner && message == FLDmInPlaceOwner && wp == HLaskStore && lp) {
            const auto* commit = reinterpret_cast<const FLDinplaceCommit*>(lp);
            return owner->rename(editedLine, commit->text) ? 1 : 0;
        }
        if (isFileDrop(owner, message, lp))
            return owner->dropFiles(wp, reinterpret_cast<const WNDdropFilesRecord*>(lp)) ? 1 : 0;
        return fldhlist::eventProc(win, message, wp, lp, flag);
    }
    int32_t renameLine = 0;
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmDragDrop && wp == FLDdragKindAsk) {
            fldhlist::dragDrop(win, message, wp, lp, flag);
            auto* record = reinterpret_cast<FLDdragRecord*>(lp);
            const int32_t line = record && FLDisDragRecord(record) ? lineAtPoint(record->startInSource) : 0;
            return answerDrag(*this, owner, wp, lp, line) ? 1 : 0;
        }
        return fldhlist::dragDrop(win, message, wp, lp, flag);
    }
    viewOwner* owner;
};

// The icon array: the lines' icons with their names below them.
class browserIcons : public fldicons {
public:
    browserIcons(const FLDCREATE* record, viewOwner* owner) : fldicons(record, false), owner(owner)
    {
        iconMode = ICONSmLabels;
    }
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (owner && message == FLDmInPlaceOwner && wp == iconsOpen) {
            owner->openLine(getCurrentLine());
            return 1;
        }
        if (owner && message == FLDmInPlaceOwner && wp == iconsDeleteKey) {
            owner->deleteKey();
            return 1;
        }
        if (isFileDrop(owner, message, lp))
            return owner->dropFiles(wp, reinterpret_cast<const WNDdropFilesRecord*>(lp)) ? 1 : 0;
        return fldicons::eventProc(win, message, wp, lp, flag);
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (owner && message == os::msg::rButtonDown) {
            const int32_t line = hitTest(point);
            if (line > 0 && !isLineSelected(line))
                setCurrentLine(line, true);
            owner->lineMenu(this, line > 0 ? line : 0, win, point);
            return true;
        }
        return fldicons::mouseEvent(win, message, key, point, flag);
    }
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmDragDrop && wp == FLDdragKindAsk) {
            fldicons::dragDrop(win, message, wp, lp, flag);
            auto* record = reinterpret_cast<FLDdragRecord*>(lp);
            const int32_t line = record && FLDisDragRecord(record) ? hitTest(record->startInSource) : 0;
            return answerDrag(*this, owner, wp, lp, line) ? 1 : 0;
        }
        return fldicons::dragDrop(win, message, wp, lp, flag);
    }
    viewOwner* owner;
};

class dataFileBrowser : public fldDialogWindow, public viewOwner {
public:
    explicit dataFileBrowser(bool restricted) : fldDialogWindow(windowRecord()), restricted(restricted) {}

    ~dataFileBrowser() override
    {
        // The icon array lets go of the lines before they go.
        if (icons)
            icons->setIconList(nullptr, false, 1, 2);
    }

    void build()
    {
        settings = DXMreadBrowserSettings();
        indexOption = settings.indexOption;
        if (settings.rect.right > settings.rect.left && settings.rect.bottom > settings.rect.top && windowObject) {
            const qrect r{settings.rect.left, settings.rect.top, settings.rect.right, settings.rect.bottom};
            XWNDsetRect(windowObject, &r);
        }
        qrect client{};
        WNDgetClientRect(FLDgetHwnd(this), &client);
        buildMenuBar(client);
        buildToolbar(client);
        const qrect area = WNDretireStandIn(this, DXMbrowserFieldList, qrect{0, 60, client.right, client.bottom - 20});
        details = makeView<browserDetails>(area);
        icons = makeView<browserIcons>(area);
        static const LSTcolumnDesc columns[] = {
            {fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0}, {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
        iconRows.reset(qlist::newFromDef(columns));
        if (icons) {
            icons->setIconList(iconRows.get(), false, 1, 2);
            icons->overlayColumn = 3;
        }
        files = DXMbuildFileList();
        layout();
        show();
        FLDsetFocusField(view());
    }

    template <class V>
    V* makeView(const qrect& area)
    {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = DXMbrowserFieldList;
        rec.rect = area;
        rec.style |= FLDstyleVScroll;
        auto* v = new V(&rec, this);
        // The slot commands work on every selected slot.
        v->optionsA |= LSTaMultiple;
        v->setDefaults();
        v->dragMode = dragOwnValue;
        v->createWindow(rec);
        WNDsetFloat(v->fieldWindow, stretchAcross | stretchDown);
        return v;
    }

    fldlist* view() const
    {
        return settings.viewStyle == DXMviewIcons ? static_cast<fldlist*>(icons) : static_cast<fldlist*>(details);
    }

    // The bars shown take their places from the top and the bottom; the view takes the rest.
    void layout()
    {
        qrect client{};
        WNDgetClientRect(FLDgetHwnd(this), &client);
        const int32_t width = client.right - client.left, height = client.bottom - client.top;
        int32_t top = menuBarHeight, bottom = height;
        if (fldbasic* bar = WNDfieldByNumber(this, DXMbrowserFieldMenuBar)) {
            qrect r{};
            FLDgetRectInParent(bar, r);
            top = r.bottom + 1;
        }
        const bool toolbarShown = toolbar && (settings.panes & DXMpaneToolbar);
        if (toolbarShown) {
            const int32_t thick = toolbar->area.TOOLFLDthickness();
            place(toolbar, 0, top, width, top + thick);
            toolbar->layout(width, thick);
            top += thick;
        }
        FLDshowWindow(toolbar, toolbarShown);
        fldbasic* heading = WNDfieldByNumber(this, DXMbrowserFieldHeading);
        const bool headingShown = settings.panes & DXMpaneField2;
        if (headingShown) {
            place(heading, 4, top + 2, width - 4, top + lineHeight);
            top += lineHeight + 2;
        }
        FLDshowWindow(heading, headingShown);
        fldbasic* status = WNDfieldByNumber(this, DXMbrowserFieldStatus);
        const bool statusShown = settings.panes & DXMpaneStatus;
        if (statusShown) {
            place(status, 4, bottom - lineHeight, width - 4, bottom);
            bottom -= lineHeight + 2;
        }
        FLDshowWindow(status, statusShown);
        for (fldbasic* f : {static_cast<fldbasic*>(details), static_cast<fldbasic*>(icons)})
            place(f, 0, top, width, bottom);
        if (heading && heading->fieldWindow)
            WNDsetFloat(heading->fieldWindow, stretchAcross);
        if (status && status->fieldWindow)
            WNDsetFloat(status->fieldWindow, stretchAcross | moveDown);
        FLDinvalidateTree(this, true, true, true);
    }

    // The columns of the level in the view style, the saved widths taken where there are some.
    void setColumns()
    {
        if (!details)
            return;
        const int level = levels.level();
        const int heading = level == 0 ? textHeadingFiles : level == 1 ? textHeadingGroups : textHeadingSlots;
        const std::string joined = REStext(heading);
        // The heading texts separate their titles by two blanks.
        std::vector<std::string> titles;
        for (size_t at = 0; at != std::string::npos;) {
            const size_t next = joined.find("  ", at);
            titles.push_back(joined.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next == std::string::npos ? next : next + 2;
        }
        const size_t count = settings.viewStyle == DXMviewNames ? 1 : titles.size();
        details->setColumnCount(int32_t(count));
        std::string t, w;
        const std::vector<int32_t>& saved = settings.widths[size_t(level)];
        for (size_t i = 0; i < count; ++i) {
            t += (i ? "," : "") + titles[i];
            const int32_t width = i < saved.size() && saved[i] > 0 ? saved[i] : defaultWidth(level, i);
            w += (i ? "," : "") + std::to_string(width);
        }
        details->setTitles(t);
        details->setWidths(w);
    }

    // The columns' widths before the user gives them others: the data files' names and files,
    // the groups' names, and the slots' nine columns all in view.
    static int32_t defaultWidth(int level, size_t column)
    {
        if (level == 2)
            return column == 0 ? 100 : column == 1 ? 64 : 56;
        return column == 0 ? 140 : 260;
    }

    // The widths the user gave the level's columns, kept for the settings.
    void captureWidths()
    {
        if (!details || settings.viewStyle != DXMviewDetails)
            return;
        std::vector<int32_t>& saved = settings.widths[size_t(levels.level())];
        saved.assign(size_t(DXMlayoutColumns[levels.level()]), 0);
        for (int32_t i = 0; i < details->columnCount() && size_t(i) < saved.size(); ++i)
            saved[size_t(i)] = details->columns[size_t(i)]->width;
    }

    // The level's lines, heading, title and status line, in the view of the style.
    void show()
    {
        if (!details || !icons)
            return;
        lines.clear();
        if (levels.level() == 0) {
            for (const DXMfileLine& f : files)
                lines.push_back({f.icon, {textOf(f.name), textOf(f.fullName)}, 0});
        } else if (levels.level() == 1) {
            lines.push_back({DXMiconGroup, {REStext(DXMtextGroup1)}, 0});
            lines.push_back({DXMiconGroup, {REStext(DXMtextGroup2)}, 0});
        } else if (DXMslotRecord* r = record()) {
            for (const DXMslotLine& s : r->group(levels.group())) {
                shownLine l{s.icon, {}, s.slot};
                std::string text = DXMslotLineText(r->file(), s);
                // The line's text separates its cells by two blanks.
                for (size_t at = 0; at != std::string::npos;) {
                    const size_t next = text.find("  ", at);
                    l.cells.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
                    at = next == std::string::npos ? next : next + 2;
                }
                lines.push_back(std::move(l));
            }
        }
        setColumns();
        details->clearLines();
        iconRows->clearAllRows();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string text = nameIndent + lines[i].cells[0];
            for (size_t c = 1; c < lines[i].cells.size(); ++c)
                text += "\t" + lines[i].cells[c];
            details->insertLine(int32_t(i + 1), text);
            int32_t row = 0;
            iconRows->addRow(&row);
            fldvalbuf v;
            v.setLong(int32_t(lines[i].icon & 0xFFFF));
            iconRows->putColVal(row, 1, v);
            str255 name;
            name.set(lines[i].cells[0].data(), int(std::min<size_t>(lines[i].cells[0].size(), 255)), STRtagInternal);
            fldvalbuf n;
            n.setChar(name, 0);
            iconRows->putColVal(row, 2, n);
            fldvalbuf status;
            status.setLong(int32_t(DXMstatusIcons[(lines[i].icon >> DXMstatusShift) & 3]));
            iconRows->putColVal(row, 3, status);
        }
        icons->reload();
        icons->layout(true, true);
        FLDshowWindow(details, settings.viewStyle != DXMviewIcons);
        FLDshowWindow(icons, settings.viewStyle == DXMviewIcons);
        if (!lines.empty())
            view()->setCurrentLine(1, true);
        str255 status;
        DXMstatusText(levels.level(), int(lines.size()), status);
        setText(WNDfieldByNumber(this, DXMbrowserFieldStatus), textOf(status));
        str255 t;
        levels.title(t);
        if (windowObject)
            XWNDsetTitle(windowObject, t);
        // Window field 2 says where the view stands: the data files, a data file's groups, or a
        // group of its slots.
        std::string where = textOf(t);
        if (levels.level() == 2)
            where += " - " + REStext(levels.group() == 1 ? DXMtextGroup1 : DXMtextGroup2);
        setText(WNDfieldByNumber(this, DXMbrowserFieldHeading), where);
        updateToolbar();
        FLDinvalidateTree(this, true, true, true);
    }

    void buildMenuBar(const qrect& client)
    {
        auto* bar = WNDmakeInPlaceOf<FLDmenuBar>(this, DXMbrowserFieldMenuBar, qrect{0, 0, client.right, menuBarHeight},
                                                 FLDstyleVisible);
        WNDsetFloat(bar->fieldWindow, stretchAcross);
        // A menu shows the state of the moment it opens.
        bar->mayOpen = [this](int) {
            showMenuStates();
            return true;
        };
        for (int32_t menu : browserMenus) {
            qmenuref ref;
            if (MNUmakeWindowMenu(menu, this, ref))
                dropRestrictedLines(ref);
            bar->addMenu(ref);
            menus.push_back(ref);
            MENUrelease(ref);
        }
    }

    // The restricted form drops the lines that change the data files' make-up.
    void dropRestrictedLines(qmenuref ref)
    {
        for (int line = MENUgetLineCount(ref); line >= 1; --line)
            if (const int32_t command = MENUcommandOfLine(ref, line); command && !DXMbrowserCommandShown(state(), command))
                MENUdeleteCommand(ref, command);
        // A separator left at the top (the lines above it went) goes too: separators have no
        // command, so the first line without one is it.
        for (qmenu* m = MENUfromRef(ref); m && m->lineCount() >= 1 && m->lines[1].separator; m = MENUfromRef(ref))
            MENUdeleteCommand(ref, 0);
    }

    void buildToolbar(const qrect& client)
    {
        const qrect standIn = WNDretireStandIn(this, DXMbrowserFieldToolbar, qrect{0, menuBarHeight, client.right, 44});
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.kind = TOOLFLDkindWindow;
        rec.number = DXMbrowserFieldToolbar;
        toolbar = new fldtoolbar(&rec, TOOLposTop);
        const int32_t width = std::max<int32_t>(client.right - client.left, 1);
        const int32_t thick = toolbar->area.TOOLFLDthickness();
        toolbar->area.rect = qrect{0, 0, width - 1, thick - 1};
        rec.rect = qrect{0, standIn.top, width - 1, standIn.top + thick - 1};
        rec.style |= FLDstyleVisible;
        toolbar->setDefaults();
        toolbar->createWindow(rec);
        toolbar->windowFlags |= FLDwNoFocus;
        toolbar->install(std::to_string(toolbarText), nullptr, nullptr);
        if (restricted && !toolbar->area.shown.empty())
            for (int32_t id = toolFirstChanging; id <= toolLastChanging; ++id)
                toolbar->area.shown.front()->TOOLWINremoveControl(id);
        WNDsetFloat(toolbar->fieldWindow, stretchAcross);
    }

    // Each control follows its command's menu line; control 7 shows the view style and moves on
    // to the next.
    void updateToolbar()
    {
        if (!toolbar || toolbar->area.shown.empty())
            return;
        const DXMbrowserState s = state();
        bool changed = false;
        for (toolobject* c : toolbar->area.shown.front()->allControls()) {
            if (c->id == toolView)
                if (auto* b = dynamic_cast<toolbutton*>(c)) {
                    const int style = std::clamp(settings.viewStyle, DXMviewDetails, DXMviewIcons);
                    changed |= b->icon != stylePictures[style - 1];
                    b->icon = stylePictures[style - 1];
                    b->command = int16_t(DXMbrowseStyleDetails + style % 3);
                }
            if (c->command)
                changed |= TOOLenableControl(*c, DXMbrowserCommandEnabled(s, c->command));
        }
        if (changed)
            toolbar->invalidateRect(nullptr);
    }

    DXMbrowserState state()
    {
        DXMbrowserState s;
        s.level = levels.level();
        s.group = levels.group();
        s.filesOpen = !files.empty();
        s.readOnly = levels.file() && DMisFileReadOnly(levels.file());
        s.restricted = restricted;
        s.viewStyle = settings.viewStyle;
        s.panes = settings.panes;
        DMfileRef* chosen = chosenFile();
        s.chosenIsCurrent = chosen && chosen == static_cast<DMfileRef*>(DMgetCurrentDataFile());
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

    void showStates(qmenuref ref, const DXMbrowserState& s, const DXMreorganiseState& reorganise)
    {
        if (!MENUfromRef(ref))
            return;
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
                if (const bool checked = DXMbrowserCommandChecked(s, command); checked || (command >= DXMbrowseStyleDetails && command <= DXMbrowseStyleIcons) ||
                                                                               (command >= DXMbrowseToolbar && command <= DXMbrowseStatusLine))
                    MENUcheckCommand(ref, command, checked);
            }
    }

    DXMbrowserState menuState(DXMreorganiseState& reorganise)
    {
        DXMbrowserState s = state();
        reorganise = s.level == 2 ? DXMreorganiseStateOf(levels.file(), selectedSlots()) : DXMreorganiseState{};
        s.reorganisable = reorganise.reorganisable;
        return s;
    }

    void showMenuStates()
    {
        DXMreorganiseState reorganise;
        const DXMbrowserState s = menuState(reorganise);
        for (const qmenuref& ref : menus) {
            if (MENUfromRef(ref) && MENUlineOfCommand(*MENUfromRef(ref), DXMbrowseCloseFile))
                showRecentFiles(ref);
            showStates(ref, s, reorganise);
        }
    }

    // A line's context menu: the data file's commands at level 0, the slot commands at level 2 in
    // group 1; none elsewhere.
    void lineMenu(fldbasic*, int32_t line, os::Win win, qpoint at) override
    {
        // Beside the lines, and where lines have no menu, the window's own: the view menu.
        int32_t menu = DXMlineMenuOf(state());
        if (!menu || line < 1)
            menu = DXMmenuView;
        qmenuref ref;
        if (!MNUmakeWindowMenu(menu, this, ref))
            return;
        dropRestrictedLines(ref);
        DXMreorganiseState reorganise;
        showStates(ref, menuState(reorganise), reorganise);
        MENUtrackAndQueue(ref, at.x, at.y, win);
    }

    void openLine(int32_t line) override { down(line); }

    uint32_t iconOf(int32_t line) override
    {
        return line >= 1 && size_t(line) <= lines.size() ? lines[size_t(line) - 1].icon : 0;
    }

    bool mayRename(int32_t line) override
    {
        return !restricted && levels.level() == 2 && levels.group() == 1 && line >= 1 && size_t(line) <= lines.size() &&
               levels.file() && !DMisFileReadOnly(levels.file());
    }

    // The edited name (the indent its icon stands in taken off): refused with its message when
    // it is empty or another slot's; the lines are read again after a rename.
    bool rename(int32_t line, const std::string& text) override
    {
        if (!mayRename(line))
            return false;
        str255 name;
        name.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagInternal);
        name.trim(true, true);
        const int e = DXMrenameSlotLine(levels.file(), lines[size_t(line) - 1].slot, name);
        if (e == DXMtextNoName || e == DXMtextNameTaken) {
            MSGokText(e, false);
            return false;
        }
        if (e) {
            report(e);
            return false;
        }
        // The list is filled again once the editor has closed.
        if (qeventqueue* q = EVTmainQueue())
            q->insertAfterPending(new qsendmsgevent(this, DXMbrowseRefresh, 0, 0));
        return true;
    }

    // Data files dropped on the window open at the data files' level only; the last one opened
    // becomes the chosen line, and the first that fails to open says why.
    bool dropFiles(uintptr_t code, const WNDdropFilesRecord* dropped) override
    {
        if (levels.level() != 0 || restricted || !dropped)
            return false;
        if (code != dropGiven)
            return true;
        DMfileRef* last = nullptr;
        const std::vector<char>& names = dropped->names;
        for (size_t at = 0, n = 0; at < names.size() && n < size_t(dropped->count); ++n) {
            const size_t end = size_t(std::find(names.begin() + long(at), names.end(), '\0') - names.begin());
            const std::string name(names.data() + at, end - at);
            at = end + 1;
            str255 path;
            path.set(name.data(), int(std::min<size_t>(name.size(), 255)), STRtagOs);
            DMfileRef* opened = nullptr;
            if (const int e = DXMopenDataFileAt(path, false, opened)) {
                ERRreportNoLocation(false, e);
                break;
            }
            last = opened ? opened : last;
        }
        dataFilesChanged();
        for (size_t i = 0; last && i < files.size(); ++i)
            if (files[i].record && files[i].record->file() == last)
                view()->setCurrentLine(int32_t(i + 1), true);
        return true;
    }

    // A drag carries the data file of a line at level 0 and the slot of a line at level 2.
    notationitem* dragItem(int32_t line) override
    {
        if (line < 1 || size_t(line) > lines.size())
            return nullptr;
        if (levels.level() == 0)
            return size_t(line) <= files.size() && files[size_t(line) - 1].record
                       ? DXMdragItem(files[size_t(line) - 1].record->file(), 0)
                       : nullptr;
        if (levels.level() == 2)
            return DXMdragItem(levels.file(), lines[size_t(line) - 1].slot);
        return nullptr;
    }

    // The slot numbers of the selected lines at level 2.
    std::vector<int32_t> selectedSlots()
    {
        std::vector<int32_t> slots;
        fldlist* v = view();
        if (levels.level() != 2 || !v)
            return slots;
        for (int32_t line = 1, count = v->getLineCount(); line <= count && size_t(line) <= lines.size(); ++line)
            if (v->isSelectedOrCurrent(line))
                slots.push_back(lines[size_t(line) - 1].slot);
        return slots;
    }

    void report(int error)
    {
        if (error && error != 1)
            ERRreportNoLocation(false, error);
    }

    int32_t currentLine() { return view() ? view()->getCurrentLine() : 0; }

    void setStyle(int style)
    {
        captureWidths();
        const int32_t current = currentLine();
        settings.viewStyle = style;
        show();
        if (current >= 1 && current <= view()->getLineCount())
            view()->setCurrentLine(current, true);
        FLDsetFocusField(view());
    }

    void togglePane(int bit)
    {
        settings.panes ^= bit;
        layout();
        updateToolbar();
    }

    void saveSettings()
    {
        captureWidths();
        settings.indexOption = indexOption;
        if (windowObject) {
            qrect r{};
            XWNDgetWindowRect(windowObject, r);
            settings.rect = CFGrect{r.left, r.top, r.right, r.bottom};
        }
        DXMsaveBrowserSettings(settings);
    }

    void print()
    {
        if (levels.level() != 2)
            return;
        DXMprintSlots(levels.file(), levels.group());
        // The print job's window took the caption's text and the activation while it ran.
        str255 t;
        levels.title(t);
        if (windowObject) {
            XWNDsetTitle(windowObject, t);
            XWNDbringToFront(windowObject, 1, 0);
        }
        FLDsetFocusField(view());
    }

    // A command of the menus, the tool bar or a key.
    void command(int number)
    {
        if (!DXMbrowserCommandEnabled(state(), number))
            return;
        DMfileRef* file = chosenFile();
        switch (number) {
        case DXMbrowseUp: up(); break;
        case DXMbrowseDown: down(currentLine()); break;
        case DXMbrowseStyleDetails:
        case DXMbrowseStyleNames:
        case DXMbrowseStyleIcons: setStyle(number - DXMbrowseStyleDetails + DXMviewDetails); break;
        case DXMbrowseToolbar: togglePane(DXMpaneToolbar); break;
        case DXMbrowseField2: togglePane(DXMpaneField2); break;
        case DXMbrowseStatusLine: togglePane(DXMpaneStatus); break;
        case DXMbrowseSaveSettings: saveSettings(); break;
        case DXMbrowseRefresh: refreshSlots(); break;
        case DXMbrowsePrint: print(); break;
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
            if (currentLine() >= 1)
                view()->setCurrentLine(currentLine(), true);
            break;
        default:
            if (number == DXMbrowseOpenFile || number == DXMbrowseCreateFile ||
                (number >= DXMbrowseRecentFirst && number <= DXMbrowseRecentLast))
                openFile(number);
            break;
        }
        updateToolbar();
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
        captureWidths();
        levels = DXMbrowserLevels{};
        show();
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].record && files[i].record->file() == opened)
                view()->setCurrentLine(int32_t(i + 1), true);
    }

    // The slots are read again and shown, the current line kept where it can be.
    void refreshSlots()
    {
        const int32_t current = currentLine();
        if (DXMslotRecord* r = record())
            r->invalidate();
        show();
        if (current >= 1 && current <= view()->getLineCount())
            view()->setCurrentLine(current, true);
    }

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        // A tool bar control's command comes with the same message as a menu line's, as the
        // first of the values lp points at.
        if (message == qsendmsgevent::message && wp == 0 && lp) {
            command(int(reinterpret_cast<const intptr_t*>(lp)[0]));
            return 1;
        }
        if (message == FLDmCommand) {
            command(int(wp));
            return 1;
        }
        if (isFileDrop(this, message, lp))
            return dropFiles(wp, reinterpret_cast<const WNDdropFilesRecord*>(lp)) ? 1 : 0;
        if (message == msgPrintState && wp == printCode)
            return levels.level() == 2 ? 1 : 0;
        if (message == msgPrintRun && wp == printCode) {
            print();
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
        captureWidths();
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
        const int32_t line = currentLine();
        return line >= 1 && size_t(line) <= files.size() && files[size_t(line) - 1].record
                   ? files[size_t(line) - 1].record->file()
                   : nullptr;
    }

    void up()
    {
        if (levels.level() == 0)
            return;
        captureWidths();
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
        const bool isView = child && (child == details || child == icons);
        if ((event.code == FLDevDoubleClick || event.code == FLDevOk) && isView) {
            down(currentLine());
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
    void deleteKey() override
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
        const int32_t line = currentLine();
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
    DXMbrowserSettings settings;
    fldtoolbar* toolbar = nullptr;
    browserDetails* details = nullptr;
    browserIcons* icons = nullptr;
    std::unique_ptr<qlist> iconRows;
    DXMbrowserLevels levels;
    std::vector<DXMfileLine> files;
    std::vector<shownLine> lines;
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
