// The fields of the class interface window: the object, method and parameter lists, the two tab
// strips and the description entry the window makes in the places of its template's stand-ins,
// their layout, what they show, and the command menu. See ifmwindow.h.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/queue.h"
#include "core/registry.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/keys.h"
#include "fields/contextmenu.h"
#include "fields/drag.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/multiline.h"
#include "fields/tabstrip.h"
#include "fields/tree.h"
#include "ide/classinterface/ifmwindow.h"
#include "ide/methodeditor/medshared.h"
#include "listfields/headedlist.h"
#include "menus/menu.h"
#include "menus/menubarfield.h"
#include "menus/popup.h"
#include "platform/gdicolours.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

// The drag mode of a field whose drag carries a value of its own (not the list itself).
constexpr uint8_t IFMdragValue = 2;

// Heights in pixels of the menu bar, a tab strip and the status line, and the gap between panes.
constexpr int32_t barHeight = 18, stripHeight = 22, statusHeight = 18, paneGap = 3;
// The lower pane's share of the height when the settings keep none.
constexpr int32_t lowerPaneShare = 3;  // a third
constexpr int32_t narrowest = 40;
// How fields follow the window's size: across and down stretch, down moves.
constexpr uint32_t stretchAcross = 0x2, stretchDown = 0x8, moveDown = 0xC;
// The tab strips' captions in the face's text colour.
constexpr uint32_t buttonText = 0x80000012;

// A line of the command menu chosen: its command, sent to the window as message FLDmCommand.
class ifmMenuCommand : public qevent {
public:
    ifmMenuCommand(fldbasic* root, int32_t command) : qevent(EVTkindSendMessage), root_(root, FLDtag), command_(command) {}
    void run() override
    {
        if (fldbasic* root = root_.get())
            root->eventProc(FLDgetHwnd(root), FLDmCommand, uintptr_t(command_), 0, 0);
        dispose();
    }
    qevent* clone() const override { return root_.get() ? new ifmMenuCommand(root_.get(), command_) : nullptr; }

private:
    REGref<fldbasic> root_;
    int32_t command_;
};

class ifmMenuMaker : public menumaker {
public:
    explicit ifmMenuMaker(fldbasic* root) : root_(root, FLDtag) {}
    qevent* makeCommand(int32_t command) override
    {
        return root_.get() && command ? new ifmMenuCommand(root_.get(), command) : nullptr;
    }

private:
    REGref<fldbasic> root_;
};

// The bar in the toolbar's place with the command menu as its one title; the menu shows the
// window's state each time it opens.
FLDmenuBar* makeMenuBar(IFMwindow& w)
{
    auto* bar = WNDmakeInPlaceOf<FLDmenuBar>(&w, IFMfieldToolbar, qrect{0, 0, 100, barHeight}, FLDstyleVisible);
    qmenuref ref;
    MENUcreate(ref, IFMcommandMenu, "");
    str255 title;
    RESloadStringConv(MENUbuiltinTextBase(IFMcommandMenu), title, STRtagInternal);
    MENUsetTitle(ref, MEDplain(title));
    if (qmenu* m = MENUfromRef(ref)) {
        m->factory = std::make_unique<ifmMenuMaker>(&w);
        m->baseText = MENUbuiltinTextBase(IFMcommandMenu);
        MENUbuildFromTexts(ref, m->baseText + 1, false);
    }
    bar->addMenu(ref);
    w.commandMenu = ref;
    MENUrelease(ref);
    const uint32_t serial = w.serialNumber;
    IFMwindow* window = &w;
    bar->mayOpen = [window, serial](int) {
        if (FLDisSame(window, serial) && MENUfromRef(window->commandMenu))
            IFMupdateMenu(*window, window->commandMenu);
        return true;
    };
    return bar;
}

// The parts of a text separated by tabs.
std::vector<std::string> tabParts(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', from)) {
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

// The list's columns: the titles of a column layout text, widths from the kept widths (0: the
// list's width shared out).
void setColumns(fldhlist* list, int titlesText, const int32_t* kept, int keptCount)
{
    if (!list)
        return;
    const std::vector<std::string> titles = tabParts(MEDtext(titlesText));
    qrect client{};
    WNDgetClientRect(FLDgetHwnd(list), &client);
    const int32_t share = std::max<int32_t>((client.right - client.left) / int32_t(titles.size()), narrowest);
    list->clearColumns();
    for (size_t i = 0; i < titles.size(); ++i) {
        const int32_t width = int(i) < keptCount && kept[i] > 0 ? kept[i] : share;
        list->addColumn(titles[i], width);
    }
    list->relayoutColumns();
    list->invalidateRect(nullptr);
}

// The window's lists put up its command menu on a right click.
class ifmlist : public fldhlist {
public:
    using fldhlist::fldhlist;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmContextMenu && wp == FLDcontextAsked && lp)
            if (IFMwindow* w = IFMwindowOf(getWindowObject())) {
                // The request's point, in the list's coordinates; from the keys its top left.
                qpoint at = reinterpret_cast<const FLDcontextRequest*>(lp)->point;
                if (at.x == -1 && at.y == -1)
                    at = qpoint{0, 0};
                IFMopenCommandMenu(*w, at, FLDgetHwnd(this));
                return FLDcontextShow;
            }
        return fldhlist::eventProc(win, message, wp, lp, flag);
    }

    // The method list drags the call text of the row it starts from (which becomes current), so
    // that a developer drops a ready call where a method line or a field takes text.
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        IFMwindow* w = number == IFMfieldMethods ? IFMwindowOf(getWindowObject()) : nullptr;
        auto* record = reinterpret_cast<FLDdragRecord*>(lp);
        if (message != FLDmDragDrop || !w || !record || !FLDisDragRecord(record) ||
            (wp != FLDdragKindAsk && wp != FLDdragBuildImage))
            return fldhlist::dragDrop(win, message, wp, lp, flag);
        const int32_t row = lineAtPoint(record->startInSource);
        if (row >= 1 && row != w->currentMethod)
            IFMselectMethod(*w, row);
        const std::string call = IFMmethodCallText(*w, KEYisShiftDown(true));
        if (wp == FLDdragBuildImage) {
            if (call.empty() || !FLDmakeDragImage(this, win, *record, call))
                record->state &= uint8_t(~FLDdragHasImage);
            return 1;
        }
        fldhlist::dragDrop(win, message, wp, lp, flag);
        if (!call.empty() && record->dragValue)
            record->dragValue->setCharData(STRtagInternal, call.data(), int32_t(call.size()), 0);
        return 1;
    }
};

// The list in the place of a stand-in, its lines one column each until its columns are set.
template <class L>
L* makeList(IFMwindow& w, int32_t number)
{
    L* list = WNDreplaceStandIn<L>(&w, number);
    if (list)
        list->optionsA &= ~LSTaMultiple;
    return list;
}

fldtabstrip* makeStrip(IFMwindow& w, int32_t number, const std::string& captions)
{
    fldtabstrip* strip = WNDreplaceStandIn<fldtabstrip>(&w, number);
    if (!strip)
        return nullptr;
    strip->windowFlags |= FLDwTransparent;
    strip->selectedText = strip->unselectedText = buttonText;
    strip->setTabs(captions, false);
    strip->setCurrentTab(1);
    strip->notify = &w;
    strip->notifySerial = w.serialNumber;
    return strip;
}

void place(fldbasic* f, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (f && f->fieldWindow)
        WNDmoveWindow(f->fieldWindow, left, top, std::max(right - left, 1), std::max(bottom - top, 1), 1);
}

void fill(fldhlist* list, int count, int current, std::string (*text)(const IFMwindow&, int), const IFMwindow& w)
{
    if (!list)
        return;
    list->clearLines();
    for (int n = 1; n <= count; ++n)
        list->insertLine(n, text(w, n));
    if (current >= 1 && current <= count)
        list->setCurrentLine(current, true);
    list->invalidateRect(nullptr);
}

std::string methodText(const IFMwindow& w, int row) { return IFMmethodRowText(w, row, false); }

// The lower pane's tabs: the parameters and the description; properties have no parameters.
void showLowerPage(IFMwindow& w)
{
    const bool parameters = !w.propertiesMode && w.lowerTab == 1;
    FLDshowWindow(w.parameterList, w.lowerPaneShown && parameters);
    FLDshowWindow(w.descriptionField, w.lowerPaneShown && !parameters);
    FLDshowWindow(w.lowerTabs, w.lowerPaneShown);
    if (!w.lowerTabs)
        return;
    const std::string captions = w.propertiesMode ? MEDtext(IFMtextDescriptionTab)
                                                  : MEDtext(IFMtextParametersTab) + "," + MEDtext(IFMtextDescriptionTab);
    // New captions for the mode, their tab current; otherwise the strip's own choice stands.
    if (w.lowerTabs->tabsText() != captions) {
        w.lowerTabs->setTabs(captions, false);
        w.lowerTabs->setCurrentTab(w.propertiesMode ? 1 : w.lowerTab);
    }
    w.lowerTabs->invalidateRect(nullptr);
}

}  // namespace

void IFMbuildFields(IFMwindow& w)
{
    w.menuBar = makeMenuBar(w);
    w.objectList = makeList<ifmlist>(w, IFMfieldObjects);
    w.methodList = makeList<ifmlist>(w, IFMfieldMethods);
    if (w.methodList)
        w.methodList->dragMode = IFMdragValue;
    w.parameterList = makeList<ifmlist>(w, IFMfieldParameters);
    w.methodTabs = makeStrip(w, IFMfieldMethodTabs, MEDtext(IFMtextMethodsTab) + "," + MEDtext(IFMtextPropertiesTab));
    w.lowerTabs = makeStrip(w, IFMfieldLowerPane, MEDtext(IFMtextParametersTab) + "," + MEDtext(IFMtextDescriptionTab));
    w.descriptionField = WNDreplaceStandIn<fldedmul>(&w, IFMfieldDescription);
    w.statusField = WNDfieldByNumber(&w, IFMfieldStatus);
    IFMlayout(w);
    setColumns(w.objectList, IFMtextObjectColumns, nullptr, 0);
    setColumns(w.methodList, IFMtextMethodColumns, w.methodColumns, 3);
    setColumns(w.parameterList, IFMtextParameterColumns, w.parameterColumns, 5);
    // The lists stretch with the window; the lower pane and the status line keep their heights.
    for (fldbasic* f : {static_cast<fldbasic*>(w.methodList), static_cast<fldbasic*>(w.methodTabs),
                        static_cast<fldbasic*>(w.menuBar)})
        if (f && f->fieldWindow)
            WNDsetFloat(f->fieldWindow, f == w.methodList ? stretchAcross | stretchDown : stretchAcross);
    if (w.objectList && w.objectList->fieldWindow)
        WNDsetFloat(w.objectList->fieldWindow, stretchDown);
    for (fldbasic* f : {static_cast<fldbasic*>(w.parameterList), static_cast<fldbasic*>(w.descriptionField),
                        static_cast<fldbasic*>(w.lowerTabs), w.statusField})
        if (f && f->fieldWindow)
            WNDsetFloat(f->fieldWindow, stretchAcross | moveDown);
}

void IFMlayout(IFMwindow& w)
{
    qrect client{};
    WNDgetClientRect(FLDgetHwnd(&w), &client);
    const int32_t width = client.right - client.left, height = client.bottom - client.top;
    const int32_t bottom = height - statusHeight;
    place(w.menuBar, 0, 0, width, barHeight);
    const int32_t top = w.menuBar ? barHeight : 0;
    int32_t lower = 0;
    if (w.lowerPaneShown) {
        lower = w.lowerPaneHeight > 0 ? w.lowerPaneHeight : bottom / lowerPaneShare;
        lower = std::clamp<int32_t>(lower, stripHeight + narrowest, std::max(bottom - stripHeight - narrowest, 1));
    }
    const int32_t upperBottom = bottom - lower - (lower ? paneGap : 0);
    int32_t left = 0;
    if (w.objectListShown) {
        const int32_t objects = std::clamp<int32_t>(w.objectListWidth, narrowest, std::max(width - narrowest, narrowest));
        place(w.objectList, 0, top, objects, upperBottom);
        left = objects + paneGap;
    }
    FLDshowWindow(w.objectList, w.objectListShown);
    place(w.methodTabs, left, top, width, top + stripHeight);
    place(w.methodList, left, top + stripHeight, width, upperBottom);
    if (lower) {
        const int32_t paneTop = upperBottom + paneGap;
        place(w.lowerTabs, 0, paneTop, width, paneTop + stripHeight);
        place(w.parameterList, 0, paneTop + stripHeight, width, bottom);
        place(w.descriptionField, 0, paneTop + stripHeight, width, bottom);
    }
    showLowerPage(w);
    place(w.statusField, 0, bottom, width, height);
    FLDinvalidateTree(&w, true, true, true);
}

void IFMfillObjectList(IFMwindow& w)
{
    fill(w.objectList, int(w.objects.size()), w.currentObject, IFMobjectRowText, w);
}

void IFMfillMethodList(IFMwindow& w)
{
    if (!w.methodList)
        return;
    // The mode's column titles, the user's widths kept.
    const int titles = w.propertiesMode ? IFMtextPropertyColumns : IFMtextMethodColumns;
    const std::vector<std::string> wanted = tabParts(MEDtext(titles));
    bool same = w.methodList->columnCount() == int32_t(wanted.size());
    for (size_t i = 0; same && i < wanted.size(); ++i)
        same = w.methodList->columns[i]->title == wanted[i];
    if (!same) {
        int32_t widths[3] = {};
        IFMcolumnWidths(w.methodList, widths, 3);
        setColumns(w.methodList, titles, widths, 3);
    }
    fill(w.methodList, int(w.methods.size()), w.currentMethod, methodText, w);
    if (w.methodTabs && w.methodTabs->current != (w.propertiesMode ? 2 : 1))
        w.methodTabs->setCurrentTab(w.propertiesMode ? 2 : 1);
}

void IFMfillParameterList(IFMwindow& w)
{
    fill(w.parameterList, int(w.parameters.size()), 0, IFMparameterRowText, w);
    if (w.methodList && w.currentMethod >= 1 && w.methodList->getCurrentLine() != w.currentMethod)
        w.methodList->setCurrentLine(w.currentMethod, true);
    showLowerPage(w);
}

void IFMtabChanged(IFMwindow& w)
{
    if (w.methodTabs && (w.methodTabs->current == 2) != w.propertiesMode) {
        IFMselectTab(w, w.methodTabs->current == 2 ? 2 : 1);
        return;
    }
    if (w.lowerTabs && !w.propertiesMode && w.lowerTabs->current >= 1 && w.lowerTabs->current != w.lowerTab) {
        w.lowerTab = w.lowerTabs->current;
        showLowerPage(w);
    }
}

void IFMopenCommandMenu(IFMwindow& w, qpoint at, os::Win owner)
{
    qmenuref ref;
    MENUcreateFresh(ref, IFMcommandMenu);
    MENUbuildFromTexts(ref, MENUbuiltinTextBase(IFMcommandMenu) + 1, false);
    IFMupdateMenu(w, ref);
    const uint32_t serial = w.serialNumber;
    const int32_t command = MENUtrackCommand(ref, at.x, at.y, owner);  // releases the menu
    if (command && FLDisSame(&w, serial))
        IFMcommand(w, int(command));
}

void IFMcolumnWidths(const fldhlist* list, int32_t* widths, int count)
{
    if (!list)
        return;
    for (int32_t i = 0; i < std::min<int32_t>(list->columnCount(), count); ++i) {
        const hlcolumn& c = *list->columns[size_t(i)];
        widths[i] = c.visible() ? c.width : c.savedWidth;
    }
}
