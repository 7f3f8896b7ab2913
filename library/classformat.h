// APPFMT: the accessor of one class record, and the base of every kind's class format.
//
// A format holds the class record of (library, class number) locked in the class cache for as
// long as it lives, or owns a record built in memory. It hands out the record's slots as values,
// maps line references to rows of the class's line lists and keeps the record's changed marks.
//
// Line references: 1 to 8191 row n of slot 4 (the line list), 8192 + n row n of slot 20 (the
// override list), 16384 + n row n of slot 8 (the second line list); for the method-list services
// 0 is the class's own methods (slot 5). Rows of the line lists: 1 ident, 2 name, 3 method list,
// 6 and 7 the inheritance markers, 9 the stored value.
//
// Nothing read from a class record is trusted: a missing record, slot or row gives an error or an
// empty answer, never a crash. Where the record cannot be had, the format answers error 1273
// instead of ending the program.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/strings.h"
#include "library/linktable.h"

class crb;
class fldval;
class qlist;
class tqappfile;
class instlevel;
class appinst;
class recdef;

inline constexpr int FMTerrNoRecord = 1273;

// Slots every format knows.
enum : int {
    FMTslotKind = 1,
    FMTslotVersion = 2,
    FMTslotProperties = 3,
    FMTslotLines = 4,
    FMTslotMethods = 5,
    FMTslotInstanceVars = 6,
    FMTslotFileDefinition = 7,
    FMTslotSecondLines = 8,
    FMTslotTableBlock = 10,
    FMTslotFlags = 11,
    FMTslotLinkNames = 12,
    FMTslotOverrides = 20,
    FMTslotInheritPosition = 21,
};

// Columns of a line row.
enum : int {
    FMTlineIdent = 1,
    FMTlineName = 2,
    FMTlineMethods = 3,
    FMTlineSource = 6,
    FMTlineOrigin = 7,
    FMTlineValue = 9,
};

inline constexpr int FMToverrideBase = 8192;
inline constexpr int FMTsecondBase = 16384;
inline constexpr int FMTscratchBase = 24576;

// The link table of the file-class passes of a format (collect in mode 2, map in mode 0). A format
// that knows its own references may answer through map instead of the table's entries.
struct FMTlinkTable : klinktab {
    FMTlinkTable() : klinktab(LINKcollectFileClasses, 0) {}
    bool collecting = false;
    std::map<int32_t, int32_t> map;
};
// Set while a relink runs (the method-line remapping reads it).
bool FMTrelinking();

// Makes a name an identifier for the names of new lines: lower case, trimmed, and every character
// other than a digit, a letter, "-" or "_" made "_".
void APPFMTmakeIdentifier(strxxx& name);

class APPFMT {
public:
    // The class record of (library, number), locked in the class cache (an empty format when
    // both are none). error gets 0 or the error.
    APPFMT(tqappfile* library, int32_t number, int& error);
    // A format owning a record built in memory: a copy of source, else a new empty class record
    // of the kind (slot 1 the kind, slot 2 the current version).
    APPFMT(const crb* source, tqappfile* context, int kind, int& error);
    // A format over a record the caller supplies (owned when asked); error 1 without one.
    APPFMT(crb* record, bool owns, tqappfile* context, int& error);
    // The format of an instance's class (or of one of its superclass levels): the instance's own
    // class record when the level is the instance itself and it holds one, else the class's
    // record locked in the class cache. The instance is remembered; error 1 without a record.
    APPFMT(const instlevel& level, int& error);
    virtual ~APPFMT();
    APPFMT(const APPFMT&) = delete;
    APPFMT& operator=(const APPFMT&) = delete;

    // ---- the operations each kind's format may override
    // With the flag, the class record is written back now.
    virtual int saveClass(bool now);
    // Drops the class's cache entry and frees an owned record: the format has none after.
    void release();
    virtual int remapReferences(void* linkTable, bool flag);
    virtual bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result);
    virtual bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                              fldval& result);
    virtual void rebuildIndexes(bool writeBack);
    virtual void lineNameStem(int lineRef, strxxx& out);
    virtual bool lineExists(int32_t ident);
    virtual void upgradeData(bool fromVersion4);
    virtual int upgradeMethods(bool flag);

    // Takes over another format's record (this one's is unlocked or freed first); the other
    // format is left without one.
    void rebind(APPFMT& other);

    // ---- slots
    bool hasRecord() const { return record_ != nullptr; }
    appinst* instance() const { return instance_; }
    crb* record() const { return record_; }
    tqappfile* library() const { return library_; }
    int32_t classNumber() const { return number_; }
    // Column n of the class record (prepared for change when asked); null with 1273 in error
    // when there is no record or no such slot.
    fldval* getSlot(int n, bool forWriting, int& error);
    void markSlotChanged(int n);
    // The record buffer of slot 3 (made when the slot holds none); null without a record.
    crb* getPropertyRecord();
    int getClassKind();

    // ---- lines
    // The row and slot of a line reference (slot 0: none).
    static void lineRefToRow(int lineRef, int32_t& row, int& slot);
    int32_t lineCount(bool overrides);
    int32_t secondLineCount();
    // The line list of the reference, grown with empty rows up to its row when asked; null when
    // there is none.
    qlist* lineListAt(int lineRef, bool forWriting);
    // The method list of a line (or of the class for 0); null when there is none and noGrow.
    qlist* methodListOf(int lineRef, bool forWriting, bool noGrow);
    void swapLines(int lineRef, int32_t otherRow);
    void deleteLine(int lineRef);
    void getLineName(int lineRef, strxxx& out);
    void getLineValue(int lineRef, fldval& out);
    int32_t getLineLong(int lineRef);
    void setLineLong(int lineRef, int32_t ident);
    void setLineText(int lineRef, const strxxx& text);
    void setLineValue(int lineRef, fldval& value);
    int32_t findFieldLine(int32_t ident);
    int32_t findSecondLine(int32_t ident);
    int32_t findLineByName(const strxxx& name, bool ignoreCase, bool overrides);
    void nameNewLine(int lineRef);
    int32_t getLineSource(int32_t row);
    void setLineSource(int32_t row, int32_t value);
    int32_t getLineOrigin(int32_t row);
    void setLineOrigin(int32_t row, int32_t value);
    int getInheritPosition();
    void setInheritPosition(int position);

    // ---- binary form
    int32_t packedSize();
    void packedData(const unsigned char*& data, int32_t& length);
    int loadPacked(const unsigned char* bytes, int32_t length);

    // ---- link names of the file classes the class refers to (slot 12)
    int saveLinkNames();
    int relinkByNames(bool remap);

    // ---- inheritance (classinherit.cpp)
    // Inheritable class property ids of the class's kind, and those the class takes from its
    // superclass (slot 18, 16-bit big-endian ids).
    bool isInheritable(int id);
    bool isInherited(int id);
    std::vector<int> inheritedIds();
    void setInherited(int id, bool on, bool refresh);
    void clearInherited();
    void inheritAll();
    // The same for every inheritable id but those the class sets itself.
    void inheritAllBut(const std::vector<int>& own);
    // Copies inherited property values down from the superclass chain (all for id 0).
    void refreshInherited(int id, int startLevel);
    // The inherited state of a property as the notation sees it: operation 0 get, 9 assign,
    // 10 can assign, 11 inheritable. Answers the result.
    int inheritedAttribute(int id, int operation, int32_t value);
    // A new record: the class record with the lines of every superclass (at most ten levels)
    // merged into its line lists; null when there is no record.
    crb* makeFlatClass();
    // The owner class and row of a row of a flattened class's line list.
    void resolveInheritedLine(APPFMT& flattened, int32_t row, tqappfile*& library, int32_t& number, int32_t& ownerRow,
                    bool& inherited);
    // The override entry (slot 20) of a flattened row's line: 0 with the line reference, or
    // 25161 (no name) or 25160 (another line has the name).
    int overrideInheritedLine(APPFMT& flattened, int32_t row, int& lineRef);
    int addOverride(const strxxx& name);
    // Report classes: each section (ids 213 to 229 and 237 to 243) the class inherits and lacks is
    // copied in from the nearest superclass that has it of its own; false when a copy failed.
    bool inheritSections(bool record);
    bool inheritSection(int sectionId, bool keepIdent, int depth);
    int32_t findLineByNameAtDepth(const strxxx& name, int depth, bool ignoreCase);
    int32_t findLineByIdentAtDepth(int32_t ident, int depth);

    // Working state of derived formats.
    int32_t work1 = 0;
    int16_t work2 = 0;
    int16_t work3 = 0;
    int32_t work4 = -1;

protected:
    // The list held in a slot (made, with the line row columns, when asked); null otherwise.
    qlist* slotList(int slot, bool create);

    tqappfile* library_ = nullptr;
    int32_t number_ = 0;
    tqappfile* newClassLibrary_ = nullptr;
    crb* record_ = nullptr;
    bool owns_ = false;
    bool locked_ = false;
    appinst* instance_ = nullptr;
};

// The slot-10 data block of a class record: at least a 24-byte header (0 flag byte, 2 and 4
// 16-bit fields, 6 the header length, 8 to 20 the four section lengths). A block that is missing
// or shorter than 24 bytes is set up as 44 zero bytes with header length 24 and section lengths
// 0, 1, 0, 1 (used length 26). Answers the block.
std::string APPFMTgetTableBlock(crb& record);
// The used length of a block: header length plus the four sections; -1 when they do not fit.
int32_t APPFMTblockUsedLength(const std::string& block);

// Factories: the format of a class (its kind read from the library) or of a record built in
// memory; a kind without a format gives error 1. Kinds whose own format layer is not there get
// the base format.
APPFMT* APPFMTnewFormatForClass(tqappfile* library, int32_t number, int& error);
APPFMT* APPFMTnewFormatForRecord(int kind, crb* record, tqappfile* context, int& error);
// A second format over the same class record, not owning it (the class stays locked in the cache
// for the copy too); the kind's format when its layer is there.
APPFMT* APPFMTcopyFormat(int kind, APPFMT& format, int& error);

// Line values seen through the notation: for a call that concerns an item with an id, an empty
// (or NULL) value becomes an empty character value and a value that is neither character nor
// integer becomes text 20028; such values are the only ones that can be assigned.
void APPFMTnormaliseLineValue(bool itemHasId, fldval& value);
bool APPFMTcanAssignLineValue(bool itemHasId, const fldval& value);

// The inheritable class property ids of a kind, in their order.
std::vector<int> APPFMTinheritableIds(int kind);
// Set while inherited values are copied down (the class notation then lets every property be
// assigned).
bool FMTinheriting();
inline constexpr int FMTslotInherited = 18;
inline constexpr int FMTerrOverrideNoName = 25161;
inline constexpr int FMTerrOverrideDuplicate = 25160;

// The columns of a methods list: 1 name, 2 flags, 3 code, 4 local variables, 5 description,
// 6 identifier.
recdef* FMTmethodRowDefinition();

// Tells the open instances and editors of a class that it changed.
void APPFMTbroadcastClassChange(tqappfile* library, int32_t number);

// Class kinds.
bool APPFMTisValidKind(int kind);
// The class-type index of the class browser mapped to a kind; false when it maps to nothing.
bool APPFMTkindFromTypeIndex(int& index, bool allowSystemTables);
// The display name of a kind (texts 13040 + k, 13022 + k from 32): the part before the first "$"
// (or after it with second), lower-cased unless keepCase.
void APPFMTkindName(int kind, bool second, bool keepCase, strxxx& out);
// The method id the lines of a kind handle their events with: 300, 789 or 0.
int APPFMTlineEventMethod(int kind);
