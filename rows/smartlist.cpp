// The partner of a smart list: its rows, the map of its front list, row statuses, commit and
// undo, and filters. See smartlist.h.
#include "rows/smartlist.h"

#include <cstring>
#include <memory>

#include "core/errnums.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "rows/errnums.h"
#include "rows/recdef.h"
#include "values/services.h"

namespace {

constexpr const char* moduleTag = "DMSMART";

// The status list's columns: the original image, then the kept integers and texts.
recdef* statusDefinition()
{
    // The column types here have to agree with the rest of the class: column 1 takes the saved row
    // image, and getStatusValue answers an empty integer for columns 2 and 4 and an empty text for
    // 3 and 5.
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        ERRoutOfMemory(moduleTag, __LINE__);
    RECDEFsetColumnType(*def, 1, fftdesc{fftBinary, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 3, fftdesc{fftChar, 0, 0});
    RECDEFsetColumnType(*def, 4, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 5, fftdesc{fftChar, 0, 0});
    return def;
}

}  // namespace

// ---- making and unmaking ----------------------------------------------------------------------------

smartlist::smartlist(qlist& front) : qlist(LSTstandard), front_(&front)
{
    // The new partner takes over the rows, and the front list keeps only a map from visible row
    // numbers to partner rows. The loaded row is let go first, since the row storage is about to
    // change hands.
    front.unloadRow();
    if (front.definition())
        setRecordDefinition(front.definition(), false, true);
    count_ = front.count_;
    cur_ = front.cur_;
    kind_ = front.kind_;
    rowLen_ = front.rowLen_;
    outOfOrder_ = front.outOfOrder_;
    used_ = front.used_;
    // The offsets are copied, not swapped, because the front list's own offset table stays with it
    // and becomes the map. The row bytes have one holder only, so they are swapped.
    if (!rowOffsets_.copyFrom(front.rowOffsets_))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::swap(rowData_, front.rowData_);
    if (kind_ == LSTfixedLayout && rowLen_ != 0)
        computeFixedLayout(1);
    // The followers move over before makeStatusList runs. In the other order this assignment would
    // overwrite the chain that already holds the status list. Each moved follower must also name
    // the partner as its root.
    followers_ = front.followers_;
    front.followers_ = nullptr;
    for (qfollower* f = followers_; f; f = f->next_)
        f->root_ = this;
    makeStatusList();
    front.kind_ = LSTsmart;
    front.partner_ = this;
    // From here the front list holds no row bytes. Its count_ stays and now means the number of
    // visible rows, which at this moment equals the partner's count.
    front.rowLen_ = 0;
    front.used_ = 0;
    front.rowData_.setSize(0);
    if (!growMap(count_ + 10))
        ERRoutOfMemory(moduleTag, __LINE__);
    // No row is hidden yet, so each visible row maps to the partner row of the same number. Entry
    // 0 is filled too, as row 0 stands for itself.
    for (std::int32_t i = 0; i <= count_; ++i)
        map()[i] = i;
}

void smartlist::makeStatusList()
{
    // The status list is a follower of the partner, so it gains and loses rows along with it.
    // statusFlags and setStatusFlags depend on this: both report an error as soon as the two row
    // counts differ.
    status_ = new qfollower(LSTstandard);
    status_->setRecordDefinition(statusDefinition(), true, false);
    addFollower(*status_);
}

smartlist::~smartlist()
{
    // The saved objects are ended while the status list still exists, because the old row images
    // are kept there. Only then is the status list unhooked and deleted; this class owns it.
    if (status_)
        endAllSavedObjects();
    dropReplaced();
    if (status_) {
        removeFollower(*status_);
        delete status_;
        status_ = nullptr;
    }
    // The front list is unlinked only if it still points here. After unsmart, or once it has been
    // given another partner, its pointer must be left alone.
    if (front_ && front_->partner_ == this)
        front_->partner_ = nullptr;
}

smartlist* smartlist::copyOf(qlist& front, smartlist& source)
{
    // The source's loaded row is let go before its rows are copied. The copy then gets its own
    // status list, replaced list and filters, so the two smart lists share no state afterwards.
    source.front_->unloadRow();
    auto* p = new smartlist;
    p->front_ = &front;
    p->copyFrom(source);
    p->setMaxRows(LSTmaxRows);
    if (source.status_) {
        p->makeStatusList();
        p->status_->copyFrom(*source.status_);
        p->removeFollower(*p->status_);
        p->addFollower(*p->status_);
    }
    // The copy's saved contents hold copies of the objects, which go as the source's do.
    if (source.replaced_) {
        p->makeReplacedList();
        p->replaced_->copyFrom(*source.replaced_);
        p->removeFollower(*p->replaced_);
        p->addFollower(*p->replaced_);
    }
    p->filters_ = source.filters_;
    front.partner_ = p;
    front.kind_ = LSTsmart;
    front.rowLen_ = 0;
    front.used_ = 0;
    front.rowData_.setSize(0);
    // The map is not copied but worked out again from the copied status flags. This has to come
    // last, as it needs the partner's rows, the statuses and the front pointer in place.
    if (p->rebuildMap(false) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    return p;
}

void smartlist::unsmart()
{
    qlist& f = *front_;
    f.unloadRow();
    unloadRow();
    if (status_) {
        // Every hidden row is removed for good here, whether it was deleted, filtered out or
        // hidden by status. The loop runs downwards so that a removal does not renumber rows still
        // to be visited, and the status list must live until it ends because isVisible reads it.
        for (std::int32_t p = count_; p >= 1; --p)
            if (!isVisible(p))
                removePartnerRow(p);
        // The saved old contents go with the status list.
        endAllSavedObjects();
        dropReplaced();
        removeFollower(*status_);
        delete status_;
        status_ = nullptr;
    }
    // The current row can keep its visible number, because with the hidden rows gone visible and
    // partner numbers agree. With partner rows 1 to 5, row 2 hidden and visible row 3 current
    // (partner row 4), that row is number 3 after the removal.
    const std::int32_t visibleCur = f.cur_;
    f.count_ = count_;
    f.kind_ = kind_;
    f.rowLen_ = rowLen_;
    f.outOfOrder_ = outOfOrder_;
    f.used_ = used_;
    // The front list gets the real row offsets back, and the map it held lands in this object,
    // where it is thrown away below together with the emptied row data.
    std::swap(f.rowOffsets_, rowOffsets_);
    std::swap(f.rowData_, rowData_);
    // The remaining followers return to the front list with their root set to it. The status list
    // was unhooked earlier, so it is not handed over.
    f.followers_ = followers_;
    followers_ = nullptr;
    for (qfollower* x = f.followers_; x; x = x->next_)
        x->root_ = &f;
    if (f.kind_ == LSTfixedLayout && f.rowLen_ != 0)
        f.computeFixedLayout(1);
    f.cur_ = visibleCur > f.count_ ? f.count_ : visibleCur;
    // The link is cut, but this object is not deleted here. It stays behind empty, and its
    // destructor then leaves the front list alone.
    f.partner_ = nullptr;
    count_ = cur_ = 0;
    rowLen_ = used_ = 0;
    rowOffsets_.setSize(0);
    rowData_.setSize(0);
    f.notifyChange(LSTchangeRows);
}

// ---- the map -------------------------------------------------------------------------------------------

bool smartlist::growMap(std::int32_t entries)
{
    // Sizes are worked out in 64 bits so that a large entry count cannot overflow. Entry 0 needs a
    // place too, hence the 4 extra bytes in the test. Growing leaves some slack: for 100 entries
    // 404 bytes are needed and 440 are set, so the map can reach 109 entries before it must grow
    // again.
    const std::int64_t want = static_cast<std::int64_t>(entries) * 4 + 40;
    if (front_->rowOffsets_.size() >= static_cast<std::int64_t>(entries) * 4 + 4)
        return true;
    return want <= 0x7ffffff0 && front_->rowOffsets_.setSize(static_cast<std::int32_t>(want));
}

std::int32_t smartlist::mapRow(std::int32_t visible) const
{
    // Numbers below 1 pass through unchanged, and a number past the last visible row gives one
    // past the last partner row. Callers can therefore catch both with one range check: with 3
    // visible and 5 partner rows, row 4 maps to 6.
    if (visible < 1)
        return visible;
    if (visible > front_->count_)
        return count_ + 1;
    return map()[visible];
}

std::int32_t smartlist::findVisible(std::int32_t partnerRow, bool insertPosition) const
{
    // This is a binary search, which works because the map is strictly ascending: rebuildMap fills
    // it in partner order, and hideRow and showRow keep that order.
    const std::int32_t* m = map();
    std::int32_t lo = 1, hi = front_->count_;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (m[mid] == partnerRow)
            return mid;
        if (m[mid] < partnerRow)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // When the row is not in the map, lo is the place where it would go. With the map 1, 3, 6 and
    // partner row 4, the search ends with lo at 3, just before the entry 6.
    return insertPosition ? lo : 0;
}

int smartlist::rebuildMap(bool notify)
{
    // The map is derived entirely from the hidden flags, so code that changes flags or rows in
    // bulk can leave it out of date and call this once at the end. A failure to grow returns
    // before the old map or the visible count is touched.
    front_->unloadRow();
    if (!growMap(count_))
        return LSTerrMapFull;
    std::int32_t* m = map();
    m[0] = 0;
    std::int32_t n = 0;
    for (std::int32_t p = 1; p <= count_; ++p)
        if (isVisible(p))
            m[++n] = p;
    front_->count_ = n;
    // The current line keeps its number, not its row, and is only pulled back when it would lie
    // past the last visible row.
    if (front_->cur_ > n)
        front_->cur_ = n;
    if (notify)
        front_->notifyChange(LSTchangeRows);
    return 0;
}

std::int32_t smartlist::hiddenCount() const
{
    std::int32_t n = 0;
    for (std::int32_t p = 1; p <= count_; ++p)
        if (!isVisible(p))
            ++n;
    return n;
}

// ---- statuses --------------------------------------------------------------------------------------------

int smartlist::statusFlags(std::int32_t partnerRow) const
{
    // A row number out of range reads as no flags at all. Some callers rely on this and ask for
    // the flags before they check the range themselves.
    if (partnerRow < 1 || partnerRow > count_)
        return 0;
    if (!status_ || status_->rowCount() != count_)
        ERRreport(moduleTag, __LINE__, true, LSTerrLostStatus);
    return status_->getRowFlags(partnerRow);
}

void smartlist::setStatusFlags(std::int32_t partnerRow, int flags)
{
    if (partnerRow < 1 || partnerRow > count_)
        return;
    if (!status_ || status_->rowCount() != count_)
        ERRreport(moduleTag, __LINE__, true, LSTerrLostStatus);
    status_->setRowFlags(partnerRow, flags);
}

bool smartlist::isVisible(std::int32_t partnerRow) const
{
    return partnerRow >= 1 && partnerRow <= count_ && (statusFlags(partnerRow) & LSTstatusHidden) == 0;
}

int smartlist::rowStatus(std::int32_t visible, std::int32_t partnerRow) const
{
    // A row can carry several flags, and the first match wins: deleted, then inserted, then
    // changed. A row that was inserted and later edited is therefore reported as inserted.
    const int f = statusFlags(partnerRow ? partnerRow : mapRow(visible));
    if (f & LSTstatusDeleted)
        return LSTrowDeleted;
    if (f & LSTstatusInserted)
        return LSTrowInserted;
    if (f & LSTstatusChanged)
        return LSTrowChanged;
    return LSTrowNormal;
}

void smartlist::saveOriginal(std::int32_t partnerRow)
{
    // The whole packed row goes into column 1 of the status list. Callers must do this before they
    // write to the row, or the saved image would already hold the new contents.
    unloadRow();
    std::int32_t length = 0;
    const unsigned char* image = rowImage(partnerRow, length);
    fldvalbuf v;
    if (image)
        v.setData(fftBinary, const_cast<unsigned char*>(image), length, 0);
    else
        v.setEmpty(fftBinary, 0);
    status_->putColVal(partnerRow, 1, v);
    status_->unloadRow();
}

void smartlist::emptyOriginal(std::int32_t partnerRow)
{
    fldvalbuf v;
    v.setEmpty(fftBinary, 0);
    status_->putColVal(partnerRow, 1, v);
    status_->unloadRow();
}

bool smartlist::putImage(qlist& list, std::int32_t n, const unsigned char* data, std::int32_t length)
{
    if (!data || length < 3)
        return false;
    // All rows of a fixed kind have the same length, so the image must match it exactly and is
    // copied in place. For other kinds the length the image states about itself must equal the
    // number of bytes given; the row is then resized to take it. A refused image leaves the row
    // untouched.
    if (list.isFixedKind()) {
        if (length != list.rowLen_)
            return false;
        std::memcpy(list.rowPtr(n), data, static_cast<std::size_t>(length));
    } else {
        if (imageLengthAt(data) != length)
            return false;
        list.resizeImage(n, length, data);
    }
    return true;
}

// The saved image goes back into the row; the row keeps its present selection.
void smartlist::restoreOriginal(std::int32_t partnerRow)
{
    fldvalbuf v;
    status_->getColVal(partnerRow, 1, fftBinary, 0, v);
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    if (!data || length < 3)
        return;
    unloadRow();
    // The image carries the flags the row had when it was saved. The present ones are read before
    // the image is written and set again afterwards, so undoing a change does not alter what is
    // selected.
    const int flags = getRowFlags(partnerRow);
    if (putImage(*this, partnerRow, data, length))
        setRowFlags(partnerRow, flags);
}

void smartlist::savedImage(std::int32_t partnerRow, std::string& out)
{
    fldvalbuf v;
    status_->getColVal(partnerRow, 1, fftBinary, 0, v);
    status_->unloadRow();
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    out.assign(data && length > 0 ? reinterpret_cast<const char*>(data) : "", data && length > 0 ? std::size_t(length) : 0);
}

void smartlist::remapOriginals(int count, const std::int16_t* columns)
{
    unloadRow();
    // The saved images go through a work list of the old columns, reshaped as the rows are.
    std::vector<std::int32_t> changed;
    // Saved and replaced objects are dealt with for every row, but only rows marked changed have
    // an image to convert. This has to run while definition() still describes the old columns, as
    // the saved images are read with it.
    for (std::int32_t p = 1; p <= count_; ++p) {
        endDroppedSavedObjects(p, count, columns);
        remapReplaced(p, count, columns);
        if (statusFlags(p) & LSTstatusChanged)
            changed.push_back(p);
    }
    if (changed.empty())
        return;
    qlist work(kind_);
    work.workList_ = 1;
    if (work.setRecordDefinition(definition(), false, true) != 0 ||
        work.grow(static_cast<std::int32_t>(changed.size()), -1) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    // Indexed by work row, so it counts from 1. An image that putImage refuses leaves its work row
    // unfilled, and the stored bytes of that row are then not overwritten with a blank row below.
    std::vector<bool> filled(changed.size() + 1, false);
    std::string image;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        savedImage(changed[i], image);
        filled[i + 1] = putImage(work, static_cast<std::int32_t>(i + 1),
                                 reinterpret_cast<const unsigned char*>(image.data()),
                                 static_cast<std::int32_t>(image.size()));
    }
    // All the images are converted in one go by the same reshaping that list rows go through, so
    // an image put back later by restoreOriginal fits the new columns.
    if (work.reshapeColumns(count, columns) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (!filled[i + 1])
            continue;
        std::int32_t length = 0;
        const unsigned char* bytes = work.rowImage(static_cast<std::int32_t>(i + 1), length);
        fldvalbuf v;
        if (bytes)
            v.setData(fftBinary, const_cast<unsigned char*>(bytes), length, 0);
        else
            v.setEmpty(fftBinary, 0);
        status_->putColVal(changed[i], 1, v);
        status_->unloadRow();
    }
}

void smartlist::setChanged(std::int32_t visible, std::int32_t partnerRow, bool force)
{
    const std::int32_t p = partnerRow ? partnerRow : mapRow(visible);
    if (p < 1 || p > count_)
        return;
    const int f = statusFlags(p);
    // Only the first change saves an image. Later edits keep it, so an undo goes back to the
    // contents before the first edit and not merely before the last one. With force the present
    // contents become the new saved image.
    if ((f & LSTstatusChanged) && !force)
        return;
    // The image is taken before the flag is set and, since callers come here before they write,
    // before the row changes.
    saveOriginal(p);
    setStatusFlags(p, f | LSTstatusChanged);
}

void smartlist::clearChanged(std::int32_t visible, std::int32_t partnerRow)
{
    const std::int32_t p = partnerRow ? partnerRow : mapRow(visible);
    const int f = statusFlags(p);
    if (!(f & LSTstatusChanged))
        return;
    setStatusFlags(p, f & ~LSTstatusChanged);
    setReplaced(p, 0, false);
    emptyOriginal(p);
}

void smartlist::hideRow(std::int32_t visible, std::int32_t partnerRow, int level, bool updateMap)
{
    const std::int32_t p = partnerRow ? partnerRow : mapRow(visible);
    if (p < 1 || p > count_)
        return;
    const int f = statusFlags(p);
    // The level bits are cleared before the new level is put in, so levels do not mix. A row that
    // is already hidden only gets the new level, and the map is left alone.
    setStatusFlags(p, (f & ~LSTstatusLevel) | LSTstatusHidden | (level & LSTstatusLevel));
    if (!(f & LSTstatusHidden) && updateMap) {
        front_->unloadRow();
        const std::int32_t v = visible ? visible : findVisible(p, false);
        if (v >= 1) {
            std::int32_t* m = map();
            std::memmove(m + v, m + v + 1, static_cast<std::size_t>(front_->count_ - v) * 4);
            --front_->count_;
            if (front_->cur_ >= v && front_->cur_ > 0)
                --front_->cur_;
        }
    }
    front_->notifyChange(LSTchangeRows);
}

bool smartlist::hideRowAtLevel(std::int32_t visible, std::int32_t partnerRow, int level)
{
    const std::int32_t p = partnerRow ? partnerRow : mapRow(visible);
    const int f = statusFlags(p);
    // A row that is already hidden keeps the level that hid it first, and false keeps it out of
    // the caller's count. The map is not updated, so a caller can walk the visible rows by number
    // while hiding them, but must call rebuildMap afterwards.
    if (p < 1 || p > count_ || (f & LSTstatusHidden))
        return false;
    setStatusFlags(p, (f & ~LSTstatusLevel) | LSTstatusHidden | (level & LSTstatusLevel));
    return true;
}

void smartlist::showRow(std::int32_t partnerRow, bool updateMap)
{
    if (partnerRow < 1 || partnerRow > count_)
        return;
    const int f = statusFlags(partnerRow);
    setStatusFlags(partnerRow, f & ~(LSTstatusHidden | LSTstatusLevel));
    if ((f & LSTstatusHidden) && updateMap) {
        front_->unloadRow();
        if (!growMap(front_->count_ + 1))
            ERRoutOfMemory(moduleTag, __LINE__);
        // The entry goes where ascending order is kept. With the map 1, 3, 6, showing partner row
        // 4 shifts 6 up and gives 1, 3, 4, 6. The map was grown beforehand, as the shift writes
        // one entry past the old end.
        const std::int32_t at = findVisible(partnerRow, true);
        std::int32_t* m = map();
        std::memmove(m + at + 1, m + at, static_cast<std::size_t>(front_->count_ - at + 1) * 4);
        m[at] = partnerRow;
        ++front_->count_;
        if (front_->cur_ >= at)
            ++front_->cur_;
    }
    front_->notifyChange(LSTchangeRows);
}

// ---- rows ------------------------------------------------------------------------------------------------

int smartlist::insertRows(std::int32_t visibleCount, std::int32_t before)
{
    if (visibleCount < 1)
        visibleCount = 0;
    // visibleCount is the number of visible rows wanted in the end, not the number to add. With 5
    // partner rows of which 2 are hidden, asking for 4 visible rows gives a total of 6, so one row
    // is added. A total that is already reached changes nothing.
    const std::int32_t hidden = hiddenCount();
    const std::int64_t total = static_cast<std::int64_t>(visibleCount) + hidden;
    if (total <= count_)
        return 0;
    if (total > LSTmaxRows)
        return LSTerrFull;
    front_->unloadRow();
    if (!growMap(static_cast<std::int32_t>(total)))
        return LSTerrMapFull;
    // The visible position is turned into a partner row before anything grows. A position outside
    // the visible rows gives -1, and the new rows are then taken to start after the old last row.
    std::int32_t at = before >= 1 && before <= front_->count_ ? mapRow(before) : -1;
    const std::int32_t old = count_;
    const std::int32_t added = static_cast<std::int32_t>(total) - old;
    if (int e = grow(static_cast<std::int32_t>(total), at))
        return e;
    const std::int32_t first = at >= 1 ? at : old + 1;
    // The status list has grown with the partner, so the new rows already have status rows. They
    // are marked inserted before the map is rebuilt.
    for (std::int32_t p = first; p < first + added; ++p)
        setStatusFlags(p, LSTstatusInserted);
    // The row limit is the front list's own. A limit of zero or more is raised when the request
    // exceeds it; a negative one stays as it is.
    if (front_->max_ >= 0 && front_->max_ < visibleCount)
        front_->max_ = visibleCount;
    return rebuildMap(true);
}

void smartlist::deleteRow(std::int32_t visible, std::int32_t partnerRow, bool physically)
{
    const std::int32_t p = partnerRow ? partnerRow : mapRow(visible);
    if (p < 1 || p > count_)
        return;
    if (physically) {
        removePartnerRow(p);
        if (rebuildMap(true) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
        return;
    }
    // An ordinary delete keeps the row in the partner, marked and hidden, so that it can be
    // undone. It is hidden at level 0, which no filter uses, so removing or reapplying filters
    // does not bring it back.
    setStatusFlags(p, statusFlags(p) | LSTstatusDeleted);
    hideRow(visible, p, 0, true);
}

void smartlist::removePartnerRow(std::int32_t partnerRow)
{
    front_->unloadRow();
    // The saved objects are ended while the row number still names this row; after the deletion
    // its status row is gone as well. The map is not touched: deleteRow rebuilds it, and unsmart
    // discards it.
    endSavedObjects(partnerRow);
    qlist::deleteRow(partnerRow);
}

void smartlist::shrinkFor(std::int32_t visibleCount)
{
    // Rows go from the end backwards. Each deletion takes the last entry off the map, so the
    // numbers of the rows still to be visited stay right.
    for (std::int32_t v = front_->count_; v > visibleCount && v >= 1; --v)
        deleteRow(v, 0, false);
}

void smartlist::loadFrontRow(std::int32_t visible, bool forUpdate)
{
    qlist& f = *front_;
    const std::int32_t p = mapRow(visible);
    // The partner's own loaded row is let go before the length and offset are taken, so that they
    // describe the row data as it is when the front buffer starts to read it.
    unloadRow();
    if (p < 1 || p > count_ || rowLen_ == 0) {
        f.loaded_row_ = -1;
        f.forUpdate_ = 0;
        f.clearRowSource();
        return;
    }
    const std::int32_t length = imageLength(p);
    const std::int32_t offset = static_cast<std::int32_t>(rowPtr(p) - rowData_.data());
    if (forUpdate)
        f.reserveRow(length);
    // The front list has no bytes of its own, so its buffer is pointed at the partner's row data
    // by handle and offset. For an update, room for the row is reserved first.
    f.setRowSource(&rowData_, offset, length, forUpdate);
    if (kind_ == LSTfixed)
        f.trimToEnd();
    f.loaded_row_ = visible;
    f.forUpdate_ = forUpdate ? 1 : 0;
    f.crb::clearChanged(0);
}

bool smartlist::storeFrontRow(std::int32_t visible)
{
    qlist& f = *front_;
    const std::int32_t p = mapRow(visible);
    if (p < 1 || p > count_)
        return true;
    // The old image is saved before the first cell is written. The front buffer's values are then
    // written cell by cell into the partner row.
    setChanged(visible, p, false);
    loadRow(p, true);
    bool stored = true;
    // Only columns that both lists have are written. A cell that fails does not stop the others,
    // so false means that at least one was not stored, not that the row is unchanged.
    for (int c = 1; c <= f.colCnt() && c <= colCnt(); ++c) {
        fldval* v = f.getFieldVal(c, false);
        if (v && writeCell(c, *v, true, false) != 0)
            stored = false;
    }
    unloadRow();
    return stored;
}

const unsigned char* smartlist::frontRowImage(std::int32_t visible, std::int32_t& length) const
{
    length = 0;
    if (visible < 0 || visible > front_->count_)
        return nullptr;
    return rowImage(visible == 0 ? 0 : map()[visible], length);
}

const unsigned char* qlist::partnerImage(std::int32_t n, std::int32_t& length) const
{
    return partner_->frontRowImage(n, length);
}

int smartlist::blankFor(std::int32_t visible)
{
    if (visible < 0 || visible > front_->count_ || rowLen_ == 0)
        return 1;
    front_->unloadRow();
    const std::int32_t p = visible == 0 ? 0 : mapRow(visible);
    // Row 0 has no status row, so nothing is saved for it. For any other row the old image is kept
    // first, which lets the blanking be undone.
    if (p >= 1)
        setChanged(visible, p, false);
    int e = blankRow(p);
    front_->notifyChange(LSTchangeRows);
    return e;
}

int smartlist::copyRowFor(std::int32_t visible, qlist& from, std::int32_t fromRow)
{
    if (visible < 0 || visible > front_->count_)
        return 1;
    front_->unloadRow();
    const std::int32_t p = visible == 0 ? 0 : mapRow(visible);
    if (p >= 1)
        setChanged(visible, p, false);
    // When a row is copied within the same smart list, the source has to be the partner, which
    // holds the bytes, and the source number goes through the map as well. With the map 1, 3, 6,
    // copying visible row 2 to 3 becomes a copy of partner row 3 to 6.
    int e = copyRow(p, &from == front_ ? *this : from, &from == front_ ? mapRow(fromRow) : fromRow);
    front_->notifyChange(LSTchangeRows);
    return e;
}

int smartlist::frontRowFlags(std::int32_t visible) const
{
    if (visible < 0 || visible > front_->count_)
        return 0;
    // These are the flags of the row itself, kept in the partner's row, and not the status flags,
    // which live in the status list.
    return getRowFlags(visible == 0 ? 0 : map()[visible]);
}

int smartlist::setFrontRowFlags(std::int32_t visible, int flags)
{
    if (visible < 0 || visible > front_->count_)
        return 1;
    return setRowFlags(visible == 0 ? 0 : map()[visible], flags);
}

bool smartlist::frontRowEmpty(std::int32_t visible) const
{
    if (visible < 1 || visible > front_->count_)
        return true;
    return isRowEmpty(map()[visible]);
}

void smartlist::rowValue(bool old, std::int32_t visible, std::int32_t partnerRow, int column, fldval& out)
{
    const std::int32_t p = partnerRow ? partnerRow : mapRow(visible);
    if (p < 1 || p > count_ || column < 1 || column > front_->colCnt()) {
        out.setEmpty(fftChar, 0);
        return;
    }
    // Only a changed row has a saved image. For any other row the present contents are also the
    // old ones, so the request falls through to the ordinary read below.
    if (old && (statusFlags(p) & LSTstatusChanged)) {
        fldvalbuf saved;
        status_->getColVal(p, 1, fftBinary, 0, saved);
        unsigned char* data = nullptr;
        std::int32_t length = 0;
        saved.getRaw(data, length);
        int error = 0;
        crb work(definition(), false, true, error);
        if (error != 0)
            ERRreport(moduleTag, __LINE__, true, error);
        work.setRowBytes(data, length);
        work.putFieldVal(column, 127, 0, out, true);
        // The value may still point into the work buffer, which ends with this block. It is given
        // its own copy so that the caller can keep it.
        if (out.storage() > fvsInline && !out.owns())
            out.makeOwnCopy();
        // An object read from the old contents is a reading of it, as one read from a row is:
        // letting it go ends nothing.
        FVALobjectOps* ops = FVALobjectOpsGet();
        if (ops && ops->keep && out.storage() == fvsObject)
            ops->keep(out.getObject(false));
        return;
    }
    // A hidden row has no visible number and can only be read from the partner; a visible one is
    // read through the front list.
    const std::int32_t v = findVisible(p, false);
    if (v >= 1)
        front_->getColVal(v, column, 127, 0, out);
    else
        getColVal(p, column, 127, 0, out);
}

void smartlist::getStatusValue(std::int32_t partnerRow, int column, fldval& out)
{
    // Column 1, the saved image, is not given out. An invalid request gets an empty value of the
    // type that the column has in the status list.
    if (partnerRow < 1 || partnerRow > count_ || column < 2 || column > 5) {
        out.setEmpty(column == 2 || column == 4 ? fftInteger : fftChar, 0);
        return;
    }
    status_->getColVal(partnerRow, column, 127, 0, out);
}

int smartlist::setStatusValue(std::int32_t partnerRow, int column, fldval& v)
{
    if (partnerRow < 1 || partnerRow > count_ || column < 2 || column > 5)
        return 1;
    const int e = status_->putColVal(partnerRow, column, v);
    status_->unloadRow();
    return e;
}

// ---- commit and undo -----------------------------------------------------------------------------------------

void smartlist::applyStatusChange(int method, bool& changed, std::int32_t row)
{
    if (method == LSTcommitAll || method == LSTundoAll) {
        const int first = method == LSTcommitAll ? LSTcommitDeletes : LSTundoDeletes;
        // A row removed by an earlier step is gone: the later steps then visit every row.
        for (int m = first; m < first + 3; ++m) {
            const std::int32_t before = count_;
            applyStatusChange(m, changed, row);
            if (count_ != before)
                row = 0;
        }
        return;
    }
    // changed is only set here, never cleared, so the caller has to start it as false. The map is
    // not rebuilt either, although rows may go or become visible again; rebuildMap has to follow
    // before visible numbers are used.
    front_->unloadRow();
    // Row 0 or less means all rows. A row past the end sets last to 0, so the loop does not run at
    // all.
    const std::int32_t last = row >= 1 ? (row <= count_ ? row : 0) : count_;
    const std::int32_t first = row >= 1 ? row : 1;
    // The loop runs downwards because a removal renumbers only the rows after it, and those have
    // been visited.
    for (std::int32_t p = last; p >= first && p >= 1; --p) {
        const int f = statusFlags(p);
        int next = f;
        switch (method) {
        case LSTcommitDeletes:
            if (f & LSTstatusDeleted) {
                removePartnerRow(p);
                changed = true;
            }
            // After a removal p names a different row, so the flag update at the end of the loop
            // must be skipped.
            continue;
        case LSTundoInserts:
            if (f & LSTstatusInserted) {
                removePartnerRow(p);
                changed = true;
            }
            continue;
        case LSTcommitInserts:
            // Only the inserted rows: a changed row that was read keeps its change to be saved.
            if (!(f & LSTstatusInserted))
                continue;
            // An inserted row may have been edited as well. Falling through drops its saved image
            // along with the flag, so a row marked both inserted and changed ends up normal.
            next &= ~LSTstatusInserted;
            [[fallthrough]];
        case LSTcommitChanges:
            if (next & LSTstatusChanged) {
                endSavedObjects(p);
                emptyOriginal(p);
                next &= ~LSTstatusChanged;
            }
            break;
        case LSTundoChanges:
            if (next & LSTstatusChanged) {
                endReplacingObjects(p);
                // restoreOriginal reads the saved image from the status list, so the image may be
                // emptied only after it has been put back.
                restoreOriginal(p);
                emptyOriginal(p);
                next &= ~LSTstatusChanged;
            }
            break;
        case LSTundoDeletes:
            if (f & LSTstatusDeleted) {
                next &= ~LSTstatusDeleted;
                // Bringing back a deleted row also makes it visible and clears its level.
                if (f & LSTstatusHidden)
                    next &= ~(LSTstatusHidden | LSTstatusLevel);
            }
            break;
        default: return;
        }
        if (next != f) {
            setStatusFlags(p, next);
            changed = true;
        }
    }
    if (changed)
        front_->notifyChange(LSTchangeRows);
}

int smartlist::selectByStatus(int mask)
{
    for (std::int32_t p = 1; p <= count_; ++p) {
        const int f = statusFlags(p);
        // The reported status is tested, so the mask sees one status for each row: an inserted row
        // that was also edited matches the inserted bit but not the changed one.
        const std::int32_t s = rowStatus(0, p);
        const bool hidden = (f & LSTstatusHidden) != 0;
        // Matching rows are shown whatever had hidden them, even a filter or a deletion; a deleted
        // row keeps its deleted mark. The others are hidden at level 0, so removing filters later
        // does not show them.
        if ((s & mask) != 0 && hidden)
            setStatusFlags(p, f & ~(LSTstatusHidden | LSTstatusLevel));
        else if ((s & mask) == 0 && !hidden)
            setStatusFlags(p, (f & ~LSTstatusLevel) | LSTstatusHidden);
    }
    return rebuildMap(true);
}

// ---- filters --------------------------------------------------------------------------------------------------

int smartlist::addFilter(LSTfilter filter)
{
    // The answer is the level of the new filter, counted from 1. 0 means that the limit is reached
    // and nothing was added.
    if (filterCount() >= LSTmaxFilters)
        return 0;
    filters_.push_back(std::move(filter));
    return filterCount();
}

void smartlist::removeFilter(int level)
{
    if (level >= 1 && level <= filterCount())
        filters_.erase(filters_.begin() + (level - 1));
}

const LSTfilter* smartlist::getFilter(int level) const
{
    return level >= 1 && level <= filterCount() ? &filters_[static_cast<std::size_t>(level - 1)] : nullptr;
}

int smartlist::applyFilter(int level, const qlist::rowTest& test, std::int32_t& hidden)
{
    hidden = 0;
    const LSTfilter* filter = getFilter(level);
    if (!filter || filter->tokens.empty() || !test)
        return 1;
    qlist& f = *front_;
    // The test runs with the tested row as the front list's current line, so the line is saved
    // here and put back after the loop, also when the test stops early.
    const std::int32_t saved = f.cur_;
    int result = 0;
    for (std::int32_t v = 1; v <= f.count_; ++v) {
        f.cur_ = v;
        const int answer = test(f, v);
        // An answer of 1 hides the row and 0 keeps it; anything else ends the loop and is
        // returned. A result of 1 can therefore only mean that there was no usable filter or test.
        if (answer == 1) {
            if (hideRowAtLevel(v, 0, level))
                ++hidden;
        } else if (answer != 0) {
            result = answer;
            break;
        }
    }
    f.cur_ = saved;
    // The map stayed as it was during the loop, which kept the visible numbers valid. It is
    // rebuilt even after an early stop, because some rows may already be hidden.
    if (int e = rebuildMap(true))
        ERRreport(moduleTag, __LINE__, true, e);
    return result;
}

std::int32_t smartlist::removeFiltersAbove(int level)
{
    if (level < 0 || level >= filterCount())
        return -1;
    std::int32_t shown = 0;
    for (std::int32_t p = 1; p <= count_; ++p) {
        const int f = statusFlags(p);
        // With three filters and level 1, rows hidden at levels 2 and 3 come back. Rows at level
        // 0, such as deleted ones, do not pass this test and stay hidden.
        if ((f & LSTstatusHidden) && (f & LSTstatusLevel) > level) {
            setStatusFlags(p, f & ~(LSTstatusHidden | LSTstatusLevel));
            ++shown;
        }
    }
    filters_.resize(static_cast<std::size_t>(level));
    if (int e = rebuildMap(true))
        ERRreport(moduleTag, __LINE__, true, e);
    return shown;
}

std::int32_t smartlist::reapplyFilters(const std::function<qlist::rowTest(const LSTfilter&)>& testFor)
{
    for (std::int32_t p = 1; p <= count_; ++p) {
        const int f = statusFlags(p);
        // Only rows hidden by a filter are shown again; level 0 marks a deletion or a selection by
        // status, and those stay.
        if ((f & LSTstatusHidden) && (f & LSTstatusLevel) != 0)
            setStatusFlags(p, f & ~(LSTstatusHidden | LSTstatusLevel));
    }
    if (int e = rebuildMap(true))
        ERRreport(moduleTag, __LINE__, true, e);
    std::int32_t total = 0;
    // The filters run in level order, each on the rows the earlier ones left visible, so a row
    // gets the level of the first filter that hides it.
    for (int level = 1; level <= filterCount(); ++level) {
        std::int32_t hidden = 0;
        const int e =
            applyFilter(level, testFor ? testFor(filters_[static_cast<std::size_t>(level - 1)]) : nullptr, hidden);
        total += hidden;
        // 1 means that the filter has no tokens or no test, and it is passed over. Other errors
        // come back with their sign turned, which sets a positive error apart from a count of
        // hidden rows.
        if (e != 0 && e != 1)
            return -e;
    }
    return total;
}

int qlist::setStatusWhereFalse(const rowTest& test, int level, std::int32_t& count)
{
    count = 0;
    if (!partner_)
        return 1;
    const std::int32_t saved = cur_;
    int result = 0;
    for (std::int32_t v = 1; v <= count_; ++v) {
        cur_ = v;
        // Without a test every row counts as kept, so nothing is hidden. As in applyFilter, the
        // map stays unchanged until the loop is over, which keeps v valid.
        const int answer = test ? test(*this, v) : 0;
        if (answer == 1) {
            if (partner_->hideRowAtLevel(v, 0, level))
                ++count;
        } else if (answer != 0) {
            result = answer;
            break;
        }
    }
    cur_ = saved;
    if (int e = partner_->rebuildMap(true))
        return e;
    return result;
}

// ---- what the front list forwards: sorting and moving rows ------------------------------------------------------

int smartlist::sortFor(DMkeyDesc& key, bool checkBreak)
{
    front_->unloadRow();
    // Both lists are marked as sorting while the partner sorts its rows, hidden ones included.
    // Afterwards the visible rows may sit at other partner places, so the map is rebuilt whether
    // or not the sort succeeded.
    sorting_ = 1;
    front_->sorting_ = 1;
    const int e = sort(key, checkBreak);
    sorting_ = 0;
    front_->sorting_ = 0;
    if (int m = rebuildMap(true))
        return m;
    return e;
}

void smartlist::exchangeFor(std::int32_t a, std::int32_t b)
{
    front_->unloadRow();
    const std::int32_t pa = mapRow(a), pb = mapRow(b);
    // Only the stored rows change places. Both partner rows belong to visible rows before and
    // after, so the map stays right.
    swapRowStorage(pa, pb);
    front_->notifyChange(LSTchangeRows);
}

// The visible rows rotate among their partner rows; hidden rows between them stay where they are.
void smartlist::moveFor(std::int32_t lo, std::int32_t hi, bool forward)
{
    front_->unloadRow();
    // The move is made of swaps between neighbours. With the map 1, 3, 6, moving visible row 1 to
    // 3 swaps partner rows 1 and 3, then 3 and 6: the first row ends in partner row 6 and the
    // other two each come one visible place earlier.
    if (forward)
        for (std::int32_t v = lo; v < hi; ++v)
            swapRowStorage(mapRow(v), mapRow(v + 1));
    else
        for (std::int32_t v = hi; v > lo; --v)
            swapRowStorage(mapRow(v), mapRow(v - 1));
    front_->notifyChange(LSTchangeRows);
}

// ---- stored form --------------------------------------------------------------------------------------------------

namespace {

recdef* storedDefinition(bool withFilters)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        ERRoutOfMemory(moduleTag, __LINE__);
    RECDEFsetColumnType(*def, 1, fftdesc{fftBinary, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftBinary, 0, 0});
    // Column 1 takes the rows, column 2 the statuses and column 3 the filter texts. toData leaves
    // the third column out when there are no filters, while fromData always asks for it and finds
    // no list there in that case.
    if (withFilters)
        RECDEFsetColumnType(*def, 3, fftdesc{fftList, 0, 0});
    return def;
}

// A list in its serialised form as a binary value.
void listBytes(qlist& list, fldval& out)
{
    const std::int32_t size = list.packedSize(false);
    handle bytes;
    if (size > 0 && !bytes.setSize(size))
        ERRoutOfMemory(moduleTag, __LINE__);
    if (size > 0)
        list.packInto(bytes.data(), false);
    if (size > 0)
        out.setData(fftBinary, bytes.data(), size, 0);
    else
        out.setEmpty(fftBinary, 0);
}

}  // namespace

void smartlist::toData(handle& out)
{
    front_->unloadRow();
    unloadRow();
    int error = 0;
    crb record(storedDefinition(!filters_.empty()), true, false, error);
    if (error != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    fldvalbuf v;
    listBytes(*this, v);
    record.assignCol(1, v, true, false, false);
    if (status_)
        listBytes(*status_, v);
    else
        v.setEmpty(fftBinary, 0);
    record.assignCol(2, v, true, false, false);
    if (!filters_.empty()) {
        auto* texts = new qlist(LSTstandard);
        int e = 0;
        recdef* one = RECDEFinit(e);
        if (!one)
            ERRoutOfMemory(moduleTag, __LINE__);
        RECDEFsetColumnType(*one, 1, fftdesc{fftChar, 0, 0});
        texts->setRecordDefinition(one, true, false);
        const auto& text = LSTsmartServicesGet().filterText;
        for (const LSTfilter& f : filters_) {
            std::string t = f.text;
            // The kept text is used when the filter has no tokens, when no service is registered
            // or when the service fails. It is assigned again because a failed call may have left
            // something in t.
            if (f.tokens.empty() || !text || !text(f, t))
                t = f.text;
            std::int32_t row = 0;
            texts->addRow(&row);
            fldvalbuf cell;
            cell.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
            texts->putColVal(row, 1, cell);
        }
        texts->unloadRow();
        fldvalbuf list;
        list.setList(texts, true, false);
        record.assignCol(3, list, true, false, false);
    }
    const std::int32_t length = record.packRow(false, false);
    // At least one byte is asked for, even for an empty record; the true length is set after the
    // copy.
    if (!out.setSize(length > 0 ? length : 1))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(out.data(), record.rowBytes(), static_cast<std::size_t>(length));
    out.setLength(length);
}

namespace {

std::string cellString(fldval& v)
{
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length))
                              : std::string();
}

// A list read from a binary cell of the stored form; null when the cell is not a list.
qlist* cellList(crb& record, int column, void* context)
{
    fldvalbuf v;
    record.putFieldVal(column, fftBinary, 0, v, true);
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    if (!data || length <= 0)
        return nullptr;
    int error = 0;
    qlist* l = qlist::qlistFromData(data, length, false, context, error);
    // A reading that ends in an error may still have produced a list, which is freed here. Callers
    // get either a complete list, which they own, or null.
    if (error != 0) {
        delete l;
        return nullptr;
    }
    return l;
}

}  // namespace

int smartlist::fromData(void* context, qlist& front, const unsigned char* bytes, std::int32_t length, bool trusted)
{
    if (!bytes || length < 3 || front.partner_)
        return 1;
    int error = 0;
    crb record(storedDefinition(true), true, false, error);
    if (error != 0)
        return 1;
    record.setRowBytes(bytes, length);
    std::unique_ptr<qlist> rows(cellList(record, 1, context));
    // A single row, a text list or another smart list cannot serve as the partner's rows. All
    // refusals come before the front list is touched, so a return of 1 leaves it as it was.
    if (!rows || rows->isRow() || rows->getKind() == LSTtext || rows->isSmart())
        return 1;
    std::unique_ptr<qlist> statuses(cellList(record, 2, context));
    // A missing status list is accepted and the rows then start without statuses. One with a
    // different number of rows is refused, because statuses belong to rows by position.
    if (statuses && statuses->rowCount() != rows->rowCount())
        return 1;
    front.unloadRow();
    auto* p = new smartlist;
    p->front_ = &front;
    p->copyFrom(*rows);
    p->setMaxRows(LSTmaxRows);
    p->makeStatusList();
    if (statuses) {
        // Stored status lists may have fewer or more columns than the five used here; only those
        // present on both sides are copied.
        const int columns = statuses->colCnt() < 5 ? statuses->colCnt() : 5;
        for (std::int32_t r = 1; r <= p->count_; ++r) {
            p->status_->setRowFlags(r, statuses->getRowFlags(r));
            for (int c = 1; c <= columns; ++c) {
                fldvalbuf v;
                statuses->getColVal(r, c, 127, 0, v);
                if (!v.isEmpty())
                    p->status_->putColVal(r, c, v);
            }
        }
        p->status_->unloadRow();
    }
    fldvalbuf filters;
    record.putFieldVal(3, fftList, 0, filters, true);
    if (qlist* texts = filters.type() == fftList ? filters.getList(false, true, false) : nullptr) {
        const auto& tokenize = LSTsmartServicesGet().tokenizeFilter;
        for (std::int32_t r = 1; r <= texts->rowCount() && p->filterCount() < LSTmaxFilters; ++r) {
            LSTfilter f;
            f.kind = 1;
            // Text from outside is never made into a calculation: its level and its text stay, without
            // tokens.
            fldvalbuf cell;
            texts->getColVal(r, 1, fftChar, 0, cell);
            const std::string text = cellString(cell);
            if (!trusted || !tokenize || !tokenize(context, text, f)) {
                f.tokens.clear();
                f.kind = 1;
            }
            if (f.tokens.empty())
                f.text = text;
            // The filter is added even when it has no tokens. Rows refer to filters by level, so
            // leaving one out would shift the levels of all the later ones.
            p->addFilter(std::move(f));
        }
    }
    // The front list gives up its own rows only now, when the partner is complete. The map is then
    // built from the status flags that were read.
    front.resetRows();
    front.kind_ = LSTsmart;
    front.partner_ = p;
    if (p->rebuildMap(false) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    return 0;
}

bool qlist::unchangedSmartCell(std::int32_t row, int col, fldval& v)
{
    // This answers whether writing v would leave the cell as it is. Only a row of normal status
    // qualifies, since any other already carries a mark.
    if (!partner_ || getRowStatus(row) != LSTrowNormal)
        return false;
    fftdesc type;
    getColumnType(col, type);
    switch (type.type) {
    case fftChar:
    case fftBool:
    case fftDate:
    case fftInteger:
    case fftNumber: break;
    default: return false;  // lists, objects and binaries are stored as given
    }
    fldvalbuf stored;
    getColVal(row, col, 127, 0, stored);
    // Null equals only null. This is settled before the conversion below, which would otherwise
    // have to compare a null with a value.
    if (v.isNull() || stored.isNull())
        return v.isNull() && stored.isNull();
    fldvalbuf given;
    // The conversion and the rounding work on a copy, so the caller's value keeps its type and its
    // digits.
    given.assign(v);
    auto numeric = [](const fldval& x) { return x.type() == fftNumber || x.type() == fftInteger; };
    // A number column may hold a whole number as an integer: the two compare by value.
    if (!given.conv(type.type, type.subtype) ||
        (given.type() != stored.type() && !(numeric(given) && numeric(stored))))
        return false;
    // The given number is rounded as the column's subtype asks before the comparison. In a column
    // with two decimals, 1.239 becomes 1.24 and equals a stored 1.24, so it does not count as a
    // change. Floating columns are compared unrounded.
    if (given.type() == fftNumber && (type.subtype & 31) != NUMfloating)
        given.setNum(NUMround(given.getNum(), type.subtype & 31), type.subtype);
    if (type.type == fftChar) {
        // A text longer than the column is cut when stored: compared as it would be cut.
        const unsigned char* data = nullptr;
        std::int32_t length = 0;
        int encoding = 0;
        given.getCharPtr(data, length, encoding);
        if (type.length > 0 && length > type.length)
            return false;
    }
    return given.compare(stored) == 0;
}
