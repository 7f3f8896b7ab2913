// What a report puts on its pages besides its texts: picture fields, the class's background (a
// picture within the margins and a filled, bordered frame around the paper or the body), the
// sections' own borders and fills, and component fields, read back from the document and drawn
// on the printer's page image.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>

#include "calc/fieldref.h"
#include "library/qspec.h"
#include "os/dc.h"
#include "os/color.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "print/destinationwnd.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/services.h"
#include "print/reportcomponent.h"
#include "print/reportfield.h"
#include "print/reportprinter.h"
#include "print/tests/document_support.h"
#include "print/units.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Hash variables held by the test.
class hashData final : public repdata {
public:
    void read(const FVALREF& ref, fldval& out) override
    {
        auto it = vars.find(ref.getNumber());
        if (it == vars.end())
            out.setEmptyChar(0);
        else
            out.assign(it->second);
    }
    // A calculation answers the given result when there is one.
    bool evaluate(const std::string& calculation, int form, fldval& out) override
    {
        if (result.type() == fftEmpty || result.isNull())
            return repdata::evaluate(calculation, form, out);
        out.assign(result);
        return true;
    }
    std::map<int, fldvalbuf> vars;
    fldvalbuf result;
};

// A w x h picture of one palette colour (index 12 is red).
std::string solidPicture(std::int32_t w, std::int32_t h)
{
    HPIXMAP pix = GDIcreateHPIXMAP(w, h, 8, 1);
    std::uint8_t* top = GDIlockHPIXMAP(pix);
    const std::ptrdiff_t stride = GDIdibStride(w, 8);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            (top - y * stride)[x] = 12;
    handle out;
    EXPECT_TRUE(GDIpixmapToColorShared(pix, out, 1));
    GDIdeleteHPIXMAP(pix);
    return std::string(reinterpret_cast<const char*>(out.data()), std::size_t(out.length()));
}

void setPicture(fldval& v, const std::string& bytes)
{
    v.setData(fftPicture, reinterpret_cast<const unsigned char*>(bytes.data()), std::int32_t(bytes.size()), 0);
}

const os::Color red = os::rgb(255, 0, 0), white = os::rgb(255, 255, 255);

class ReportPages : public DocumentTest {
public:
    void SetUp() override { setUpForReports(settings); }
    void TearDown() override
    {
        if (printer && REPisActivePrinter(printer))
            printer->close(true);
        DocumentTest::TearDown();
    }
    // A record section with a picture field of #7 (one inch square, an inch from the left).
    std::unique_ptr<wrfmt> pictureClass(bool scaling = false)
    {
        auto f = std::make_unique<wrfmt>(nullptr, nullptr, true);
        EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 1, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecRecord);
        EXPECT_EQ(WRFMTaddField(*f, REPkindPicture, true, 2, 1000, 72, 1000, 0), 0);
        CRBsetFieldRef(*WRFMTfieldRecordAt(*f, true), WRfldDataRef, nullptr, FVALREF(REFkindHash, 7));
        REPsetFieldFlag(*f, REPflagPictureScaling, scaling);
        EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 4, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecEnd);
        return f;
    }
    void run(std::unique_ptr<wrfmt> f)
    {
        ASSERT_EQ(REPopenPrinter(std::move(f), settings, params, &data, printer), 0);
        doc = printer->document();
        opened.push_back(doc);
        ASSERT_TRUE(printer->printRecord(true));
        printer->endPrint(true);
        printer = nullptr;
    }
    // Every object of page 1: its kind, its rectangle in micrometres and a picture's bytes.
    struct object {
        std::int32_t kind;
        PRIposition at;
        std::string bytes;
    };
    std::vector<object> objects(std::int32_t page = 1)
    {
        std::vector<object> out;
        int e = 0;
        qlist* list = PRIdocObjectList(*doc, page, e);
        for (std::int32_t r = 1; list && r <= list->rowCount(); ++r) {
            PRIobject o;
            fldvalbuf v;
            PRIdocReadObject(*doc, *list, r, o, v);
            unsigned char* data = nullptr;
            std::int32_t length = 0;
            if (o.kind == PRIkindPicture)
                v.getRaw(data, length);
            object x{o.kind, {}, data ? std::string(reinterpret_cast<char*>(data), std::size_t(length)) : ""};
            EXPECT_EQ(PRIdocAbsolutePosition(*doc, o.position, x.at), 0);
            out.push_back(x);
        }
        return out;
    }
    // Page 1 drawn by the printer destination; the pixel at a point of the page (micrometres from
    // the printable area's corner).
    struct pageImage {
        prioutpageimage printer;
        std::unique_ptr<os::Dc> look;
        os::Color at(std::int32_t x, std::int32_t y) const
        {
            return look->getPixel(PRImicronsToPixels(x, 96), PRImicronsToPixels(y, 96));
        }
    };
    std::vector<object> objectsOfKind(std::int32_t kind, std::int32_t page = 1)
    {
        std::vector<object> out;
        for (const object& o : objects(page))
            if (o.kind == kind)
                out.push_back(o);
        return out;
    }
    std::unique_ptr<pageImage> draw()
    {
        auto image = std::make_unique<pageImage>();
        PRIsettings s = settings;
        s.flags1 &= std::uint8_t(~PRIflagCharacters);
        EXPECT_EQ(image->printer.attachTo(*doc, s), 0);
        EXPECT_EQ(image->printer.printPage(*doc, 1, 1, false), 0);
        image->look = os::Dc::memory();
        image->look->selectObject(image->printer.pageImage());
        return image;
    }

    PRIsettings settings;
    repprintparams params;
    hashData data;
    repprintobj* printer = nullptr;
    PRIdocument* doc = nullptr;
};

TEST_F(ReportPages, APictureFieldPrintsItsValueAsAPicture)
{
    const std::string picture = solidPicture(20, 20);
    setPicture(data.vars[7], picture);
    run(pictureClass());
    std::vector<object> pictures;
    for (const object& o : objects())
        if (o.kind == PRIkindPicture)
            pictures.push_back(o);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].bytes, picture);
    EXPECT_EQ(pictures[0].at.right - pictures[0].at.left + 1, REPmilsToMicrons(1000));

    std::unique_ptr<pageImage> page = draw();
    const PRIposition& p = pictures[0].at;
    EXPECT_EQ(page->at((p.left + p.right) / 2, (p.top + p.bottom) / 2), red) << "drawn over the field's rectangle";
    EXPECT_EQ(page->at(p.right + 5000, (p.top + p.bottom) / 2), white);
    page->printer.detach();
}

// A picture field's border (a line in its pen, three points wide, in its border colour) is drawn
// around the picture, which fills what is inside it.
TEST_F(ReportPages, APictureFieldsBorderIsDrawnAroundThePicture)
{
    setPicture(data.vars[7], solidPicture(20, 20));
    std::unique_ptr<wrfmt> f = pictureClass();
    WRFMTsetCurrentField(*f, 2);
    ASSERT_EQ(f->currentField(), 2);
    f->setFieldLong(WRfldBorderKind, 1);
    f->setFieldLong(WRfldBorderNumber, 3);
    f->setFieldLong(WRfldBorderColour, std::int32_t(os::rgb(0, 0, 255)));
    run(std::move(f));
    std::vector<object> pictures;
    for (const object& o : objects())
        if (o.kind == PRIkindPicture)
            pictures.push_back(o);
    ASSERT_EQ(pictures.size(), 1u);
    std::unique_ptr<pageImage> page = draw();
    const PRIposition& p = pictures[0].at;
    const std::int32_t midY = (p.top + p.bottom) / 2;
    EXPECT_EQ(page->at(p.left + 100, midY), os::rgb(0, 0, 255)) << "the border at the left edge";
    EXPECT_EQ(page->at((p.left + p.right) / 2, midY), red) << "the picture inside it";
    page->printer.detach();
}

TEST_F(ReportPages, WithPictureScalingAPictureFieldPrintsAtThePicturesOwnSize)
{
    setPicture(data.vars[7], solidPicture(20, 10));
    run(pictureClass(true));
    std::vector<object> pictures;
    for (const object& o : objects())
        if (o.kind == PRIkindPicture)
            pictures.push_back(o);
    ASSERT_EQ(pictures.size(), 1u);
    // 20 by 10 screen pixels at 96 per inch.
    EXPECT_EQ(pictures[0].at.right - pictures[0].at.left + 1, (20 * 25400 + 48) / 96);
    EXPECT_EQ(pictures[0].at.bottom - pictures[0].at.top + 1, (10 * 25400 + 48) / 96);
}

// Where a 20 by 10 picture goes in its one-inch field: stretched over it; at its own size where
// the field's alignment puts it; or scaled to the field's width with its proportions kept.
TEST_F(ReportPages, APictureLiesInItsFieldAsItsAlignmentAndScalingSay)
{
    setPicture(data.vars[7], solidPicture(20, 10));
    run(pictureClass());
    std::vector<object> stretched = objectsOfKind(PRIkindPicture);
    ASSERT_EQ(stretched.size(), 1u);
    const PRIposition field = stretched[0].at;
    const std::int32_t side = REPmilsToMicrons(1000);
    ASSERT_EQ(field.right - field.left + 1, side);
    ASSERT_EQ(field.bottom - field.top + 1, side);
    const std::int32_t w = (20 * 25400 + 48) / 96, h = (10 * 25400 + 48) / 96;
    const struct {
        const char* name;
        bool ownSize, keepAspect;
        std::int32_t justify;
        std::int32_t left, top, width, height;  // from the field's corner
    } cases[] = {
        {"own size, left", true, false, PRIjustLeft, 0, 0, w, h},
        {"own size, centred", true, false, PRIjustCentre, (side - w) / 2, (side - h) / 2, w, h},
        {"own size, right", true, false, PRIjustRight, side - w, side - h, w, h},
        {"kept proportions, left", false, true, PRIjustLeft, 0, 0, side, side / 2},
        {"kept proportions, centred", false, true, PRIjustCentre, 0, (side - side / 2) / 2, side, side / 2},
    };
    for (const auto& c : cases) {
        std::unique_ptr<wrfmt> f = pictureClass(c.ownSize);
        WRFMTsetCurrentField(*f, 2);
        REPsetFieldFlag(*f, REPflagKeepAspect, c.keepAspect);
        f->setFieldLong(WRfldJustify, c.justify);
        run(std::move(f));
        std::vector<object> p = objectsOfKind(PRIkindPicture);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_EQ(p[0].at.left - field.left, c.left) << c.name;
        EXPECT_EQ(p[0].at.top - field.top, c.top) << c.name;
        EXPECT_EQ(p[0].at.right - p[0].at.left + 1, c.width) << c.name;
        EXPECT_EQ(p[0].at.bottom - p[0].at.top + 1, c.height) << c.name;
    }
    // Drawn: the centred picture at its own size leaves the field's corners empty.
    std::unique_ptr<wrfmt> f = pictureClass(true);
    WRFMTsetCurrentField(*f, 2);
    f->setFieldLong(WRfldJustify, PRIjustCentre);
    run(std::move(f));
    std::unique_ptr<pageImage> page = draw();
    EXPECT_EQ(page->at((field.left + field.right) / 2, (field.top + field.bottom) / 2), red);
    EXPECT_EQ(page->at(field.left + 2000, field.top + 2000), white);
    page->printer.detach();
}

// A picture too large for its field at its own size starts at the field's corner, whatever the
// alignment, and is not cut.
TEST_F(ReportPages, APictureLargerThanItsFieldAtItsOwnSizeStartsAtTheFieldsCorner)
{
    setPicture(data.vars[7], solidPicture(200, 150));
    run(pictureClass());
    const PRIposition field = objectsOfKind(PRIkindPicture).at(0).at;
    std::unique_ptr<wrfmt> f = pictureClass(true);
    WRFMTsetCurrentField(*f, 2);
    f->setFieldLong(WRfldJustify, PRIjustCentre);
    run(std::move(f));
    const PRIposition p = objectsOfKind(PRIkindPicture).at(0).at;
    EXPECT_EQ(p.left, field.left);
    EXPECT_EQ(p.top, field.top);
    EXPECT_EQ(p.right - p.left + 1, (200 * 25400 + 48) / 96);
}

// The design's "no scaling" (flag 12, which a resolution also sets) prints a picture at its own
// size rather than leaving it out; a resolution measures its pixels at that many dots per inch.
TEST_F(ReportPages, APictureWithNoScalingPrintsAtItsOwnSizeAtItsResolution)
{
    setPicture(data.vars[7], solidPicture(200, 150));
    const struct {
        const char* name;
        std::uint32_t resolution;  // horizontal in the high half, vertical in the low
        std::int32_t width, height;
    } cases[] = {
        {"screen's resolution", 0, (200 * 25400 + 48) / 96, (150 * 25400 + 48) / 96},
        {"50 by 300 dots per inch", 50u << 16 | 300u, 200 * 25400 / 50, 150 * 25400 / 300},
        {"horizontal only", 100u << 16, 200 * 25400 / 100, (150 * 25400 + 48) / 96},
    };
    for (const auto& c : cases) {
        std::unique_ptr<wrfmt> f = pictureClass();
        WRFMTsetCurrentField(*f, 2);
        REPsetFieldFlag(*f, REPflagNeverPrint, true);
        f->setFieldLong(REPcolResolution, std::int32_t(c.resolution));
        run(std::move(f));
        std::vector<object> p = objectsOfKind(PRIkindPicture);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_EQ(p[0].at.right - p[0].at.left + 1, c.width) << c.name;
        EXPECT_EQ(p[0].at.bottom - p[0].at.top + 1, c.height) << c.name;
    }
}

TEST_F(ReportPages, AClassBackgroundPutsAFrameAndAPictureBehindEveryPage)
{
    std::unique_ptr<wrfmt> f = pictureClass();
    // A frame around the paper, filled blue with a green border, and a picture at its own size
    // half an inch into the margins.
    f->setMainLong(53, REPbackgroundPaper);
    f->setMainLong(32, 1);
    f->setMainLong(54, 0);
    f->setMainLong(55, std::int32_t(os::rgb(0, 0, 255)));
    f->setMainLong(13, 0);  // stored inverted: every side
    f->setMainLong(12, 3);
    f->setMainLong(18, std::int32_t(os::rgb(0, 255, 0)));
    const std::string picture = solidPicture(48, 48);
    {
        fldvalbuf v, result;
        setPicture(v, picture);
        ASSERT_TRUE(f->classProperty(&v, WRpropBackPicture, 9, 0, nullptr, result));
    }
    {
        REPpageBackground bg;
        EXPECT_EQ(REPbackgroundSettings(*f, bg), REPbackgroundPaper);
        EXPECT_EQ(bg.sides, 0xf);
        EXPECT_EQ(bg.picture.type(), fftPicture);
    }
    params.leftMargin = params.topMargin = 12700;
    run(std::move(f));

    std::vector<object> all = objects();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].kind, PRIkindLastShape) << "the background comes first, under everything";
    EXPECT_EQ(all[0].at.left, 0);
    EXPECT_EQ(all[0].at.mode, PRImodePaper);
    EXPECT_EQ(all[1].kind, PRIkindPicture);
    EXPECT_EQ(all[1].bytes, picture);

    std::unique_ptr<pageImage> page = draw();
    EXPECT_EQ(page->at(12700 + 2000, 12700 + 2000), red) << "the picture, at its own size, inside the margins";
    EXPECT_EQ(page->at(12700 + 25400, 12700 + 2000), os::rgb(0, 0, 255)) << "the fill beside it";
    EXPECT_EQ(page->at(200, 60000), os::rgb(0, 255, 0)) << "the border";
    page->printer.detach();
}

TEST_F(ReportPages, AClassWithoutBorderOrFillHasNoFrame)
{
    std::unique_ptr<wrfmt> f = pictureClass();
    f->setMainLong(53, REPbackgroundPaper);
    f->setMainLong(13, 0xf);  // no side
    REPpageBackground bg;
    EXPECT_EQ(REPbackgroundSettings(*f, bg), REPbackgroundNone);
    run(std::move(f));
    for (const object& o : objects())
        EXPECT_NE(o.kind, PRIkindLastShape);
}

// ---- a section's own border and fill ----

const os::Color blue = os::rgb(0, 0, 255), green = os::rgb(0, 160, 0);

// A record section of two lines, a name (#7) on the first and a note (#8) on the second, whose
// marker gives it a blue fill and a green line border three points wide, a tenth of an inch in
// from its left and right and a twentieth from its top and bottom.
class SectionDecoration : public ReportPages {
public:
    std::unique_ptr<wrfmt> decoratedClass(int pageMode = 0)
    {
        auto f = std::make_unique<wrfmt>(nullptr, nullptr, true);
        EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 1, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecRecord);
        f->setFieldLong(REPcolPageMode, pageMode);
        f->setFieldLong(WRfldBackColour, std::int32_t(blue));
        f->setFieldLong(WRfldPattern, 15 - 1);  // stored as the complement: pattern 1, the back colour
        f->setFieldLong(WRfldBorderKind, 1);
        f->setFieldLong(WRfldBorderNumber, 3);
        f->setFieldLong(WRfldBorderColour, std::int32_t(green));
        const struct {
            int property;
            double inches;
        } margins[] = {{WRpropLeftMargin, 0.1}, {WRpropRightMargin, 0.1}, {WRpropTopMargin, 0.05},
                       {WRpropBottomMargin, 0.05}};
        for (const auto& m : margins) {
            fldvalbuf v, result;
            v.setNum(FONTmetric() ? m.inches * 2.54 : m.inches, 3);
            EXPECT_TRUE(f->fieldAttribute(f->currentField(), m.property, 9, 0, &v, result)) << m.property;
        }
        addText(*f, 2, 7, 0);
        addText(*f, 3, 8, 0);
        EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 5, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecEnd);
        return f;
    }
    static void addText(wrfmt& f, int line, int var, int flag)
    {
        EXPECT_EQ(WRFMTaddField(f, REPkindData, true, line, 1000, 12, 2000, 0), 0);
        CRBsetFieldRef(*WRFMTfieldRecordAt(f, true), WRfldDataRef, nullptr, FVALREF(REFkindHash, var));
        if (flag)
            REPsetFieldFlag(f, flag, true);
    }
    void records(std::unique_ptr<wrfmt> f, int count)
    {
        ASSERT_EQ(REPopenPrinter(std::move(f), settings, params, &data, printer), 0);
        doc = printer->document();
        opened.push_back(doc);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(printer->printRecord(true));
        printer->endPrint(true);
        printer = nullptr;
    }
    void setText(int var, const char* text)
    {
        str255 t;
        t.set(text, int(std::strlen(text)), STRtagInternal);
        data.vars[var].setChar(t, 0);
    }
    static std::int32_t height(const PRIposition& p) { return p.bottom - p.top + 1; }
    const std::int32_t sideMargin = REPmilsToMicrons(100), endMargin = REPmilsToMicrons(50);
};

TEST_F(SectionDecoration, EachSectionPrintsItsFrameBehindItsFieldsInsetByTheMargins)
{
    {
        std::unique_ptr<wrfmt> f = decoratedClass();
        WRFMTsetCurrentField(*f, 1);
        repfield m;
        REPreadField(*f, m);
        EXPECT_TRUE(m.decorated());
        EXPECT_EQ(m.margins[0], 100);
        EXPECT_EQ(m.margins[1], 50);
    }
    setText(7, "Ada");
    setText(8, "Notes");
    records(decoratedClass(), 2);

    std::vector<object> all = objects();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].kind, PRIkindLastShape) << "the frame comes before the section's fields";
    const std::vector<object> frames = objectsOfKind(PRIkindLastShape), texts = objectsOfKind(PRIkindText);
    ASSERT_EQ(frames.size(), 2u) << "one frame a record";
    ASSERT_EQ(texts.size(), 4u);
    const PRIposition& a = frames[0].at;
    const PRIposition& b = frames[1].at;
    // Each section is as tall as the next one is below it: the frame is that less its margins.
    const std::int32_t sectionHeight = b.top - a.top;
    EXPECT_EQ(height(a), sectionHeight - 2 * endMargin);
    EXPECT_EQ(height(b), height(a));
    EXPECT_EQ(texts[0].at.left - a.left, REPmilsToMicrons(1000) - sideMargin);
    EXPECT_EQ(a.top - endMargin, texts[0].at.top) << "the section starts with its first line";
    EXPECT_GE(a.bottom + endMargin, texts[1].at.bottom) << "the frame reaches over the section's second line";

    std::unique_ptr<pageImage> page = draw();
    const std::int32_t x0 = a.left, y0 = a.top;
    const std::int32_t midY = y0 + height(a) / 2;
    EXPECT_EQ(page->at(x0 + 300, midY), green) << "the border at the frame's left edge";
    EXPECT_EQ(page->at(x0 + 5000, midY), blue) << "the fill inside it, left of the fields";
    EXPECT_EQ(page->at(x0 - 1200, midY), white) << "the margin between the section's edge and the frame";
    EXPECT_EQ(page->at(x0 + 5000, y0 + height(a) + endMargin), white) << "the gap between two frames";
    page->printer.detach();
}

TEST_F(SectionDecoration, AHiddenLineIsTakenOffTheFrameAsOffTheSection)
{
    setText(7, "Ada");
    setText(8, "");
    std::unique_ptr<wrfmt> f = decoratedClass();
    WRFMTsetCurrentField(*f, 3);
    REPsetFieldFlag(*f, REPflagHideLine, true);
    records(std::move(f), 2);
    const std::vector<object> frames = objectsOfKind(PRIkindLastShape), texts = objectsOfKind(PRIkindText);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(texts.size(), 2u) << "the empty note's line is hidden";
    const std::int32_t sectionHeight = frames[1].at.top - frames[0].at.top;
    EXPECT_EQ(height(frames[0].at), sectionHeight - 2 * endMargin);
    EXPECT_LT(frames[0].at.bottom, texts[1].at.top) << "the frame ends above the next record";
}

// A section kept together that would be cut by the page's end moves whole to the next page: its
// frame moves with it, and the next section follows it there.
TEST_F(SectionDecoration, AKeptTogetherSectionTakesItsFrameToTheNextPage)
{
    setText(7, "Ada");
    setText(8, "Notes");
    records(decoratedClass(REPpageKeepTogether), 60);
    ASSERT_GE(PRIdocPageCount(doc), 2);
    int framed = 0;
    for (std::int32_t p = 1; p <= 2; ++p) {
        const std::vector<object> frames = objectsOfKind(PRIkindLastShape, p), texts = objectsOfKind(PRIkindText, p);
        ASSERT_FALSE(texts.empty()) << p;
        for (const object& t : texts) {
            bool inside = false;
            for (const object& fr : frames)
                inside = inside || (fr.at.top - endMargin <= t.at.top && t.at.bottom <= fr.at.bottom + endMargin);
            EXPECT_TRUE(inside) << "page " << p << ": a text at " << t.at.top << " lies outside every frame";
            framed += inside;
        }
        std::vector<PRIposition> byTop;
        for (const object& fr : frames)
            byTop.push_back(fr.at);
        std::sort(byTop.begin(), byTop.end(), [](const PRIposition& x, const PRIposition& y) { return x.top < y.top; });
        for (std::size_t i = 1; i < byTop.size(); ++i)
            EXPECT_GT(byTop[i].top, byTop[i - 1].bottom) << "page " << p << ": the sections never overlap";
    }
    EXPECT_GT(framed, 0);
}

// A page header with a frame of its own prints on every page while records, framed too, fill
// the pages: the header's frame is saved and given back around the record that starts a page.
TEST_F(SectionDecoration, APageHeaderFramedOnEveryPageBesideFramedRecords)
{
    setText(7, "Ada");
    setText(8, "Notes");
    auto f = std::make_unique<wrfmt>(nullptr, nullptr, true);
    EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 1, 0, 0, 0, 0), 0);
    f->setFieldLong(WRfldSection, REPsecPageHeader);
    f->setFieldLong(WRfldBackColour, std::int32_t(green));
    f->setFieldLong(WRfldPattern, 15 - 1);
    addText(*f, 2, 8, 0);
    std::unique_ptr<wrfmt> records = decoratedClass();
    // The decorated record section after the header: its marker and fields, then the end.
    for (WRFMTsetCurrentField(*records, 1); records->currentField() > 0;) {
        crb* r = WRFMTcurrentFieldRecord(*records);
        const int line = r->getLong(WRfldTop) + 3;
        const int kind = records->fieldKind(r);
        EXPECT_EQ(WRFMTaddField(*f, kind, true, line, r->getLong(WRfldLeft), r->getLong(WRfldHeight),
                              r->getLong(WRfldWidth), 0),
                  0);
        crb* to = WRFMTfieldRecordAt(*f, true);
        for (int c : {int(WRfldSection), int(WRfldBackColour), int(WRfldPattern), int(WRfldBorderKind),
                      int(WRfldBorderNumber), int(WRfldBorderColour)})
            to->setLong(c, r->getLong(c));
        if (fldval* v = r->getFieldVal(WRfldDataRef, false))
            if (fldval* w = to->getFieldVal(WRfldDataRef, true))
                w->assign(*v);
        if (!WRFMTnextField(*records))
            break;
    }
    this->records(std::move(f), 50);
    constexpr std::int32_t headerMode = 4;
    ASSERT_GE(PRIdocPageCount(doc), 2);
    for (std::int32_t p = 1; p <= 2; ++p) {
        // Header positions are the header band's, the records' the flow's.
        std::vector<PRIposition> header, body;
        for (const object& o : objectsOfKind(PRIkindLastShape, p))
            (o.at.mode == headerMode ? header : body).push_back(o.at);
        EXPECT_EQ(header.size(), 1u) << "page " << p << ": one frame for the header";
        ASSERT_GE(body.size(), 2u) << p;
        std::sort(body.begin(), body.end(), [](const PRIposition& x, const PRIposition& y) { return x.top < y.top; });
        for (std::size_t i = 1; i < body.size(); ++i)
            EXPECT_GT(body[i].top, body[i - 1].bottom) << "page " << p;
    }
}

// ---- component fields ----

// The component layer as the tests script it: the library GAUGES has the component Gauge; what
// it answers, and what it was asked.
struct scriptedComponents {
    int printAnswer = 0;  // 0: the printer outputs the object; 1: the component printed it
    int drawAnswer = 1;   // 1: it draws a green square over the object's rectangle
    int printMode = 0;
    std::vector<PRIcomponentPrint> printed;
    std::vector<PRIcomponentDraw> drawn;
    std::string drawnValue;
    std::int32_t drawnType = -1;
    std::int32_t valueType = 0;  // the type the component declares it prints; 0 none
};
scriptedComponents* scripted = nullptr;

bool known(const std::string& library, const std::string& component)
{
    return library == "GAUGES" && component == "Gauge";
}

int scriptedPrint(PRIcomponentPrint& r)
{
    scripted->printed.push_back(r);
    return known(r.library, r.component) ? scripted->printAnswer : -1;
}

std::int32_t scriptedValueType(const std::string& library, const std::string& component, int& flags)
{
    if (!known(library, component)) {
        flags = 1;
        return 0;
    }
    flags = scripted->printMode;
    return scripted->valueType;
}

int scriptedDraw(PRIcomponentDraw& d)
{
    scripted->drawnType = d.value ? d.value->type() : -1;
    if (d.value) {
        str255 t;
        d.value->getChar(t);
        scripted->drawnValue = t.cstring(STRtagInternal);
    }
    scripted->drawn.push_back(d);
    if (!known(d.library, d.component))
        return -1;
    d.printMode = scripted->printMode;
    if (scripted->drawAnswer) {
        const os::Handle brush = os::createSolidBrush(green);
        d.dc->fillRect(os::Rect{d.pixels.left, d.pixels.top, d.pixels.right + 1, d.pixels.bottom + 1}, brush);
        os::deleteObject(brush);
    }
    return scripted->drawAnswer;
}

class ComponentFields : public SectionDecoration {
public:
    void SetUp() override
    {
        SectionDecoration::SetUp();
        saved = PRIserviceTable();
        PRItestService(&PRIservices::componentPrint, scriptedPrint);
        PRItestService(&PRIservices::componentDraw, scriptedDraw);
        PRItestService(&PRIservices::componentValueType, scriptedValueType);
        scripted = &script;
    }
    void TearDown() override
    {
        PRIsetServices(saved);
        scripted = nullptr;
        SectionDecoration::TearDown();
    }
    // A record section with a component field (kind 14, one inch square) showing #7.
    std::unique_ptr<wrfmt> componentClass(const char* library, int kind = REPkindComponent)
    {
        auto f = std::make_unique<wrfmt>(nullptr, nullptr, true);
        EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 1, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecRecord);
        EXPECT_EQ(WRFMTaddField(*f, kind, true, 2, 1000, 72, 1000, 0), 0);
        if (kind == REPkindComponent)
            CRBsetFieldRef(*WRFMTfieldRecordAt(*f, true), WRfldDataRef, nullptr, FVALREF(REFkindHash, 7));
        f->setFieldColumnBytes(WRfldComponentLibrary, library);
        f->setFieldColumnBytes(WRfldComponentName, "Gauge");
        EXPECT_EQ(WRFMTaddField(*f, WRkindDivider, true, 4, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecEnd);
        return f;
    }
    // One record printed, and page 1 drawn while the run still owns the document (its printer
    // is the document's callback object that draws the owner-drawn objects).
    std::unique_ptr<pageImage> printAndDraw(std::unique_ptr<wrfmt> f)
    {
        EXPECT_EQ(REPopenPrinter(std::move(f), settings, params, &data, printer), 0);
        if (!printer)
            return nullptr;
        doc = printer->document();
        opened.push_back(doc);
        EXPECT_TRUE(printer->printRecord(true));
        ownerDrawn = objectsOfKind(PRIkindOwnerDrawn).size();
        texts = objectsOfKind(PRIkindText).size();
        std::unique_ptr<pageImage> page = draw();
        page->printer.detach();
        printer->endPrint(true);
        printer = nullptr;
        return page;
    }
    PRIservices saved;
    scriptedComponents script;
    std::size_t ownerDrawn = 0, texts = 0;  // the objects of page 1 before it went out
};

TEST_F(ComponentFields, AComponentThatLeavesPrintingToTheHostIsDrawnAsThePageIsOutput)
{
    setText(7, "42");
    std::unique_ptr<pageImage> page = printAndDraw(componentClass("GAUGES"));
    ASSERT_TRUE(page);
    ASSERT_EQ(script.printed.size(), 1u);
    EXPECT_EQ(script.printed[0].library, "GAUGES");
    EXPECT_EQ(script.printed[0].component, "Gauge");
    EXPECT_EQ(script.printed[0].document, doc);
    EXPECT_EQ(ownerDrawn, 1u);
    ASSERT_EQ(script.drawn.size(), 1u) << "drawn once, with the page";
    EXPECT_EQ(script.drawnValue, "42") << "the object carries the field's value";
    const PRIrect& px = script.drawn[0].pixels;
    EXPECT_EQ(px.right - px.left + 1, PRImicronsToPixels(REPmilsToMicrons(1000), 96));
    EXPECT_EQ(page->look->getPixel((px.left + px.right) / 2, (px.top + px.bottom) / 2), green);
    EXPECT_EQ(page->look->getPixel(px.right + 20, (px.top + px.bottom) / 2), white);
}

TEST_F(ComponentFields, AFieldPrintsNothingWhenItsComponentIsMissingOrPrintsItself)
{
    const struct {
        const char* name;
        const char* library;
        int printAnswer;
    } cases[] = {{"library not loaded", "NOSUCH", 0}, {"the component printed it", "GAUGES", 1}};
    for (const auto& c : cases) {
        setText(7, "42");
        script = scriptedComponents();
        script.printAnswer = c.printAnswer;
        ASSERT_TRUE(printAndDraw(componentClass(c.library))) << c.name;
        EXPECT_EQ(script.printed.size(), 1u) << c.name;
        EXPECT_EQ(ownerDrawn, 0u) << c.name;
        EXPECT_EQ(texts, 0u) << c.name << ": no stray text of its value";
        EXPECT_TRUE(script.drawn.empty()) << c.name;
    }
    // Without a component layer at all, the same.
    PRItestService(&PRIservices::componentPrint, nullptr);
    script = scriptedComponents();
    ASSERT_TRUE(printAndDraw(componentClass("GAUGES")));
    EXPECT_EQ(ownerDrawn, 0u);
    EXPECT_EQ(texts, 0u);
}

// A component that draws nothing but whose value is picture data: the value is drawn as a picture
// over the object's rectangle. With any other print mode nothing is drawn.
TEST_F(ComponentFields, AComponentThatDrawsNothingHasAPictureValueDrawnForIt)
{
    for (int mode : {PRIcomponentPictureMode, 0}) {
        setPicture(data.vars[7], solidPicture(20, 20));
        script = scriptedComponents();
        script.drawAnswer = 0;
        script.printMode = mode;
        std::unique_ptr<pageImage> page = printAndDraw(componentClass("GAUGES"));
        ASSERT_TRUE(page);
        ASSERT_EQ(script.drawn.size(), 1u);
        EXPECT_EQ(script.drawnType, fftPicture);
        const PRIrect& px = script.drawn[0].pixels;
        EXPECT_EQ(page->look->getPixel((px.left + px.right) / 2, (px.top + px.bottom) / 2),
                  mode == PRIcomponentPictureMode ? red : white)
            << mode;
    }
}

// A component object (kind 75) has no value: it prints through its component just the same.
TEST_F(ComponentFields, AComponentObjectIsDrawnByItsComponentWithoutAValue)
{
    std::unique_ptr<pageImage> page = printAndDraw(componentClass("GAUGES", REPkindComponentObject));
    ASSERT_TRUE(page);
    ASSERT_EQ(script.drawn.size(), 1u);
    EXPECT_EQ(script.drawnValue, "");
    const PRIrect& px = script.drawn[0].pixels;
    EXPECT_EQ(page->look->getPixel((px.left + px.right) / 2, (px.top + px.bottom) / 2), green);
}

// The value a component gets is in the type it declares; a component that prints picture data
// gets a calculated field's result as a picture, and nothing when there is no calculation.
TEST_F(ComponentFields, AComponentGetsTheValueInTheTypeItDeclares)
{
    const struct {
        const char* name;
        std::int32_t declared;
        int mode;
        const char* calculation;  // nullptr: not calculated
        std::int32_t type;
        const char* text;
    } cases[] = {
        {"declares none", 0, 0, nullptr, fftChar, "042"},
        {"declares an integer", fftInteger, 0, nullptr, fftInteger, "42"},
        {"calculated, declares character", fftChar, 0, "6*7", fftChar, "42"},
        {"picture data from the calculation", fftChar, PRIcomponentPictureMode, "#1", fftPicture, nullptr},
        {"picture data without a calculation", fftChar, PRIcomponentPictureMode, "", 0, ""},
    };
    const std::string picture = solidPicture(4, 4);
    for (const auto& c : cases) {
        setText(7, "042");
        data.result.setUndefined();
        if (c.type == fftPicture)
            data.result.setData(fftBinary, picture.data(), std::int32_t(picture.size()), 0);
        script = scriptedComponents();
        script.drawAnswer = 1;
        script.valueType = c.declared;
        script.printMode = c.mode;
        std::unique_ptr<wrfmt> f = componentClass("GAUGES");
        WRFMTsetCurrentField(*f, 2);
        if (c.calculation) {
            REPsetFieldFlag(*f, REPflagCalculated, true);
            std::string tokens;
            const auto* text = reinterpret_cast<const unsigned char*>(c.calculation);
            if (!*c.calculation || !WRFMTtokenizeText(*f, text, std::int32_t(std::strlen(c.calculation)), tokens, REPcalcWhole))
                tokens = c.calculation;
            WRFMTsetColumnBytes(WRFMTfieldRecordAt(*f, true), WRfldText, tokens);
        }
        ASSERT_TRUE(printAndDraw(std::move(f))) << c.name;
        ASSERT_EQ(script.drawn.size(), 1u) << c.name;
        if (c.type)
            EXPECT_EQ(script.drawnType, c.type) << c.name;
        if (c.text)
            EXPECT_EQ(script.drawnValue, c.text) << c.name;
    }
}

// The component hears whether the pages go to the printer.
TEST_F(ComponentFields, AComponentIsToldWhetherItPrintsToThePrinter)
{
    for (int destination : {PRDprinter, PRDscreen}) {
        settings.destination = destination;
        script = scriptedComponents();
        ASSERT_TRUE(printAndDraw(componentClass("GAUGES")));
        ASSERT_EQ(script.printed.size(), 1u);
        EXPECT_EQ(script.printed[0].toPrinter, destination == PRDprinter) << destination;
    }
}

}  // namespace
