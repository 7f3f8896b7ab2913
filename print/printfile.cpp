// print/printfile: destinations 4 (print file) and 5 (print data), and printing a print file or
// the bytes of one.
#include "print/printfile.h"

#include "core/byteorder.h"
#include "core/file.h"
#include "core/unicode.h"
#include "print/documentcells.h"
#include "print/fontmap.h"
#include "print/printapi.h"
#include "print/printerbackend.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/fldval.h"

namespace {

constexpr std::int32_t headerBytes = 8;
constexpr const char* jobRowShape = "liiiiiiiiiiiiiiiiiitt";
constexpr int jobNumberColumns[] = {PRIcolFlags,  PRIcolOrientation, PRIcolPaper,  PRIcolLength, PRIcolWidth,
                                    PRIcolScale1, PRIcolScale2,      PRIcolCopies, PRIcolDuplex};
enum : int { indexFonts = 16, indexSetups = 17, indexFrames = 18 };

PRDfileNameAsker fileNameAsker = nullptr;

int tagged(int e) { return e ? PRItagError(e) : 0; }

// The job's row: the printer list in column 1 and the settings in the columns of a page setup.
int writeJob(qlist& index, std::int32_t row, const PRIjob& job)
{
    std::unique_ptr<qlist> jobRow = PRInewShapedList(jobRowShape);
    if (!jobRow)
        return PRIerrNoMemory;
    jobRow->setIsRow(true);
    if (int e = PRIwriteJobRow(jobRow.get(), job, true))
        return e;
    for (int col : jobNumberColumns)
        PRIcellSetLong(index, row, col, PRIcellLong(*jobRow, 1, col));
    if (std::unique_ptr<qlist> printers = PRIcellList(*jobRow, 1, PRIcolPrinters))
        PRIcellSetList(index, row, PRIcolPrinters, std::move(printers));
    return 0;
}

std::unique_ptr<qlist> copyOf(qlist* list, const char* shape)
{
    std::unique_ptr<qlist> copy = PRInewShapedList(shape);
    if (copy && list)
        copy->copyFrom(*list);
    return copy;
}

// A copy of the page's objects as the file's page `row` holds them: the texts that take the page
// number get it written in, as the document numbers the page, and objects placed on the page by
// its number name the file's page (in a file of a page range the page has another number).
// Null when nothing changes.
std::unique_ptr<qlist> asFilePage(PRIdocument& d, qlist& objects, std::int32_t page, std::int32_t row)
{
    std::unique_ptr<qlist> copy;
    for (std::int32_t r = 1; r <= objects.rowCount(); ++r) {
        fldvalbuf value;
        PRIobject o;
        PRIdocReadObject(d, objects, r, o, value);
        const bool numbers = o.kind == PRIkindTextDefer;
        const bool placed = o.position.mode != PRImodeFlow && o.position.mode != PRImodeArea &&
                            o.position.page == page && page != row;
        if (!numbers && !placed)
            continue;
        if (!copy) {
            copy = PRInewObjectListFor(d);
            if (!copy)
                return nullptr;
            copy->copyFrom(objects);
        }
        if (numbers && o.value) {
            const unsigned char* data = nullptr;
            std::int32_t length = 0;
            o.value->getCharData(CHRencUtf8, data, length);
            const std::string text = PRIfillPageNumbers(data, length, page, PRIdocPageCount(&d));
            o.value->setCharData(CHRencUtf8, text.data(), std::int32_t(text.size()), 0);
            o.kind = PRIkindText;
        }
        if (placed)
            o.position.page = std::int16_t(row);
        PRIdocWriteObject(d, *copy, r, o);
    }
    return copy;
}

}  // namespace

void PRDsetFileNameAsker(PRDfileNameAsker asker) { fileNameAsker = asker; }

// ---- prioutpage ----

prioutpage::~prioutpage()
{
    if (file_ && ownsFile_)
        file_->close();
}

int prioutpage::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutobj::attachTo(d, s))
        return e;
    index_ = PRInewShapedList(std::string(PRIpageColumns, 'b').c_str());
    failed_ = false;
    return index_ ? 0 : PRIerrNoMemory;
}

int prioutpage::detach()
{
    if (isAttached()) {
        pageBuffer_.clear();
        pageBuffer_.shrink_to_fit();
        index_.reset();
    }
    return prioutobj::detach();
}

int prioutpage::printPart(int part, std::int32_t page)
{
    // Every part of a page is in the one object list: it is stored once, with the first.
    if (part != 1)
        return 0;
    const int e = storePage(page);
    if (e)
        failed_ = true;
    return e;
}

int prioutpage::storePage(std::int32_t page)
{
    if (!document || !index_)
        return PRIerrNotDocument;
    PRIdocument& d = *document;
    // The file holds the pages it was handed, in that order: a range's pages are the file's
    // pages 1, 2, ... and the pages it leaves out are not in it.
    std::int32_t row = 0;
    if (int e = index_->addRow(&row))
        return tagged(e);
    for (int c = 1; c <= PRIpageColumns; ++c)
        PRIcellSetLong(*index_, row, c, PRIcellLong(*d.pages, page, c));
    int error = 0;
    qlist* objects = PRIdocObjectList(d, page, error);
    if (!objects)
        return error ? error : PRIerrNoMemory;
    // Pictures are stored as the document holds them: picture data is already portable, and
    // the drawing layer keeps no other picture kind a file could carry.
    std::unique_ptr<qlist> asStored = asFilePage(d, *objects, page, row);
    pageBuffer_ = PRIpackList(asStored ? *asStored : *objects);
    if (!file_)
        return PRIerrNoMemory;
    std::int32_t offset = 0;
    if (int e = appendBlock(pageBuffer_, offset))
        return e;
    PRIcellSetLong(*index_, row, PRIpgContent, 0);
    PRIcellSetLong(*index_, row, PRIpgSpoolOffset, offset);
    PRIcellSetLong(*index_, row, PRIpgSpoolLength, std::int32_t(pageBuffer_.size()));
    return 0;
}

int prioutpage::appendBlock(const std::string& bytes, std::int32_t& offset)
{
    offset = file_->size();
    if (offset < headerBytes)
        return PRIerrNotPrintFile;
    return tagged(file_->writeAt(bytes.data(), offset, std::int32_t(bytes.size())));
}

// The index (the page rows and the document's row) at the end, then the header.
int prioutpage::finishFile()
{
    PRIdocument& d = *document;
    std::int32_t row = 0;
    if (int e = index_->addRow(&row))
        return tagged(e);
    if (int e = writeJob(*index_, row, *d.deviceJob))
        return e;
    std::unique_ptr<qlist> fonts;
    if (d.state & PRIstateFromFile)
        fonts = copyOf(d.fonts.get(), "");
    else {
        PRIfontMap map(d.fonts, d.fontOwner);
        fonts = map.portableCopy();
    }
    if (fonts)
        PRIcellSetList(*index_, row, indexFonts, std::move(fonts));
    if (d.setups)
        PRIcellSetList(*index_, row, indexSetups, copyOf(d.setups.get(), jobRowShape));
    PRIcellSetLong(*index_, row, indexFrames, (settings->flags1 & PRIflagFrames) ? 1 : 0);
    index_->unloadRow();
    std::int32_t at = 0;
    if (int e = appendBlock(PRIpackList(*index_), at))
        return e;
    unsigned char head[headerBytes] = {'P', 'R', 'I', '2', 0, 0, 0, 0};
    BYTEputLongBE(std::uint32_t(at), head + 4);
    return tagged(file_->writeAt(head, 0, headerBytes));
}

// ---- prioutpagefile ----

prioutpagefile::prioutpagefile() : prioutpagefile(PRDpageFile, PRDfOffered | PRDfPaged, 97) {}

prioutpagefile::prioutpagefile(int type, std::uint8_t flags, int pane2) : prioutpage(type, flags, 0, 91, pane2) {}

int prioutpagefile::checkSettings(PRIsettings& s)
{
    if (s.pageFile.isEmpty()) {
        str255 name;
        if (!fileNameAsker || !fileNameAsker(name) || name.isEmpty())
            return PRIerrBreak;
        s.pageFile = name;
    }
    return prioutobj::checkSettings(s);
}

int prioutpagefile::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutpage::attachTo(d, s))
        return e;
    if (s.pageFile.isEmpty())
        return PRIerrBreak;
    FILEdelete(s.pageFile, FILEfolder());
    file_ = std::make_unique<qfile>();
    ownsFile_ = true;
    int e = tagged(file_->create(s.pageFile, FILEfolder(), false));
    const unsigned char zeros[headerBytes] = {};
    if (!e)
        e = tagged(file_->writeAt(zeros, 0, headerBytes));
    if (e) {
        file_->close();
        file_.reset();
        FILEdelete(s.pageFile, FILEfolder());
        prioutpage::detach();
    }
    return e;
}

int prioutpagefile::detach()
{
    if (!isAttached())
        return PRIerrState;
    int first = 0;
    if (file_) {
        first = failed_ ? 0 : finishFile();
        if (ownsFile_) {
            file_->close();
            file_.reset();
            if ((first || failed_) && settings)
                FILEdelete(settings->pageFile, FILEfolder());
        }
    }
    const int e = prioutpage::detach();
    return first ? first : e;
}

// ---- prioutpagedata ----

prioutpagedata::prioutpagedata() : prioutpagefile(PRDpageData, PRDfPaged, 0) {}

int prioutpagedata::checkSettings(PRIsettings& s)
{
    if (!s.target)
        return PRIerrNotPrintFile;
    return prioutobj::checkSettings(s);
}

int prioutpagedata::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (!s.target)
        return PRIerrNotPrintFile;
    if (int e = prioutpage::attachTo(d, s))
        return e;
    file_ = std::make_unique<qfile>();
    ownsFile_ = false;
    int e = tagged(file_->createTemp(false));
    const unsigned char zeros[headerBytes] = {};
    if (!e)
        e = tagged(file_->writeAt(zeros, 0, headerBytes));
    if (e) {
        file_.reset();
        prioutpage::detach();
    }
    return e;
}

int prioutpagedata::detach()
{
    if (!isAttached())
        return PRIerrState;
    FVALREF* target = settings ? settings->target : nullptr;
    // The file part writes the index and leaves the memory file open: its bytes go to the value.
    int first = prioutpagefile::detach();
    std::unique_ptr<qfile> memory = std::move(file_);
    if (!memory)
        return first;
    if (!first && !failed_ && target) {
        const std::int32_t size = memory->size();
        std::string bytes(std::size_t(size > 0 ? size : 0), '\0');
        first = tagged(memory->readAt(bytes.data(), 0, size));
        const auto& assign = ROWserviceTable().sources.assign;
        if (!first) {
            fldvalbuf value;
            value.setData(fftBinary, bytes.data(), size, 0);
            if (!assign || !assign(*target, nullptr, value))
                first = PRIerrBadData;
        }
    }
    memory->close();
    return first;
}

// ---- printing a print file ----

int PRIprintFile(PRIdocRequest& request, const strxxx& fileName)
{
    if (int e = PRIcheckEntered())
        return e;
    auto file = std::make_unique<qfile>();
    if (int e = file->open(fileName, true, false))
        return PRItagError(e);
    str255 name;
    if (!request.name) {
        name = fileName;
        request.name = &name;
    }
    const int e = PRIdocReadFile(request, std::move(file));
    if (request.name == &name)
        request.name = nullptr;
    return e;
}

int PRIprintFileData(PRIdocRequest& request, fldval& data)
{
    if (int e = PRIcheckEntered())
        return e;
    unsigned char* bytes = nullptr;
    std::int32_t length = 0;
    data.getRaw(bytes, length);
    auto file = std::make_unique<qfile>();
    if (int e = file->createTemp(false))
        return PRItagError(e);
    if (length > 0)
        if (int e = file->writeAt(bytes, 0, length)) {
            file->close();
            return PRItagError(e);
        }
    return PRIdocReadFile(request, std::move(file));
}
