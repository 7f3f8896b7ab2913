// Index items (kind 22) and index segment items (kind 23): one index of a file class, and one
// segment of it (a column the index is built on), reached through the file class's group 581 and
// an index's segment group 592.
//
// The items hold only the library, the class number and the index (and segment) number. Every
// request opens the file class format anew, selects the index and closes the format again; a
// change is saved before the format closes. An item is usable while its class exists, its format
// opens and the index number lies within the index list. A segment item may name a segment past
// the index's segment count: such a segment reads as zeros. Every segment written here has its
// second flag byte cleared.
#pragma once

#include <cstdint>

#include "notation/item.h"

class tqappfile;
struct CLASSREF;
class filefmt;

inline constexpr int32_t NOTkindFileIndex = 22;
inline constexpr int32_t NOTkindIndexSegment = 23;

// The ids of the items' own properties and groups.
inline constexpr int NOTidIndexGroup = 581;
inline constexpr int NOTidIndexFlag = 590;
inline constexpr int NOTidSingleSegment = 591;
inline constexpr int NOTidSegmentGroup = 592;
inline constexpr int NOTidIndexOf = 595;
inline constexpr int NOTidSegmentValue = 596;

// The most indexes a record definition holds, and the most segments of one index.
inline constexpr int NOTmaxIndexes = 400;
inline constexpr int NOTmaxSegments = 9;

// What both item classes name: the file class and one index of it.
class indexitembase : public notationitem {
public:
    tqappfile* library() const { return library_; }
    int32_t classNumber() const { return classNumber_; }
    int16_t indexNumber() const { return index_; }

protected:
    indexitembase(int32_t kind, tqappfile* library, int32_t classNumber, int16_t index, notationitem* parent,
                  int16_t id, uint16_t* children, uint32_t* serialOut)
        : notationitem(kind, parent, id, children, serialOut),
          library_(library),
          classNumber_(classNumber),
          index_(index)
    {
    }
    // The same kind, library, class and index.
    bool sameIndex(notationitem* other) const;

    tqappfile* library_;
    int32_t classNumber_;
    int16_t index_;
};

class indexitem : public indexitembase {
public:
    indexitem(tqappfile* library, int32_t classNumber, int16_t index, notationitem* parent, int16_t id,
              uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int answer(filefmt* f, int m1, int m2, notationparams& params, fldval& result);
    int change(filefmt& f, int m1, notationparams& params, fldval& result);
};

class indexsegitem : public indexitembase {
public:
    indexsegitem(tqappfile* library, int32_t classNumber, int16_t index, int16_t segment, notationitem* parent,
                 int16_t id, uint32_t* serialOut = nullptr);

    int16_t segmentNumber() const { return segment_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int answer(filefmt* f, int m1, int m2, notationparams& params, fldval& result);
    int change(filefmt& f, int m1, notationparams& params, fldval& result);

    int16_t segment_;
};

// An index item; without a parent it hangs under a new index group (NOTnewIndexParent).
notationitem* NOTnewIndexItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t index,
                              notationitem* parent, int16_t id);
// A new class item for the file class with its child 581 (the index group).
notationitem* NOTnewIndexParent(const RECREF& ctx, tqappfile* library, int32_t classNumber);
// A segment item; without a parent it hangs under a new segment group (NOTnewIndexSegParent).
notationitem* NOTnewIndexSegItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t index,
                                 int16_t segment, notationitem* parent, int16_t id);
// A new index item (under its own index group) with its child 592 (the segment group).
notationitem* NOTnewIndexSegParent(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t index);

// The methods of an index's segment group (member 592): m2 the method, m3 its property. The
// format is open with the item's index selected, or null when the item is not usable.
int NOTindexSegGroupRequest(indexitem& item, filefmt* f, int m2, int m3, notationparams& params, fldval& result);

// The members of a file class's index group (581): the class item, its class, m2 the method, m3
// its property. Answers 1 when it answered.
int NOTindexGroupRequest(notationitem& classItem, const CLASSREF& cls, int m2, int m3, notationparams& params,
                         fldval& result);
