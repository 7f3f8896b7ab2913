// print/documentspool: where a page's objects are. A page's object list is in the content store
// (memory), in the spool file (offset and length in its page row), or both. Pages that have been
// output move to the spool file while the store holds more than 10 pages or more than 1 MB packed;
// a page is written again only when its packed length changed. The spool file is a temporary file
// reached only through the document's file object: it is unlinked at once, so nothing is left
// behind however the document ends. A document read from a print file uses that file instead.
#include "core/file.h"
#include "print/document.h"
#include "print/documentcells.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

constexpr std::int64_t maxPackedBytes = 1048576;
constexpr std::size_t maxPagesInMemory = 10;
// A page block longer than this in a spool or print file is not read.
constexpr std::int32_t maxPageBytes = 64 * 1048576;

bool overLimits(PRIdocument& d)
{
    return d.content.size() > maxPagesInMemory || PRIdocContentSize(d) > maxPackedBytes;
}

void renumberContent(PRIdocument& d)
{
    for (std::size_t i = 0; i < d.content.size(); ++i)
        PRIdocSetPageContent(d, d.content[i].page, std::int32_t(i + 1));
}

int openSpool(PRIdocument& d)
{
    if (d.spool)
        return 0;
    auto file = std::make_unique<qfile>();
    if (int e = file->createTemp(false))
        return PRIdocTagNative(e);
    d.spool = std::move(file);
    return 0;
}

// Packs the page's list to the end of the spool file unless the same length is there already.
int spoolPage(PRIdocument& d, PRIcontentRow& row)
{
    const std::string bytes = PRIpackList(*row.objects);
    const auto length = std::int32_t(bytes.size());
    if (length == PRIdocSpoolLength(d, row.page))
        return 0;
    const std::int32_t offset = d.spool->size();
    if (offset < 0)
        return PRIdocTagNative(offset);
    if (int e = d.spool->writeAt(bytes.data(), offset, length))
        return PRIdocTagNative(e);
    PRIdocSetSpool(d, row.page, offset, length);
    return 0;
}

}  // namespace

std::int64_t PRIdocContentSize(PRIdocument& d)
{
    std::int64_t size = 0;
    for (PRIcontentRow& row : d.content)
        if (row.objects) {
            row.objects->unloadRow();
            size += row.objects->packedSize(false);
        }
    return size;
}


int PRIdocPageOut(PRIdocument& d)
{
    if (d.content.size() < 2 || !overLimits(d))
        return 0;
    if (int e = openSpool(d))
        return PRIdocSetError(d, e);
    // The last row stays: it is the page just made or just read back.
    for (std::size_t i = 0; i + 1 < d.content.size() && overLimits(d);) {
        PRIcontentRow& row = d.content[i];
        if (!(PRIdocPageFlags(d, row.page) & PRIpageOutput)) {
            ++i;
            continue;
        }
        if (int e = spoolPage(d, row))
            return PRIdocSetError(d, e);
        PRIdocSetPageContent(d, row.page, 0);
        PRIdocKeepSpareList(d, row.objects);
        d.content.erase(d.content.begin() + std::ptrdiff_t(i));
    }
    renumberContent(d);
    return 0;
}

int PRIdocPageIn(PRIdocument& d, std::int32_t page)
{
    const std::int32_t offset = PRIdocSpoolOffset(d, page), length = PRIdocSpoolLength(d, page);
    if (!d.spool || length <= 0 || length > maxPageBytes || offset < 0)
        return PRIdocSetError(d, PRIerrSpoolShort);
    const std::int32_t size = d.spool->size();
    if (size < 0 || offset > size || length > size - offset)
        return PRIdocSetError(d, PRIerrSpoolShort);
    std::string bytes(std::size_t(length), '\0');
    if (d.spool->readAt(bytes.data(), offset, length) != 0)
        return PRIdocSetError(d, PRIerrSpoolShort);
    int error = 0;
    std::unique_ptr<qlist> list =
        PRIunpackList(reinterpret_cast<const unsigned char*>(bytes.data()), length, error);
    if (!list)
        return PRIdocSetError(d, PRIerrSpoolShort);
    d.content.push_back(PRIcontentRow{page, std::move(list)});
    PRIdocSetPageContent(d, page, std::int32_t(d.content.size()));
    return PRIdocPageOut(d);
}

void PRIdocDropPage(PRIdocument& d, std::int32_t page)
{
    const std::int32_t row = PRIdocPageContent(d, page);
    if (row < 1 || row > std::int32_t(d.content.size()))
        return;
    PRIdocKeepSpareList(d, d.content[std::size_t(row - 1)].objects);
    d.content.erase(d.content.begin() + (row - 1));
    PRIdocSetPageContent(d, page, 0);
    renumberContent(d);
}

qlist* PRIdocObjectList(PRIdocument& d, std::int32_t page, int& error)
{
    error = 0;
    if (page < 1 || page > PRIdocPageCount(&d)) {
        error = PRIerrNoPage;
        return nullptr;
    }
    std::int32_t row = PRIdocPageContent(d, page);
    if (row == 0 && PRIdocSpoolLength(d, page) > 0) {
        if ((error = PRIdocPageIn(d, page)) != 0)
            return nullptr;
        row = PRIdocPageContent(d, page);
    }
    if (row < 1 || row > std::int32_t(d.content.size())) {
        std::unique_ptr<qlist> list = PRInewObjectListFor(d);
        if (!list) {
            error = PRIdocSetError(d, PRIerrNoMemory);
            return nullptr;
        }
        d.content.push_back(PRIcontentRow{page, std::move(list)});
        PRIdocSetPageContent(d, page, std::int32_t(d.content.size()));
        // The new page counts against the limits at once; it stays itself (the last row).
        if ((error = PRIdocPageOut(d)) != 0)
            return nullptr;
        row = PRIdocPageContent(d, page);
    }
    qlist* list = d.content[std::size_t(row - 1)].objects.get();
    if (!list)
        error = PRIdocSetError(d, PRIerrBadData);
    return list;
}
