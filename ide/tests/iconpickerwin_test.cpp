// The icon picker's window over the program's picture file: its toolbar's clicks run the picker's
// commands, the list or the picture view shows the current page, and a choice goes to a receiver
// field or is assigned to the inspected property; every ending keeps the settings.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include "app/startup.h"
#include "core/config.h"
#include "core/file.h"
#include "core/queue.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/icons/iconpickerwin.h"
#include "ide/icons/iconstable.h"
#include "ide/idenums.h"
#include "ide/inspector/inspectordesign.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/tests/designwindowfixture.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "windows/windesignsel.h"
#include "menus/toolwindow.h"
#include "notation/classitem.h"
#include "platform/wnd.h"
#include "platform/gdicolours.h"
#include "os/window.h"
#include "os/display.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// A field that keeps what the picker sends it.
class receiverfield : public fldbasic {
public:
    using fldbasic::fldbasic;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == ICPmReceiver && wp == ICPreceiverCode) {
            got.push_back(uint32_t(lp));
            return 1;
        }
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
    std::vector<uint32_t> got;
};

class IconPickerWindow : public idetest::DataMaintDisplayTest {
protected:
    IconPickerWindow()
    {
        sources = {{"wOrders.cls", "class wOrders\nkind window\nfield 0 eName 10 10 20 100\n"}};
        answersBoxes = true;
    }

    void setUpBeforeDisplay() override
    {
        APPregisterLayers();
        // An edit record left by another test names values that are gone.
        POPcurrentEdit() = qpropedit{};
    }

    void setUpTest() override
    {
        FILEsetProgramFolder(dir.string());
        ASSERT_EQ(CFGload(), 0);
        // The program's picture file: icons 10 and 11 (16x16 and 32x32 rows), a page that is one
        // picture (icon 20) and a picture page of cells (icon 30).
        iconfile f;
        ASSERT_EQ(f.create(str255((dir / "RIZURUVI.DF1").c_str(), STRtagOs)), 0);
        const int32_t buttons = addPage(f, ICFpageRow16 | ICFpageRow32, "Buttons", 960, 80);
        f.addIcon(1, 10, buttons, 1, nullptr, -1, -1);
        f.addIcon(2, 11, buttons, 2, nullptr, -1, -1);
        const int32_t splash = addPage(f, ICFpagePicture, "Splash", 50, 40, os::toPixel(os::rgb(255, 0, 0)));
        f.addIcon(4, 20, splash, 1, nullptr, -1, -1);
        const int32_t cursors = addPage(f, ICFpageCells, "Cursors", 64, 32);
        f.addIcon(1, 30, cursors, 1, nullptr, -1, -1);
    }

    void closeWindows() override
    {
        if (wndiconpicker* w = ICPopenPickerWindow())
            w->finish();
        // A test's edit record names its own values: it ends with the test.
        POPcurrentEdit() = qpropedit{};
        PRPcloseWindow();
        ICTforget(*library);
    }

    void releaseAfterDisplay() override
    {
        CFGclose();
        FILEsetProgramFolder("");
    }

    static int32_t addPage(iconfile& f, uint32_t flags, const char* name, int32_t w, int32_t h, os::Pixel fill = 0)
    {
        f.setCurrentFlags(flags);
        f.makePageBitmaps(w, h, flags);
        if (fill && f.workingNormal())
            f.workingNormal()->fill(fill);
        int32_t page = 0;
        bool isNew = true;
        str255 text(name, STRtagInternal);
        EXPECT_EQ(f.saveWorkingBitmaps(page, &text, 15, isNew), 0);
        return page;
    }
    // A click on a toolbar control, at its middle.
    static void click(fldpickerbar& bar, toolobject& c)
    {
        toolwindow* t = bar.area.shown.front();
        const qpoint p{int16_t(t->rect.left + (c.rect.left + c.rect.right) / 2),
                       int16_t(t->rect.top + (c.rect.top + c.rect.bottom) / 2)};
        bar.mouseEvent(FLDgetHwnd(&bar), FLDmLeftDown, qkey{}, p, false);
        bar.mouseEvent(FLDgetHwnd(&bar), FLDmLeftUp, qkey{}, p, false);
    }
    static toolobject* entry(fldpickerbar& bar, int member)
    {
        auto* group = dynamic_cast<toolgroup*>(bar.control(ICPctlSize));
        return group && member <= int(group->members.size()) ? group->members[size_t(member - 1)].get() : nullptr;
    }
    static void send(wndiconpicker* w, int32_t code)
    {
        fldevent e(code, w, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
        qevent* out = nullptr;
        w->handleChildEvent(w, e, out);
    }
};

TEST_F(IconPickerWindow, TheToolbarChoosesTheSizeAndOKAnswersTheIconAndKeepsTheSettings)
{
    ICPcreate create;
    create.noAssign = true;
    wndiconpicker* w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ICPopenPickerWindow(), w);
    ASSERT_NE(w->toolbar, nullptr);
    ASSERT_NE(w->list, nullptr);
    EXPECT_TRUE(FLDisShown(w->list, true));
    EXPECT_FALSE(FLDisShown(w->view, true));
    EXPECT_EQ(w->list->getLineCount(), 2);
    // The list sits below the toolbar.
    qrect bar, list;
    WNDgetClientRect(FLDgetHwnd(w->toolbar), &bar);
    WNDmapWindowRect(FLDgetHwnd(w->toolbar), FLDgetHwnd(w), &bar);
    WNDgetClientRect(FLDgetHwnd(w->list), &list);
    WNDmapWindowRect(FLDgetHwnd(w->list), FLDgetHwnd(w), &list);
    EXPECT_GT(list.top, bar.bottom);
    // The second size entry is a click away; it queues no application command.
    toolobject* medium = entry(*w->toolbar, 2);
    ASSERT_NE(medium, nullptr);
    EVTmainQueue()->clear();
    click(*w->toolbar, *medium);
    EXPECT_EQ(w->state->sizeKind, 2);
    EXPECT_EQ(EVTmainQueue()->count(), 0) << "the click is the picker's own";
    EXPECT_EQ(w->list->iconMode & ICONSmSmall, 0);
    // The show-ids toggle shows labels.
    auto* toggle = dynamic_cast<toolcheck*>(w->toolbar->control(ICPctlShowIds));
    ASSERT_NE(toggle, nullptr);
    click(*w->toolbar, *toggle);
    EXPECT_TRUE(w->state->showIds);
    EXPECT_TRUE(toggle->checked);
    EXPECT_NE(w->list->iconMode & ICONSmLabels, 0);
    // A click on the second icon makes it the choice.
    qrect item, icon, label;
    w->list->itemRects(0, 1, item, icon, label);
    const qpoint at{int16_t((icon.left + icon.right) / 2), int16_t((icon.top + icon.bottom) / 2)};
    ASSERT_EQ(w->list->hitTest(at), 2);
    w->list->mouseEvent(FLDgetHwnd(w->list), FLDmLeftDown, qkey{}, at, false);
    w->list->mouseEvent(FLDgetHwnd(w->list), FLDmLeftUp, qkey{}, at, false);
    EXPECT_EQ(w->state->iconLine, 2);
    ICPchosenId() = 0;
    send(w, FLDevOk);
    EXPECT_EQ(ICPchosenId(), 11u);
    EXPECT_EQ(ICPopenPickerWindow(), nullptr) << "OK ends the picker";
    int32_t v = 0;
    EXPECT_EQ(CFGget(ICPsettingsGroup, ICPsetSizeKind, v, 0), 2);
    EXPECT_EQ(CFGget(ICPsettingsGroup, ICPsetShowIds, v, 0), 1);
    // The next picker comes back with them, where the last one was.
    wndiconpicker* again = ICPopenPicker(create);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->state->sizeKind, 2);
    EXPECT_TRUE(again->state->showIds);
    const qrect area = WNDworkArea();
    qrect moved{int16_t(area.left + 30), int16_t(area.top + 40), int16_t(area.left + 330), int16_t(area.top + 240)};
    XWNDsetRect(again->windowObject, &moved);
    send(again, FLDevClose);
    wndiconpicker* third = ICPopenPicker(create);
    ASSERT_NE(third, nullptr);
    qrect kept;
    XWNDgetWindowRect(third->windowObject, kept);
    EXPECT_EQ(kept.left, moved.left);
    EXPECT_EQ(kept.top, moved.top);
}

TEST_F(IconPickerWindow, TheLibrarysIconsWithoutALibraryLeaveNothingToChoose)
{
    ICPcreate create;
    create.noAssign = true;
    wndiconpicker* w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    // The source list's third row is the picker's library's icons.
    EXPECT_TRUE(w->command(ICPcmdChooseSource, 3));
    EXPECT_EQ(w->state->source, -1);
    EXPECT_TRUE(w->state->pages.empty());
    EXPECT_EQ(w->list->getLineCount(), 0);
    auto* sources = dynamic_cast<toolcontainer*>(w->toolbar->control(ICPctlSources));
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(sources->value, "");
    ICPchosenId() = 7;
    send(w, FLDevOk);
    EXPECT_EQ(ICPchosenId(), 0u) << "nothing was chosen";
    EXPECT_EQ(ICPopenPickerWindow(), nullptr);
    // The program's icons again: its first page.
    w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state->source, 0) << "a setting naming no source: the program's icons";
    EXPECT_TRUE(w->command(ICPcmdSystemSource));
    EXPECT_EQ(sources = dynamic_cast<toolcontainer*>(w->toolbar->control(ICPctlSources)), sources);
    EXPECT_EQ(dynamic_cast<toolcontainer*>(w->toolbar->control(ICPctlSources))->value, "Rizuruvi");
    EXPECT_EQ(dynamic_cast<toolcontainer*>(w->toolbar->control(ICPctlPages))->value, "Buttons");
    EXPECT_EQ(w->list->getLineCount(), 2);
}

TEST_F(IconPickerWindow, AOnePicturePageShowsTheViewAndDisablesTheSizes)
{
    ICPcreate create;
    create.noAssign = true;
    wndiconpicker* w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    w->choosePage(2);
    EXPECT_TRUE(FLDisShown(w->view, true));
    EXPECT_FALSE(FLDisShown(w->list, true));
    EXPECT_EQ(w->view->iconId, 20u);
    for (int member = 1; member <= 3; ++member)
        EXPECT_FALSE(entry(*w->toolbar, member)->enabled) << member;
    EXPECT_TRUE(entry(*w->toolbar, 4)->enabled);
    auto* group = dynamic_cast<toolgroup*>(w->toolbar->control(ICPctlSize));
    EXPECT_EQ(group->selected, entry(*w->toolbar, 4)) << "the selector shows the picture";
    // The picture is drawn in the middle of the view, on the window colour (the picker moved
    // where the display shows it).
    const qrect inFrame{20, 20, 470, 370};
    XWNDsetRect(w->windowObject, &inFrame);
    os::Win win = FLDgetHwnd(w->view);
    WNDupdateWindow(win);
    os::Win top = win;
    while (os::winParent(top))
        top = os::winParent(top);
    os::Rect topRect, client;
    ASSERT_TRUE(os::winRect(top, topRect));
    os::winClientRect(win, client);
    auto shown = [&](int32_t x, int32_t y) {
        const os::Point p = os::winClientToScreen(win, os::Point{x, y});
        return os::displayWindowSurface(top)->get(p.x - topRect.left, p.y - topRect.top) & 0xFFFFFF;
    };
    const int32_t cx = (client.right - client.left) / 2, cy = (client.bottom - client.top) / 2;
    EXPECT_EQ(shown(cx, cy), os::toPixel(os::rgb(255, 0, 0)) & 0xFFFFFF);
    EXPECT_EQ(shown(cx + 30, cy), GDIgetRealColor(0x80000005u) & 0xFFFFFF) << "beside the picture";
    // A disabled size entry does nothing.
    click(*w->toolbar, *entry(*w->toolbar, 3));
    EXPECT_EQ(w->state->sizeKind, 1);
    // A double click on the picture chooses it through the queue, without a size.
    w->view->mouseEvent(FLDgetHwnd(w->view), FLDmLeftDouble, qkey{}, qpoint{5, 5}, false);
    EXPECT_NE(ICPopenPickerWindow(), nullptr);
    ICPchosenId() = 0;
    EVTmainQueue()->process();
    EXPECT_EQ(ICPchosenId(), 20u);
    EXPECT_EQ(ICPopenPickerWindow(), nullptr);
}

TEST_F(IconPickerWindow, AReceiverGetsTheIdWithItsSizeAndOtherEndingsChooseNothing)
{
    FLDCREATE rec;
    rec.init();
    auto* target = new receiverfield(&rec);
    ICPcreate create;
    create.receiver = target;
    create.initialId = 0x20000000u | 11;
    wndiconpicker* w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state->sizeKind, 2) << "the initial icon's size";
    EXPECT_EQ(w->list->getCurrentLine(), 2) << "the initial icon is current";
    // A double click on an icon chooses it through the queue.
    qrect item, icon, label;
    w->list->itemRects(0, 0, item, icon, label);
    const qpoint first{int16_t((icon.left + icon.right) / 2), int16_t((icon.top + icon.bottom) / 2)};
    ASSERT_EQ(w->list->hitTest(first), 1);
    w->list->mouseEvent(FLDgetHwnd(w->list), FLDmLeftDouble, qkey{}, first, false);
    EXPECT_TRUE(target->got.empty());
    EVTmainQueue()->process();
    EXPECT_EQ(target->got, (std::vector<uint32_t>{0x20000000u | 10}));
    EXPECT_EQ(ICPopenPickerWindow(), nullptr);
    w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    send(w, FLDevOk);
    EXPECT_EQ(target->got.back(), 0x20000000u | 11);
    // Cancel ends the picker and sends nothing.
    w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    send(w, FLDevCancel);
    EXPECT_EQ(ICPopenPickerWindow(), nullptr);
    EXPECT_EQ(target->got.size(), 2u);
    // The one-picture page: the picture's own id.
    w = ICPopenPicker(create);
    ASSERT_NE(w, nullptr);
    w->choosePage(2);
    send(w, FLDevOk);
    EXPECT_EQ(target->got.back(), 20u);
    delete target;
    // A receiver that went away gets nothing, and nothing breaks.
    auto* gone = new receiverfield(&rec);
    create.receiver = gone;
    w = ICPopenPicker(create);
    delete gone;
    send(w, FLDevOk);
    EXPECT_EQ(ICPopenPickerWindow(), nullptr);
}

TEST_F(IconPickerWindow, TheIconPropertiesOpenThePickerInTheirModes)
{
    fldwindesign* design = idetest::openDesign(*library, "wOrders");
    ASSERT_NE(design, nullptr);
    FLDMODsend(idetest::classField(design, 1), FLDMODinspect, 1);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(POPfactoryOf(250), POPiconFactory);
    EXPECT_EQ(POPfactoryOf(248), POPsmallIconFactory);
    // Picture mode lists only the picture pages, whose ids carry no size.
    qpropedit record;
    record.propertyId = 880;
    record.inspector = grid;
    record.library = library.get();
    ASSERT_EQ(POPfactoryOf(880), POPpictureFactory);
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(880), false), 0);
    wndiconpicker* w = ICPopenPickerWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->state->pages.size(), 1u);
    EXPECT_EQ(w->state->icons, (std::vector<uint32_t>{30}));
    EXPECT_EQ(w->state->chosenId(), 30u);
    // Only pages with 16x16 icons for the small icon properties; a second picker ends the first.
    record.propertyId = 248;
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(248), false), 0);
    w = ICPopenPickerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state->mode, uint32_t(ICPmodeSmall));
    ASSERT_EQ(w->state->pages.size(), 1u);
    EXPECT_EQ(textOf(w->state->pages[0].name), "Buttons");
}

TEST_F(IconPickerWindow, TheChosenIconIsAssignedToTheInspectedClass)
{
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("wOrders"), number, kind, true, true));
    RECREF ctx;
    ctx.init(library.get());
    PRPinspect(ctx, this, 0, new APPFMTclassItem(library.get(), number, kind, nullptr, 0), nullptr, true, false, false);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    fldval shown;
    qpropedit record;
    record.propertyId = 805;  // the window class's icon
    record.value = &shown;
    record.inspector = grid;
    record.library = library.get();
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(805), false), 0);
    wndiconpicker* w = ICPopenPickerWindow();
    ASSERT_NE(w, nullptr);
    w->list->setCurrentLine(2, true);
    w->state->iconLine = 2;
    send(w, FLDevOk);
    fldvalbuf v;
    PRPgetValue(v, *grid, 805, 0, nullptr);
    EXPECT_EQ(v.getLong() & 0x0FFFFFFF, 11);
    // The id comes back as the initial icon of the next picker for that property.
    record.value = &v;
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(805), false), 0);
    w = ICPopenPickerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->list->getCurrentLine(), 2);
    // A picker whose inspector has gone assigns nothing.
    PRPcloseWindow();
    ICPchosenId() = 0;
    w->list->setCurrentLine(1, true);
    w->state->iconLine = 1;
    send(w, FLDevOk);
    EXPECT_EQ(ICPchosenId(), 10u);
}

}  // namespace
