// The popups that edit a property through a small form: the tab order of several selected design
// fields renumbered from the lowest of them, a format picked from the library's formats or built
// with token buttons, and the configuration setting stored and kept.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <algorithm>
#include <cstdlib>

#include "app/startup.h"
#include "core/config.h"
#include "core/queue.h"
#include "fields/attributes.h"
#include "fields/combo.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/inspector/inspectordesign.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/popups/popupactions.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popupentry.h"
#include "ide/tests/designwindowfixture.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/systables.h"
#include "platform/filedialog.h"
#include "print/destination.h"
#include "print/chardest.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"
#include "windows/winfields.h"

namespace {

// Drives each form popup through the same steps: a record is opened with its property's factory,
// the popup is fetched from POPopenPopupWindow(), its numbered fields are read or filled, and an
// event is sent to its window. The effect is then looked for outside the popup, in the design
// window's order numbers, the callback's texts or the configuration. The print file rows take
// another path, through an answerer that stands in for the file dialog. That answerer, the print
// settings and the environment variable outlive a test, so the tests put them back.
class EntryPopups : public idetest::DataMaintDisplayTest {
protected:
    EntryPopups()
    {
        // The tests address the fields by their place in this list: eName is 1, eCity 2 and eZip
        // 3. Changing the order changes the expected tab numbers.
        sources = {{"wOrders.cls", "class wOrders\nkind window\nfield 0 eName 10 10 20 100\n"
                                   "field 0 eCity 40 10 20 100\nfield 0 eZip 70 10 20 100\n"}};
        answersBoxes = true;
    }

    void setUpBeforeDisplay() override
    {
        // Field tests before these may have left the layers' services empty.
        APPregisterLayers();
    }

    // A failed ASSERT leaves a test at once, possibly with its popup still open, so the popup is
    // dropped here as well. It goes before the inspector, whose grid a record may point to.
    void closeWindows() override
    {
        POPkeepPopupWindow(nullptr);
        PRPcloseWindow();
    }

    fldwindesign* design() { return idetest::openDesign(*library, "wOrders"); }
    static fldbasic* field(fldbasic* w, int n) { return idetest::classField(w, n); }
    // Hands the event directly to the dialog's handler. With a null from, the window itself is the
    // sender, as for OK, cancel and close; a token button passes its own field. After an event
    // that ends the popup, fetch the next one from POPopenPopupWindow() instead of using w again.
    static qevent* send(fldDialogWindow* w, int32_t code, fldbasic* from)
    {
        fldevent e(code, from ? from : w, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
        qevent* out = nullptr;
        w->handleChildEvent(from ? from : w, e, out);
        return out;
    }
    static std::string text(fldbasic* f)
    {
        str255 t;
        FLDgetText(f, t);
        return textOf(t);
    }
    static void put(fldbasic* f, const std::string& t)
    {
        FLDsetText(f, STRtagInternal, t.data(), int32_t(t.size()), false);
    }
};

TEST_F(EntryPopups, TheTabOrderRenumbersTheSelectedFieldsFromTheNumberTyped)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    fldbasic* city = field(w, 2);
    fldbasic* zip = field(w, 3);
    ASSERT_NE(zip, nullptr);
    // The inspector's own entry points, as design windows reach them through their services.
    PRPinspectDesign(city, true);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    qpropedit record;
    record.propertyId = 440;
    record.inspector = grid;
    // One selected field has nothing to renumber.
    FLDMODsetSelection(city, true, false, false, false);
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(440), false), 0);
    // The design window and the inspector are each told of the selection. The inspector takes both
    // fields only between PRPinspectMultiple(true) and PRPinspectMultiple(false).
    FLDMODsetSelection(zip, true, true, false, false);
    PRPinspectMultiple(true);
    PRPinspectDesign(city, false);
    PRPinspectDesign(zip, false);
    PRPinspectMultiple(false);
    ASSERT_EQ(FLDMODcountSelected(w), 2);
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(440), false), 0);
    auto* popup = dynamic_cast<wndtaborderpopup*>(POPopenPopupWindow());
    ASSERT_NE(popup, nullptr);
    // The proposed start is the lowest number in the selection: eCity has 2 and eZip 3, so 2 is
    // shown.
    EXPECT_EQ(text(WNDfieldByNumber(popup, 10)), "2");
    // From 1: the two selected fields come first, the name third.
    put(WNDfieldByNumber(popup, 10), "1");
    send(popup, FLDevOk, nullptr);
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    std::vector<std::pair<int32_t, std::string>> order;
    // Children come in sibling order, which need not be the tab order, so the pairs are sorted by
    // number before the comparison. Children that are no class fields are passed over.
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (f->isClassField())
            order.emplace_back(FLDMODorderNumber(f), FLDgetName(w, f));
    std::sort(order.begin(), order.end());
    // eCity goes from 2 to 1 and eZip from 3 to 2, keeping their relative order, while the
    // unselected eName is pushed from 1 to 3.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, std::string>>{{1, "eCity"}, {2, "eZip"}, {3, "eName"}}));
    XWNDcloseAll();
    XWNDfreePending();
}

TEST_F(EntryPopups, AFormatIsPickedFromTheLibrarysFormatsOrBuiltWithTokens)
{
    ASSERT_EQ(POPformatTemplateOf(725, 0), POPformatMaskTemplate);
    // Property 724 alone does not settle the template; the second argument does, with 23 giving
    // date, 21 text and 0 number.
    ASSERT_EQ(POPformatTemplateOf(724, 23), POPformatDateTemplate);
    ASSERT_EQ(POPformatTemplateOf(724, 21), POPformatTextTemplate);
    ASSERT_EQ(POPformatTemplateOf(724, 0), POPformatNumberTemplate);
    // Entries 1 and 3 of the number formats; the empty one between is no line.
    FMTloadFormatTable(*library, FMTtableNumbers);
    // All 30 entries are written, the unused ones as empty text, so that formats already in the
    // table cannot add lines to the count expected below.
    for (int n = 1; n <= 30; ++n)
        FMTsetFormat(*library, FMTtableNumbers, n, internalText(n == 1 ? "0.00" : n == 3 ? "#,##0" : ""));
    const int formats = 2;
    const str255 second = internalText("#,##0");
    fldval value;
    FLDsetResultText(value, textOf(second));
    std::vector<std::string> got;
    qpropedit record;
    record.propertyId = 724;
    record.value = &value;
    record.library = library.get();
    record.callback = [&](void*, fldval* v) { got.push_back(v ? FLDvalueText(*v) : "<none>"); };
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(724), false), 0);
    auto* popup = dynamic_cast<wndformatpopup*>(POPopenPopupWindow());
    ASSERT_NE(popup, nullptr);
    auto* combo = dynamic_cast<fldcombo*>(WNDfieldByNumber(popup, 2));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->lineCount(), formats);
    EXPECT_EQ(combo->entryText(), textOf(second));
    EXPECT_EQ(combo->currentLine(), 2);
    // The token "%" goes at the end; OK hands the text back.
    send(popup, FLDevClick, WNDfieldByNumber(popup, 18));
    EXPECT_EQ(combo->entryText(), textOf(second) + "%");
    send(popup, FLDevOk, nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{textOf(second) + "%"}));
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    // An input mask opens its own template; closing it hands back no value.
    record.propertyId = 725;
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(725), false), 0);
    popup = dynamic_cast<wndformatpopup*>(POPopenPopupWindow());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->templateNumber, POPformatMaskTemplate);
    send(popup, FLDevClose, nullptr);
    // The same callback serves both popups, so got still holds the "#,##0%" from the first; the
    // last element is the one this close added.
    EXPECT_EQ(got.back(), "<none>");
}

TEST_F(EntryPopups, TheSettingIsShownAndStoredInTheConfiguration)
{
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // The old value is copied because a later setenv may invalidate the pointer getenv returned.
    // From here on, before only tells whether the variable was set at all.
    const std::string old = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // Remembers who loaded the configuration, so that the test closes it only if it did the
    // loading. The variable is set first, so a load made here runs with the test's directory in
    // the environment.
    const bool wasLoaded = CFGisLoaded();
    if (!wasLoaded)
        ASSERT_EQ(CFGload(), 0);
    CFGsetText(POPsettingGroup, POPsettingId, internalText("start.txt"));
    qpropedit record;
    record.propertyId = 963;
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(963), false), 0);
    auto* popup = dynamic_cast<wndsettingpopup*>(POPopenPopupWindow());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(WNDfieldByNumber(popup, 2)), "start.txt");
    // Leaving without OK stores nothing.
    put(WNDfieldByNumber(popup, 2), "other.txt");
    send(popup, FLDevCancel, nullptr);
    str255 stored, none;
    CFGgetText(POPsettingGroup, POPsettingId, stored, none);
    EXPECT_EQ(textOf(stored), "start.txt");
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(963), false), 0);
    popup = dynamic_cast<wndsettingpopup*>(POPopenPopupWindow());
    ASSERT_NE(popup, nullptr);
    put(WNDfieldByNumber(popup, 2), "other.txt");
    send(popup, FLDevOk, nullptr);
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    CFGgetText(POPsettingGroup, POPsettingId, stored, none);
    EXPECT_EQ(textOf(stored), "other.txt");
    if (!wasLoaded)
        CFGclose();
    // A variable that was unset is removed again rather than set to empty, because getenv tells
    // the two apart.
    if (before)
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(EntryPopups, ThePrintFileRowsAskForTheirFileAndOpenNoPopup)
{
    EXPECT_EQ(POPfactoryOf(90), POPprintDestinationAction);
    EXPECT_EQ(POPprintDestinationOf(90), PRDpageFile);
    EXPECT_EQ(POPprintDestinationOf(91), PRDtextFile);
    EXPECT_EQ(POPprintDestinationOf(1), 0);
    std::vector<bool> asked;
    std::string answer;
    // The lambda captures answer by reference, so changing that string changes the next reply:
    // empty means cancelled, anything else is the chosen file.
    DLGsetAnswerer([&](DLGfileDialogSpec& spec) {
        asked.push_back(spec.save);
        spec.fileName = answer;
        return !answer.empty();
    });
    // A copy, not a reference: it is compared after the cancel and written back at the end, when
    // the shared settings have changed.
    const str255 before = PRIfileSettings().textFile;
    qpropedit record;
    record.propertyId = 91;
    // Cancelled: the text file stays.
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(91), false), 0);
    EXPECT_EQ(textOf(PRIfileSettings().textFile), textOf(before));
    answer = (dir / "out.txt").string();
    // The result is 0 here too, although the file is accepted: zero says that no popup was opened,
    // not that the choice failed.
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(91), false), 0);
    EXPECT_EQ(textOf(PRIfileSettings().textFile), answer);
    EXPECT_EQ(asked, (std::vector<bool>{true, true}));
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    // The answerer refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    DLGsetAnswerer(nullptr);
    PRIfileSettings().textFile = before;
}

}  // namespace
