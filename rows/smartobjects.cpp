// The objects of a smart list's rows. A row keeps its objects in its bytes, and a changed row's
// saved old contents are bytes too, so an object a changed row held before its first change lives
// on there when its cell is given another object. Such an object ends when its last holder goes:
// the saved contents emptied by a commit, the row removed for good, the list cleared or gone.
// An undo brings it back into the row, and ends the object that had taken its place instead.
//
// Which cells were given another object since the row's first change is kept in a follower of
// the partner (one row per partner row, so it follows inserts, deletes, moves and sorts): a
// binary bitmap of column numbers. It is not stored: a smart list read back from its stored form
// knows of no replaced cells, and its saved objects then end with nothing.
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

// The replaced-column bits of a partner row, copied out (columns 1 to 8 in the first byte).
std::string replacedBitsOf(qlist& replaced, std::int32_t partnerRow)
{
    fldvalbuf bits;
    replaced.getColVal(partnerRow, 1, fftBinary, 0, bits);
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    bits.getRaw(data, length);
    std::string out = data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
    replaced.unloadRow();
    return out;
}

}  // namespace

namespace {

constexpr const char* moduleTag = "DMSMART";

void endObjectOf(fldval* v)
{
    FVALobjectOps* ops = FVALobjectOpsGet();
    if (ops && ops->end && v && v->storage() == fvsObject)
        ops->end(v->getObject(false));
}

}  // namespace

bool smartlist::isReplaced(std::int32_t partnerRow, int column)
{
    if (!replaced_ || partnerRow < 1 || partnerRow > count_ || column < 1 || column > RECDEFmaxColumns)
        return false;
    const std::string bits = replacedBitsOf(*replaced_, partnerRow);
    const size_t at = size_t(column - 1) / 8;
    return at < bits.size() && (uint8_t(bits[at]) & (1 << ((column - 1) % 8))) != 0;
}

void smartlist::setReplaced(std::int32_t partnerRow, int column, bool on)
{
    if (partnerRow < 1 || partnerRow > count_ || column > RECDEFmaxColumns || (!replaced_ && !on))
        return;
    makeReplacedList();
    unsigned char bytes[RECDEFmaxColumns / 8] = {};
    if (column >= 1) {
        const std::string old = replacedBitsOf(*replaced_, partnerRow);
        std::memcpy(bytes, old.data(), old.size() < sizeof bytes ? old.size() : sizeof bytes);
        const int at = (column - 1) / 8;
        const unsigned char bit = static_cast<unsigned char>(1 << ((column - 1) % 8));
        bytes[at] = static_cast<unsigned char>(on ? bytes[at] | bit : bytes[at] & ~bit);
    }
    std::int32_t used = 0;
    for (std::int32_t i = 0; i < std::int32_t(sizeof bytes); ++i)
        if (bytes[i])
            used = i + 1;
    fldvalbuf v;
    if (used)
        v.setData(fftBinary, bytes, used, 0);
    else
        v.setEmpty(fftBinary, 0);
    replaced_->putColVal(partnerRow, 1, v);
    replaced_->unloadRow();
}

void smartlist::makeReplacedList()
{
    if (replaced_)
        return;
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        ERRoutOfMemory(moduleTag, __LINE__);
    RECDEFsetColumnType(*def, 1, fftdesc{fftBinary, 0, 0});
    replaced_ = new qfollower(LSTstandard);
    replaced_->setRecordDefinition(def, true, false);
    addFollower(*replaced_);
}

bool smartlist::hasReplaced(std::int32_t partnerRow)
{
    if (!replaced_ || partnerRow < 1 || partnerRow > count_)
        return false;
    return !replacedBitsOf(*replaced_, partnerRow).empty();
}

bool smartlist::keepsReplacedObject(std::int32_t visible, int column)
{
    // Before the first store of a change the row still holds its old contents, which become the
    // saved ones; after it they are saved already. Either way the first object a cell gives up
    // since then is the saved one; a later one (set by this round of changes) is nobody's.
    const std::int32_t p = mapRow(visible);
    if (p < 1 || p > count_ || isReplaced(p, column))
        return false;
    setReplaced(p, column, true);
    return true;
}

void smartlist::endSavedObjects(std::int32_t partnerRow)
{
    if (!hasReplaced(partnerRow))
        return;
    if (statusFlags(partnerRow) & LSTstatusChanged) {
        fldvalbuf saved;
        status_->getColVal(partnerRow, 1, fftBinary, 0, saved);
        status_->unloadRow();
        unsigned char* data = nullptr;
        std::int32_t length = 0;
        saved.getRaw(data, length);
        if (data && length >= 3) {
            int error = 0;
            crb work(definition(), false, true, error);
            if (error != 0)
                ERRreport(moduleTag, __LINE__, true, error);
            work.setRowBytes(data, length);
            for (int c = 1; c <= colCnt(); ++c)
                if (cols_[c].type == fftObject && isReplaced(partnerRow, c))
                    endObjectOf(work.getFieldVal(c, false));
        }
    }
    setReplaced(partnerRow, 0, false);
}

void smartlist::endReplacingObjects(std::int32_t partnerRow)
{
    if (!hasReplaced(partnerRow))
        return;
    unloadRow();
    loadRow(partnerRow, false);
    for (int c = 1; c <= colCnt(); ++c)
        if (cols_[c].type == fftObject && isReplaced(partnerRow, c))
            endObjectOf(getFieldVal(c, false));
    unloadRow();
    setReplaced(partnerRow, 0, false);
}

void smartlist::endAllSavedObjects()
{
    for (std::int32_t p = count_; replaced_ && p >= 1; --p)
        endSavedObjects(p);
}

void smartlist::dropReplaced()
{
    if (!replaced_)
        return;
    removeFollower(*replaced_);
    delete replaced_;
    replaced_ = nullptr;
}

void smartlist::endDroppedSavedObjects(std::int32_t partnerRow, int count, const std::int16_t* columns)
{
    if (!hasReplaced(partnerRow) || !(statusFlags(partnerRow) & LSTstatusChanged))
        return;
    std::vector<bool> kept(static_cast<std::size_t>(colCnt()) + 1, false);
    for (int g = 0; g < count; ++g)
        if (columns[g] >= 1 && columns[g] <= colCnt())
            kept[static_cast<std::size_t>(columns[g])] = true;
    fldvalbuf saved;
    status_->getColVal(partnerRow, 1, fftBinary, 0, saved);
    status_->unloadRow();
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    saved.getRaw(data, length);
    if (!data || length < 3)
        return;
    int error = 0;
    crb work(definition(), false, true, error);
    if (error != 0)
        ERRreport(moduleTag, __LINE__, true, error);
    work.setRowBytes(data, length);
    for (int c = 1; c <= colCnt(); ++c)
        if (!kept[static_cast<std::size_t>(c)] && cols_[c].type == fftObject && isReplaced(partnerRow, c))
            endObjectOf(work.getFieldVal(c, false));
}

void smartlist::remapReplaced(std::int32_t partnerRow, int count, const std::int16_t* columns)
{
    if (!hasReplaced(partnerRow))
        return;
    std::vector<int> marked;
    for (int g = 1; g <= count; ++g)
        if (isReplaced(partnerRow, columns[g - 1]))
            marked.push_back(g);
    setReplaced(partnerRow, 0, false);
    for (int g : marked)
        setReplaced(partnerRow, g, true);
}
