// iconstable: the icons of one library, kept in its system table "#ICONS" (a class of kind 13,
// class flag 0x40). The class record's columns hold the table:
//   1 the integer 13, 2 the integer 6 (written when the table is made);
//   3 the icon list: 1 icon id, 2 page id, 3 position, 4 default size, 5 flags word, 6 hot spots;
//   4 the page list: 1 picture slot (1 to 400), 2 page id, 3 page flags, 4 page name;
//   5 a row whose columns 1 to 400 hold the normal pictures of the pages;
//   6 the last page id handed out; 7 a row of the 400 alpha pictures.
// An older layout (a list in column 1) is replaced by an empty table. A class of that name with
// another kind leaves the table unloaded: every operation fails.
//
// The table is read into memory when it loads; every change is written back into the class
// record at once. A full table (400 pages) refuses a new page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ide/icons/iconfile.h"

class qlist;
class tqappfile;

inline constexpr int ICTslots = 400;
inline constexpr int ICTclassKind = 13;
inline constexpr int32_t ICTclassFlag = 0x40;
inline constexpr int ICTerrFull = 1;

class iconstable final : public ICFstore {
public:
    explicit iconstable(tqappfile& library);
    ~iconstable() override;
    iconstable(const iconstable&) = delete;
    iconstable& operator=(const iconstable&) = delete;

    tqappfile& library() const { return library_; }
    int32_t classNumber() const { return number_; }
    // Makes sure the table is loaded (found or made); false when it cannot be.
    bool isLoaded();
    // Forgets the class and reads it again.
    void reload();
    void setOwner(iconfile* owner) { owner_ = owner; }
    iconfile* owner() const { return owner_; }

    int findIcon(uint32_t id, ICFiconRecord& out) override;
    int insertIcon(const ICFiconRecord& record) override;
    int updateIcon(uint32_t oldId, const ICFiconRecord& record) override;
    int deleteIcon(uint32_t id) override;
    void icons(int32_t page, std::vector<ICFiconRecord>& out) override;
    int findPage(int32_t page, ICFpageRow& out) override;
    void pages(std::vector<ICFpageRow>& out) override;
    int pagePicture(int32_t page, bool alpha, handle& out) override;
    int writePage(int32_t& page, bool isNew, const strxxx* name, uint32_t flags, const handle* picture,
                  bool alpha) override;
    int32_t nextPageId() override;
    int deletePage(int32_t page) override;

private:
    struct pageEntry {
        int slot = 0;
        ICFpageRow row;
    };
    bool load();
    bool readRecord();
    int store();
    // store(); after a failure the table is read again, so that memory matches the class.
    int commit();
    pageEntry* pageOf(int32_t page);

    tqappfile& library_;
    int32_t number_ = 0;
    bool loaded_ = false;
    bool refused_ = false;  // a class of the name with another kind
    std::vector<ICFiconRecord> icons_;
    std::vector<pageEntry> pages_;
    std::map<int, std::string> normal_, alpha_;  // by picture slot
    int32_t lastPage_ = 0;
    iconfile* owner_ = nullptr;
};

// The table of a library, made once and kept until the library closes (null for a library that
// is no open library file).
iconstable* ICTcreate(tqappfile& library);
iconstable* ICTofLibrary(const tqappfile& library);
// The iconfile bound to the library's table (null when it has none).
iconfile* ICTfile(const tqappfile& library);
void ICTforget(const tqappfile& library);

// A new list of columns (type, length), null when memory runs out; an integer put into a cell.
std::unique_ptr<qlist> ICTnewList(std::initializer_list<std::pair<int32_t, int32_t>> columns);
void ICTputLong(qlist& list, int32_t row, int column, int32_t n);
