// Table cursors, their sort, and the data manager's entries: see cursors.h.
#include "datafile/cursors.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/packedcodes.h"

namespace {

// A limit of 0 means none. It is atomic because it is set and read without a lock.
std::atomic<int64_t> sortMemoryLimit{0};
// The cap is below the largest int32_t, so sizes held to it can be cast for the handle calls.
constexpr int64_t sortBufferCap = 0x70000000;

// The cursor lists of the data managers (one per thread record).
std::mutex listsLock;

}  // namespace

dmcursor::~dmcursor() = default;

// ---- the sort state ----

dmsorter::dmsorter(dmtrans* t, const std::vector<DMsortColumn>& sortColumns, int extra1, int extra2,
                   dmtablecursor* owner, int& error)
    : columns(sortColumns), values(new fldvalbuf[sortColumns.size() + 1]), cursor(owner)
{
    error = 0;
    key.count = 0;
    // Each sort column becomes one key part, up to DMkeyMaxParts; columns beyond that have no part
    // and no effect on the order.
    for (size_t k = 0; k < columns.size() && k < size_t(DMkeyMaxParts); ++k) {
        fftdesc type;
        if (!DMgetFieldRefName(t, columns[k].column, type, nullptr)) {
            error = DMerrNoFileClass;
            return;
        }
        int code = DMpackedCode(type.type, type.subtype);
        // Text parts are held to 100 bytes: a length of 30 stays 30, while 250 or an unset 0
        // becomes 100. Texts that differ only after the cut compare equal.
        int32_t size = type.type == fftChar ? std::min<int32_t>(type.length > 0 ? type.length : 100, 100) : type.length;
        if (!key.addPart(columns[k].column.getNumber(), code, size, type.type == fftChar ? size : 0, 0,
                         columns[k].caseless, columns[k].descending, false)) {
            error = ERRnoMemory;
            return;
        }
    }
    // Each part reads from its own slot in values. That array is allocated once and never resized,
    // so these pointers hold for the sorter's life.
    for (int k = 0; k < key.count; ++k)
        key.parts[k].source = &values[k];
    // The extras leave room beside the key for what the caller stores with an image. The scratch
    // and pivot areas get the same size, at least one byte.
    imageSize = key.length + extra1 + extra2;
    for (auto& s : scratch)
        s.assign(static_cast<size_t>(std::max<int32_t>(imageSize, 1)), 0);
    pivot.assign(static_cast<size_t>(std::max<int32_t>(imageSize, 1)), 0);
}

// Fills the value slots from the current record and turns them into a key at out, which needs room
// for key.length bytes. The record to be sorted must therefore be loaded before the call.
void dmsorter::buildImage(dmtrans* t, unsigned char* out)
{
    for (int k = 0; k < key.count; ++k) {
        fldvalbuf& v = values[k];
        // Drops what the slot kept from the previous record before it is filled again.
        v.freeData();
        // A plain column of the row read where it lies, else the whole way.
        const FVALREF& column = columns[static_cast<size_t>(k)].column;
        if (size_t(k) < plain.size() && plain[size_t(k)].first && plain[size_t(k)].first->plainScalar(plain[size_t(k)].second, v))
            continue;
        if (DMreadPlainFieldRef(t, column, v))
            continue;
        // The peeked value belongs to the buffer, so the slot takes its own copy before the key is
        // built.
        if (const fldval* at = DMpeekFieldRef(t, column)) {
            v.assign(*at);
            v.makeOwnCopy();
        } else {
            DMreadFieldRef(t, column, v);
        }
    }
    key.makeKey(nullptr, out);
}

// A null image on either side stands for the pivot, which takePivot has copied aside because the
// swaps move entries around.
int DMsortCompare(dmsorter& sorter, const unsigned char* a, const unsigned char* b)
{
    ++sorter.comparisons;
    return KEYcompareImages(sorter.key, a ? a : sorter.pivot.data(), b ? b : sorter.pivot.data());
}

// ---- the sort buffer and the quicksort ----

void DMsetSortMemoryLimit(int64_t bytes) { sortMemoryLimit.store(bytes > 0 ? bytes : 0); }
int64_t DMsortMemoryLimit() { return sortMemoryLimit.load(); }

// Works out the room for one image per record plus one: 28-byte images and 100 records give 28 *
// 101 = 2828. Without allocate that figure is returned as it is, held only to the cap; the memory
// limit and the 1000-byte floor apply just when allocating.
int DMTABLEsortBufferSize(int32_t imageSize, uint32_t records, handle* block, int64_t& size, bool allocate)
{
    size = std::min<int64_t>(int64_t(imageSize) * (int64_t(records) + 1), sortBufferCap);
    if (!allocate)
        return 0;
    if (int64_t limit = sortMemoryLimit.load())
        size = std::min(size, limit);
    size = std::max<int64_t>(size, 1000);
    if (block && !block->setSizeZeroed(static_cast<int32_t>(size)))
        return ERRnoMemory;
    return 0;
}

// Tells whether a seek with this value lands where the search would have its first match. On
// false, open does not start its walk from this index.
bool DMindexOrderAgrees(const dmindex& ix, const fldval& value, bool caseless)
{
    if (ix.key.count < 1)
        return false;
    const DMkeyPart& part = ix.key.parts[0];
    if (part.caseInsensitive || part.kind == PRcodeNatChar || part.start)
        return false;
    if (part.kind == PRcodeInteger && value.type() == fftNumber) {
        // A whole-number key holds a fraction rounded: a seek to it could step over a key between.
        fldvalbuf number;
        number.assign(value);
        double d = number.getNum();
        // The range test comes before the cast, since converting a double outside int32_t is
        // undefined. 5.0 passes, while 5.5 and 3000000000 are refused.
        return d >= -2147483647.0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<int32_t>(d));
    }
    if (part.kind == PRcodeChar) {
        if (caseless)
            return false;
        fldvalbuf text;
        text.assign(value);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        int encoding = 0;
        text.getCharPtr(data, length, encoding);
        // A part that allows nulls has one byte less for text: with a part length of 11, a text of
        // 9 bytes passes and one of 10 is refused; with noNull set, 10 still passes.
        if (length >= part.length - (part.noNull ? 0 : 1))
            return false;  // cut short in the key, it would compare equal to longer texts
    }
    return true;
}

// Looks only at the first key part, so an index over several columns can serve for its leading
// one. Case handling must match exactly, and the first fit in the list wins.
dmindex* DMfindIndex(dmbuffer& b, int column, bool caseless)
{
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        dmindex* ix = e->index;
        if (ix && !ix->disabled && ix->column > 0 && ix->key.count > 0 && ix->key.parts[0].column == column &&
            (ix->key.parts[0].caseInsensitive != 0) == caseless)
            return ix;
    }
    return nullptr;
}

// The index must have exactly the sort's columns, in the same order and with the same case
// handling.
dmindex* DMfindCompoundIndex(dmbuffer& b, const FVALREF& file, const std::vector<DMsortColumn>& sort)
{
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        dmindex* ix = e->index;
        if (!ix || ix->disabled || ix->column <= 0 || ix->valueParts() != static_cast<int>(sort.size()))
            continue;
        bool all = true;
        // All sort columns must run the same way, because an index can only be walked forwards or
        // backwards as a whole: A and B both descending can match, A ascending with B descending
        // cannot.
        for (size_t k = 0; k < sort.size() && all; ++k)
            all = sort[k].column.getKind() == file.getKind() && ix->key.parts[k].column == sort[k].column.getNumber() &&
                  sort[k].descending == sort[0].descending &&
                  (ix->key.parts[k].caseInsensitive != 0) == sort[k].caseless;
        if (all)
            return ix;
    }
    return nullptr;
}

dmindex* DMorderIndex(dmbuffer& b, const FVALREF& file, const std::vector<DMsortColumn>& sort)
{
    // Only the first column's file is tested here; DMfindCompoundIndex tests the others.
    if (sort.empty() || sort[0].column.getKind() != file.getKind())
        return nullptr;
    return sort.size() == 1 ? DMfindIndex(b, sort[0].column.getNumber(), sort[0].caseless)
                            : DMfindCompoundIndex(b, file, sort);
}

int KEYcompareImages(const DMkeyDesc& key, const unsigned char* a, const unsigned char* b) { return key.compare(a, b); }

int DMSLOTstepIndex(dmtrans* t, const FVALREF& file, int op, int column)
{
    return DMfindByIndex(t, file, op, column, nullptr, 0);
}

// Loads a record by its stored reference. A missing record becomes DMerrRecordGone, so a caller
// going through a sorted list can tell it from DMerrNoRecord, which means the end of the list.
int DMSLOTreadRecord(dmtrans* t, const FVALREF& file, uint32_t recordRef, DMkeptBinding* kept)
{
    int r = DMloadByAddress(t, file, MEMdecodeRecordRef(recordRef), kept);
    return r == DMerrNoRecord || r == DMerrNotFound ? DMerrRecordGone : r;
}

// Steps through a file's connections: connection is the last number tried, 0 to start, and is
// advanced past empty ones. With connections 0, 7, 0, 9 successive calls return 7 (connection 2),
// 9 (connection 4) and then 0.
int32_t DMnextParentFile(dmbuffer& b, int& connection)
{
    dmfileclass* c = b.fileClassObject();
    while (c && ++connection <= c->connectionCount && connection <= DMmaxConnections)
        if (c->connections[connection - 1] > 0)
            return c->connections[connection - 1];
    return 0;
}

// Settles for less memory instead of failing at once, so the block may be smaller than wanted and
// the caller must read its real size back.
bool DMallocSortBuffer(handle& block, int64_t wanted, bool zeroed)
{
    int64_t size = wanted;
    if (int64_t limit = sortMemoryLimit.load())
        size = std::min(size, limit);
    size = std::max<int64_t>(std::min<int64_t>(size, sortBufferCap), 1000);
    for (;;) {
        if (zeroed ? block.setSizeZeroed(static_cast<int32_t>(size)) : block.setSize(static_cast<int32_t>(size)))
            return true;
        if (size <= 1000)
            return false;
        // Each refusal halves the request down to the floor: 5000, 2500, 1250, 1000, and then the
        // call gives up.
        size = std::max<int64_t>(size / 2, 1000);
    }
}

int DMTABLEquicksort(int32_t n, const std::function<int(int32_t, int32_t)>& compare,
                     const std::function<void(int32_t)>& takePivot, const std::function<void(int32_t, int32_t)>& swap,
                     const std::function<bool()>& cancelled)
{
    return DMquicksort(n, compare, takePivot, swap, cancelled);
}

// ---- table cursors ----

namespace {

// The user-break check of long work: 3 when the user broke off.
int userBreakCheck(bool userBreak) { return userBreak && TIMEdelay(true, 20, false) ? DMerrCancelled : 0; }

void showMessage(int number)
{
    if (const auto& show = DMserviceTable().showError)
        show(number);
}

}  // namespace

dmtablecursor::~dmtablecursor()
{
    // The search block was taken over in open, so what it holds is freed with the cursor.
    dmsearch(search).free();
    // The thread record may have gone before the cursor; its list is touched only if the record is
    // still among the live ones.
    if (dataManager && DMdataManagerValid(dataManager))
        DMunlinkCursor(dataManager, this);
}

// Completes a record that has just become current: connected parents first, then the calculated
// columns if formulas were asked for, so that calculations can use the parents' values.
int dmtablecursor::recordLoaded()
{
    // The parent records of the file's connections that have bindings follow the record.
    int r = DMloadConnected(t, fileRef);
    // A record without a parent, or a connection without an index, does not make the record
    // unusable.
    if (r && r != DMerrNoRecord && r != DMerrNoIndex)
        return r;
    if (formulas)
        if (dmbuffer* b = DMgetFileClass(t, fileRef))
            if (recdef* d = b->definition())
                for (int c = 1; c <= b->colCount(); ++c) {
                    handle tokens;
                    int kind = 0;
                    // Columns without calculation tokens are passed over and keep the value read
                    // from the record.
                    if (RECDEFgetColumnData(*d, c, tokens, kind) && tokens.length() > 0)
                        DMevalColumnCalc(*b, &context, c);
                }
    return 0;
}

// Judges the current record for navigate: 0 takes it, 1 passes over it, and any other result ends
// the walk and goes back to the caller.
int dmtablecursor::accept()
{
    if (parentRef.getKind()) {
        // Through a connection: only the children of the parent's current record (tested before
        // the record's own parents are loaded, which would make any record the parent's child).
        dmbuffer* child = DMgetFileClass(t, fileRef);
        dmbuffer* parent = DMgetFileClass(t, parentRef);
        // The child's hidden value for the connection holds the parent's sequence; connection 1 is
        // read as hidden number -2. Without a current parent record no child is accepted.
        if (!child || !parent || !parent->hasCurrent() || !connection ||
            static_cast<uint32_t>(child->getHidden(-(connection + 1))) != parent->sequence)
            return 1;
    }
    if (int e = recordLoaded())
        return e;
    // Index order keeps equal keys together, so the first differing value ends the walk with
    // DMerrNoRecord instead of being passed over.
    if (exactKey && keyRange) {
        fldvalbuf v;
        DMreadFieldRef(t, FVALREF(fileRef.getKind(), indexColumn), v);
        if (v.compare(startKey) != 0)
            return DMerrNoRecord;
    }
    if (hasSearch)
        return dmsearch(search).matches(t);
    return 0;
}

// Finds the first acceptable record in the given direction: one positioning call, then single
// index steps until accept takes a record, the index runs out or the user breaks off.
int dmtablecursor::navigate(int direction, bool userBreak)
{
    bool forwards = direction == DMfetchFirst || direction == DMfetchFromFirst || direction == DMfetchNext;
    bool start = direction != DMfetchNext && direction != DMfetchPrevious;
    // A descending walk swaps the ends as well as the steps: fetching the first record goes to the
    // last key, and the next one is then a step back.
    if (descending)
        forwards = !forwards;
    int op = 0;
    fldvalbuf key;
    fldval* keyArg = nullptr;
    // Only an ascending walk from the front starts at the range's key. On a descending cursor the
    // last fetch also has forwards set, but it must begin at the very first key.
    if (start && keyRange && forwards && !descending) {
        key.assign(startKey);
        keyArg = &key;
        op = DMsearchAtLeast;
    } else if (start) {
        op = forwards ? DMsearchFirst : DMsearchLast;
    } else {
        op = forwards ? DMsearchNext : DMsearchPrevious;
    }
    int r = keyArg ? DMfindByIndex(t, fileRef, op, indexColumn, keyArg, 0) : DMSLOTstepIndex(t, fileRef, op, indexColumn);
    for (;;) {
        // DMerrNotFound does not end the walk: there is no record to judge, and the loop takes
        // another step. Other errors, the end of the index among them, are returned.
        if (r != 0 && r != DMfound && r != DMerrNotFound)
            return r;
        if (r == 0 || r == DMfound) {
            int verdict = accept();
            if (verdict == 0)
                return 0;
            if (verdict != 1)
                return verdict;
        }
        if (int b = userBreakCheck(userBreak))
            return b;
        r = DMSLOTstepIndex(t, fileRef, forwards ? DMsearchNext : DMsearchPrevious, indexColumn);
    }
}

// Sets the cursor up in a fixed order: file and search, connection to the parent, key range, sort,
// and last the check for an index to walk. No record is fetched for the caller yet.
int dmtablecursor::open(dmtrans* trans, const FVALREF& file, const FVALREF* connected, bool exact,
                        handle* searchHandle, const std::vector<DMsortColumn>& sortColumns, bool withFormulas)
{
    t = trans;
    fileRef = DMfileOfRef(file);
    exactKey = exact;
    formulas = withFormulas;
    {
        int32_t kind = 0, extra = 0;
        int16_t number = 0;
        // Fills context, which recordLoaded later hands to the column calculations.
        fileRef.getTarget(context, kind, number, extra);
    }
    connection = 0;
    indexColumn = -1;
    position = 0;
    if (searchHandle && searchHandle->hasData()) {
        // From here the cursor holds the search, and its destructor frees it even if a later step
        // of open fails.
        search = std::move(*searchHandle);
        hasSearch = true;
    }
    dmbuffer* b = DMgetFileClass(t, fileRef);
    if (!b)
        return DMerrNoFileClass;
    if (connected && connected->getKind()) {
        parentRef = DMfileOfRef(*connected);
        dmbuffer* parent = DMgetFileClass(t, parentRef);
        dmfileclass* c = b->fileClassObject();
        if (!parent)
            return DMerrNoFileClass;
        int k = 0;
        // The first connection leading to the given parent file is taken, and accept later uses
        // its number to read the child's parent reference.
        for (int32_t number = DMnextParentFile(*b, k); number && !connection; number = DMnextParentFile(*b, k))
            if (c && number == parent->fileClassObject()->number)
                connection = k;
        if (!connection)
            return DMerrNoUsableIndex;
    }
    // The key range: a leaf reached from the root through AND alone, on an indexed column of
    // this file, gives the index and where a walk starts.
    if (hasSearch && sortColumns.empty()) {
        dmsearch s(search);
        for (dmsearchnode* n = s.nextNode(nullptr); n; n = s.nextNode(n)) {
            if (!n->column || !n->value || n->calculated || n->column->getKind() != fileRef.getKind())
                continue;
            // Only these comparisons give a lower end to start from. For "greater than 5" the walk
            // still starts at 5, and the search test rejects the equal records.
            if (n->code != DMSRCHequal && n->code != DMSRCHgreaterEqual && n->code != DMSRCHgreater)
                continue;
            // With A >= 5 AND B = 2 no match lies below 5, so starting there loses nothing. With
            // OR a record having A = 1 and B = 2 also matches and would be missed.
            bool andOnly = true;
            for (dmsearchnode* p = s.node(n->parent); p && andOnly; p = s.node(p->parent))
                andOnly = p->code == DMSRCHand || p->code == DMSRCHundecided;
            DMindexEntry* e = andOnly ? b->findColumnIndex(n->column->getNumber()) : nullptr;
            if (!e || e->index->column != n->column->getNumber() ||
                !DMindexOrderAgrees(*e->index, *n->value, n->caseless != 0))
                continue;
            indexColumn = n->column->getNumber();
            keyRange = true;
            // The key is copied out of the search node so that it stands on its own; the first
            // suitable leaf wins.
            startKey.assign(*n->value);
            startKey.makeOwnCopy();
            break;
        }
    }
    // An exact match needs a start key to compare with; without a range the request is dropped.
    if (exactKey && !keyRange)
        exactKey = false;
    if (!sortColumns.empty())
        if (int e = sort(sortColumns))
            return e;
    DMindexEntry* e = b->findColumnIndex(indexColumn);
    // A sorted cursor reads records by reference and needs no index once the sort is done.
    if (!e && !sorted)
        return DMerrNoUsableIndex;
    // The index's own direction, unless the sort chose the direction of its walk.
    if (e && !sortIndex)
        descending = e->index->descending != 0;
    return 0;
}

// Either picks an index that already has the wanted order, or reads every record the cursor
// accepts and sorts their references by key image. Afterwards fetch works from sortIndex or from
// sortedRecords.
int dmtablecursor::sort(const std::vector<DMsortColumn>& columns)
{
    dmbuffer* b = DMgetFileClass(t, fileRef);
    if (!b)
        return DMerrNoFileClass;
    // An index whose key is the sort's columns in order gives the order with no sorting.
    if (!parentRef.getKind())
        if (dmindex* ix = DMorderIndex(*b, fileRef, columns)) {
            indexColumn = ix->column;
            // The walk must now cover the whole chosen index, so a range on another column no
            // longer applies.
            keyRange = false;
            exactKey = false;
            sortIndex = true;
            // Walked in the direction the first sort column asks for.
            descending = columns[0].descending != (ix->descending != 0);
            return 0;
        }

    keptImages = 0;
    int error = 0;
    dmsorter sorter(t, columns, 4, 4, this, error);
    if (error)
        return error;
    int state = 0;
    uint32_t records = 0;
    // The record count only serves to estimate the buffer; the loop below copes with more records
    // than were counted.
    DMbindingState(t, fileRef, state, records);
    int64_t size = 0;
    DMTABLEsortBufferSize(sorter.imageSize, std::max<uint32_t>(records, 1), nullptr, size, false);
    // The entries (a reference and where its image lies, 8 bytes each) use the buffer from its
    // start, the images (a reference and the key) from its end.
    struct entry {
        uint32_t ref;
        int64_t image;  // -1: given up, the record is read again to compare
    };
    // The entries themselves live in this vector; their 8 bytes each are only counted against the
    // block, to decide how many images may stay.
    std::vector<entry> entries;
    handle imageBlock;
    if (!DMallocSortBuffer(imageBlock, size))
        return ERRnoMemory;
    size = imageBlock.size();
    unsigned char* images = imageBlock.data();
    int64_t imageTop = size;  // where the next image goes (downwards)
    std::vector<size_t> withImage;
    const int32_t keyBytes = sorter.key.length;
    bool gaveUp = false;
    // Walking through navigate means that connection, range and search are applied before sorting,
    // so only accepted records are collected.
    int r = navigate(DMfetchFirst, true);
    while (r == 0) {
        dmblockaddr a;
        DMcurrentAddress(t, fileRef, a);
        int64_t need = int64_t(entries.size() + 1) * 8;
        // Entries come before images: the newest image, which lies lowest, is given up first so
        // that the free space stays in one piece. With 20-byte keys and 2828 bytes, 88 records
        // keep images (88 * 32 = 2816); the 89th gets none, and the 90th needs 720 bytes where 716
        // are left, so image 88 goes.
        while (need > imageTop && !withImage.empty()) {
            entries[withImage.back()].image = -1;
            withImage.pop_back();
            --keptImages;
            imageTop += keyBytes + 4;
            gaveUp = true;
        }
        // No image is left to give up and the entries alone do not fit: a 1000-byte block takes
        // 125 of them, and the 126th needs 1008.
        if (need > imageTop) {
            showMessage(DMerrNoSortMemory);
            return DMerrCancelled;
        }
        entry e{MEMencodeRecordRef(a), -1};
        // Once an image has been given up no new one is written, so the space regained stays with
        // the entries.
        if (!gaveUp && imageTop - (keyBytes + 4) >= need) {
            imageTop -= keyBytes + 4;
            unsigned char* at = images + imageTop;
            // Copied as bytes, since images follow each other without padding and the reference
            // may lie at an unaligned address.
            std::memcpy(at, &e.ref, 4);
            sorter.buildImage(t, at + 4);
            e.image = imageTop;
            withImage.push_back(entries.size());
            ++keptImages;
        }
        entries.push_back(e);
        if (entries.size() % 20 == 0)
            if (const auto& progress = DMserviceTable().progress)
                progress(static_cast<unsigned>(entries.size()), 0);
        r = navigate(DMfetchNext, true);
    }
    // DMerrNoRecord is the normal end of the walk; a user break or a real error leaves without a
    // sorted list.
    if (r != DMerrNoRecord)
        return r;

    // Sorting the references by their images (a record without one is read into a scratch area).
    auto imageOf = [&](int32_t k, int which) -> const unsigned char* {
        // The quicksort numbers its items from 1, hence the step down for the vector.
        entry& e = entries[static_cast<size_t>(k - 1)];
        if (e.image >= 0)
            return images + e.image + 4;
        // Rebuilding an image loads the record and so changes the current one; the two scratch
        // areas keep both sides of a comparison apart when neither has an image.
        DMloadByAddress(t, fileRef, MEMdecodeRecordRef(e.ref));
        sorter.buildImage(t, sorter.scratch[which].data());
        return sorter.scratch[which].data();
    };
    int32_t n = static_cast<int32_t>(entries.size());
    int sorted_ = DMTABLEquicksort(
        n,
        [&](int32_t a, int32_t c) {
            const unsigned char* x = imageOf(a, 0);
            // A negative second number asks for a comparison with the saved pivot instead of an
            // entry.
            const unsigned char* y = c < 0 ? nullptr : imageOf(c, 1);
            return DMsortCompare(sorter, x, y);
        },
        [&](int32_t k) { std::memcpy(sorter.pivot.data(), imageOf(k, 0), static_cast<size_t>(keyBytes)); },
        [&](int32_t a, int32_t c) { std::swap(entries[static_cast<size_t>(a - 1)], entries[static_cast<size_t>(c - 1)]); },
        [&] { return userBreakCheck(true) != 0; });
    if (sorted_)
        return sorted_;
    // The list is replaced only after the sort has succeeded; the images are needed no longer and
    // go with the block.
    sortedRecords.clear();
    sortedRecords.reserve(entries.size());
    for (const entry& e : entries)
        sortedRecords.push_back(e.ref);
    position = 0;
    sorted = true;
    return 0;
}

// Unsorted cursors walk their index; sorted ones step through sortedRecords, where position counts
// from 1 and 0 means on no record.
int dmtablecursor::fetch(int direction, int loadOption, bool userBreak)
{
    (void)loadOption;
    if (!sorted)
        return navigate(direction, userBreak);
    int32_t n = static_cast<int32_t>(sortedRecords.size());
    switch (direction) {
    case DMfetchFirst:
    case DMfetchFromFirst: position = 1; break;
    case DMfetchLast:
    case DMfetchFromLast: position = n; break;
    case DMfetchNext: ++position; break;
    case DMfetchPrevious: position = position ? position - 1 : 0; break;
    default: return DMerrNoRecord;
    }
    // Running off either end resets position to 0. With 3 records, a next after the third gives
    // DMerrNoRecord, and another next starts again at the first.
    if (position < 1 || position > n) {
        position = 0;
        return DMerrNoRecord;
    }
    // On an error position stays on the failing entry, so the next fetch goes on past a record
    // deleted since the sort.
    if (int r = DMSLOTreadRecord(t, fileRef, sortedRecords[static_cast<size_t>(position - 1)]))
        return r;
    // The search was applied while sorting, so only the parents and formulas are brought up to
    // date here.
    return recordLoaded();
}

// ---- the data manager's entries ----

namespace {

// The head of a data manager's list (kept in its thread record).
dmcursor*& headOf(dmthreadctx* dm) { return dm->cursors; }

}  // namespace

// Compares addresses only and never reads through dm, so a pointer to a thread record already gone
// can be passed.
bool DMdataManagerValid(dmthreadctx* dm)
{
    for (dmthreadctx* r = DMnextThreadCtx(nullptr); r; r = DMnextThreadCtx(r))
        if (r == dm)
            return true;
    return false;
}

// Puts the cursor at the head of the list, so the newest comes first. A null argument does
// nothing, and dataManager then keeps its value.
void DMlinkCursor(dmthreadctx* dm, dmcursor* cursor)
{
    if (!dm || !cursor)
        return;
    std::lock_guard<std::mutex> g(listsLock);
    cursor->dataManager = dm;
    cursor->prev = nullptr;
    cursor->next = headOf(dm);
    if (cursor->next)
        cursor->next->prev = cursor;
    headOf(dm) = cursor;
}

void DMunlinkCursor(dmthreadctx* dm, dmcursor* cursor)
{
    if (!dm || !cursor)
        return;
    std::lock_guard<std::mutex> g(listsLock);
    if (cursor->prev)
        cursor->prev->next = cursor->next;
    else if (headOf(dm) == cursor)
        headOf(dm) = cursor->next;
    if (cursor->next)
        cursor->next->prev = cursor->prev;
    // Clearing the links and dataManager keeps the destructor from unlinking the same cursor
    // twice.
    cursor->next = cursor->prev = nullptr;
    cursor->dataManager = nullptr;
}

dmcursor* DMfirstCursor(dmthreadctx* dm) { return dm ? headOf(dm) : nullptr; }

int DMopenCursor(dmthreadctx* dm, const FVALREF& file, const FVALREF* connected, bool exactKey, handle* searchHandle,
                 const std::vector<DMsortColumn>& sort, dmcursor*& out, bool formulas)
{
    out = nullptr;
    auto* c = new (std::nothrow) dmtablecursor;
    if (!c)
        return ERRnoMemory;
    // Linked before it is opened, so the delete on failure takes the cursor off the list again
    // through its destructor. The caller's out is then null.
    DMlinkCursor(dm, c);
    if (int e = c->open(nullptr, file, connected, exactKey, searchHandle, sort, formulas)) {
        delete c;
        return e;
    }
    out = c;
    return 0;
}

int DMINSTcallObject(dmthreadctx* dm, dmcursor* object, int a, int b, int c)
{
    (void)dm;
    // The plain numbers stand for fetch's direction, load option and user-break flag, in that
    // order; a null object answers as if there were no record.
    return object ? object->fetch(a, b, c != 0) : DMerrNoRecord;
}

void DMINSTdeleteObject(dmcursor* object) { delete object; }

// Adds one node to a search, creating the zeroed block on first use, so callers can begin with an
// empty handle.
int DMsearchAdd(dmthreadctx* dm, handle& search, int code, const FVALREF* column, fldval* value, bool valueIsCalc,
                int type, const RECREF* context)
{
    (void)dm;
    if (!search.hasData() && !search.setSizeZeroed(DMsearchFirstBlock)) {
        search.setSize(0);
        return ERRnoMemory;
    }
    int r = dmsearch(search).add(nullptr, code, column, value, valueIsCalc, type, context);
    // Running out of memory discards the whole search, earlier nodes included; after any other
    // error the handle is left as it is.
    if (r == ERRnoMemory)
        DMINSTfreeHandle(dm, search);
    return r;
}

int DMsearchMatches(dmthreadctx* dm, handle& search)
{
    (void)dm;
    // An empty search sets no condition and returns 0, the result accept takes as a match.
    if (!search.hasData())
        return 0;
    return dmsearch(search).matches(nullptr);
}

void DMINSTfreeHandle(dmthreadctx* dm, handle& search)
{
    (void)dm;
    // What the search holds is released while its block still exists; emptying the handle first
    // would leave nothing to find it by.
    if (search.hasData())
        dmsearch(search).free();
    search.setSize(0);
}
