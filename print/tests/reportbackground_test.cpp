// What a report puts on its pages besides its texts: picture fields, and the class's background
// (a picture within the margins and a filled, bordered frame around the paper or the body), read
// back from the document and drawn on the printer's page image.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/fieldref.h"
#include "os/dc.h"
#include "os/color.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "print/destinationwnd.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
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
    std::map<int, fldvalbuf> vars;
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
        EXPECT_EQ(f->addField(WRkindDivider, true, 1, 0, 0, 0, 0), 0);
        f->setFieldLong(WRfldSection, REPsecRecord);
        EXPECT_EQ(f->addField(REPkindPicture, true, 2, 1000, 72, 1000, 0), 0);
        CRBsetFieldRef(*f->fieldRecordAt(true), WRfldDataRef, nullptr, FVALREF(REFkindHash, 7));
        REPsetFieldFlag(*f, REPflagPictureScaling, scaling);
        EXPECT_EQ(f->addField(WRkindDivider, true, 4, 0, 0, 0, 0), 0);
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
    std::vector<object> objects()
    {
        std::vector<object> out;
        int e = 0;
        qlist* list = PRIdocObjectList(*doc, 1, e);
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
        prioutprinter printer;
        std::unique_ptr<os::Dc> look;
        os::Color at(std::int32_t x, std::int32_t y) const
        {
            return look->getPixel(PRImicronsToPixels(x, 96), PRImicronsToPixels(y, 96));
        }
    };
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
    f->setCurrentField(2);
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

}  // namespace
