// The command list of the method editor: one of the two command catalogues shown as a tree of
// groups in which only the path to the current command is open, with a type-ahead search.
//
// A catalogue is a list of 16-bit entries numbered from 1 and ended by 0: a command number (below
// 2000), an external command id (2000 and above), -1 (a group begins; the entry before it names
// the group) or -2 (a group ends). Catalogue 0 holds all commands, catalogue 1 those that lines
// may hold (the permitted list). They come from the external code layer (EXECexternal.catalogue).
//
// This is the field's model: the list lines it shows, the position it selects and what it tells
// the editor. The list field that draws it hands its events and keys here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int CLFexternalBase = 2000;
inline constexpr int16_t CLFgroupBegin = -1;
inline constexpr int16_t CLFgroupEnd = -2;

// What the field tells the method editor.
class commandlisteditor {
public:
    virtual ~commandlisteditor() = default;
    // Text the user typed, for the editor's entry.
    virtual void typedInput(const std::string& text) = 0;
    // The chosen command's text for the line being edited, and the command (510 with the external
    // number for an external command).
    virtual void commandChosen(const std::string& text, uint16_t command, int32_t externalNumber) = 0;
    // The list's current value (key 21).
    virtual void currentValue(const std::string& text) = 0;
    virtual void entryChanged() = 0;
    virtual void sendToParent(int message) = 0;
    // Whether the list's window is visible (the list is shown again after a change then).
    virtual bool visible() { return false; }
    virtual void redraw() {}
};

class commandlistfield {
public:
    // Keys of the list that the field handles beside the list's own.
    static constexpr int keyOpen = 5, keyClose = 6, keyPassValue = 21;

    explicit commandlistfield(commandlisteditor* editor = nullptr);

    // The command of the current line: a command number, or 510 with the external number; 0 when
    // the line is not a command (a group, or nothing selected).
    uint16_t selectedCommand(int32_t& externalNumber) const;
    // Selects the position of a command (for 510, of that external command); nothing is selected
    // when the catalogue does not hold it.
    void selectCommand(uint16_t command, int32_t externalNumber);
    // Shows the catalogue with the path to the position open and selects it; selecting the
    // current position again does nothing. A position outside the catalogue selects nothing.
    void selectPosition(int position);
    // Switches the catalogue (0 or 1): the top level, nothing selected.
    void setCatalogue(int which);
    // The type-ahead search: true when a command matched (its position selected).
    bool find(const std::vector<std::string>& words, bool backwards, bool fromCurrent);
    // An event of the list: true when the field handled it.
    bool eventProc(int event, int code, int value, int line);
    // A key: true when the field handled it.
    bool key(int keyCode);

    // The three positions of group navigation: the next entry at the same level (0 at the end of
    // the level), the first entry inside the group the position names (0 when it names none, or
    // the group is empty), the entry that names the enclosing group (0 at the top level).
    void groupStep(int position, int& next, int& inside, int& enclosing) const;

    int catalogue() const { return catalogue_; }
    int currentPosition() const { return current_; }
    // The list's lines and the current line (from 1; 0 when none).
    const std::vector<std::string>& lines() const { return lines_; }
    int currentLine() const { return currentLine_; }
    // The catalogue position of a command table slot (external commands after the slots); 0 when
    // the catalogue does not hold it.
    int positionOfSlot(int which, int slot) const;

private:
    int16_t entry(int position) const;
    bool isCommand(int position) const;
    std::string nameOf(int position) const;
    void show(int position);
    void addLevel(int first, int level, const std::vector<int>& chain);

    commandlisteditor* editor_;
    std::vector<int16_t> entries_[2];
    std::vector<int16_t> maps_[2];
    int current_ = -1;
    int catalogue_ = 0;
    std::vector<std::string> lines_;
    std::vector<int> linePositions_;
    int currentLine_ = 0;
};
