// The icon picker: the icons of one page of one icon source, from which the developer chooses
// one icon id. The sources are the program's picture file (shown as "Rizuruvi"), the user's
// picture file ("Userpic"), the icon table of the picker's library ("#ICONS") and the icon
// tables of the other open libraries.
//
// This is the picker's state and what its controls do: the source list, the page list of the
// current source (filtered by the mode), the icons of the current page in the chosen size, and
// the id the choice answers (with the size kind in bits 28 to 30, except for a page that is one
// picture). The picker opens the two picture files itself, read only, and borrows the libraries'
// icon tables. Its settings (group 3) bring the next picker back on the same source and size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/icons/iconfile.h"

class tqappfile;

// Mode flags: all pages, pages with 16x16 icons, picture pages only.
enum : uint32_t { ICPmodeAll = 0, ICPmodeSmall = 0x02, ICPmodePictures = 0x80 };

struct ICPsource {
    std::string name;      // as the source list shows it
    std::string fileName;  // the icon data file's name (empty for "#ICONS")
    tqappfile* library = nullptr;
};

class iconpicker {
public:
    // The picker of a library (null: none) in a mode; the settings choose the first source.
    iconpicker(tqappfile* library, uint32_t modeFlags, uint32_t initialId = 0);
    ~iconpicker();
    iconpicker(const iconpicker&) = delete;
    iconpicker& operator=(const iconpicker&) = delete;

    uint32_t mode;
    tqappfile* library;
    std::vector<ICPsource> sources;
    int source = -1;  // the current source's index in sources, -1 none
    std::vector<ICFpageRow> pages;
    int pageLine = 0;  // 1-based, 0 none
    std::vector<uint32_t> icons;
    int iconLine = 0;  // 1-based, 0 none
    bool showIds = false;
    int sizeKind = 1;
    uint32_t pageFlags = 0;
    uint32_t pictureId = 0;  // a page that is one picture: its icon
    // Which of the size entries (1201 to 1203) and the picture entry (1210) take input.
    bool size16Enabled = true, size32Enabled = true, size48Enabled = true, pictureEnabled = false;

    // The index of a named source: the program's file for its file name or "Rizuruvi", the user's
    // for its file name or "Userpic", else the open library of that name; -1 for none.
    int ICPfindSource(const std::string& name) const;
    void ICPfillSources();
    // Makes a source current (its first page too); -1 leaves none.
    void setSource(int index);
    // The source row chosen in the source list ("#ICONS": the picker's library).
    void chooseSource(int row);
    void setPage(int line);
    void setSizeKind(int kind);
    void refresh();
    // The id the current choice answers, 0 for none.
    uint32_t chosenId() const;
    // The id a receiver object is given: every page but a one-picture page carries the size kind.
    uint32_t receiverId() const;
    // Runs a picker command (a source row for the source list's command); false for another number.
    bool command(int number, int row = 0);
    void ICPsaveSettings() const;

    // The icon data file of the current source (null: none).
    iconfile* file() const;

private:
    void fillPages();
    std::unique_ptr<iconfile> system_, user_;
};

// An id with a size kind (1 to 3) in its bits 28 to 30.
uint32_t ICPidWithSize(uint32_t id, int kind);
