// qlist: the list, a table of rows over typed columns. A list is a record
// buffer (crb.h) extended by row storage: the buffer supplies the columns (its
// record definition) and the values of the one row that is loaded; the list
// keeps every row as a packed row image in one movable block.
//
// Row images: a packed row whose header holds list information. Byte 0 is the
// header length H, byte 1 the row flags (bit 0 selected, bit 1 saved
// selection); for H = 2, 3 and 5 the image's total length follows in 1, 2 or
// 4 bytes (big-endian). H = 1 only for the 3-byte empty row. Text lists use
// H = 9: flags, the 32-bit length, the row's 4-byte value (little-endian), the
// end tag at 10 and the row's text (OS set) after it.
//
// Storage by kind: 0 fixed-row and 3 fixed-layout lists keep row n at
// n x row length; 1 standard and 2 text lists keep 4 unused bytes, then the
// images in any order, found through a table of offsets. Row 0 always exists:
// the empty image new rows are made from. A row variable is a list whose
// maximum is -1; it always holds exactly one row, made on first use.
//
// Invariants: at most one row is loaded into the buffer, read-only (borrowed
// in place, never copied) or for update (a private copy that is stored back
// before any other row is loaded and before the row storage changes). Row
// counts never exceed the maximum (at most 1000000000) and row storage never
// exceeds 0x7f000000 bytes. Rows and columns count from 1; columns 401 to 405
// are pseudo-columns (current line, row count, maximum, selected, row number).
//
// A live list is in the object registry (tag "QLST"); isValid asks the
// registry. Lists take no lock: one execution context uses a list at a time.
#pragma once

#include <vector>

#include <cstdint>
#include <functional>

#include "core/byteorder.h"
#include "core/registry.h"
#include "core/strings.h"
#include "rows/crb.h"

struct FVALREF;
struct FVALholderOps;
struct FVALlistOps;
struct FVALcrbOps;
class qfollower;
class smartlist;
struct DMkeyDesc;
struct sortfieldlist;

inline constexpr std::uint32_t LSTtag = REGtag("QLST");
inline constexpr std::int32_t LSTmaxRows = 1000000000;
inline constexpr std::int32_t LSTmaxBytes = 0x7f000000;
// A write to a fixed-row list whose row would no longer fit the list's row length (refused; the
// row stays as it was).
inline constexpr int LSTrowTooLong = 8188;

enum : int { LSTfixed = 0, LSTstandard = 1, LSTtext = 2, LSTfixedLayout = 3, LSTsmart = 4 };

// Change kinds of the change notification.
enum : int { LSTchangeRows = 1, LSTchangeSelection = 2, LSTchangeDefinition = 3, LSTchangeCell = 4 };

// A column's source: the reference it was defined from.
struct LSTcolumnSource {
    FVALREF* ref = nullptr;  // owned through the variable table's services
    std::uint8_t boundToItem = 0;
    std::uint32_t itemSerial = 0;
    std::uint32_t callId = 0;  // a local variable's: the id of its method call, else 0
};

// A column of a list defined from a built-in table (qlist::newFromDef).
struct LSTcolumnDesc {
    std::int32_t type;  // 20 ends the array
    std::int16_t subtype;
    std::int32_t length;
    std::int32_t textNumber;  // the column's name
};

class qlist : public crb {
public:
    explicit qlist(int kind = LSTstandard);
    // A list over a definition, taken over or copied as the buffer allows.
    qlist(recdef* definition, bool owns, bool copy, int& error, int kind = LSTstandard);
    ~qlist() override;

    static bool isValid(const void* pointer);
    // A new list from its serialised form (listformat.cpp). error 1: not a
    // list or inconsistent (the list is then empty); LSTerrReadRefused: reading refused.
    // Bytes from outside (trusted false, the default) never give code to run: a smart list's
    // filter texts are not tokenized.
    static qlist* qlistFromData(const unsigned char* bytes, std::int32_t length, bool refuse, void* context, int& error,
                                bool trusted = false);
    // A new standard list whose columns come from descriptors (type 20 ends them).
    static qlist* newFromDef(const LSTcolumnDesc* columns);

    std::uint32_t serial() const { return serial_; }
    int copyFrom(const qlist& other);

    // ---- kind and definition ------------------------------------------------------------------
    int getKind() const { return kind_; }
    void setKind(int kind);
    void redefine(int kind);
    void clearDefinition();
    void setIsRow(bool row);
    // Makes the list smart (smartlist.h) or ordinary again: 0, or 1 when refused (a row or a text
    // list cannot be smart).
    int setSmart(bool on);
    bool isSmart() const { return partner_ != nullptr; }
    // The partner of a smart list, or null.
    smartlist* partner() const { return partner_; }
    // The rows are cleared first unless kept.
    int setRecordDefinition(recdef* definition, bool owns, bool copy, bool keepRows = false);
    bool isRow() const { return max_ < 0; }

    // ---- rows ---------------------------------------------------------------------------------------
    std::int32_t rowCount() const { return count_; }
    std::int32_t curRow() const { return cur_; }
    std::int32_t maxRows() const { return max_; }
    std::int32_t rowLength() const { return rowLen_; }
    std::int32_t usedBytes() const { return used_; }
    bool rowsOutOfOrder() const { return outOfOrder_ != 0; }
    int setRowCount(std::int32_t n, bool compact);
    int addRow(std::int32_t* rowOut = nullptr);
    int insertRow(std::int32_t position, const strxxx* text, std::int32_t value, std::int32_t* rowOut = nullptr);
    int deleteRow(std::int32_t n);
    // Deletes every row from `first` on whose selection is `selected`, with the effect of
    // deleting them one by one from the last, in one pass over the rows; answers how many rows
    // were deleted.
    std::int32_t deleteRowsBySelection(bool selected, std::int32_t first = 1);
    // The same for the rows r whose marked[r] is set (marked holds row count + 1 entries).
    std::int32_t deleteMarkedRows(const std::vector<bool>& marked);
    void clearAllRows();
    int blankRow(std::int32_t n);
    int storeBufferRow(std::int32_t n, crb& buffer);
    int copyRow(std::int32_t toRow, qlist& from, std::int32_t fromRow);
    int setMaxRows(std::int32_t n);
    int setCurRow(std::int32_t n);
    void loadRow(std::int32_t n, bool forUpdate, bool keepSmartStatus = false);
    void unloadRow() { loadRow(-1, false); }
    std::int32_t loadedRow() const { return loaded_row_; }
    // A row is loaded for update: its changes are in the buffer, not yet in its image.
    bool loadedForUpdate() const { return loaded_row_ >= 1 && forUpdate_ != 0; }
    bool isRowEmpty(std::int32_t n) const;
    bool nextRow(std::int32_t& n, bool skipEmpty, bool forUpdate);
    // The bytes and length of row n's image (null out of range).
    const unsigned char* rowImage(std::int32_t n, std::int32_t& length) const;

    // ---- cells -----------------------------------------------------------------------------------------
    void getColVal(std::int32_t row, int col, std::int32_t type, int subtype, fldval& out);
    fldval* getColValRef(std::int32_t row, int col, bool forUpdate);
    // With takeOwned, an object v owns moves into the cell instead of being copied (v is a
    // passing value the caller gives up).
    int putColVal(std::int32_t row, int col, fldval& v, bool takeOwned = false);
    int assignCell(std::int32_t row, int col, fldval& v);
    // A smart list's row that is still unchanged, given for a scalar cell a value equal to the
    // stored one (after conversion to the column's type, or two NULLs): storing it would only mark
    // the row changed, so putColVal leaves it.
    bool unchangedSmartCell(std::int32_t row, int col, fldval& v);
    int putColValGrow(std::int32_t row, int col, fldval& v, bool fromVariables, void* context = nullptr);
    void getTextRow(std::int32_t n, strxxx& text, std::int32_t& value);
    int setTextRow(std::int32_t n, const strxxx* text, std::int32_t value, bool keepListCells);

    // ---- selection and row flags -------------------------------------------------------------------------
    int setRowFlag(std::int32_t n, bool on, int which);
    bool getRowFlag(std::int32_t n, int which) const;
    int getRowFlags(std::int32_t n) const;
    int setRowFlags(std::int32_t n, int flags);
    int changeSelection(int mode, std::int32_t from, std::int32_t to, void* context, bool checkBreak);
    int getSelectionAsBinary(fldval& out);
    int setSelectionFromBinary(fldval& v);

    // ---- other -------------------------------------------------------------------------------------------
    int swapContents(qlist& other);
    void convertText(bool fromOs, bool toOs);
    void* getOwner() const { return owner_; }
    void setOwner(void* instance);
    // Asks the instance layer to rebuild the table instance from the stored
    // reference record that was read with the list; false when it cannot. For a list read from
    // untrusted bytes only a class the instance layer allows is rebuilt.
    bool restoreTableInstance();
    void getTableClassName(strxxx& out) const;
    void setTableClassName(const strxxx& name);
    void addFollower(qfollower& follower);
    void removeFollower(qfollower& follower);
    qfollower* firstFollower() const { return followers_; }
    int getRowStatus(std::int32_t n) const;
    // The list hold that pins the list while an item or a field uses it (set by the holds).
    void* hold() const { return hold_; }
    void setHold(void* hold) { hold_ = hold; }
    bool heldByItem() const { return hold_ != nullptr; }
    bool propertyObjectFlag() const { return propertyObject_ != 0; }
    void setPropertyObjectFlag(bool on) { propertyObject_ = on ? 1 : 0; }

    // ---- change notification ----------------------------------------------------------------------------
    bool isListChanged() const { return listChanged_ != 0; }
    void clearListChanged() { listChanged_ = 0; }
    void notifyChange(int kind);

    // ---- serialised form (listformat.cpp) ----------------------------------------------------------------
    std::int32_t packedSize(bool omitDefinition);
    void packInto(unsigned char* buffer, bool omitDefinition);

    // ---- columns and column sources (listcolumns.cpp) -------------------------------------------------------
    int colCnt() const;
    using crb::getColumnType;
    int defineColumn(int& column, const FVALREF* ref, const fftdesc* type, const strxxx* className, const strxxx* name,
                     bool keepRows);
    int addColumn(const FVALREF* ref, const fftdesc& type);
    int removeColumn(int n);
    int reshapeColumns(int count, const std::int16_t* columns);
    int addColumnsFrom(qlist& other, bool matchExisting, bool copyNames);
    void getColumnType(int n, fftdesc& out) const;
    void getColumnName(int n, int flags, strxxx& out);
    // A copy of the column's source (owned by the caller), or null.
    FVALREF* getColumnSource(int n);
    void setColumnSource(int n, const FVALREF* ref, bool rename);
    int setColumnTypeAndName(int n, const fftdesc* type, const strxxx* name);
    void getColumnClass(int n, strxxx& out);
    void setColumnClass(int n, const strxxx& text);
    int findColumnByName(const strxxx& name);
    int findColumnByRef(const FVALREF& ref, bool alsoByName);
    bool nextColumnSource(int& column, FVALREF*& ref);
    int rowToVariables(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length, int first);
    int variablesToRow(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length, int first);
    int assignRowFrom(bool byName, std::int32_t toRow, qlist& from, std::int32_t fromRow);
    static int appendValueColumn(fldval& listValue, fldval& value, const FVALREF* source, bool newList, bool resetRow);
    static int appendRowsFrom(fldval& listValue, fldval& other, bool doNothing);
    std::uint8_t nameMatchOption() const { return nameMatch_; }
    void setNameMatchOption(std::uint8_t option) { nameMatch_ = option; }

    // ---- sorting, searching, merging and moving rows (listsort.cpp, listsearch.cpp) -----------------
    // A test of one row (a search calculation evaluated with the row current): 0 it holds, 1 it
    // does not, any other number an error.
    using rowTest = std::function<int(qlist& list, std::int32_t row)>;
    // Sorts the rows by the key: 1 for no parts, a row or a text list; 0 (at once) without rows;
    // 3 after a user break (the rows stay as far as they got); otherwise 0.
    int sort(DMkeyDesc& key, bool checkBreak);
    // Sorts the rows by sort fields (columns of this list or calculations): 1 when no field gives a
    // key part, else as sort.
    int sortByColumns(const sortfieldlist& fields, bool checkBreak);
    // Fills index[1..row count] with the rows in sorted order, moving no row: 1 for a row, 0 without
    // rows, 3 after a user break.
    int sortIndex(DMkeyDesc& key, std::int32_t* index, bool checkBreak);
    // Searches, selects or deselects rows by the test (see listsearch.cpp); found gets the row
    // found, 0 when none. 0, 1 for a row, 3 after a break, or the test's error.
    int searchByCalculation(const rowTest& test, bool fromStart, bool onlySelected, bool selectMatches,
                            bool deselectNonMatches, std::int32_t& found);
    // A smart list hides every row the test refuses at the filter level; count gets how many. 1
    // for any other list, or the test's error.
    int setStatusWhereFalse(const rowTest& test, int level, std::int32_t& count);
    // Appends rows of the source (all, or singleRow when at least 1) with their columns matched by
    // position or by name: 0, 1 for a row, 3 after a break, or the error of adding a row (8187).
    int merge(bool byName, bool onlySelected, qlist& source, std::int32_t singleRow, bool clearFirst);
    // Exchanges rows a and b; nothing when either is outside the rows or they are equal.
    void exchangeRows(std::int32_t a, std::int32_t b);
    // Forward: the row at min(a, b) moves to max(a, b), the rows between move down by one;
    // backward the other way round. Nothing when either is outside the rows.
    void moveRow(std::int32_t a, std::int32_t b, bool forward);

protected:
    friend class qfollower;
    friend class smartlist;
    // The row storage a smart list forwards to: the partner's row length (0 without rows).
    std::int32_t storageRowLength() const;
    int storageKind() const;
    const unsigned char* partnerImage(std::int32_t n, std::int32_t& length) const;
    // Puts the rows in the order of perm (perm[i], i = 1..count, the row that goes to position i),
    // in every follower too.
    void permuteRows(const std::int32_t* perm);
    // The row storage of two rows exchanged, and a row rotated across a range, in the followers too.
    void swapRowStorage(std::int32_t a, std::int32_t b);
    void rotateRowStorage(std::int32_t lo, std::int32_t hi, bool forward);
    int prepare();
    int grow(std::int32_t n, std::int32_t position);
    void shrink(std::int32_t n, bool compact);
    void removeRowStorage(std::int32_t n);
    void resizeImage(std::int32_t n, std::int32_t length, const unsigned char* image);
    bool storeLoaded();
    bool storeImage(std::int32_t n);
    void reloadRow();
    int writeCell(int col, fldval& v, bool raw, bool byClass, bool takeOwned = false);
    bool appendCell(std::int32_t row, int col, fldval& v, bool takeOwned = false);
    // Objects live in the rows' bytes; an instance read from a row is one reading of them. These
    // tell the object layer when an object's life in a row goes on (kept: letting the instance go
    // ends nothing) and when it ends (its destruct runs): the row deleted, the list cleared or
    // gone, the cell given another object.
    bool holdsObjectColumns() const;
    void keepLoadedObjects();
    void endRowObjects(std::int32_t first, std::int32_t last);
    void endCellObject(int col, const fldval& incoming);
    bool reserveRowData(std::int64_t need);
    void emptyImage(handle& out) const;
    std::int32_t* offsets() const { return reinterpret_cast<std::int32_t*>(rowOffsets_.data()); }
    unsigned char* rowPtr(std::int32_t n) const;
    std::int32_t imageLength(std::int32_t n) const;
    // The total length of a standard or text list's row image from its header; 0 for an unknown
    // header kind.
    static std::int32_t imageLengthAt(const unsigned char* image);
    bool isFixedKind() const { return kind_ == LSTfixed || kind_ == LSTfixedLayout; }
    bool ensureRowExists();
    std::int32_t mapRow(std::int32_t row) const;
    void detachOwner();
    void freeColumnSources();
    void freeStoredRef();
    void resetRows();
    void followersSetCount(std::int32_t n);
    struct columnVariable;
    LSTcolumnSource* sourceEntry(int n);
    void growSources(int n);
    void refreshSource(int n);
    int readRowsPart(const unsigned char* rows, std::int32_t length, std::int32_t rowLength, std::int32_t count);
    bool readRows(const unsigned char* rows, std::int64_t length, std::int64_t rowLength, std::int64_t count);
    void readTableClass(const unsigned char* extra, std::int32_t length);

    std::int32_t cur_ = 0;
    std::int32_t count_ = 0;
    std::int32_t max_ = LSTmaxRows;
    std::int32_t kind_ = LSTstandard;
    std::int16_t propertyObject_ = 0;
    std::int32_t rowLen_ = 0;
    handle rowOffsets_;
    std::int32_t used_ = 0;
    handle rowData_;
    std::int32_t loaded_row_ = -1;
    std::uint8_t forUpdate_ = 0;
    std::uint8_t listChanged_ = 0;
    std::uint8_t outOfOrder_ = 0;
    // A list of the list's own work (a row built or moved through it): its rows are copies on
    // their way, whose objects do not end with it.
    std::uint8_t workList_ = 0;
    std::uint8_t sorting_ = 0;
    qfollower* followers_ = nullptr;
    void* owner_ = nullptr;
    std::uint8_t detaching_ = 0;
    std::uint8_t nameMatch_ = 0;
    void* hold_ = nullptr;
    std::uint32_t listSerial_ = 0;
    LSTcolumnSource* sources_ = nullptr;
    std::int16_t sourceCount_ = 0;
    str255* tableClass_ = nullptr;
    crb* storedRef_ = nullptr;
    smartlist* partner_ = nullptr;    // a smart list's rows (its kind is then 4)
    std::uint8_t storedTrusted_ = 0;  // read from trusted bytes (qlistFromData)
};

// A list that mirrors the rows of a root list (per-row attributes of a field).
class qfollower : public qlist {
public:
    explicit qfollower(int kind = LSTstandard, void* field = nullptr) : qlist(kind), field_(field) {}
    ~qfollower() override;
    qfollower* next() const { return next_; }
    void* field() const { return field_; }

private:
    friend class qlist;
    friend class smartlist;
    qfollower* next_ = nullptr;
    qfollower* prev_ = nullptr;
    qlist* root_ = nullptr;
    void* field_ = nullptr;
};


// Row images are read for every cell a view takes: their place and length inline.
inline unsigned char* qlist::rowPtr(std::int32_t n) const
{
    if (isFixedKind())
        return rowData_.data() + static_cast<std::int64_t>(n) * rowLen_;
    return rowData_.data() + offsets()[n];
}

inline std::int32_t qlist::imageLengthAt(const unsigned char* p)
{
    switch (p[0]) {
    case 1: return 3;
    case 2: return p[2];
    case 3: return BYTEgetShortBE(p + 2);
    case 5:
    case 9: return static_cast<std::int32_t>(BYTEgetLongBE(p + 2));
    default: return 0;
    }
}

inline std::int32_t qlist::imageLength(std::int32_t n) const
{
    if (isFixedKind())
        return rowLen_;
    return imageLengthAt(rowPtr(n));
}

inline const unsigned char* qlist::rowImage(std::int32_t n, std::int32_t& length) const
{
    if (partner_)
        return partnerImage(n, length);
    length = 0;
    if (rowLen_ == 0 || n < 0 || n > count_)
        return nullptr;
    length = imageLength(n);
    return rowPtr(n);
}
