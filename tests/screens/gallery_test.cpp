// The gallery: every kind of field a window class holds, in the states a person sees, each
// written as a picture of its own (ZV_TEST_TMP/pictures/<kind>-<state>.png) for a reader to look
// at. A picture that cannot be taken fails the test; what the pictures show is judged by looking.
#include <sstream>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

struct Cell {
    const char* picture;  // kind-state
    const char* kind;     // the field's kind in the class source
    int top, left, height, width;
    const char* lines;    // its data, text and properties
    bool disabled = false;
};

// The window's variables and what its construct puts into them.
const char* variables = R"(instancevar iText character 40
instancevar iOn boolean
instancevar iOff boolean
instancevar iPick integer
instancevar iNumber number 2dp
instancevar iDate date
instancevar iLines list
instancevar iRows list
instancevar iEmpty list
method $construct
  Calculate iText as 'Some text'
  Calculate iOn as kTrue
  Calculate iPick as 1
  Calculate iNumber as 1234.5
  Calculate iDate as #D
  Do iLines.$definewith(iText)
  Do iLines.$add('First line')
  Do iLines.$add('Second line')
  Do iLines.$add('Third line')
  Do iLines.$add('Fourth line')
  Calculate iLines.$currentline as 2
  Do iRows.$definewith(iText, iNumber, iDate)
  Do iRows.$add('Ann', 12.5, #D)
  Do iRows.$add('Bob', 7, #D)
  Do iRows.$add('Cy', 100, #D)
  Calculate iRows.$currentline as 1
)";

const std::vector<std::vector<Cell>> batches = {
    {
        {"entry-enabled", "0", 10, 10, 24, 160, "data iText\n"},
        {"entry-disabled", "0", 10, 190, 24, 160, "data iText\n", true},
        {"entry-number", "0", 10, 370, 24, 120, "data iNumber\n"},
        {"masked-enabled", "15", 50, 10, 24, 160, "data iText\n"},
        {"multiline-enabled", "16", 50, 190, 60, 160, "data iText\n"},
        {"checkbox-checked", "checkbox", 120, 10, 20, 160, "data iOn\ntext Checked box\n"},
        {"checkbox-unchecked", "checkbox", 120, 190, 20, 160, "data iOff\ntext Unchecked box\n"},
        {"checkbox-disabled", "checkbox", 120, 370, 20, 160, "data iOn\ntext Disabled box\n", true},
        {"radio-checked", "radio", 150, 10, 20, 160, "data iPick\ntext First radio\n"},
        {"radio-unchecked", "radio", 150, 190, 20, 160, "data iPick\ntext Second radio\n"},
        {"button-enabled", "button", 180, 10, 24, 100, "text Push me\n"},
        {"button-disabled", "button", 180, 130, 24, 100, "text Disabled\n", true},
        {"buttonarea-enabled", "4", 180, 250, 24, 100, ""},
        {"groupbox-enabled", "groupbox", 220, 10, 80, 200, "text Group box\n"},
        {"picture-empty", "6", 220, 230, 80, 80, ""},
        {"popupmenu-enabled", "popupmenu", 220, 330, 24, 120, "text mGallery\n"},
        {"droplist-enabled", "8", 320, 10, 24, 160, "data iLines\n"},
        {"combo-enabled", "11", 320, 190, 24, 160, "data iText\n"},
        {"popuplist-enabled", "popuplist", 320, 370, 24, 140, "data iLines\n"},
    },
    {
        {"listbox-selected", "5", 10, 10, 100, 160, "data iLines\n"},
        {"listbox-disabled", "5", 10, 190, 100, 160, "data iLines\n", true},
        {"headedlist-enabled", "30", 10, 370, 100, 200, "data iRows\nproperty 758 3\nproperty 366 Name,Amount,Date\n"},
        {"checklist-enabled", "22", 130, 10, 100, 160, "data iLines\n"},
        {"stringgrid-enabled", "21", 130, 190, 100, 200, "data iRows\n"},
        {"datagrid-enabled", "26", 130, 410, 100, 200, "data iRows\n"},
        {"treelist-empty", "20", 250, 10, 100, 160, ""},
        {"iconarray-enabled", "25", 250, 190, 100, 200, "data iLines\n"},
        {"table-empty", "12", 250, 410, 100, 200, "data iRows\n"},
    },
    {
        {"tabstrip-enabled", "tabstrip", 10, 10, 30, 240, "text One,Two,Three\n"},
        {"tabpane-enabled", "23", 60, 10, 120, 240, ""},
        {"pagepane-enabled", "27", 60, 270, 120, 200, ""},
        {"scrollbox-enabled", "scrollbox", 200, 10, 100, 200, ""},
        {"subwindow-empty", "subwindow", 200, 230, 100, 200, ""},
    },
};

std::string windowClass(const std::vector<Cell>& cells)
{
    std::ostringstream s;
    s << "class wGallery\nkind window\ntitle Gallery\nproperty 403 400\nproperty 404 620\n" << variables;
    std::string disabled;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].disabled)
            disabled += (disabled.empty() ? "" : ",") + std::string("f") + std::to_string(i);
    if (!disabled.empty())
        s << "  Disable fields {" << disabled << "}\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        s << "field " << c.kind << " f" << i << " " << c.top << " " << c.left << " " << c.height << " " << c.width << "\n"
          << c.lines;
    }
    return s.str();
}

const char* menu = R"(class mGallery
kind menu
title Gallery
line One
text One
)";

class Gallery : public ScreenTest {
protected:
    void pictures(size_t batch)
    {
        ASSERT_TRUE(run({{"Startup.cls", startup("wGallery", 5, 0)}, {"mGallery.cls", menu},
                         {"wGallery.cls", windowClass(batches[batch])}}));
        const Rect caption = waitForWindow(600, 390);
        ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
        const Rect area = fieldArea(caption);
        const std::string folder = pictureFolder();
        keep("window");
        shot.writePng(folder + "/window-" + std::to_string(batch + 1) + ".png");
        for (const Cell& c : batches[batch]) {
            const Rect r{area.left + c.left - 4, area.top + c.top - 4, area.left + c.left + c.width + 4,
                         area.top + c.top + c.height + 4};
            EXPECT_TRUE(shot.writePng(folder + "/" + c.picture + ".png", r, 2)) << c.picture;
        }
    }
};

TEST_F(Gallery, SimpleFields) { pictures(0); }
TEST_F(Gallery, ListFields) { pictures(1); }
TEST_F(Gallery, Containers) { pictures(2); }

}  // namespace
}  // namespace screens
