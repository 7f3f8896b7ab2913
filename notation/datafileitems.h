// The items of native data files: a data file item (kind 30) stands for one open data file; below
// it a slot item (kind 31) for one file class as stored in that file and a segment item (kind 32)
// for one segment file; a file class item (kind 21) stands for a file class of a library and leads
// to the data file and slot its records live in. Paths: root, data files group (69), data file,
// slots group (183) or segments group (184), slot or segment; and class item of a file class,
// group 148, file class item.
//
// Items keep the checked id of their data file reference (DMfileRefId) and a raw pointer to their
// library, and never own them: before each use the id must still name an open data file and a
// library must still be open; otherwise names read empty, sizes 0, flags false, and changes
// answer false (or go to the base). Every size and number that comes from the engine or from
// parameters is checked before it is used.
//
// The root's data files group (69) and its current data file (65) are answered here too.
#pragma once

#include <cstdint>

#include "notation/item.h"

class DMfileRef;
class tqappfile;
class notationparams;

inline constexpr int32_t NOTkindFileClass = 21;
inline constexpr int32_t NOTkindSlot = 31;
inline constexpr int32_t NOTkindSegment = 32;

class datafileitem : public notationitem {
public:
    datafileitem(DMfileRef* file, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    // The data file while it is open, else null.
    DMfileRef* file() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;
    void* dataFileOf(bool& decided) override;

private:
    int ownProperty(int m1, int m2, notationparams& params, fldval& result);
    // The rows of ownProperty(): each answers the second id for the id it is given.
    using propertyFn = int (datafileitem::*)(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int selfProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int nameProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int typeProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int currentFileProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int groupProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int pathProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int readOnlyProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int sizeProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int sortOrderProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int flaggedProperty(DMfileRef* f, int m1, int m2, notationparams& params, fldval& result);
    int rename(notationparams& params, fldval& result);
    int slotsGroup(int m2, int m3, notationparams& params, fldval& result);
    int segmentsGroup(int m2, int m3, notationparams& params, fldval& result);
    int addSegment(int m2, notationparams& params, fldval& result);

    uint32_t fileId_;  // the checked id of the data file reference (it may close meanwhile)
};

// A numbered part of a data file (a slot or a segment): the file is held by its checked id, so
// that the item outlives the file's closing, and two items are the same part when kind, file and
// number agree.
class datafilepartitem : public notationitem {
public:
    DMfileRef* file() const;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;

protected:
    datafilepartitem(int32_t kind, DMfileRef* file, int32_t number, notationitem* parent, int16_t id,
                     uint16_t* children, uint32_t* serialOut);
    // A copy of the part that names the same file, even one that closed meanwhile.
    template <class Part>
    notationitem* duplicateAs(uint32_t* serialOut)
    {
        auto* d = new Part(file(), number_, nullptr, id(), serialOut);
        static_cast<datafilepartitem*>(d)->fileId_ = fileId_;
        giveFlagsTo(*d);
        return d;
    }

    // Answers the type, group and number names (true when the name was one of them).
    bool answerAsPart(int m1, int m2, int16_t groupId, fldval& result);

    int32_t number_;

private:
    uint32_t fileId_;  // the checked id of the data file reference (it may close meanwhile)
};

class slotitem : public datafilepartitem {
public:
    slotitem(DMfileRef* file, int32_t slot, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    int32_t slot() const { return number_; }

    notationitem* duplicate(uint32_t* serialOut) override { return duplicateAs<slotitem>(serialOut); }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    int structure(notationparams& params, fldval& result);
    int setSecondFlag(notationparams& params, fldval& result);
};

class segmentitem : public datafilepartitem {
public:
    segmentitem(DMfileRef* file, int32_t segment, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    int32_t segment() const { return number_; }

    notationitem* duplicate(uint32_t* serialOut) override { return duplicateAs<segmentitem>(serialOut); }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int resize(notationparams& params, fldval& result);
};

class fileclassitem : public notationitem {
public:
    fileclassitem(tqappfile* library, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    // The library while it is open, else null.
    tqappfile* library() const;
    int32_t number() const { return number_; }
    // The data file the file class's records live in: its bound data file, else the thread's
    // current one; null when there is neither.
    DMfileRef* dataFile() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    int bindDataFileTo(notationparams& params, fldval& result);
    int modeProperty(int m2, notationparams& params, fldval& result);
    bool slotOf(DMfileRef* file, int32_t& slot) const;

    tqappfile* library_;
    int32_t number_;
};

// Makers; without a parent each hangs under its group, made under a new root item.
notationitem* NOTnewDataFileItem(const RECREF& ctx, DMfileRef* file, notationitem* parent, int16_t id);
notationitem* NOTnewSlotGroup(const RECREF& ctx, DMfileRef* file);
notationitem* NOTnewSlotItem(const RECREF& ctx, DMfileRef* file, int32_t slot, notationitem* parent, int16_t id);
notationitem* NOTnewSegmentGroup(const RECREF& ctx, DMfileRef* file);
notationitem* NOTnewSegmentItem(const RECREF& ctx, DMfileRef* file, int32_t segment, notationitem* parent, int16_t id);
notationitem* NOTnewFileClassGroup(const RECREF& ctx, tqappfile* library, int32_t number);
notationitem* NOTnewFileClassItem(const RECREF& ctx, tqappfile* library, int32_t number, notationitem* parent,
                                  int16_t id);

// The root's data files group (69): the member protocol over the open data files; 1 answered.
int NOTdataFilesGroup(notationitem* root, int m2, int m3, notationparams& params, fldval& result);
// The root's current data file child (65): a data file item for the thread's current data file,
// without parent; one that answers as a closed file when there is none.
notationitem* NOTcurrentDataFileItem();
