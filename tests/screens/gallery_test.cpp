// The gallery: every kind of field a window class holds, and every kind of background object, in
// the states a person sees, each written as a picture of its own (the build folder's
// screens/pictures/<kind>-<state>.png) for a reader to look at. A picture that cannot be taken
// fails the test; what the pictures show is judged by looking, and what was seen is checked by
// the screen tests beside this one.
#include <sstream>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// One field or background object of a gallery window. windowClass turns it into a line of class
// source and names the field by its index in the batch, so the first cell is f0. Other cells' `in`
// lines, the batch's construct and SimpleFields all refer to cells by that index: inserting,
// removing or moving a cell means renumbering them.
struct Cell {
    // Becomes the file name, so it must be unique among all batches, or a later picture replaces
    // an earlier one.
    const char* picture;  // kind-state; empty: a field that is part of another cell's picture
    // Written into the source unchanged, so either a word such as `checkbox` or a number such as
    // `15` will do.
    const char* kind;     // the field's kind in the class source
    // In pixels from the window's field area, or from the container when `lines` holds an `in`
    // line. The checkbox in f16 stands at 25, 10 of the group box, not of the window.
    int top, left, height, width;
    // Zero or more whole source lines, each ending in a newline, because the next field's line
    // follows directly.
    const char* lines;    // its data, text, properties and container
    // Disabled from the window's construct, not by a property of the field, so a cell sets this
    // flag instead of adding to `lines`.
    bool disabled = false;
};

// The window's variables and what its construct puts into them.
const char* variables = R"(instancevar iText character 40
instancevar iOther character 40
instancevar iOn boolean
instancevar iOff boolean
instancevar iPick integer
instancevar iNumber number 2dp
instancevar iDate date
instancevar iIcon integer
instancevar iLines list
instancevar iMany list
instancevar iRows list
instancevar iItems list
instancevar iPaths list
instancevar iShelf character 20
instancevar iItem character 20
instancevar iStyled character 200
method $construct
local lNode itemref
  Calculate iText as 'Some text'
  Calculate iOther as 'Other text'
  Calculate iOn as kTrue
  Calculate iPick as 0
  Calculate iNumber as 1234.5
  Calculate iDate as #D
  Do iLines.$definewith(iText)
  Do iLines.$add('First line')
  Do iLines.$add('Second line')
  Do iLines.$add('Third line')
  Do iLines.$add('Fourth line')
  Calculate iLines.$currentline as 2
  Calculate iLines.3.$isselected as kTrue
  Do iMany.$definewith(iText)
  For iPick from 1 to 30 step 1
    Do iMany.$add(join('Line ',iPick))
  End For
  Calculate iPick as 0
  Calculate iMany.$currentline as 25
  Do iRows.$definewith(iText, iNumber, iDate)
  Do iRows.$add('Ann', 12.5, #D)
  Do iRows.$add('Bob', 7, #D)
  Do iRows.$add('Cy', 100, #D)
  Calculate iRows.$currentline as 1
  Do iItems.$definewith(iIcon, iText)
  Do iItems.$add(1710, 'Letters')
  Do iItems.$add(1706, 'Invoices')
  Do iItems.$add(1703, 'Reports')
  Calculate iItems.$currentline as 2
  Do iPaths.$definewith(iShelf, iItem)
  Do iPaths.$add('Fruit', 'Apples')
  Do iPaths.$add('Fruit', 'Pears')
  Do iPaths.$add('Nuts', 'Almonds')
  Do iPaths.$add('Bread', '')
)";

// Each batch is one window: its cells, the lines its construct runs once its fields exist, and
// more classes of the library.
struct Batch {
    // The order gives the fields their names and, in the window's source, their sequence.
    std::vector<Cell> cells;
    // Source lines that continue the $construct begun in `variables`, so they are indented like a
    // method's body, end in a newline and may use its local lNode. This must not be null:
    // windowClass streams it as it is.
    const char* construct = "";
    // Source of a further class that the cells name, such as the menu mGallery. Empty means none;
    // open reads its first character, so it must not be null.
    const char* classes = "";
};

// The tests pick a batch by its position here, 0 to 5, and the window pictures are numbered from
// it, so a new batch belongs at the end.
const std::vector<Batch> batches = {
    {{
         {"entry-focused", "0", 10, 10, 24, 160, "data iText\n"},
         {"entry-disabled", "0", 10, 190, 24, 160, "data iText\n", true},
         {"entry-number", "0", 10, 370, 24, 120, "data iNumber\n"},
         {"entry-enabled", "0", 10, 510, 24, 100, "data iOther\n"},
         {"masked-enabled", "15", 50, 10, 24, 160, "data iText\n"},
         {"multiline-enabled", "16", 50, 190, 60, 160, "data iText\n"},
         {"multiline-disabled", "16", 50, 370, 60, 120, "data iText\n", true},
         {"checkbox-checked", "checkbox", 120, 10, 20, 160, "data iOn\ntext Checked box\n"},
         {"checkbox-unchecked", "checkbox", 120, 190, 20, 160, "data iOff\ntext Unchecked box\n"},
         {"checkbox-disabled", "checkbox", 120, 370, 20, 160, "data iOn\ntext Disabled box\n", true},
         {"radio-checked", "radio", 150, 10, 20, 160, "data iPick\ntext First radio\n"},
         {"radio-unchecked", "radio", 150, 190, 20, 160, "data iPick\ntext Second radio\n"},
         {"button-enabled", "button", 180, 10, 24, 100, "text Push me\n"},
         {"button-disabled", "button", 180, 130, 24, 100, "text Disabled\n", true},
         {"buttonarea-enabled", "4", 180, 250, 24, 100, ""},
         {"button-pressed", "button", 180, 370, 24, 100, "text Held down\n"},
         {"groupbox-enabled", "groupbox", 220, 10, 80, 200, "text Group box\n"},
         {"", "checkbox", 25, 10, 20, 150, "data iOn\ntext In the box\nin f16\n"},
         {"picture-empty", "6", 220, 230, 80, 80, ""},
         {"popupmenu-enabled", "popupmenu", 220, 330, 24, 120, "text mGallery\n"},
         {"popupmenu-disabled", "popupmenu", 260, 330, 24, 120, "text mGallery\n", true},
         {"droplist-enabled", "8", 320, 10, 24, 160, "data iLines\n"},
         {"combo-enabled", "11", 320, 190, 24, 160, "data iText\n"},
         {"popuplist-enabled", "popuplist", 320, 370, 24, 140, "data iLines\n"},
         {"popuplist-disabled", "popuplist", 350, 370, 24, 140, "data iLines\n", true},
     },
     "",
     R"(class mGallery
kind menu
title Gallery
line One
text One
)"},
    {{
        {"listbox-selected", "5", 10, 10, 100, 160, "data iLines\n"},
        {"listbox-disabled", "5", 10, 190, 100, 160, "data iLines\n", true},
        {"headedlist-enabled", "30", 10, 370, 100, 240, "data iRows\nproperty 758 3\nproperty 366 Name,Amount,Date\n"},
        {"checklist-enabled", "22", 130, 10, 100, 160, "data iLines\n"},
        {"stringgrid-enabled", "21", 130, 190, 100, 200, "data iRows\n"},
        {"datagrid-enabled", "26", 130, 410, 100, 200, "data iRows\n"},
        {"treelist-expanded", "20", 245, 10, 100, 160, ""},
        {"iconarray-labels", "25", 245, 190, 100, 200, "data iItems\nproperty 212 1\n"},
        {"listbox-scrolled", "5", 245, 410, 100, 200, "data iMany\n"},
        {"iconarray-small", "25", 355, 190, 40, 420, "data iItems\nproperty 212 1\nproperty 274 1\n"},
    },
     R"(  Do $cinst.$fields.f6.$setnodelist(0,0,iPaths)
  Do $cinst.$fields.f6.$findnodetext(0,'Fruit') Returns lNode
  Do lNode.$expand()
  Do $cinst.$fields.f6.$setcurrentnode(lNode)
)"},
    {{
         {"tabstrip-enabled", "tabstrip", 10, 10, 30, 240, "text One,Two,Three\n"},
         {"tabpane-page", "23", 60, 10, 120, 240, "property 840 2\n"},
         {"", "0", 10, 10, 24, 150, "data iText\nin f1 1\n"},
         {"", "checkbox", 40, 10, 20, 150, "data iOn\ntext On the first page\nin f1 1\n"},
         {"", "0", 10, 10, 24, 150, "data iOther\nin f1 2\n"},
         {"pagepane-page", "27", 60, 270, 120, 200, "property 840 2\n"},
         {"", "0", 10, 10, 24, 150, "data iText\nin f5 1\n"},
         {"", "radio", 40, 10, 20, 150, "data iPick\ntext On the page\nin f5 1\n"},
         {"scrollbox-scrolled", "scrollbox", 200, 10, 100, 200, ""},
         {"", "0", 10, 10, 24, 150, "data iText\nin f8\n"},
         {"", "checkbox", 40, 10, 20, 150, "data iOn\ntext In the scroll box\nin f8\n"},
         {"", "0", 150, 10, 24, 150, "data iOther\nin f8\n"},
         {"subwindow-shown", "subwindow", 200, 230, 100, 200, "property 539 wInner\n"},
         {"table-rows", "12", 200, 450, 150, 160, "data iRows\nproperty 474 1\nproperty 475 1\nproperty 517 22\n"},
         {"", "0", 2, 5, 18, 70, "data iRows.iText\nin f13 260\n"},
         {"", "0", 2, 80, 18, 70, "data iRows.iNumber\nin f13 260\n"},
     },
     R"(  Calculate $cinst.$fields.f8.$vscroll as 2
)",
     R"(class wInner
kind window
title Inner
property 403 100
property 404 200
instancevar iName character 20
method $construct
  Calculate iName as 'Inside'
field 0 eName 10 10 24 150
data iName
field checkbox cInner 44 10 20 150
text A check box inside
)"},
    {{
         {"object-text", "64", 10, 10, 40, 160, "text Text over two lines with a wrap at its end\n"},
         {"object-textline", "74", 10, 190, 20, 160, "text One line of text\n"},
         {"object-rectangle", "71", 60, 10, 40, 100, ""},
         {"object-roundrect", "68", 60, 130, 40, 100, ""},
         {"object-oval", "69", 60, 250, 40, 100, ""},
         {"object-border", "73", 60, 370, 40, 100, ""},
         {"object-line", "70", 120, 10, 120, 210, ""},
         {"object-picture-empty", "72", 120, 250, 40, 100, ""},
         {"object-hidden", "71", 120, 370, 40, 100, "property 446 0\n"},
     }},
    {{
         {"colourpicker-enabled", "32", 10, 10, 280, 200, ""},
         {"reportdesign-shown", "28", 10, 230, 280, 380, "property 539 rSales\n"},
     },
     "",
     R"(class rSales
kind report
instancevar iAmount number 2dp
field object tTitle 1 100 12 2500
text Sales
field divider dRecord 2 0 0 0
property 558 kRecordSection
field 0 fAmount 3 100 12 1000
data iAmount
)"},
    {{
         {"ruler-across", "ruler", 10, 30, 20, 400, ""},
         {"ruler-down", "ruler", 30, 10, 300, 20, ""},
         {"statictext-left", "statictext", 50, 50, 20, 200, "text Static text\n"},
         {"statictext-right", "statictext", 80, 50, 20, 200, "text Static text\nproperty $textalign kRightJst\n"},
         {"icon-shown", "icon", 50, 280, 32, 32, "property $iconid 1710\n"},
         {"richtext-enabled", "richtext", 120, 50, 80, 300, "data iStyled\n"},
         {"richtext-disabled", "richtext", 220, 50, 60, 300, "data iStyled\n", true},
         {"colourpalette-shown", "colourpalette", 50, 400, 150, 150, "data iPick\n"},
         {"patternpalette-shown", "patternpalette", 230, 360, 125, 125, "data iPick\n"},
         {"linepalette-shown", "linepalette", 230, 490, 125, 125, "data iPick\n"},
     },
     R"(  Calculate iStyled as join('Plain ',style(kEscColour,kRed),'red ',style(kEscStyle,kBold),'bold',style(kEscStyle,kItalic),' italic')
)"},
};

// Builds the class source of the batch's window. All text for $construct has to be written before
// the first field line, as `variables` ends with that method still open.
std::string windowClass(const Batch& batch)
{
    // The sequence is header, variables with the start of $construct, the batch's own construct
    // lines, the disabling line, then the fields.
    std::ostringstream s;
    s << "class wGallery\nkind window\ntitle Gallery\nproperty 403 400\nproperty 404 620\n" << variables;
    s << batch.construct;
    std::string disabled;
    // Collects the names with commas between them. Batch 0 gives `f1,f6,f9,f13,f20,f24`, the
    // indexes of its six disabled cells.
    for (size_t i = 0; i < batch.cells.size(); ++i)
        if (batch.cells[i].disabled)
            disabled += (disabled.empty() ? "" : ",") + std::string("f") + std::to_string(i);
    // Without a disabled cell, as in batch 2, the command is left out rather than written with an
    // empty list.
    if (!disabled.empty())
        s << "  Disable fields {" << disabled << "}\n";
    // The index is written as the name here just as in the loop above, so both must count the same
    // cells, including those without a picture.
    for (size_t i = 0; i < batch.cells.size(); ++i) {
        const Cell& c = batch.cells[i];
        s << "field " << c.kind << " f" << i << " " << c.top << " " << c.left << " " << c.height << " " << c.width << "\n"
          << c.lines;
    }
    return s.str();
}

// Shared steps of the gallery tests: open runs a batch and finds its window, then pictures cuts
// the cells out of the current shot. A test must stop when open returns false, as the cells'
// places are not known then.
class Gallery : public ScreenTest {
protected:
    // Opens the batch's window; false when it does not come.
    bool open(size_t batch)
    {
        // Each batch uses the same class name, so one startup class serves them all.
        std::map<std::string, std::string> sources{{"Startup.cls", startup("wGallery", 5, 0)},
                                                   {"wGallery.cls", windowClass(batches[batch])}};
        // The extra class becomes a library member only when the batch has one; batch 3, for
        // example, runs with just the startup class and the window.
        if (*batches[batch].classes)
            sources["More.cls"] = batches[batch].classes;
        if (!run(sources))
            return false;
        const Rect caption = waitForWindow(600, 390);
        // ADD_FAILURE records the reason and lets the function go on to return false; the caller's
        // ASSERT_TRUE then ends the test.
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
    // The screen's rectangle of a cell, with a margin.
    Rect of(const Cell& c) const
    {
        // The cell at 10, 10 sized 24 by 160 gives 6 to 174 across and 6 to 38 down from the
        // area's corner. The margin of 4 is close to the limit: the pattern palette ends at 485
        // and the line palette starts at 490. A cell lower than 4 pixels is treated as 4 high.
        // This holds only for cells placed directly in the window.
        return Rect{area.left + c.left - 4, area.top + c.top - 4, area.left + c.left + c.width + 4,
                    area.top + c.top + std::max(c.height, 4) + 4};
    }
    // Writes from `shot` as it stands and takes no new one, so wait for the wanted state first.
    // With `only`, just the cell of that name is written, and no window picture.
    void pictures(size_t batch, const char* only = nullptr)
    {
        const std::string folder = pictureFolder();
        // Numbered from 1: batch 0 is written as window-1.png.
        if (!only)
            shot.writePng(folder + "/window-" + std::to_string(batch + 1) + ".png");
        // Cells with an empty name are passed over; they appear within their container's picture.
        // EXPECT lets the remaining pictures be written after one fails.
        for (const Cell& c : batches[batch].cells)
            if (*c.picture && (!only || std::string(only) == c.picture))
                EXPECT_TRUE(shot.writePng(folder + "/" + c.picture + ".png", of(c), 2)) << c.picture;
    }
    // Set by open once the window is found; until then it is empty and `of` would count from the
    // wrong corner.
    Rect area;
};

TEST_F(Gallery, SimpleFields)
{
    ASSERT_TRUE(open(0));
    pictures(0);
    // A push button held down by the mouse.
    const Cell& held = batches[0].cells[15];
    // The rectangle includes the margin of 4, so the press below at 50, 16 lands 46, 12 inside the
    // button, halfway down its height of 24.
    const Rect r = of(held);
    display->press(r.left + 50, r.top + 16);
    // Pressed, the button's light top edge goes dark.
    waitUntil([&](const Shot& s) { return s.at(r.left + 10, r.top + 4) != white; });
    // The first call has already written this file with the button up; this one replaces it. The
    // mouse is released only afterwards, so the button is still down in the shot.
    pictures(0, held.picture);
    display->release();
}
TEST_F(Gallery, AMaximisedWindow)
{
    ASSERT_TRUE(open(0));
    // The maximise box: left of the close box at the caption's right end.
    const Rect caption = innerCaption(shot);
    // The boxes are taken as square, 2 pixels in from the caption's edges and 2 apart. For a
    // caption 20 high, a box is 16 wide and the click falls 2 + 16 + 2 + 8 = 28 pixels from the
    // right end.
    const int box = caption.height() - 4;
    display->click(caption.right - 2 - box - 2 - box / 2, caption.top + caption.height() / 2);
    // The caption moving to another height is the sign that the window has changed its place.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).top != caption.top; }))
        << "not maximised: " << keep("maximised");
    shot.writePng(pictureFolder() + "/window-maximised.png");
}
TEST_F(Gallery, ListFields)
{
    // This batch's construct fills the tree list f6 from iPaths and expands its Fruit node, so the
    // picture shows an open branch.
    ASSERT_TRUE(open(1));
    pictures(1);
}
TEST_F(Gallery, Containers)
{
    ASSERT_TRUE(open(2));
    pictures(2);
    // The tabs of an enabled strip are labelled in the button text colour, not in grey.
    for (const Cell& c : batches[2].cells)
        if (std::string(c.picture) == "tabstrip-enabled") {
            // The first tab's label, "One", clear of the tab's outline.
            const Rect r = of(c);
            // Less the margin, this is 12 to 34 across and 4 to 14 down in the strip, 220 pixels,
            // of which more than 15 must be dark.
            const Rect label{r.left + 16, r.top + 8, r.left + 38, r.top + 18};
            // (Grey text, 0x808080 at its darkest, has no dark pixel.)
            EXPECT_GT(shot.dark(label), 15) << keep("tabs");
        }
}
TEST_F(Gallery, BackgroundObjects)
{
    ASSERT_TRUE(open(3));
    pictures(3);
}
TEST_F(Gallery, PickerAndDesignFields)
{
    // The report design cell names the class rSales, which reaches the library through the batch's
    // `classes`.
    ASSERT_TRUE(open(4));
    pictures(4);
}
TEST_F(Gallery, RulersTextsIconsAndRichText)
{
    // The rich text cells show iStyled, which only this batch's construct fills, with colour and
    // style codes joined into the text.
    ASSERT_TRUE(open(5));
    pictures(5);
}

}  // namespace
}  // namespace screens
