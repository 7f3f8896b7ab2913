// crb: the record buffer. It holds the values of one row: one `fldval` per
// column, described by the columns of a record definition, and the row's
// packed form (packedrow.h) from which columns are unpacked on first use.
//
// Invariants:
// - Columns run from 1 to colCount(); entry 0 of both arrays is unused. The
//   arrays grow on demand (columns beyond the definition are binary) and a
//   value pointer from getFieldVal stays valid only until they grow or are
//   rebuilt (growColumns, redefine, setRecDef, copyFrom, swap, destruction).
// - The row source is either the buffer's own row block or a borrowed place
//   in someone else's block (a list's row storage). A borrowed row is never
//   written: any change first copies it into the own row.
// - A column that is not loaded is taken from the row when first used: its
//   value becomes a reference into this buffer (storage 4) and is unpacked
//   when read; character, binary and picture data stay in the row until they
//   are changed.
// - Assignments mark the column changed and dirty and the buffer changed;
//   packRow writes the dirty columns back and clears the dirty bits.
// - Rows from outside are bounds-checked: an entry that runs past the packed
//   length cuts the row there.
//
// A live buffer is entered in the object registry (tag "QCRB"); isValid asks
// the registry and never reads the memory behind a stale pointer. Running out
// of memory is fatal error 1109 (source "DMCRB").
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/registry.h"
#include "rows/services.h"
#include "values/fldval.h"

class recdef;
class dmfileclass;
struct PRentryBytes;
class LOCnationalTable;
struct fftdesc;

inline constexpr std::uint32_t CRBtag = REGtag("QCRB");

// One column descriptor.
struct crbcol {
    crb* buffer;
    std::int32_t offset;  // of the column's tag byte (valid up to offsetsKnown)
    std::int32_t type;
    std::uint8_t subtype;
    std::uint8_t notLoaded;  // the value has not been taken from the row yet
    std::uint8_t flags;      // bit 0 NULL not allowed, bit 1 initially NULL, bits 2-3 kept
    std::uint8_t state;      // crbDirty | crbPartial | crbPartialOp | crbChanged | crbRaw
    std::int32_t maxLength;  // the definition's length of the column
};

enum : std::uint8_t {
    crbDirty = 1,      // the value must be packed
    crbPartial = 2,    // only part of a large column is held; never packed back
    crbPartialOp = 4,  // a partial-data operation is under way
    crbChanged = 8,    // reported to callers
    crbRaw = 16,       // the value still refers to the packed row and is unpacked when read
};

class crb {
public:
    // An empty buffer (no definition, no columns), cleared. error gets 0.
    explicit crb(int& error);
    // A buffer over a definition: taken over when owns is set or copy is
    // clear (owns says whether the buffer frees it), else copied. A template
    // buffer lends its localisation table.
    crb(recdef* definition, bool owns, bool copy, int& error, const crb* templ = nullptr);
    virtual ~crb();
    crb(const crb&) = delete;
    crb& operator=(const crb&) = delete;

    static crb* crbFromDef(recdef* definition, bool owns, bool copy, int& error, const crb* templ = nullptr);
    static crb* crbCopy(const crb& source, int& error);
    // A new record of a record value as it stands, without changing the value: the packed
    // record unpacked, or an empty record when there is none (a value holding a record of its own
    // is the caller's to read directly).
    static crb* crbFromPackedValue(fldval* value);
    // The record buffer held by column c of this buffer (a row inside a field record); with
    // forWriting a new empty one is put there first when the column holds none. Null without one.
    crb* heldRow(int c, bool forWriting);
    // Whether the pointer is a live record buffer (a list counts as one).
    static bool isValid(const void* pointer);

    // ---- columns ------------------------------------------------------------------------
    std::int16_t colCount() const { return n_; }
    recdef* definition() const { return def_; }
    // Moves whenever the columns are built again or a list reports a new definition: whoever keeps
    // a column found by name checks it before using the number again.
    std::uint32_t definitionChanges() const { return definitionChanges_; }
    bool ownsDefinition() const { return ownsDef_ != 0; }
    // Makes column m exist (columns beyond the definition are binary); false
    // when m lies beyond the 16-bit column numbers.
    bool growColumns(int m);
    void refreshColumn(int c);
    int setRecDef(recdef* definition, bool owns, bool copy);
    void redefine();
    // The column's type descriptor (binary, all else 0 outside 1..n).
    void getColumnType(void* context, int c, fftdesc& out, bool raw);
    void setColumnSubtype(int code, int c);
    void setColumnData(int c, const unsigned char* data, std::int32_t length, int kind);
    std::int32_t columnMaxLength(int c) const;
    bool isSequenceColumn(int c) const { return c >= 1 && c <= n_ && cols_[c].type == fftSequence; }
    std::int32_t loadedDataSize(int c);
    bool isPartial(int c) const { return c >= 1 && c <= n_ && (cols_[c].state & crbPartial); }
    const crbcol* column(int c) const { return c >= 1 && c <= n_ ? &cols_[c] : nullptr; }
    // The value of an integer or number column as getFieldVal gives it, when there is nothing to
    // do first (taken from the row and unpacked, no calculated columns, in step with the row);
    // null otherwise.
    const fldval* loadedScalar(int c) const
    {
        if (c < 1 || c > n_ || calcColumns_ || (fileClass_ && !inSync_))
            return nullptr;
        const crbcol& d = cols_[c];
        if (d.notLoaded || (d.state & crbRaw) || (d.type != fftInteger && d.type != fftNumber))
            return nullptr;
        return &vals_[c];
    }

    // The value of an integer or number column exactly as getFieldVal gives it, read straight
    // from the row's entry when the column is not taken from the row yet (the buffer is not
    // touched), or the loaded value. False, v untouched, when anything must run or load first,
    // or the entry is of another kind or damaged: the caller then goes the whole way.
    bool plainScalar(int c, fldval& v) const;
    // The same for a character column not taken from the row yet: its text copied straight from
    // the row's entry, as getFieldVal and a copy of its own give it. False, v untouched, for a
    // loaded, changed or calculated column, text kept outside the row, or anything plainScalar
    // leaves to the caller.
    bool plainText(int c, fldval& v) const;

    // ---- reading and writing columns (negative numbers: hidden columns) -------------------
    // The buffer's own value of column c (null for c < 1).
    fldval* getFieldVal(int c, bool markChanged, void* context = nullptr);
    // A copy of column c converted to (type, subtype) unless type is 127.
    void putFieldVal(int c, std::int32_t type, int subtype, fldval& out, bool raw, void* context = nullptr);
    // Assigns with conversion to the column type.
    // With takeOwned, v is a value on its way out (a calculation's result): an object it owns
    // moves into the column instead of being copied.
    void assignCol(int c, fldval& v, bool raw, bool byClass, bool keepSubtype, void* context = nullptr,
                   bool takeOwned = false);
    // A raw assignment (assignCol) to column c without a loaded row, for the columns whose values
    // a row holds whole (integers, numbers, booleans, dates, texts in the internal set): the
    // column's value is left as assignCol leaves it, and the result is the value to pack, work or
    // the column's own. Null, nothing changed, for other columns and values.
    fldval* convertForColumn(int c, fldval& v, fldvalbuf& work);
    std::int32_t getLong(int c);
    void setLong(int c, std::int32_t n);
    void setNum(int c, double x);
    // Field references and reference columns are read and set by value references
    // (calc/fieldref.h: CRBgetFieldRef, CRBsetFieldRef, CRBgetColumnRef, CRBsetColumnRef).

    // ---- direct readers that do not unpack (rowreaders.cpp) ---------------------------------
    // The code, data and length of column c's entry.
    bool locateEntry(int c, int& code, const unsigned char*& data, std::int32_t& length);
    // The data of column c's entry when it is variable-length (class 4); else length 0.
    void columnBytes(int c, const unsigned char*& data, std::int32_t& length);
    std::int32_t readLong(int c);
    double readNum(int c);
    // A field-reference column's stored form: its first byte and the rest;
    // form 16 and no data when it holds one byte or none.
    void readCharData(int c, int& form, const unsigned char*& data, std::int32_t& length);
    // Column c's own value when it is loaded, null while it is read from the row (or c lies
    // outside 1..n). Value references read a field-reference column through it (calc/fieldref.h).
    fldval* loadedValue(int c);
    // The character bytes of column c; fromRow tells that they lie in the row.
    void readText(int c, const unsigned char*& data, std::int32_t& length, bool& fromRow);
    // Copies a nested record buffer's row into target (made when null).
    crb* readCrb(int c, crb*& target);
    // The column's data in the form of a column code, as key images need it;
    // without a buffer only the length.
    void readRaw(void* context, int c, int code, bool withPresence, std::int32_t maximum, unsigned char* out,
                 std::int32_t& length);
    void cutToColumnCount();
    void inlineExternal(bool dropFromFile);
    void releaseHeldData(bool freeIt, bool copy, bool flatten);
    void copyColumnsTo(crb& target, int count, const std::int16_t* columns, bool alreadyPacked);

    // ---- hidden columns and header (packedrow.cpp) ----------------------------------------------
    std::int32_t getHidden(int n);
    void setHidden(int n, std::int32_t value);
    int headerSize() const { return packedLen_ > 0 ? rowBytes()[0] : 0; }
    void setHeaderSize(int h);
    void setEmptyRow(int h, handle* target = nullptr);
    void computeFixedLayout(int h);
    std::int32_t fixedRowSize(int h) const;
    bool hasFixedLayout() const { return fixed_ != 0; }
    void clearFixedLayout() { fixed_ = 0; }

    // ---- packer, unpacker and row editing (packedrow.cpp) -----------------------------------------
    // Writes column c's entry from v; adds the size of data stored outside
    // the row to externalSize.
    void packColumn(int c, const crbcol& desc, fldval& v, bool allowExternal, bool nestedPacked,
                    std::int32_t& externalSize);
    void unpackColumn(void* context, int c, const crbcol& desc, fldval& v);
    // The entry packColumn writes for v in a column of desc, as bytes, for the values held whole
    // in the row: empty, NULL, scalars and texts in the internal set. False for any other value.
    static bool entryBytes(const crbcol& desc, fldval& v, PRentryBytes& out);
    // Column c of a packed row image of this buffer's columns, read straight from its entry as the
    // unpacker gives it, for the kinds held in the row itself (numbers, integers, dates, booleans,
    // texts); the buffer's own row is not touched. False, v untouched, for anything else: a fixed
    // layout, calculated columns, another column kind, data kept outside the row, a damaged row.
    bool cellFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const;
    // An integer or number column of such an image as plainScalar reads it from the row's entry
    // (only fixed entries of the number codes); false, v untouched, for anything else.
    bool scalarFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const;
    // An integer, number, date or boolean column of such an image whose entry holds its data in
    // the row in a fixed form, read as cellFromImage reads it with none of its other cases: false,
    // v untouched, for any other entry or column (cellFromImage and scalarFromImage then read it).
    bool fixedFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const;
    // Column c of such an image by the reader of its kind: a text as cellFromImage reads it, an
    // integer or number as scalarFromImage, anything else as fixedFromImage.
    bool readFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const;
    // Columns cs[0..count) of such an image into outs, each as readFromImage reads it, the image
    // walked once while the columns rise: how many were read from the first on (the first not
    // read is left untouched).
    int readRunFromImage(const unsigned char* image, std::int32_t length, const int* cs, int count,
                         fldval* const* outs) const;
    // Resizes column c's entry to hold a tag and dataSize bytes; the offset
    // of the tag, or -1 (fixed layout: it does not fit).
    std::int32_t makeRoom(int c, std::int32_t dataSize);
    void buildOffsets(int c);
    void resizeAt(int c, std::int32_t position, std::int32_t delta);
    std::int32_t writeVarEntry(int c, int code, const unsigned char* data, std::int32_t length);
    bool storeExternal(int c, int code, const unsigned char* data, std::int32_t length);

    // ---- change tracking -------------------------------------------------------------------------
    void markChanged(int c);
    void markColumnChanged(int c);
    bool isChanged(int c) const;
    void clearChanged(int c);
    // The column's value becomes empty and is no change: its dirty and changed bits are cleared,
    // so that the row keeps what it holds for the column.
    void dropColumnValue(int c);
    bool isChangedDeep();
    void clearChangedDeep();
    void setChangedFlag() { changed_ = 1; }
    void setWatcher(void* instance, std::uint32_t serial);
    // The buffer becomes a new object to the registry: whoever kept its (pointer, serial) pair no
    // longer finds it (a buffer used again for other values).
    void renewSerial();
    void setWatch(void* instance, std::uint32_t serial, int column);
    void* watcher() const { return watcher_; }
    std::uint32_t watcherSerial() const { return watcherSerial_; }
    int watchColumn() const { return watchColumn_; }

    // ---- row source and loading ------------------------------------------------------------------
    void setLoaded(bool loaded);
    // Whether the buffer stands as setLoaded(false) left it, as far as its state tells: no record,
    // no row but the empty one, no column taken from a row or changed since.
    bool isCleared() const;
    bool isLoaded() const { return loaded_ != 0; }
    bool inSync() const { return inSync_ != 0; }
    // Packs the dirty columns; the packed length plus bytes stored outside.
    std::int32_t packRow(bool allowExternal, bool mustOwn);
    std::int32_t packedLength() const { return packedLen_; }
    const unsigned char* rowBytes() const { return src_ && src_->data() ? src_->data() + srcOffset_ : nullptr; }
    unsigned char* ownRowBytes() { return own_.data(); }
    void getRowSource(const handle*& block, std::int32_t& offset, std::int32_t& length) const;
    bool ownsRow() const { return src_ == &own_; }
    // Copies the bytes into the own row, or borrows them in place.
    void setRowSource(const handle* block, std::int32_t offset, std::int32_t length, bool copy);
    // Points the buffer at a packed row where it lies (nothing is copied): every column is read
    // afresh from that row, offsets are found again from its start, and the buffer reports no
    // change. The method-line reader re-attaches its one buffer to each line it reads.
    void attachPackedRow(const handle* block, std::int32_t offset, std::int32_t length);
    // Forgets the row: no row source, every column not loaded.
    void clearRowSource();
    // The tag of column c's entry in the packed row, and its position; false when it has none.
    bool packedEntryTag(int c, unsigned char& tag, std::int32_t& position);
    // Before writing: false when a column that may not be NULL is NULL (a column not loaded is
    // judged by its entry in the packed row).
    bool checkNotNull();
    void setRowBytes(const unsigned char* bytes, std::int32_t length);
    void appendRowBytes(const unsigned char* bytes, std::int32_t length, bool append);
    void reserveRow(std::int32_t length);
    handle* copyRowTo(bool copy);
    void adoptRowHandle(handle& h);
    void exchangeRowHandle(handle& h);
    void loadRowFrom(crb& other);
    void appendRowTo(handle& target);
    // Every column not loaded, offsets unknown (after the row source changed).
    void markAllNotLoaded();
    // Copies the own row when the row is borrowed, so that it can be changed.
    void ensureOwnRow();

    // ---- copying -----------------------------------------------------------------------------------
    int copyFrom(const crb& source, bool withValues);
    void swap(crb& other);

    // ---- bindings of higher layers ---------------------------------------------------------------------
    dmfileclass* fileClass() const { return fileClass_; }
    void setFileClass(dmfileclass* fc) { fileClass_ = fc; }
    bool calculatedColumns() const { return calcColumns_ != 0; }
    // The row comes from the program's own stored classes: lists read from it bring their smart
    // list filters as calculations. Rows from anywhere else (the default) never give code to run.
    // Copies take it with the row.
    void setTrustedSource(bool on) { trusted_ = on ? 1 : 0; }
    bool trustedSource() const { return trusted_ != 0; }
    void setCalculatedColumns(bool on) { calcColumns_ = on ? 1 : 0; }
    bool hasNotNullColumn() const { return hasNotNull_ != 0; }
    // The national table in force: the program's, or a data file's own copy.
    const LOCnationalTable* localisation() const { return loc_; }
    void setLocalisation(const LOCnationalTable* table) { loc_ = table; }

    // Column numbers are 16-bit: a buffer never has more columns.
    static constexpr int maxColumns = 32767;

    // The process-wide reference depth limit (reads and writes through reference columns).
    static constexpr int maxReferenceDepth = 20;

    // Ends the row after its end tag (a fixed slot's padding is not part of it).
    void trimToEnd();

protected:
    // assignCol's road for a plain integer or number into a column of its kind: false, nothing
    // done, for anything else.
    bool assignPlainScalar(int c, crbcol& d, const fldval& v, bool keepSubtype);
    // A buffer with no definition (for derived classes).
    crb();
    // Release everything the buffer owns; the tag stays.
    void release();
    void buildColumns();
    // The unpacked value of column c, loading and binding as getFieldVal does.
    fldval* loadColumn(int c, void* context);
    void refreshIfNeeded();
    void initialValue(int c);
    void setColumnsFromDef();
    bool hasFixedBound() const;
    void cutAt(std::int32_t offset);
    std::int32_t entryDataSize(std::int32_t position) const;
    unsigned char* mutableRow();
    void shareFromList();
    // Reads the row from own_ as it now stands: an empty row when it holds none.
    void readOwnRow();

    // Row-walk helpers (rowreaders.cpp).
    bool entryAt(int c, std::int32_t& position);
    // Unpacker helper (packedrow.cpp).
    bool entryData(int c, const crbcol& desc, std::int32_t position, std::int32_t size, const unsigned char*& data,
                   std::int32_t& length, handle& external, fldval& v);

    std::uint32_t serial_ = 0;
    std::uint32_t definitionChanges_ = 0;
    dmfileclass* fileClass_ = nullptr;
    std::int32_t bufferMode_ = 2;
    const LOCnationalTable* loc_ = nullptr;
    std::uint8_t loaded_ = 0;
    std::uint8_t hasRecord_ = 0;
    std::uint8_t inSync_ = 1;
    std::uint8_t changed_ = 0;
    recdef* def_ = nullptr;
    std::int16_t n_ = 0;
    std::int16_t cap_ = 0;  // columns the arrays hold (entry 0 not counted)
    crbcol* cols_ = nullptr;
    fldval* vals_ = nullptr;
    std::int16_t offsetsKnown_ = 0;
    handle own_;
    std::int32_t packedLen_ = 0;
    const handle* src_ = nullptr;
    std::int32_t srcOffset_ = 0;
    std::uint8_t ownsDef_ = 0;
    std::uint8_t hasNotNull_ = 0;
    std::uint8_t fixed_ = 0;
    std::int32_t fixedSize_ = 0;
    void* watcher_ = nullptr;
    std::uint32_t watcherSerial_ = 0;
    std::int16_t watchColumn_ = 0;
    std::uint8_t calcColumns_ = 0;
    std::uint8_t trusted_ = 0;
};
