// print/destinationwnd: destinations that draw each page on a device context: the window
// destinations, and the page image, which draws every page on a memory bitmap at the context's
// resolution (white paper the size of the page's printable area) and keeps the last page drawn
// for whoever takes it (the preview's page windows, the clipboard, a test).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/objects.h"
#include "os/region.h"
#include "print/destination.h"

namespace os {
class Dc;
}
class fldval;

// The text of a text object's value, as code points.
std::u32string PRIobjectText(fldval& value);

// What an owner-drawn object's callback object gets with message 33.
struct PRIdrawRequest {
    os::Dc* dc = nullptr;
    PRIobject* object = nullptr;
};

class prioutwnd : public prioutobj {
public:
    prioutwnd(int type, std::uint8_t flags);
    ~prioutwnd() override;
    int renderObject(PRIobject& object, const PRIrect& clip) override;
    int renderLine(PRIobject& object) override;
    int renderRectangle(PRIobject& object) override;
    int renderRoundRect(PRIobject& object) override;
    int renderOval(PRIobject& object) override;
    int renderFill(PRIobject& object) override;
    // Pictures (kind 52) and bitmaps (51) are drawn stretched over their rectangle.
    int renderBitmap(PRIobject& object) override;
    int renderPicture(PRIobject& object) override;
    int renderText(PRIobject& object) override;
    int renderOwnerDrawn(PRIobject& object) override;
    os::Dc* dc() const { return dc_.get(); }
    // While set, every text drawn is also added to the buffer: a tab between texts of one top,
    // the line end before a text lower down (a page copied to the clipboard takes its texts so).
    void collectTexts(std::string* into)
    {
        collected_ = into;
        collectedTop_ = -1;
    }

protected:
    // The object's rectangle in device pixels (exclusive right and bottom).
    void devicePixels(const PRIposition& position, std::int32_t& l, std::int32_t& t, std::int32_t& r,
                      std::int32_t& b) const;
    // Selects the object's pen and brush; the caller restores the context's state.
    void selectPenAndBrush(const PRIobject& object, bool filled);
    os::Rect shapeFrame(const PRIobject& object);
    std::unique_ptr<os::Dc> dc_;
    os::Handle pen_ = 0;
    os::Handle brush_ = 0;
    std::string* collected_ = nullptr;
    std::int32_t collectedTop_ = -1;
};

// The page image: a printer's destination type, drawing pages as pictures.
class prioutpageimage final : public prioutwnd {
public:
    prioutpageimage();
    ~prioutpageimage() override;
    int printPart(int part, std::int32_t page) override;
    // Prepared for several jobs (the report commands that begin and end them): the documents
    // printed meanwhile are one job, which has no more to it here than the pages drawn.
    int prepare(PRIsettings&) override
    {
        prepared_ = true;
        return 0;
    }
    int unprepare() override
    {
        prepared_ = false;
        return 0;
    }
    bool isPrepared() const override { return prepared_; }
    // The bitmap of the last page drawn (0 before the first), and how many were drawn.
    os::Handle pageImage() const { return page_; }
    int pagesDrawn() const { return drawn_; }

private:
    os::Handle page_ = 0;
    int drawn_ = 0;
    bool prepared_ = false;
};
