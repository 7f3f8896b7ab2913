// The icon file methods as the design environment's library calls them: handles, new pages and
// their information, page lists, icons and hot spots, cell images, moving icons between pages and
// the settings they keep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconmethods.h"
#include "ide/icons/iconstable.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/libfile.h"
#include "library/services.h"
#include "notation/libraryitem.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// A call's parameters: 3 the method's name, 4 onward its arguments; every one is a reference.
class call final : public ICMparams {
public:
    template <class... Args>
    explicit call(const std::string& method, Args... args)
    {
        // Parameters 1 and 2 stay empty, since the methods look for their name at 3. In
        // call("$getpageinfo", h, page, 0) the handle is therefore 4, the page 5, and the 0 is a
        // place for the answer at 6.
        values.resize(3);
        for (auto& v : values)
            v = std::make_unique<fldvalbuf>();
        values[2]->setChar(str255(method.c_str(), STRtagInternal), 0);
        (add(args), ...);
    }
    int count() const override { return int(values.size()); }
    bool get(int n, fldval& out) override
    {
        // Numbers count from 1. A number outside the list is reported here and ignored by put, so
        // a method may ask for arguments a test did not pass.
        if (n < 1 || n > count())
            return false;
        out.assign(*values[size_t(n - 1)]);
        out.makeOwnCopy();
        return true;
    }
    void put(int n, fldval& value) override
    {
        if (n < 1 || n > count())
            return;
        // This is how a method answers through a parameter: the new value replaces the stored one,
        // and the test reads it with operator[] after run.
        values[size_t(n - 1)]->assign(value);
        values[size_t(n - 1)]->makeOwnCopy();
    }
    // There is no range check here, unlike get and put, so n must be a parameter the call was
    // built with.
    fldval& operator[](int n) { return *values[size_t(n - 1)]; }
    // Runs the call: the result as an integer (-99 when it was left unset).
    int32_t run()
    {
        // The value set beforehand tells a method that did nothing (-99) from one that answered 0.
        // A result of another type than integer reads as -98.
        result.setLong(-99);
        ICMdispatch(*this, result);
        return result.type() == fftInteger ? result.getLong() : -98;
    }
    // Null when the parameter holds no list, which is why the tests assert on it before they read
    // cells.
    qlist* list(int n) { return (*this)[n].type() == fftList ? (*this)[n].getList(false, true, false) : nullptr; }
    int32_t cell(int n, int32_t row, int column)
    {
        // The parameter must hold a list. Rows and columns count from 1, and an empty cell reads
        // as 0, so a cleared flag and an unset one look the same.
        fldvalbuf v;
        list(n)->getColVal(row, column, 127, 0, v);
        return v.type() == fftEmpty ? 0 : v.getLong();
    }
    fldvalbuf result;

private:
    // The overload is chosen by the argument's deduced type. A literal 0 arrives as an int and so
    // comes here, never to the pointer overloads as a null.
    void add(int32_t n)
    {
        values.push_back(std::make_unique<fldvalbuf>());
        values.back()->setLong(n);
    }
    void add(const char* text)
    {
        values.push_back(std::make_unique<fldvalbuf>());
        values.back()->setChar(str255(text, STRtagInternal), 0);
    }
    void add(qlist* list)
    {
        values.push_back(std::make_unique<fldvalbuf>());
        // The list's row state is passed along, so what emptyRow makes is still a row when the
        // method gets it.
        values.back()->setList(list, true, list->isRow());
    }
    std::vector<std::unique_ptr<fldvalbuf>> values;
};

qlist* emptyRow(int columns)
{
    // newFromDef is given a pointer without a count, so the fftEmpty entry added after the columns
    // has to end the definition. emptyRow(3) passes four entries and makes three columns.
    std::vector<LSTcolumnDesc> d(size_t(columns), LSTcolumnDesc{fftPicture, 0, 0, 0});
    d.push_back({fftEmpty, 0, 0, 0});
    qlist* row = qlist::newFromDef(d.data());
    row->setIsRow(true);
    return row;
}

class IconMethods : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        // Files another test left open are closed first, as the tests expect their own first
        // handle to be 2.
        ICMcloseAll();
        saved = LIBserviceTable();
        // Only showText is replaced, in a copy of the table; the other services go on working as
        // before. The function holds this, so it must not outlive the fixture, and TearDown puts
        // the saved table back.
        LIBservices s = saved;
        s.showText = [this](const strxxx& text) { shown.push_back(textOf(text)); };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        // The icon files are closed while their folder and library still exist, then the library's
        // icon table is forgotten, and only then does the base class tear down its own part.
        ICMcloseAll();
        LIBsetServices(saved);
        if (library)
            ICTforget(*library);
        DataMaintTest::TearDown();
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // A new icon file: its handle.
    int32_t newFile(const char* name = "methods.df1") { return call("$newiconfile", path(name).c_str()).run(); }
    // An icon page of 16 and 32 pixel rows (24-bit when asked): its id.
    int32_t iconPage(int32_t handle, const char* name, int deep = 0)
    {
        // After the name come the flags for the 16, 32 and 48-pixel rows, then 24-bit colour and
        // alpha. Both of the first two rows are made, which paint relies on.
        return call("$newpage", handle, 1, name, 1, 1, 0, deep, 0).run();
    }
    // Fills the cell of a position (from 0) and size class with a colour.
    void paint(int32_t handle, int32_t page, int position, int sizeClass, os::Pixel colour)
    {
        // The stored picture is laid on a full page, one cell is filled, and the page is saved
        // again, so the other cells keep their content. A failed ASSERT leaves only this helper,
        // and the calling test runs on.
        iconfile* f = ICMhandleFile(handle);
        ASSERT_EQ(f->loadPage(page), ICFfound);
        // The parameter named handle hides the type of that name, hence the alias.
        handle_ bytes;
        f->getPagePicture(bytes, false);
        auto stored = ICFreadPagePicture(bytes.data(), bytes.size(), f->currentFlags());
        ASSERT_TRUE(stored);
        os::Surface full(ICFpageWidth, ICFpageHeight, 32, os::kWhitePixel);
        // The picture goes to (0, 0), which fits a page whose stored origin is (0, 0), as with 16
        // and 32-pixel rows together. A page of 32-pixel icons alone is stored from x 320 and
        // would land in the wrong cells.
        ICFcopyRect(*stored, qrect{0, 0, stored->width() - 1, stored->height() - 1}, full, 0, 0);
        qrect c = ICFcellRect(position, sizeClass);
        // One is added because a qrect includes its right and bottom edges and os::Rect does not:
        // {320, 0, 351, 31} is filled as 320, 0, 352, 32.
        full.fill(os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, colour);
        ASSERT_EQ(f->savePageBitmap(full, page, false), 0);
    }
    // The colour at (x, y) of a page's cell of a position (from 0) and size class.
    uint32_t colourAt(int32_t handle, int32_t page, int position, int sizeClass, int x = 1, int y = 1)
    {
        iconfile* f = ICMhandleFile(handle);
        if (!f || f->loadPage(page) != ICFfound)
            return 0xDEAD;
        // 0xDEAD stands for a page or picture that could not be read. No test paints with it, so a
        // comparison with a painted colour fails.
        handle_ bytes;
        f->getPagePicture(bytes, false);
        auto stored = ICFreadPagePicture(bytes.data(), bytes.size(), f->currentFlags());
        // The picture read is only the stored crop, so the cell is moved by the crop's origin
        // before x and y are added.
        qrect c = ICFstoredCell(f->currentFlags(), ICFcellRect(position, sizeClass));
        return stored ? stored->get(c.left + x, c.top + y) & 0xFFFFFF : 0xDEAD;
    }
    using handle_ = ::handle;
    LIBservices saved;
    std::vector<std::string> shown;
};

TEST_F(IconMethods, HandlesCountFromTwoAndUnknownCallsDoNothing)
{
    EXPECT_EQ(newFile("a.df1"), 2) << "the first handle of a run";
    // The same file opened again gets a handle of its own, and closing that one below leaves
    // handle 2 usable.
    EXPECT_EQ(call("$openiconfile", path("a.df1").c_str()).run(), 3);
    EXPECT_EQ(call("$openiconfile", path("none.df1").c_str()).run(), 0) << "a file that does not open gives no handle";
    EXPECT_EQ(call("$openiconfile", "").run(), -99) << "an empty path does nothing";
    EXPECT_EQ(call("$nosuchmethod", 2).run(), -99);
    EXPECT_EQ(call("$getpagelist", 77).run(), -99) << "no handle has the id";
    EXPECT_EQ(call("$deletepage", 2, 5).run(), -99) << "no such page";
    call("$closeiconfile", 3).run();
    EXPECT_EQ(ICMhandleFile(3), nullptr);
    EXPECT_NE(ICMhandleFile(2), nullptr);
    EXPECT_EQ(newFile("b.df1"), 4) << "ids are not used again";
    EXPECT_EQ(newFile("a.df1"), -99) << "an existing file is not made again";
}

TEST_F(IconMethods, NewPagesOfEachKindAndTheirInformation)
{
    int32_t h = newFile();
    // Rows 16 and 48 and alpha are asked for, which the information row shows as columns 2, 4, 10
    // and 13.
    int32_t icons = call("$newpage", h, 1, "icons", 1, 0, 1, 0, 1).run();
    EXPECT_EQ(icons, 1);
    // For a picture page the width and height take the place of the first two row flags, followed
    // here by 0 and the alpha flag.
    int32_t picture = call("$newpage", h, 2, "picture", 70, 50, 0, 1).run();
    int32_t cells = call("$newpage", h, 3, "cells").run();
    EXPECT_EQ(call("$newpage", h, 9, "unknown").run(), 0);
    EXPECT_EQ(call("$newpage", h, 2, "empty", 0, 50).run(), 0) << "a picture page needs a size";
    struct {
        int32_t page;
        std::vector<int> set;  // columns that read 1
        int32_t width, height;
    } info[] = {
        {icons, {2, 4, 10, 13}, 0, 0},
        {picture, {7, 10, 13}, 70, 50},
        {cells, {8}, 0, 0},
    };
    for (const auto& i : info) {
        call c("$getpageinfo", h, i.page, 0);
        c.run();
        ASSERT_TRUE(c.list(6)) << i.page;
        std::string bits;
        // Columns 11 and 12 hold the width and height, not flags, and are compared separately
        // below.
        for (int col = 1; col <= 13; ++col)
            if (col != 11 && col != 12 && c.cell(6, 1, col))
                bits += std::to_string(col) + " ";
        std::string want;
        for (int col : i.set)
            want += std::to_string(col) + " ";
        EXPECT_EQ(bits, want) << "page " << i.page;
        EXPECT_EQ(c.cell(6, 1, 11), i.width);
        EXPECT_EQ(c.cell(6, 1, 12), i.height);
    }
    // A page made from a picture with alpha has 0x200 without 0x400 (an empty one has both).
    call image("$getimage", h, picture, 0, 4, 0);
    image.run();
    ASSERT_EQ(image[6].type(), fftPicture);
    call fromPicture("$newpage", h, 4, "copy", 0, 0, 1);
    // The constructor takes no pictures, so the 0 passed as parameter 7 only keeps the place until
    // the picture is put there.
    fromPicture[7].assign(image[6]);
    int32_t copy = fromPicture.run();
    ASSERT_GT(copy, 0);
    call c("$getpageinfo", h, copy, 0);
    c.run();
    EXPECT_EQ(c.cell(6, 1, 10), 1);
    EXPECT_EQ(c.cell(6, 1, 13), 0);
    // No size was passed: the 70 comes from the picture itself.
    EXPECT_EQ(c.cell(6, 1, 11), 70);

    // Every page is listed, cell pages too, in page id order.
    call list("$getpagelist", h, 0);
    list.run();
    ASSERT_TRUE(list.list(5));
    // Four rows are the four pages made; the two refused calls left none behind. Column 3 holds
    // the page id.
    ASSERT_EQ(list.list(5)->rowCount(), 4);
    EXPECT_EQ(list.cell(5, 3, 3), cells);
    EXPECT_EQ(list.cell(5, 1, 1), 1) << "an alpha page";
    EXPECT_EQ(list.cell(5, 3, 1), 0);
}

TEST_F(IconMethods, IconsTheirDefaultsFlagsAndHotSpots)
{
    int32_t h = newFile();
    int32_t page = iconPage(h, "p");
    // The arguments are the page, the position from 1, the old id, the new id and the default
    // size. Old id 0 adds an icon, a known old id changes that icon, and new id 0 deletes it.
    call("$seticonid", h, page, 1, 0, 500, 1).run();
    call("$seticonid", h, page, 2, 0, 501, 1).run();
    // The search finds the icon although a high bit is set in the id passed.
    EXPECT_EQ(call("$findiconid", h, 500 | 0x20000000).run(), page);
    EXPECT_EQ(call("$findiconid", h, 999).run(), 0);
    call("$seticondefault", h, page, 500, 2).run();
    call("$seticonid", h, page, 2, 501, 601, 3).run();
    call("$seticonflags", h, page, 601, 7).run();
    // The arguments after the flags are the hot spot's x and y and the cell it belongs to, here
    // (11, 12) for cell 3.
    call("$seticonflags", h, page, 500, 9, 11, 12, 3).run();
    call array("$getpagearray", h, page, 0);
    array.run();
    ASSERT_TRUE(array.list(6));
    ASSERT_EQ(array.list(6)->rowCount(), 20);
    EXPECT_EQ(array.cell(6, 1, 1), 500);
    EXPECT_EQ(array.cell(6, 1, 2), 2) << "the default size was changed";
    EXPECT_EQ(array.cell(6, 1, 3), 9);
    EXPECT_EQ(array.cell(6, 2, 1), 601) << "the id was changed in place";
    EXPECT_EQ(array.cell(6, 2, 2), 3);
    EXPECT_EQ(array.cell(6, 2, 3), 7);
    // Columns 1 to 3 describe the icon at the row's position, but in columns 4 and 5 the row
    // number is the cell of one icon. Row 3 therefore holds a hot spot although no icon has
    // position 3.
    EXPECT_EQ(array.cell(6, 3, 4), 11) << "cell 3 of the first icon";
    EXPECT_EQ(array.cell(6, 3, 5), 12);
    EXPECT_EQ(array.cell(6, 4, 4), 0);
    call("$seticonid", h, page, 2, 601, 0, 1).run();
    EXPECT_EQ(call("$findiconid", h, 601).run(), 0) << "new id 0 deletes the icon";

    call rename("$renamepage", h, page, "renamed");
    EXPECT_EQ(rename.run(), 1);
    str255 name;
    rename[6].getChar(name);
    EXPECT_EQ(textOf(name), "renamed");
    EXPECT_EQ(call("$deletepage", h, page).run(), 1);
    // Deleting the page took its remaining icon along.
    EXPECT_EQ(call("$findiconid", h, 500).run(), 0);
}

TEST_F(IconMethods, CellImagesComeAndGoByPosition)
{
    int32_t h = newFile();
    int32_t page = iconPage(h, "p");
    paint(h, page, 0, 1, 0xFFFF0000);
    paint(h, page, 0, 2, 0xFF0000FF);
    // The row passed in decides what comes back: one column for each size class. The position
    // after it counts from 0 here, while "$seticonid" counts from 1.
    call selection("$getselection", h, page, emptyRow(3), 0, 0);
    selection.run();
    qlist* row = selection.list(6);
    ASSERT_TRUE(row);
    // Column 1 must hold a picture 16 pixels wide and column 2 one of 32, each in the colour
    // painted into that cell.
    for (auto [column, want] : {std::pair{1, 0xFF0000u}, std::pair{2, 0x0000FFu}}) {
        fldvalbuf v;
        row->getColVal(1, column, 127, 0, v);
        unsigned char* data = nullptr;
        int32_t n = 0;
        v.getRaw(data, n);
        auto picture = ICFdecodePicture(data, n);
        ASSERT_TRUE(picture) << "position 0 is the first icon: column " << column;
        EXPECT_EQ(picture->width(), 16 * column);
        EXPECT_EQ(picture->get(3, 3) & 0xFFFFFF, want);
    }
    fldvalbuf none;
    row->getColVal(1, 3, 127, 0, none);
    // A missing image may come back in different empty forms, and each of them is accepted.
    EXPECT_TRUE(none.type() == fftEmpty || none.isNull() || none.isEmpty()) << "the page has no 48-pixel row";

    call image("$getimage", h, page, emptyRow(5), 1, 0);
    image.run();
    ASSERT_TRUE(image.list(6));
    EXPECT_EQ(image.list(6)->colCount(), 5) << "only the five columns the row has";

    // "$setimage" of an empty picture clears a cell to the blank colour.
    call("$setimage", h, page, 0, 1, "", 0).run();
    EXPECT_NE(colourAt(h, page, 0, 1), 0xFF0000u);
    EXPECT_EQ(colourAt(h, page, 0, 2), 0x0000FFu) << "the 32-pixel cell stays";
}

TEST_F(IconMethods, DragAndDropMovesAnIconAndRefusesOtherDepths)
{
    int32_t h = newFile();
    int32_t from = iconPage(h, "from");
    int32_t to = iconPage(h, "to");
    int32_t deep = iconPage(h, "deep", 1);
    call("$seticonid", h, from, 1, 0, 700, 1).run();
    paint(h, from, 0, 1, 0xFFFF0000);
    // Between pages that differ in colour depth nothing happens, and the message shows once.
    EXPECT_EQ(call("$dragdrop", h, from, 1, h, deep, 1, 1, 0).run(), -99);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], loadedText(ICMtextDepthDiffers));
    EXPECT_EQ(call("$findiconid", h, 700).run(), from);

    // Position 3 counts from 1, so the moved cell is read below as position 2 of the target page.
    call move("$dragdrop", h, from, 1, h, to, 3, 1, 0);
    EXPECT_EQ(move.run(), to);
    EXPECT_EQ(call("$findiconid", h, 700).run(), to);
    EXPECT_EQ(colourAt(h, to, 2, 1), 0xFF0000u) << "the cell went with the icon";
    EXPECT_EQ(colourAt(h, from, 0, 1), 0u) << "the source cell is cleared";

    // A whole page goes to another file as a new page there, with its icons.
    int32_t other = newFile("other.df1");
    // Icon 0 stands for the whole page and target page 0 for a page still to be made. The new file
    // has no pages, so page 2 of the first file becomes page 1 there.
    call page("$dragdrop", h, to, 0, other, 0, 0, 0, 1);
    EXPECT_EQ(page.run(), 1);
    EXPECT_EQ(page[8].getLong(), 1) << "the new page id goes back through parameter 8";
    EXPECT_EQ(call("$findiconid", other, 700).run(), 1);
    EXPECT_EQ(colourAt(other, 1, 2, 1), 0xFF0000u);
}

// The info row's columns that read 1, as "2 3 " and so on.
std::string infoBits(int32_t handle, int32_t page)
{
    call c("$getpageinfo", handle, page, 0);
    c.run();
    std::string bits;
    // A page without information gives an empty text, as the list is tested before any cell is
    // read.
    for (int col = 1; c.list(6) && col <= 13; ++col)
        if (col != 11 && col != 12 && c.cell(6, 1, col))
            bits += std::to_string(col) + " ";
    return bits;
}

TEST_F(IconMethods, PicturesRemadeAtAnotherSizeOrDepth)
{
    int32_t h = newFile();
    int32_t page = iconPage(h, "p");
    paint(h, page, 0, 1, 0xFFFF0000);
    call("$dragtosize", h, page, 1, 1, 2, 0).run();
    // The pixel (30, 30) lies outside a 16-pixel image, so red there shows that the image was
    // stretched and not just copied.
    EXPECT_EQ(colourAt(h, page, 0, 2, 30, 30), 0xFF0000u) << "position 1 is the first icon, stretched to 32";
    // The neighbouring position must keep its white background.
    EXPECT_EQ(colourAt(h, page, 1, 2), 0xFFFFFFu);
    call("$dragtosize", h, page, 1, 1, 3, 0).run();
    EXPECT_NE(colourAt(h, page, 0, 3), 0xFF0000u) << "the page has no 48-pixel row";

    call("$convto24", h, page, 1).run();
    EXPECT_EQ(infoBits(h, page), "2 3 6 9 ") << "24 bits, the rows kept, green transparent";
    EXPECT_EQ(colourAt(h, page, 0, 1), 0xFF0000u);
    // The last argument picks the kind of conversion: 3 adds alpha, column 10, and the flags from
    // the first conversion stay.
    call("$convto24", h, page, 3).run();
    EXPECT_EQ(infoBits(h, page), "2 3 6 9 10 ");
    call alphaImage("$getimage", h, page, emptyRow(1), 1, 1);
    alphaImage.run();
    ASSERT_TRUE(alphaImage.list(6)) << "the alpha picture was made";

    int32_t picture = call("$newpage", h, 2, "picture", 70, 50, 0, 0).run();
    call("$resizepage", h, picture, 20, 10, 1, 0).run();
    call info("$getpageinfo", h, picture, 0);
    info.run();
    EXPECT_EQ(info.cell(6, 1, 11), 20);
    EXPECT_EQ(info.cell(6, 1, 12), 10);
    // The same call on an icon page must leave its flags as they were.
    call("$resizepage", h, page, 20, 10, 1, 0).run();
    EXPECT_EQ(infoBits(h, page), "2 3 6 9 10 ") << "only picture pages are resized";
}

TEST_F(IconMethods, SettingsAndALibrarysTable)
{
    // A configuration of the test's own.
    bool wasLoaded = CFGisLoaded();
    // A configuration already loaded is closed and the program folder moved to the test's own
    // folder before loading, so that the settings written here do not reach the real ones. It is
    // loaded again at the end.
    if (wasLoaded)
        CFGclose();
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    // A first argument of 0 asks for the setting and 1 stores the second argument. The value also
    // comes back through parameter 5.
    call zoom("$zoomsize", 0, 0);
    EXPECT_EQ(zoom.run(), 15) << "the default";
    call("$zoomsize", 1, 7).run();
    call again("$zoomsize", 0, 0);
    EXPECT_EQ(again.run(), 7);
    EXPECT_EQ(again[5].getLong(), 7);
    CFGsetValue(ICMsettingsGroup, ICMsetZoom, 15);
    call sizes("$browsersize", 0, 0, 0, 0, 0);
    sizes.run();
    EXPECT_EQ(sizes[7].getLong(), 660);
    CFGclose();
    FILEsetProgramFolder("");
    if (wasLoaded)
        CFGload();

    call app("$openiconapp", 0);
    // The library is passed as an item reference, which the constructor cannot make, so the 0
    // keeps the place of parameter 4.
    app[4].setItemRef(NOTnewLibraryItem(ctx, library.get(), nullptr, 0), true);
    int32_t h = app.run();
    ASSERT_EQ(h, 2);
    int32_t page = iconPage(h, "own");
    EXPECT_EQ(page, 1);
    call("$seticonid", h, page, 1, 0, 800, 1).run();
    call("$closeiconfile", h).run();
    // Closing the handle does not end the table: the icon added through it is still found through
    // the library. TearDown forgets the table.
    ASSERT_NE(ICTfile(*library), nullptr) << "a borrowed table stays with its library";
    int32_t found = 0;
    EXPECT_EQ(ICTfile(*library)->findIconPage(800, found), ICFfound);
}

}  // namespace
