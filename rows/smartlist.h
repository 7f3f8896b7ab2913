// Smart lists: lists that remember what happened to their rows since they were loaded.
//
// A smart list's rows live in a partner (smartlist), which keeps every row, deleted ones too.
// The list the program holds (the front list, kind 4) keeps only a map from its visible rows to
// the partner's rows (its row offset table holds the map: entry i, 1..count, is the partner row
// shown as visible row i, strictly ascending) and forwards every row operation to the partner
// through it. A status list, a follower of the partner, holds one status row per partner row, so
// that status row n always belongs to partner row n:
//
//   flag byte: 0x0F the filter level that hid the row (0: hidden by deletion or a status
//   selection), 0x10 hidden, 0x20 inserted, 0x40 deleted, 0x80 changed;
//   column 1 the row's image before its first change since the last commit (changed rows);
//   columns 2 and 4 an integer, 3 and 5 a text, kept for the layers that use smart lists.
//
// Filters hide the rows a calculation refuses, stacked in up to 15 levels that can be removed
// again. The rows layer keeps a filter's context (opaque bytes), calculation kind and tokens; the
// layers above evaluate it (a row test), and turn it into text and back for the stored form.
//
// Stored form (the rows part of a serialised list of kind 4): a packed row of three columns:
// 1 the partner in serialised list form, 2 the status list in serialised list form (empty when
// there is none), 3 only when filters exist: a one-column character list with one row per
// filter level, oldest first, holding the calculation's text. Reading untrusted bytes keeps the
// filter texts as texts only (the rows they hid stay hidden): nothing read from outside is ever
// evaluated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rows/errnums.h"
#include "rows/qlist.h"

// Row status bits and values.
enum : int {
    LSTstatusLevel = 0x0F,
    LSTstatusHidden = 0x10,
    LSTstatusInserted = 0x20,
    LSTstatusDeleted = 0x40,
    LSTstatusChanged = 0x80,
};
enum : int { LSTrowNormal = 1, LSTrowChanged = 2, LSTrowDeleted = 4, LSTrowInserted = 8 };
inline constexpr int LSTmaxFilters = 15;
// The map of a smart list could not grow.
inline constexpr int LSTerrMapFull = LSTerrTooLarge;
// Commit and undo methods (notation ids).
enum : int {
    LSTcommitDeletes = 341,
    LSTcommitInserts = 342,
    LSTcommitChanges = 343,
    LSTcommitAll = 344,
    LSTundoDeletes = 345,
    LSTundoInserts = 346,
    LSTundoChanges = 347,
    LSTundoAll = 348,
};

struct LSTfilter {
    std::vector<unsigned char> context;  // the context the calculation was given in (opaque)
    std::int16_t kind = 16;
    std::vector<unsigned char> tokens;
    // The stored text of a filter read without tokens (untrusted bytes, or a text that did not
    // tokenize): kept so that it is told and stored again as it was.
    std::string text;
};

class smartlist : public qlist {
public:
    // Makes the front list smart: its rows move here.
    explicit smartlist(qlist& front);
    ~smartlist() override;

    qlist& front() const { return *front_; }
    qlist* statusList() const { return status_; }

    // A copy of the source partner (rows, statuses and filters) for a new front list.
    static smartlist* copyOf(qlist& front, smartlist& source);
    // Gives the visible rows back to the front list (hidden and deleted rows are dropped).
    void unsmart();

    // ---- rows ---------------------------------------------------------------------------------------
    // The partner row of a visible row: the row itself below 1, count + 1 beyond the visible rows.
    std::int32_t mapRow(std::int32_t visible) const;
    // The visible row of a partner row: 0 when hidden, or with insertPosition where it would go.
    std::int32_t findVisible(std::int32_t partnerRow, bool insertPosition) const;
    // Fills the map from the hidden bits; 0 or 8132.
    int rebuildMap(bool notify);
    // Grows to a new visible count, the new rows before visible row `before` (appended when it is
    // outside); new rows are flagged inserted. 0 or an error.
    int insertRows(std::int32_t visibleCount, std::int32_t before);
    // Deletes: logically (flag deleted, hidden at level 0) or physically (the partner row goes).
    void deleteRow(std::int32_t visible, std::int32_t partnerRow, bool physically);
    // Saves the row's present contents as its original unless it is flagged changed already (or
    // force is set), and flags it changed.
    void setChanged(std::int32_t visible, std::int32_t partnerRow, bool force);
    void clearChanged(std::int32_t visible, std::int32_t partnerRow);
    void hideRow(std::int32_t visible, std::int32_t partnerRow, int level, bool updateMap);
    bool hideRowAtLevel(std::int32_t visible, std::int32_t partnerRow, int level);
    void showRow(std::int32_t partnerRow, bool updateMap);
    // 1, 2, 4 or 8 (see the enum above).
    int rowStatus(std::int32_t visible, std::int32_t partnerRow) const;
    int statusFlags(std::int32_t partnerRow) const;
    bool isVisible(std::int32_t partnerRow) const;
    // The saved old contents of every changed row converted to reshaped columns (columns[g - 1]
    // is the old column that becomes column g, as for qlist::reshapeColumns), so that they
    // still read and come back right; replaced-object marks follow their columns, and a saved
    // object in a column that goes ends.
    void remapOriginals(int count, const std::int16_t* columns);
    // A cell's old (before the first change) or current value; an empty character value when the
    // row or column is outside.
    void rowValue(bool old, std::int32_t visible, std::int32_t partnerRow, int column, fldval& out);
    // Commits or undoes (methods 341 to 348) for every row, or partner row `row` only; changed
    // tells whether anything changed. The caller rebuilds the map.
    void applyStatusChange(int method, bool& changed, std::int32_t row);
    // Shows the rows whose status value is in the mask, hides the others at level 0 (method 349);
    // the map is rebuilt. 0 or an error.
    int selectByStatus(int mask);
    // The integers (columns 2 and 4) and texts (3 and 5) kept per row.
    void getStatusValue(std::int32_t partnerRow, int column, fldval& out);
    int setStatusValue(std::int32_t partnerRow, int column, fldval& v);

    // ---- filters --------------------------------------------------------------------------------------
    int filterCount() const { return static_cast<int>(filters_.size()); }
    // The new level, or 0 when 15 levels exist.
    int addFilter(LSTfilter filter);
    void removeFilter(int level);
    // Null when there is no such level.
    const LSTfilter* getFilter(int level) const;
    // Hides every visible row the test refuses at the filter's level: 0 (hidden counts them), 1
    // when the level has no filter or no tokens, or the test's error.
    int applyFilter(int level, const qlist::rowTest& test, std::int32_t& hidden);
    // Removes every level above `level`, showing the rows they hid: the rows shown, or -1 when
    // the level is below 0 or not below the number of levels.
    std::int32_t removeFiltersAbove(int level);
    // Shows every row a filter hid, then applies each level again with the test that the caller
    // makes for it: the rows hidden, or an error below 0.
    std::int32_t reapplyFilters(const std::function<qlist::rowTest(const LSTfilter&)>& testFor);

    // ---- what the front list forwards -----------------------------------------------------------------
    int sortFor(DMkeyDesc& key, bool checkBreak);
    void exchangeFor(std::int32_t a, std::int32_t b);
    void moveFor(std::int32_t lo, std::int32_t hi, bool forward);
    // Writes the front list's loaded row (its packed image) into the partner row.
    bool storeFrontRow(std::int32_t visible);
    // Loads a visible row into the front list's buffer (borrowed from the partner's storage).
    void loadFrontRow(std::int32_t visible, bool forUpdate);
    const unsigned char* frontRowImage(std::int32_t visible, std::int32_t& length) const;
    int blankFor(std::int32_t visible);
    int copyRowFor(std::int32_t visible, qlist& from, std::int32_t fromRow);
    void shrinkFor(std::int32_t visibleCount);
    int frontRowFlags(std::int32_t visible) const;
    int setFrontRowFlags(std::int32_t visible, int flags);
    bool frontRowEmpty(std::int32_t visible) const;
    bool frontHasRows() const { return rowLen_ != 0; }
    // The front list's cell of a visible row gives up its object: true when the object lives on
    // in the row's saved old contents (the first object the cell gives up since the row's first
    // change), false when it ends now.
    bool keepsReplacedObject(std::int32_t visible, int column);

    // ---- stored form ---------------------------------------------------------------------------------------
    // The three-column packed record (see above), with the filter texts the layers above give.
    void toData(handle& out);
    // Rebuilds the front list's partner from the stored form; filter texts are tokenized only when
    // the bytes are trusted. 0, or 1 when the bytes are not a stored smart list (the front list
    // then stays an ordinary list).
    static int fromData(void* context, qlist& front, const unsigned char* bytes, std::int32_t length, bool trusted);

private:
    friend class qlist;
    smartlist() = default;
    void makeStatusList();
    void setStatusFlags(std::int32_t partnerRow, int flags);
    void saveOriginal(std::int32_t partnerRow);
    void restoreOriginal(std::int32_t partnerRow);
    // Puts a saved row image into row n of a list of this partner's kind: false when it does not
    // fit the list's rows.
    static bool putImage(qlist& list, std::int32_t n, const unsigned char* data, std::int32_t length);
    void savedImage(std::int32_t partnerRow, std::string& out);
    void endDroppedSavedObjects(std::int32_t partnerRow, int count, const std::int16_t* columns);
    void remapReplaced(std::int32_t partnerRow, int count, const std::int16_t* columns);
    void emptyOriginal(std::int32_t partnerRow);
    void removePartnerRow(std::int32_t partnerRow);
    // Cells given another object since the row's first change (smartobjects.cpp); column 0 with
    // on false clears the row's marks.
    bool isReplaced(std::int32_t partnerRow, int column);
    bool hasReplaced(std::int32_t partnerRow);
    void setReplaced(std::int32_t partnerRow, int column, bool on);
    // The saved old contents' objects of the replaced cells end (their last holder goes), or the
    // objects that took their places do (an undo brings the old ones back); the marks are cleared.
    void endSavedObjects(std::int32_t partnerRow);
    void endReplacingObjects(std::int32_t partnerRow);
    void endAllSavedObjects();
    void makeReplacedList();
    void dropReplaced();
    bool growMap(std::int32_t entries);
    std::int32_t* map() const { return reinterpret_cast<std::int32_t*>(front_->rowOffsets_.data()); }
    std::int32_t hiddenCount() const;

    qlist* front_ = nullptr;
    qfollower* status_ = nullptr;
    qfollower* replaced_ = nullptr;  // one row per partner row: a bitmap of replaced object cells
    std::vector<LSTfilter> filters_;
};
