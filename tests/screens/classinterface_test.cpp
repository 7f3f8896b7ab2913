// The class interface window as a developer meets it: opened on a class by the notation, it lists
// the class's methods with their parameters; a click on a method lists its parameters below; the
// description tab takes a description typed for an own method and shows it again later; the
// properties tab lists the class's properties; the Interface menu hides the lower pane; a window
// class lists its objects, and a click on one lists that object's methods.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> classes = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                    "  Do $clib.$classes.cSub.$showinterface('')\n"},
    {"cBase.cls", "class cBase\nkind code\n"
                  "method $greet\nparameter pWho character 20\n  Quit method pWho\n"},
    {"cSub.cls", "class cSub\nkind code\nsuperclass cBase\n"
                 "method $shared\n  Quit method 2\n"
                 "method $sum\nparameter pA integer\nparameter pB integer\nparameter pC integer\n"
                 "  Quit method pA+pB+pC\n"}};

// Places in the window, from the left end and the top of its caption.
struct Place {
    int dx, dy;
};
// The method list's rows (the first below its header), the parameter list's rows, the tabs.
constexpr int rowHeight = 16;
constexpr Place firstMethod{8, 90}, firstParameter{8, 316};
constexpr Place propertiesTab{100, 47}, descriptionTab{120, 274}, description{10, 304};
constexpr Place menuTitle{36, 28};
// The Lower pane line of the Interface menu, from the menu's top.
constexpr int lowerPaneLine = 39;
constexpr int listWidth = 120;
// With a window class: the object list's rows at the left, the method list beside it.
constexpr Place firstObject{6, 68}, objectMethod{112, 90};
constexpr int objectsWidth = 80;

class ClassInterfaceWindow : public ScreenTest {
protected:
    void click(Place p, int row = 0) const
    {
        display->click(caption.left + p.dx, caption.top + p.dy + row * rowHeight);
    }
    // The ink of a list row from the place on.
    int ink(const Shot& s, Place p, int row = 0, int width = listWidth) const
    {
        const int y = caption.top + p.dy + row * rowHeight;
        return s.dark(Rect{caption.left + p.dx, y - 6, caption.left + p.dx + width, y + 6});
    }
    Rect caption;
};

TEST_F(ClassInterfaceWindow, ListsTheMethodsAndTheParametersOfTheChosenOne)
{
    ASSERT_TRUE(run(classes));
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && ink(s, firstMethod, 2) > 10;
    })) << "the method list shows no rows: " << keep("opened") << program->errors();
    keep("opened");
    // Own methods first: $shared, $sum, then the inherited $greet.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(ink(shot, firstMethod, row), 10) << "method row " << row << ": " << keep("methods");

    // $sum chosen: its three parameters below.
    click(firstMethod, 1);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return ink(s, firstParameter, 2) > 10; }))
        << "the parameters of $sum are not listed: " << keep("parameters");
    EXPECT_EQ(ink(shot, firstParameter, 3), 0) << keep("parameters");
    keep("parameters");

    // A description typed on the description tab stays with the method.
    click(descriptionTab);
    click(description);
    display->type("Adds three numbers");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return ink(s, description, 0, 100) > 30; }))
        << "the typed description is not shown: " << keep("typed");
    click(firstMethod, 0);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return ink(s, description, 0, 100) == 0; }))
        << "$shared shows a description: " << keep("shared");
    click(firstMethod, 1);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return ink(s, description, 0, 100) > 30; }))
        << "the description of $sum was not kept: " << keep("kept");
    keep("kept");
}

TEST_F(ClassInterfaceWindow, ThePropertiesTabAndTheInterfaceMenu)
{
    ASSERT_TRUE(run(classes));
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && ink(s, firstMethod, 2) > 10;
    })) << "the method list shows no rows: " << keep("opened") << program->errors();
    const Shot methods = shot;

    // The properties tab: other rows in the list.
    click(propertiesTab);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect r{caption.left + firstMethod.dx, caption.top + firstMethod.dy - 6,
                     caption.left + firstMethod.dx + listWidth, caption.top + firstMethod.dy + 6};
        return ink(s, firstMethod) > 10 && s.count(r, 0) != methods.count(r, 0);
    })) << "the properties are not listed: " << keep("properties");
    keep("properties");

    // The Interface menu's Lower pane hides the parameters and the description.
    click(menuTitle);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << keep("nomenu");
    const Rect menu = display->popups().front();
    keep("menu");
    display->click(menu.left + 30, menu.top + lowerPaneLine);
    // The list runs down over the pane's place: its white where the pane's tabs were.
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return display->popups().empty() && ink(s, descriptionTab, 0, 60) == 0 &&
               s.at(caption.left + descriptionTab.dx, caption.top + descriptionTab.dy) == white;
    })) << "the lower pane is still shown: " << keep("nopane");
    keep("nopane");
}

// A window class: its objects at the left, the class first; a click on a field lists that field's
// methods beside them.
TEST_F(ClassInterfaceWindow, AWindowClassListsItsObjectsAndTheChosenObjectsMethods)
{
    const std::map<std::string, std::string> form = {
        {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                        "  Do $clib.$classes.wForm.$showinterface('')\n"},
        {"wForm.cls", "class wForm\nkind window\nfield 0 eName 10 10 20 100\nmethod $construct\n  Quit method 1\n"
                      "field 3 bOk 40 10 20 100\nmethod $event\n  Quit method 2\nmethod $clicked\n  Quit method 3\n"}};
    ASSERT_TRUE(run(form));
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && ink(s, firstObject, 2, objectsWidth) > 10;
    })) << "the object list shows no rows: " << keep("objects") << program->errors();
    keep("objects");
    EXPECT_EQ(ink(shot, firstObject, 3, objectsWidth), 0) << keep("objects");
    // bOk chosen: its two methods.
    click(firstObject, 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return ink(s, objectMethod, 1) > 10; }))
        << "the field's methods are not listed: " << keep("fieldmethods");
    keep("fieldmethods");
}

}  // namespace
}  // namespace screens
