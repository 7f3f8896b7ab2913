// print/destinationprinter: the printer destination (number 1). Its document is a PDF drawn at
// the printer's resolution (print/printers.h): the pages a run hands over are drawn into it
// whole, the paper the size of the job's paper, and when the document ends the PDF goes to the
// printer's queue as one job, or stays in the file the settings' device name gives (printing to
// a file). Text is drawn as text.
//
// Prepared (the commands that begin and end several jobs), the destination keeps one document
// open across the runs until it is unprepared: their pages print as one job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "print/destination.h"
#include "print/printers.h"

class prioutprinter final : public prioutobj {
public:
    prioutprinter();
    ~prioutprinter() override;

    // Attaching begins the document (unless it is already begun); detaching ends it, unless the
    // destination is prepared for several jobs.
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    int detach() override;
    int prepare(PRIsettings& settings) override;
    int unprepare() override;
    bool isPrepared() const override;
    // Text straight to the page: a page begins where none is open, a form feed ends it.
    int writeText(const char* text, std::int32_t length, bool newLine, bool formFeed) override;

    // The document: 16 when one is begun already (or none is begun, for ending it).
    int beginDocument(PRIjob& job);
    int endDocument();
    bool isStarted() const;
    // A page of the document, as the base walks its objects.
    int newPage(const PRIpagePos& pos);
    int printPart(int part, std::int32_t page) override;

    int renderObject(PRIobject& object, const PRIrect& clip) override;
    int renderLine(PRIobject& object) override;
    int renderRectangle(PRIobject& object) override;
    int renderRoundRect(PRIobject& object) override;
    int renderOval(PRIobject& object) override;
    int renderFill(PRIobject& object) override;
    int renderBitmap(PRIobject& object) override;
    int renderPicture(PRIobject& object) override;
    int renderPixmap(PRIobject& object) override { return renderPicture(object); }
    int renderText(PRIobject& object) override;
    int renderOwnerDrawn(PRIobject& object) override;

    // Where the last document went: the file it was written to, and the error text of a job the
    // printer did not take.
    const std::string& lastFile() const { return lastFile_; }
    const std::string& lastError() const { return lastError_; }
    int pagesBegun() const { return pagesBegun_; }

private:
    // A rectangle of micrometres (relative to the printable area, as positions are mapped) in
    // the page's device pixels, right and bottom exclusive.
    os::Rect pixels(const PRIposition& p) const;
    std::int32_t penWidth(const PRIobject& o) const;
    void clipToPage(const PRIrect& clip);
    // Draws with the drawing layer into a bitmap of the rectangle's size, then onto the page.
    template <class Draw>
    void drawAsPicture(const os::Rect& r, Draw draw);
    int endPage();

    std::int32_t textY_ = 0, textX_ = 0;
    int pagesBegun_ = 0;
    bool banding_ = false;  // pages are always drawn whole here
    std::string lastFile_, lastError_;
};
