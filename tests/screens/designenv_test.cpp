// The design environment as a developer meets it: the program started with no library shows the
// class browser; a library is made with Ctrl+N, a file class is made from the class menu, renamed
// in place with F2 and given two columns and an index in its editor by typing and clicking, and a
// window class is made and opened in its design window.
#include <filesystem>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t keyCtrl = 0xFFE3, keyShift = 0xFFE1, keyF2 = 0xFFBF, keyF8 = 0xFFC5, keyEnd = 0xFF57;

// Places in the class browser and the file class editor, from the left end and the first row of
// their captions.
struct Place {
    int dx, dy;
};
constexpr Place libraryTitle{30, 30}, classTitle{83, 30}, newLine{98, 102}, newWindowLine{323, 102}, newFileLine{323, 291};
constexpr Place firstIcon{41, 67}, methodsLine{110, 73};
// The class menu's "New from template" line, its first group's line, the chooser's OK button.
constexpr Place templateLine{98, 118}, starterWindowsLine{323, 118}, chooserOk{327, 415};
// The frame's Tools menu, from the browser's caption.
constexpr Place toolsTitle{75, -27};
// The label below the icon at place n (from 0) of the browser's icon view.
constexpr Place label(int n) { return Place{8 + 76 * n, 102}; }
constexpr Place okButton{129, 102}, nameEntry{177, 343}, indexedBox{357, 397}, secondColumn{57, 65};
// The kinds dialog: the inner part of its first check box, its buttons.
constexpr Place kindsFirstBox{18, 37}, kindsAll{45, 328}, kindsNone{121, 328}, kindsOk{68, 357};
// The component store, below the browser: its first two groups, the first template after the
// pointer and the one after it, the status line.
constexpr Place storeFirstGroup{6, 236}, storeSecondGroup{148, 236}, storeEntry{80, 329}, storeThirdRow{8, 481};
constexpr Place storePointer{4, 329}, storeSecondRow{8, 405};
constexpr Place storeStatus{-20, 518};
// The middle of the design window's inside, where a template's field goes.
constexpr Place newField{222, 99};
constexpr Place firstColumnRow{9, 49}, secondColumnRow{9, 65}, firstIndexRow{9, 234};

// The caption of the active inner window: the first run of the active caption colour below the
// frame's caption and menu bar (the frame's own caption is not active while an inner window is).
// An owned window's caption and its owner's both show the active colour: the first caption
// below fromY is the answer.
Rect activeCaption(const Shot& s, int fromY = 80)
{
    const Rect run = findRun(s, screens::activeCaption, 150, fromY);
    if (run.empty())
        return {};
    int bottom = run.top;
    while (s.at(run.left, bottom) == screens::activeCaption)
        ++bottom;
    return Rect{run.left, run.top, run.right, bottom};
}

// The first active caption that is not the one given.
Rect otherCaption(const Shot& s, const Rect& other)
{
    // A chosen line of a list shows the same colour: a caption is a wide band of it.
    for (Rect c = activeCaption(s); !c.empty(); c = activeCaption(s, c.bottom + 1))
        if (c.height() >= 14 && c.width() >= 150 && (c.left != other.left || c.top != other.top || c.right != other.right))
            return c;
    return {};
}

class DesignEnvironment : public ScreenTest {
protected:
    // Waits for an inner window whose caption is not the one given (empty: any).
    Rect waitForCaption(const Rect& other = {})
    {
        waitUntil([&](const Shot& s) { return !otherCaption(s, other).empty(); });
        return otherCaption(shot, other);
    }
    void click(const Rect& caption, Place p) const { display->click(caption.left + p.dx, caption.top + p.dy); }
    void doubleClick(const Rect& caption, Place p) const
    {
        click(caption, p);
        click(caption, p);
    }
    // Started alone, a new library "shop" made with Ctrl+N and opened in the browser: the
    // browser's caption.
    Rect newLibraryOpened()
    {
        if (!startWithoutLibrary())
            return {};
        Rect browser = waitForCaption();
        if (browser.empty()) {
            ADD_FAILURE() << "no class browser: " << keep("start") << program->errors();
            return {};
        }
        waitUntil([&](const Shot& s) {
            return s.dark(Rect{browser.left + 8, browser.bottom + 4, browser.left + 140, browser.bottom + 18}) > 40;
        });
        display->keyWith(keyCtrl, 'n');
        waitForCaption(browser);
        display->type("shop");
        display->key(keyReturn);
        if (!waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty() && textAt(s, browser, label(0)) > 10; })) {
            ADD_FAILURE() << "the new library is not listed: " << keep("library");
            return {};
        }
        doubleClick(browser, firstIcon);
        waitUntil([&](const Shot& s) { return textAt(s, browser, label(1)) == 0; });
        return browser;
    }
    // Makes a class from the class menu's new-class line at the place; false when no new class
    // shows at icon place n.
    bool newClass(const Rect& browser, Place line, int n)
    {
        click(browser, classTitle);
        waitUntil([&](const Shot& s) { return s.dark(Rect{browser.left + newLine.dx, browser.top + newLine.dy - 6,
                                                           browser.left + newLine.dx + 30, browser.top + newLine.dy + 6}) > 10; });
        click(browser, newLine);
        waitUntil([&](const Shot& s) { return textAt(s, browser, line, 80) > 20; });
        click(browser, line);
        return waitUntil([&](const Shot& s) { return textAt(s, browser, label(n)) > 10; });
    }
    // Text in a row of a list, from the place on.
    int textAt(const Shot& s, const Rect& caption, Place p, int width = 60) const
    {
        return s.dark(Rect{caption.left + p.dx, caption.top + p.dy - 6, caption.left + p.dx + width, caption.top + p.dy + 6});
    }
};

TEST_F(DesignEnvironment, ALibraryAFileClassAndAWindowClassAreMadeWithMouseAndKeys)
{
    ASSERT_TRUE(startWithoutLibrary());
    // The class browser opens by itself, with its menu bar (library, class, view).
    Rect browser = waitForCaption();
    ASSERT_FALSE(browser.empty()) << "no class browser: " << keep("start") << program->errors();
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(Rect{browser.left + 8, browser.bottom + 4, browser.left + 140, browser.bottom + 18}) > 40;
    })) << "the browser has no menu bar: " << keep("menubar");

    // Ctrl+N asks for the new library's file; its name and Return make it.
    display->keyWith(keyCtrl, 'n');
    const Rect dialog = waitForCaption(browser);
    ASSERT_FALSE(dialog.empty()) << "no file dialog: " << keep("newlibrary");
    display->type("shop");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return otherCaption(s, browser).empty() && textAt(s, browser, label(0)) > 10;
    })) << "the new library is not listed: " << keep("library");
    EXPECT_TRUE(fs::exists(program->folder() + "/shop.lbs"));

    // Its classes; the class menu's new-class line makes a file class.
    doubleClick(browser, firstIcon);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, label(1)) == 0; }));
    click(browser, classTitle);
    waitUntil([&](const Shot& s) { return s.dark(Rect{browser.left + newLine.dx, browser.top + newLine.dy - 6,
                                                       browser.left + newLine.dx + 30, browser.top + newLine.dy + 6}) > 10; });
    click(browser, newLine);
    waitUntil([&](const Shot& s) { return textAt(s, browser, newFileLine, 80) > 20; });
    click(browser, newFileLine);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, label(1)) > 10; }))
        << "no new class: " << keep("newclass");

    // F2 renames it in place (its old name chosen whole, then typed over); the question that
    // follows is answered with OK.
    display->key(keyF2);
    display->keyWith(keyShift, keyEnd);
    display->type("fItems");
    display->key(keyReturn);
    const Rect question = waitForCaption(browser);
    ASSERT_FALSE(question.empty()) << "no question before the rename: " << keep("rename");
    click(question, okButton);
    waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty(); });

    // Return opens its editor: a column typed into the name, its index box, a second column.
    display->key(keyReturn);
    const Rect editor = waitForCaption(browser);
    ASSERT_FALSE(editor.empty()) << "the file class editor did not open: " << keep("editor");
    waitUntil([&](const Shot& s) { return s.at(editor.left + nameEntry.dx, editor.top + nameEntry.dy) == white; });
    click(editor, nameEntry);
    display->type("Code");
    display->key(keyTab);
    waitUntil([&](const Shot& s) { return textAt(s, editor, firstColumnRow) > 10; });
    click(editor, indexedBox);
    waitUntil([&](const Shot& s) { return textAt(s, editor, firstIndexRow) > 10; });
    click(editor, secondColumn);
    click(editor, nameEntry);
    display->type("Qty");
    display->key(keyTab);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return textAt(s, editor, firstColumnRow) > 10 && textAt(s, editor, secondColumnRow) > 10 &&
               textAt(s, editor, firstIndexRow) > 10;
    })) << "the columns and the index are not listed: " << keep("columns");
    // The editor closes with its window and keeps what was typed.
    display->click(editor.right - 10, editor.top + 9);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty(); }));

    // A window class from the same menu opens in its design window.
    click(browser, classTitle);
    waitUntil([&](const Shot& s) { return s.dark(Rect{browser.left + newLine.dx, browser.top + newLine.dy - 6,
                                                       browser.left + newLine.dx + 30, browser.top + newLine.dy + 6}) > 10; });
    click(browser, newLine);
    waitUntil([&](const Shot& s) { return textAt(s, browser, newWindowLine, 80) > 20; });
    click(browser, newWindowLine);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, label(2)) > 10; }))
        << "no new window class: " << keep("newwindow");
    doubleClick(browser, Place{firstIcon.dx + 2 * 76, firstIcon.dy});
    const Rect design = waitForCaption(browser);
    EXPECT_FALSE(design.empty()) << "no design window: " << keep("design");
    keep("done");
}

TEST_F(DesignEnvironment, TheBrowserShowsEachClassWithThePictureOfItsKind)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newFileLine, 1)) << "no file class: " << keep("file");
    ASSERT_TRUE(newClass(browser, newWindowLine, 2)) << "no window class: " << keep("window");
    // Above each label its kind's picture: the file class's cylinder with its light top, the
    // window class's window with its blue title bar.
    constexpr uint32_t cylinderTop = 0x729FCF, classBlue = 0x3465A4;
    auto picture = [&](int n) {
        const Place p = label(n);
        return Rect{browser.left + p.dx, browser.top + 40, browser.left + p.dx + 70, browser.top + p.dy - 8};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(picture(1), cylinderTop) > 20 && s.count(picture(2), classBlue) > 20; }))
        << "the classes show no pictures: " << keep("pictures");
    EXPECT_EQ(shot.count(picture(2), cylinderTop), 0) << "the window class shows the file class's picture: " << keep("pictures");
    keep("pictures");
}

TEST_F(DesignEnvironment, TheKindsDialogChoosesTheKindsTheBrowserShows)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    waitUntil([&](const Shot& s) { return textAt(s, browser, label(0)) > 10; });
    display->key(keyF8);
    const Rect dialog = waitForCaption(browser);
    ASSERT_FALSE(dialog.empty()) << "F8 opens no kinds dialog: " << keep("nokinds");
    // Its lines: every kind but the system tables checked.
    auto ticked = [&](const Shot& s, int line) {
        const int top = dialog.top + kindsFirstBox.dy + 16 * line;
        return s.dark(Rect{dialog.left + kindsFirstBox.dx, top, dialog.left + kindsFirstBox.dx + 7, top + 7}) > 6;
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return ticked(s, 0) && !ticked(s, 11) && ticked(s, 15); }))
        << "the kinds are not listed with their checks: " << keep("kinds") << " at " << dialog.left << "," << dialog.top;
    EXPECT_EQ(shot.at(dialog.left + 150, dialog.top + 34), white) << "the list has no background: " << keep("kinds");
    // None clears them all; OK shows no class then.
    click(dialog, kindsNone);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !ticked(s, 0) && !ticked(s, 15); })) << keep("none");
    click(dialog, kindsOk);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty() && textAt(s, browser, label(0)) == 0; }))
        << "the browser still shows classes: " << keep("nothing");
    // Opened again it shows the filter as it is; All and OK bring the classes back.
    display->key(keyF8);
    const Rect again = waitForCaption(browser);
    ASSERT_FALSE(again.empty()) << keep("again");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !ticked(s, 0) && !ticked(s, 15) && s.dark(Rect{again.left + 34, again.top + 34, again.left + 90, again.top + 46}) > 10; }))
        << keep("again");
    click(again, kindsAll);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return ticked(s, 0) && ticked(s, 11) && ticked(s, 15); })) << keep("all");
    click(again, kindsOk);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty() && textAt(s, browser, label(0)) > 10; }))
        << "the classes are not back: " << keep("back");
    // The same filter from the keys: Ctrl+Shift and a kind's letter shows that kind alone (W:
    // window classes, so the start-up task goes), A every kind.
    display->keyWith2(keyCtrl, keyShift, 'w');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, label(0)) == 0; })) << keep("windowsonly");
    display->keyWith2(keyCtrl, keyShift, 'a');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, label(0)) > 10; })) << keep("everykind");
}

TEST_F(DesignEnvironment, TheInspectorShowsTheDesignWindowsProperties)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newWindowLine, 1)) << keep("nowindow");
    doubleClick(browser, Place{firstIcon.dx + 76, firstIcon.dy});
    // The design window opens over the browser, the inspector beside it at the right.
    const Rect below{browser.left, browser.top + 30, browser.right, browser.bottom};
    waitUntil([&](const Shot& s) { return !otherCaption(s, below).empty() && activeCaption(s, below.top).top > below.top; });
    const Rect design = activeCaption(shot, below.top);
    ASSERT_FALSE(design.empty()) << "no design window: " << keep("design");
    // The inspector at the right shows the window's properties: names in its left column.
    // The inspector stands at the right of the work area, clear of the browser: the names
    // column of its lines.
    const auto names = [&](const Shot& s) {
        return s.dark(Rect{browser.right + 58, browser.top + 50, browser.right + 140, browser.top + 340});
    };
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return names(s) > 400; }))
        << "the inspector shows no properties: " << keep("inspector") << " " << names(shot);
    // A click on the design window's background shows them again; the design window stays the
    // active one, its caption in the active colour.
    display->click(design.left + 200, design.top + 100);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return names(s) > 400; })) << keep("clicked");
    EXPECT_EQ(shot.at(design.left + 300, design.top + 4), screens::activeCaption)
        << "the inspector took the design window's activation: " << keep("inactive");
    // Nothing drawn later covers them: a few seconds on they are there still.
    shot = program->waitFor(*display, [&](const Shot& s) { return names(s) < 400; }, 3000);
    EXPECT_GT(names(shot), 400) << "the inspector's lines were covered: " << keep("covered");
}

TEST_F(DesignEnvironment, MethodsInTheClassMenuOpenTheMethodEditor)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newWindowLine, 1)) << keep("nowindow");
    click(browser, Place{firstIcon.dx + 76, firstIcon.dy});
    click(browser, classTitle);
    waitUntil([&](const Shot& s) { return !display->popups().empty(); });
    click(browser, methodsLine);
    const Rect editor = waitForCaption(browser);
    EXPECT_FALSE(editor.empty()) << "no method editor: " << keep("noeditor");
}


TEST_F(DesignEnvironment, TheComponentStorePutsAFieldIntoTheDesign)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newWindowLine, 1)) << keep("nowindow");
    doubleClick(browser, Place{firstIcon.dx + 76, firstIcon.dy});
    const Rect below{browser.left, browser.top + 30, browser.right, browser.bottom};
    waitUntil([&](const Shot& s) { return !otherCaption(s, below).empty() && activeCaption(s, below.top).top > below.top; });
    const Rect design = activeCaption(shot, below.top);
    ASSERT_FALSE(design.empty()) << "no design window: " << keep("design");
    // The store opens with it at the bottom left: its groups by name in the strip, the fields'
    // templates below (the pointer first), the status line counting them.
    const auto at = [&](const Shot& s, Place p, int width = 40) {
        return s.dark(Rect{browser.left + p.dx, browser.top + p.dy - 6, browser.left + p.dx + width, browser.top + p.dy + 6});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return at(s, storeFirstGroup) > 10 && at(s, storeEntry) > 10 && at(s, storeStatus, 70) > 10;
    })) << "no component store: " << keep("nostore");
    // The design's inside is empty: the face colour alone.
    // (Above the store, which comes in front when clicked.)
    const Rect inside{design.left + 40, design.bottom + 20, design.right - 40, design.bottom + 120};
    const int empty = shot.count(inside, face);
    ASSERT_EQ(empty, inside.width() * inside.height()) << keep("notempty");
    // The pointer arms no template: a double click on it puts nothing in.
    click(browser, storePointer);
    click(browser, storePointer);
    shot = program->waitFor(*display, [&](const Shot& s) { return s.count(inside, face) < empty; }, 1500);
    EXPECT_EQ(shot.count(inside, face), empty) << "the pointer put a field in: " << keep("pointer");
    // A click on a template chooses it; a double click puts its field into the middle of the design.
    click(browser, storeEntry);
    click(browser, storeEntry);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(inside, face) < empty - 200; }))
        << "no field was put into the design: " << keep("nofield");
    // Another group shows its own templates: the background's, two rows of them where the fields
    // took three.
    ASSERT_GT(at(shot, storeThirdRow, 300), 10) << keep("threerows");
    click(browser, storeSecondGroup);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return at(s, storeThirdRow, 300) == 0 && at(s, storeEntry) > 10; }))
        << "the background group shows the fields still: " << keep("background");
    // The store's context menu switches to small icons: the names beside them, the second row
    // of templates moves up into the first row's place.
    display->rightClick(browser.left + storeThirdRow.dx, browser.top + storeThirdRow.dy);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no store menu: " << keep("nomenu");
    const Rect menu = display->popups().front();
    keep("storemenu");
    display->click(menu.left + 20, menu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && at(s, storeSecondRow, 300) == 0; }))
        << "the store shows no small icons: " << keep("small");
    keep("smallicons");
    // A double click on the new field opens the method editor at its methods.
    const Rect store = activeCaption(shot, design.bottom);
    display->click(design.left + newField.dx, design.top + newField.dy);
    display->click(design.left + newField.dx, design.top + newField.dy);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = activeCaption(s);
        return !c.empty() && c.top != design.top && c.top != store.top && c.height() >= 14;
    })) << "the double click opened no method editor: " << keep("nomethods");
    keep("methods");
}

// A window class made from a template of the component store: the class menu's "New from template"
// line lists the store's group of starter windows; its chooser shows the group's templates in tabs
// with the chosen one's description, refuses a name in use, and makes the class under the name
// typed; the class opens with the template's fields, and their methods run.
TEST_F(DesignEnvironment, AWindowClassMadeFromATemplateRunsWithTheTemplatesFieldsAndMethods)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    click(browser, classTitle);
    waitUntil([&](const Shot& s) { return textAt(s, browser, templateLine, 80) > 10; });
    click(browser, templateLine);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, starterWindowsLine, 80) > 20; }))
        << "no template groups: " << keep("tpl-menu");
    keep("tpl-menu");
    click(browser, starterWindowsLine);
    const Rect chooser = waitForCaption(browser);
    ASSERT_FALSE(chooser.empty()) << "no template chooser: " << keep("tpl-nochooser");
    keep("tpl-chooser");
    // Without a name the class is refused in a box of its own; the chooser stays, the name's
    // entry ready for typing.
    const auto thirdCaption = [&](const Shot& s) {
        for (Rect c = activeCaption(s); !c.empty(); c = activeCaption(s, c.bottom + 1))
            if (c.height() >= 14 && c.width() >= 100 && c.top != browser.top && c.top != chooser.top)
                return true;
        return false;
    };
    click(chooser, chooserOk);
    ASSERT_TRUE(waitUntil(thirdCaption)) << "an empty name is not refused: " << keep("tpl-noname");
    keep("tpl-noname");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !thirdCaption(s) && otherCaption(s, browser).top == chooser.top; }))
        << "the chooser did not stay: " << keep("tpl-gone");
    display->type("wNotes");
    click(chooser, chooserOk);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty() && textAt(s, browser, label(0)) > 10; }))
        << "no class was made: " << keep("tpl-noclass");
    keep("tpl-made");
    // Tried from its context menu, the window shows the template's fields.
    display->rightClick(browser.left + firstIcon.dx + 76, browser.top + firstIcon.dy);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no context menu: " << keep("tpl-nomenu");
    const Rect menu = display->popups().front();
    display->click(menu.left + 30, menu.top + 10);
    Rect running;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        running = otherCaption(s, browser);
        return display->popups().empty() && !running.empty();
    })) << "the window did not open: " << keep("tpl-notopened");
    keep("tpl-running");
    // Its button's method runs: what was typed is kept and the entries are emptied.
    const Rect nameText{running.left + 80, running.top + 38, running.left + 160, running.top + 50};
    display->click(running.left + 208, running.top + 41);
    display->type("Ann");
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(nameText) > 10; })) << "no typing: " << keep("tpl-notyping");
    display->click(running.left + 119, running.top + 110);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(nameText) == 0; }))
        << "the template's method did not run: " << keep("tpl-notsaved");
    keep("tpl-saved");
}

// The Tools menu's component store over the class browser shows the class templates; one dragged
// from it onto the browser becomes a class of the browser's library, under its own name.
TEST_F(DesignEnvironment, AClassTemplateDraggedFromTheStoreOntoTheBrowserBecomesAClassOfItsLibrary)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    display->click(browser.left + toolsTitle.dx, browser.top + toolsTitle.dy);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no tools menu: " << keep("st-nomenu");
    display->type("s");
    const auto at = [&](const Shot& s, Place p, int width = 40) {
        return s.dark(Rect{browser.left + p.dx, browser.top + p.dy - 6, browser.left + p.dx + width, browser.top + p.dy + 6});
    };
    // It opens behind the browser, below it at the left: a click on its status line brings it forward.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && at(s, storeStatus, 70) > 10; }))
        << "no component store: " << keep("st-nostore");
    display->click(browser.left + storeStatus.dx + 150, browser.top + storeStatus.dy);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return at(s, storeSecondGroup) > 10; })) << keep("st-nogroups");
    // Its second group holds the starter windows: the first is dragged onto the browser.
    click(browser, storeSecondGroup);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return at(s, storePointer) > 10; })) << keep("st-notemplates");
    keep("st-templates");
    const Shot before = shot;
    display->press(browser.left + storePointer.dx + 4, browser.top + storePointer.dy);
    waitUntil([&](const Shot& s) { return !(s == before); });
    display->moveTo(browser.left + storePointer.dx + 20, browser.top + storePointer.dy - 20);
    display->moveTo(browser.left + 392, browser.top + 208);
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return textAt(s, browser, label(1)) > 10; }))
        << "no class was made from the template: " << keep("st-noclass");
    keep("st-made");
}

// The context menu's first line tries the class: for a window class it opens the window; with the
// window open the same line closes it.
TEST_F(DesignEnvironment, TheContextMenusTestLineOpensTheWindowAndThenClosesIt)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newWindowLine, 1)) << keep("nowindow");
    const Place icon{firstIcon.dx + 76, firstIcon.dy};
    const auto chooseTestLine = [&](const std::string& name) {
        // The browser comes to the front first: the window it opened may lie over the class.
        display->click(browser.left + 300, browser.top + 6);
        waitUntil([&](const Shot& s) { return s.at(browser.left + 300, browser.top + 6) == screens::activeCaption; });
        display->rightClick(browser.left + icon.dx, browser.top + icon.dy);
        if (!waitUntil([&](const Shot&) { return !display->popups().empty(); }))
            return false;
        const Rect menu = display->popups().front();
        keep(name);
        display->click(menu.left + 30, menu.top + 10);
        return true;
    };
    ASSERT_TRUE(chooseTestLine("openline")) << "no context menu: " << keep("nomenu");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && !otherCaption(s, browser).empty(); }))
        << "the test line opened no window: " << keep("notopened");
    keep("opened");
    ASSERT_TRUE(chooseTestLine("closeline")) << "no context menu over the open window: " << keep("nomenu2");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && otherCaption(s, browser).empty(); }))
        << "the test line did not close the window: " << keep("notclosed");
}

// The library menu's rebuild: its question, the note that the library's windows close, and the
// report that the library is rebuilt, each a box of its own answered with Return; the class stays.
TEST_F(DesignEnvironment, TheLibraryMenuRebuildsTheLibraryAfterAskingAndSaysSo)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newWindowLine, 1)) << keep("nowindow");
    click(browser, libraryTitle);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no library menu: " << keep("nomenu");
    keep("librarymenu");
    display->type("r");
    // Three boxes in turn: the question, the closing note, the report.
    for (const char* box : {"question", "closing", "rebuilt"}) {
        const Rect shown = waitForCaption(browser);
        ASSERT_FALSE(shown.empty()) << "no " << box << " box: " << keep(box) << program->errors();
        keep(box);
        display->key(keyReturn);
        ASSERT_TRUE(waitUntil([&](const Shot& s) {
            const Rect now = otherCaption(s, browser);
            return now.empty() || now.top != shown.top || now.left != shown.left;
        })) << "the " << box << " box stays: " << keep(box);
    }
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return otherCaption(s, browser).empty() && textAt(s, browser, label(1)) > 10; }))
        << "the window class is not listed after the rebuild: " << keep("after");
    keep("after");
}

// A developer's first window, made with the mouse and keys alone: a field dragged out of the
// component store into the design, its left edge typed into the inspector, its methods opened by a
// double click; the window opened from the browser shows the field where it was put and takes
// typing.
TEST_F(DesignEnvironment, AFieldDroppedFromTheStoreAndPlacedInTheInspectorShowsThereInTheOpenWindow)
{
    const Rect browser = newLibraryOpened();
    ASSERT_FALSE(browser.empty());
    ASSERT_TRUE(newClass(browser, newWindowLine, 1)) << keep("nowindow");
    doubleClick(browser, Place{firstIcon.dx + 76, firstIcon.dy});
    const Rect below{browser.left, browser.top + 30, browser.right, browser.bottom};
    waitUntil([&](const Shot& s) { return !otherCaption(s, below).empty() && activeCaption(s, below.top).top > below.top; });
    const Rect design = activeCaption(shot, below.top);
    ASSERT_FALSE(design.empty()) << "no design window: " << keep("design");
    const auto at = [&](const Shot& s, Place p, int width = 40) {
        return s.dark(Rect{browser.left + p.dx, browser.top + p.dy - 6, browser.left + p.dx + width, browser.top + p.dy + 6});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return at(s, storeFirstGroup) > 10 && at(s, storeEntry) > 10; }))
        << "no component store: " << keep("nostore");
    keep("e2e-store");
    // Pressed on the first template and let go inside the design, the template's field lands there.
    const Rect inside{design.left + 40, design.bottom + 20, design.right - 40, design.bottom + 120};
    const int empty = shot.count(inside, face);
    display->press(browser.left + storeEntry.dx, browser.top + storeEntry.dy);
    // The press chooses it: its name on the highlight.
    waitUntil([&](const Shot& s) {
        return s.count(Rect{browser.left + storeEntry.dx - 10, browser.top + storeEntry.dy - 6,
                            browser.left + storeEntry.dx + 30, browser.top + storeEntry.dy + 6},
                       screens::activeCaption) > 40;
    });
    display->moveTo(browser.left + storeEntry.dx + 10, browser.top + storeEntry.dy - 10);
    display->moveTo(design.left + 60, design.bottom + 40);
    display->release();
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(inside, face) < empty - 200; }))
        << "the dropped template put no field in: " << keep("nodrop");
    keep("e2e-dropped");
    // The inspector shows the new field's properties; its left edge typed over the value moves it.
    const Rect leftValue{browser.right + 150, browser.top + 488, browser.right + 240, browser.top + 500};
    const int fieldY = design.bottom + 50;
    const auto fieldAt = [&](const Shot& s, int x) { return s.count(Rect{x, fieldY - 2, x + 40, fieldY + 2}, 0xFFFFFF) > 100; };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(leftValue) > 10 && fieldAt(s, design.left + 70); }))
        << "the inspector does not show the field's left edge: " << keep("noleft");
    const Shot before = shot;
    display->click(leftValue.left + 20, leftValue.top + 6);
    waitUntil([&](const Shot& s) { return !(s == before); });
    display->type("200");
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return fieldAt(s, design.left + 220) && !fieldAt(s, design.left + 70); }))
        << "the field did not move to the left edge typed: " << keep("notmoved");
    // Its handles went with it: none stayed black where it had been.
    EXPECT_EQ(shot.count(Rect{design.left + 40, design.bottom + 25, design.left + 190, design.bottom + 65}, 0x000000), 0)
        << "the selection handles stayed behind: " << keep("handles");
    keep("e2e-moved");
    // A double click on it opens the method editor at its methods.
    const Rect store = activeCaption(shot, design.bottom);
    display->click(design.left + 240, fieldY);
    display->click(design.left + 240, fieldY);
    Rect editor;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        editor = activeCaption(s);
        return !editor.empty() && editor.top != design.top && editor.height() >= 14;
    })) << "the double click opened no method editor: " << keep("nomethods");
    // The new field, with no method yet, has its row under the class's in the method list (by its
    // number while it has no name), where its first method is added.
    const Rect fieldRow{editor.left + 2, editor.bottom + 44, editor.left + 130, editor.bottom + 60};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(fieldRow) > 5; }))
        << "the method list has no row for the new field: " << keep("e2e-methods");
    // The variable panes' strip has its tabs (task, class, instance) with no method current.
    EXPECT_GT(shot.dark(Rect{editor.left + 10, editor.top + 418, editor.left + 190, editor.top + 428}), 30)
        << "the variable panes have no tabs: " << keep("notabs");
    keep("e2e-methods");
    // Closed again, the class is tried from the browser's context menu: the window opens with the
    // field where the inspector put it.
    display->click(editor.right - 10, editor.top + 8);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return activeCaption(s).top != editor.top || activeCaption(s).left != editor.left; }))
        << "the method editor stays: " << keep("editorstays");
    display->click(browser.left + 300, browser.top + 6);
    waitUntil([&](const Shot& s) { return s.at(browser.left + 300, browser.top + 6) == screens::activeCaption; });
    display->rightClick(browser.left + firstIcon.dx + 76, browser.top + firstIcon.dy);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no context menu: " << keep("nomenu");
    const Rect menu = display->popups().front();
    display->click(menu.left + 30, menu.top + 10);
    Rect running;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        running = otherCaption(s, browser);
        return display->popups().empty() && !running.empty();
    })) << "the window did not open: " << keep("notopened");
    const auto runningField = [&](const Shot& s, int x) {
        return s.count(Rect{running.left + x, running.bottom + 47, running.left + x + 40, running.bottom + 53}, 0xFFFFFF) > 100;
    };
    EXPECT_TRUE(runningField(shot, 220) && !runningField(shot, 70))
        << "the open window does not show the field where it was put: " << keep("e2e-running");
    // It takes what is typed into it.
    display->click(running.left + 240, running.bottom + 50);
    display->type("abc");
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(Rect{running.left + 205, running.bottom + 44, running.left + 260, running.bottom + 56}) > 15;
    })) << "the field took no typing: " << keep("notyping");
    keep("e2e-typed");
}

}  // namespace
}  // namespace screens
