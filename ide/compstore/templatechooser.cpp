// ide/compstore/templatechooser: see templatechooser.h.
#include "ide/compstore/templatechooser.h"

#include <memory>
#include <string>

#include "core/errors.h"
#include "core/registry.h"
#include "core/texts.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrtemplates.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/compstore/storelibrary.h"
#include "ide/compstore/templates.h"
#include "ide/dialogbuttons.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/iconarray.h"
#include "listfields/tabpane.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

constexpr int32_t chooserId = 1531;
// The template's fields: the tabs' place (1), the templates' place (2), the description (3), the
// name (4).
constexpr int32_t fieldTabs = 1, fieldTemplates = 2, fieldDescription = 3, fieldName = 4;
constexpr int16_t chooserColumnName = 1, chooserColumnIcon = 2;
constexpr int32_t chooserNameLength = 255;
// The work area less every bar.
constexpr uint32_t chooserWorkArea = 15;
constexpr int chooserTabTexts[3] = {CSTtxtChooserTab1, CSTtxtChooserTab2, CSTtxtChooserTab3};

const FLDCREATE* chooserRecord()
{
    // Built on the first call and shared from then on; only the kind is set, the rest keeps its
    // defaults.
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = chooserId;
        return c;
    }();
    return &r;
}

std::string chooserText(int id)
{
    str255 t;
    RESloadStringConv(id, t, STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

bool browserShowsKind(int kind, void* browser)
{
    // The form CSTchooserSort asks for: the context pointer is the browser. A kind counts as shown
    // when its mask bit is set in the current list's filter; without a browser or a list the
    // answer is false.
    auto* b = static_cast<tclassbrowser*>(browser);
    tbrowserlist* list = b && CBRisBrowser(b) ? b->currentList() : nullptr;
    return list && (list->filter() & CBRkindMask(kind)) != 0;
}

class tcstchooser;

// The templates of the current tab: a click shows the description, a double click makes the class.
class tcstchooserarray : public fldicons {
public:
    tcstchooserarray(const FLDCREATE* record, tcstchooser& chooser) : fldicons(record, false), chooser_(chooser) {}
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

private:
    tcstchooser& chooser_;
};

// The chooser window. build sorts the store's templates once into lists and makes the fields;
// showTab copies one of these lists into the icon field; currentRow leads from the selected line
// back to the template; create checks the name and drops the template on the browser. Rows and
// lines must stay in step, since a line number is the index into the list plus one.
class tcstchooser : public fldDialogWindow {
public:
    tcstchooser(tclassbrowser* b, int32_t v) : fldDialogWindow(chooserRecord()), browser(b, FLDtag), value(v)
    {
        // Remembered so that create can tell whether the browser has since moved to another
        // library.
        library = b->currentLibrary();
    }

    // Sorts the templates into the lists and makes the fields; false when no list has a template.
    bool build()
    {
        tcstore& store = CSTglobalStore();
        lists = CSTchooserSort(store, value, browserShowsKind, browser.get());
        // Stops before tabs and array are made; the caller then closes the window.
        if (!lists.tabOf[0] && !lists.tabOf[1] && !lists.tabOf[2])
            return false;
        // Named groups count down from the base: with 24500 as base, value 24498 takes named[2]. A
        // kind's title is a text with '$' for the kind's name, value 24002 giving kind 2.
        std::string title = CSTvalueIsNamedGroup(store, value)
                                ? store.named[CSTcmdNamedBase - value].name
                                : chooserText(CSTtxtChooserTitle);
        if (!CSTvalueIsNamedGroup(store, value)) {
            const size_t dollar = title.find('$');
            if (dollar != std::string::npos)
                title.replace(dollar, 1, CBRkindNameText(value - CSTcmdKindBase));
        }
        XWNDsetTitle(windowObject, str255(title.c_str(), STRtagOs));
        qrect tabsPlace{0, 0, 300, 20}, arrayPlace{0, 20, 300, 150};
        std::string caption;
        IDEtakeStandIn(this, fieldTabs, tabsPlace, caption);
        IDEtakeStandIn(this, fieldTemplates, arrayPlace, caption);
        FLDCREATE t;
        t.initFromParent(this, nullptr);
        t.kind = FLDkindTabPane;
        t.number = fieldTabs;
        t.rect = tabsPlace;
        t.style |= FLDstyleVisible;
        tabs = new fldtpane(&t);
        tabs->setDefaults();
        tabs->createWindow(t);
        int count = 0;
        for (int i = 0; i < 3; ++i)
            count += lists.tabOf[i] ? 1 : 0;
        tabs->setTabCount(count);
        // Tab numbers skip empty lists. With templates in the first and third list tabOf is {1, 0,
        // 2}, so two tabs exist and the second carries the third caption.
        for (int i = 0; i < 3; ++i)
            if (int tab = lists.tabOf[i]; tab && tab <= int(tabs->tabs.size()))
                tabs->setTabCaption(*tabs->tabs[size_t(tab - 1)], chooserText(chooserTabTexts[i]));
        FLDCREATE a;
        a.initFromParent(this, nullptr);
        a.number = fieldTemplates;
        a.rect = arrayPlace;
        a.style |= FLDstyleVisible | FLDstyleVScroll;
        array = new tcstchooserarray(&a, *this);
        array->setDefaults();
        array->iconOptions |= ICONSoNoRename | ICONSoNoDelete | ICONSoNoDrag;
        array->iconMode = ICONSmLabels;
        array->createWindow(a);
        IDEmakeOkAndCancel(this);
        // Comes last, as it fills the array made above; tab 1 always exists here because at least
        // one list has rows.
        showTab(1);
        return true;
    }

    // The list that got the tab, bound to the templates' field with its first template current.
    void showTab(int tab)
    {
        // Stays -1 when no list has this tab; the field is then empty and currentRow gives null.
        shownList = -1;
        for (int i = 0; i < 3; ++i)
            if (lists.tabOf[i] == tab)
                shownList = i;
        auto rows = std::make_unique<qlist>(LSTstandard);
        rows->addColumn(nullptr, fftdesc{int32_t(fftChar), 0, chooserNameLength});
        rows->addColumn(nullptr, fftdesc{int32_t(fftInteger), 0, 0});
        if (shownList >= 0)
            for (const CSTtemplateRow& r : lists.lists[shownList]) {
                int32_t row = 0;
                if (rows->addRow(&row) || row < 1)
                    continue;
                fldvalbuf v;
                v.setChar(str255(r.name.substr(0, chooserNameLength).c_str(), STRtagInternal), 0);
                rows->putColVal(row, chooserColumnName, v);
                v.setLong(r.icon);
                rows->putColVal(row, chooserColumnIcon, v);
            }
        array->setIconList(rows.get(), false, chooserColumnIcon, chooserColumnName);
        // The field is given the new rows first, because this assignment frees the list it showed
        // before.
        lines = std::move(rows);
        if (lines->rowCount())
            array->setCurrentLine(1, true);
        array->layout(FLDgetHwnd(array) != 0, true);
        showDescription();
    }

    const CSTtemplateRow* currentRow()
    {
        if (shownList < 0)
            return nullptr;
        const int32_t line = array->getCurrentLine();
        const auto& list = lists.lists[shownList];
        return line >= 1 && line <= int32_t(list.size()) ? &list[size_t(line - 1)] : nullptr;
    }

    void showDescription()
    {
        const CSTtemplateRow* r = currentRow();
        // With no current template the text is empty, which clears the description of the one
        // before.
        const std::string text = r ? r->description : std::string();
        if (fldbasic* d = WNDfieldByNumber(this, fieldDescription))
            FLDsetText(d, STRtagInternal, text.data(), int32_t(text.size()), true);
    }

    void refuse(int message)
    {
        MSGokTextIcon(message, MSGiconWarning);
        if (fldbasic* n = WNDfieldByNumber(this, fieldName))
            FLDsetFocusField(n);
    }

    // Makes the class: true when the window may close (made, or nothing left to make it for).
    bool create()
    {
        fldbasic* nameField = WNDfieldByNumber(this, fieldName);
        tclassbrowser* b = static_cast<tclassbrowser*>(browser.get());
        // With any of these gone there is nothing to make the class with, so the window may close.
        if (!nameField || !array || !b || !library || !APPlibIsOpen(library))
            return true;
        str255 name;
        FLDgetText(nameField, name);
        name.convertCharset(STRtagInternal);
        // Trimmed before the check, so a name of blanks counts as empty.
        name.trim(true, true);
        int32_t existing = 0;
        int kind = 0;
        const CSTtemplateRow* row = currentRow();
        const int message = CSTchooserCheck(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())),
                                            name.length() && library->findClassByName(name, existing, kind, true, true),
                                            row);
        if (message) {
            refuse(message);
            return false;
        }
        if (!row)
            return true;
        tcstore& store = CSTglobalStore();
        // The drag item is filled anew from the store, using the 1-based source row kept in the
        // template row, not the line in the tab.
        CSTentryList* source = CSTvalueList(store, value);
        qdragitem item;
        if (!source || !CSTfillDragItem(store, *source, row->row, item))
            return true;
        // The name was checked against the library the chooser was opened for; if the browser
        // shows another one now, nothing is made.
        if (b->currentLibrary() != library)
            return true;
        CBRdropOnLibrary(b, item, &name);
        return true;
    }

    void close()
    {
        if (windowObject && !windowObject->closed)
            XWNDclose(windowObject, 1, 0);
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // The tab event also goes on to the base class below; OK, Cancel and Close end here with
        // an empty event, so the base class does not handle them again.
        if (child == tabs && event.code == FLDevTabChanging) {
            showTab(tabs->eventTab);
        } else if (event.code == FLDevOk) {
            if (create())
                close();
            result = &EVTemptyEvent;
            return;
        } else if (event.code == FLDevCancel || event.code == FLDevClose) {
            close();
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    REGref<fldbasic> browser;
    tqappfile* library = nullptr;
    int32_t value = 0;
    CSTchooserLists lists;
    fldtpane* tabs = nullptr;
    tcstchooserarray* array = nullptr;
    std::unique_ptr<qlist> lines;
    // Index into lists, 0 to 2, or -1 for none.
    int shownList = -1;
};

bool tcstchooserarray::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A click goes on to the base class after the description is shown; a double click is
    // consumed, as the window may have been closed by then.
    if (event.code == FLDevClick) {
        chooser_.showDescription();
    } else if (event.code == FLDevDoubleClick) {
        if (chooser_.create())
            chooser_.close();
        result = &EVTemptyEvent;
        return true;
    }
    return fldicons::sendEventToOwner(event, result);
}

tcstchooser* openChooser()
{
    xwnd* o = XWNDfindById(chooserId);
    // A window that is closed but still found by its number does not count as open.
    return o && !o->closed ? dynamic_cast<tcstchooser*>(o->rootField) : nullptr;
}

}  // namespace

fldbasic* CSTopenChooser() { return openChooser(); }

void CSTopenTemplateChooser(tclassbrowser* browser, int32_t value)
{
    if (!browser || !CSTglobalStore().library || !browser->currentLibrary())
        return;
    // One chooser at a time: an open one is closed before the new one gets the same window number.
    if (tcstchooser* open = openChooser())
        open->close();
    auto* w = new tcstchooser(browser, value);
    xwnd* o = WNDopenDialog(w, uint32_t(chooserId));
    if (!o)
        return;
    o->id = chooserId;
    // Without templates the window is closed before XWNDshow is reached.
    if (!w->build()) {
        XWNDclose(o, 1, 0);
        return;
    }
    // Centred on the work area, owned by the browser.
    qrect work{}, own{};
    GDIgetScreenRect(chooserWorkArea, &work);
    XWNDgetWindowRect(o, own);
    const int16_t width = int16_t(own.right - own.left), height = int16_t(own.bottom - own.top);
    // Half the spare space goes on each side: a work area from 0 to 1920 and a width of 300 give
    // left 810 and right 1110.
    const int16_t left = int16_t(work.left + (work.right - work.left - width) / 2);
    const int16_t top = int16_t(work.top + (work.bottom - work.top - height) / 2);
    const qrect r{left, top, int16_t(left + width), int16_t(top + height)};
    XWNDsetRect(o, &r);
    if (browser->windowObject)
        XWNDsetOwner(o, browser, 0);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    if (fldbasic* name = WNDfieldByNumber(w, fieldName))
        FLDsetFocusField(name);
}

void CSTbuildNewClassMenu(qmenuref menu)
{
    // Cleared first so that building it again does not repeat the lines.
    MENUclear(menu);
    for (const CSTnewClassLine& line : CSTnewClassLines(CSTglobalStore()))
        MENUappendLine(menu, line.value, line.menuText);
}
