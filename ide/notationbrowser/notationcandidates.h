// The type-ahead candidates of a notation entry: splitting the text before the caret into a path
// and the word being typed, the popup's sorted list of names with descriptions, the match rule,
// and the candidates that need no evaluation of a path (the root names after "$").
#pragma once

#include "library/classref.h"

#include <cstdint>
#include <string>
#include <vector>

class notationitem;
struct RECREF;

// The characters that end a name, space and ":" among them; "." is the notation separator.
bool NHisSeparator(unsigned char ch);

// The position just after the last "[" that no "]" closes; -1 when there is none.
int NHopenBracket(const std::string& text);

// Splits text (up to the caret) into a path and the word being typed; false when mode 0 finds no
// unclosed "[". With keepPath the path is the notation path before the word, without its
// trailing "."; without it the path is all the text before the word.
bool NHsplitPath(const std::string& text, std::string& path, std::string& word, int mode, bool keepPath);

// A candidate is kept when the word is empty or begins the candidate (case ignored).
bool NHmatches(const std::string& word, const std::string& candidate);

// A "name:description" text: the name before the first ":" after its first character, cut before
// any "{", and the description after the ":" (empty when there is none).
void NHsplitNameDescription(const std::string& text, std::string& name, std::string& description);

// The group id of the classes of a class kind; 0 for a kind without a group.
int NHgroupOfClassKind(int classKind);

// The popup's list: lines of (name, description), kept in sorted order without duplicates.
struct nhpopupline {
    std::string name;
    std::string description;
};
class nhpopuplist {
public:
    // Inserts name in sorted order (case ignored); a name holding the excluded text (text 25998)
    // is never inserted. Answers the line number (1-based), 0 when not inserted.
    int NHaddName(const std::string& name);
    void NHsetDescription(int line, const std::string& description);
    // The first line whose name begins with the word; 0 when none.
    int findPrefix(const std::string& word) const;
    // One line that equals the word (case ignored) is no candidate: it is removed.
    void dropSoleExactMatch(const std::string& word);
    void clear() { lines_.clear(); }
    int count() const { return int(lines_.size()); }
    const nhpopupline& line(int n) const { return lines_[size_t(n - 1)]; }
    const std::vector<nhpopupline>& lines() const { return lines_; }

private:
    std::vector<nhpopupline> lines_;
};

// The name of a notation id (text 26000 + id) and its description, in the internal character set.
std::string NHitemName(int id);
std::string NHitemDescription(int id);
// Adds the names of a zero-ended id list that match the word, with their descriptions.
void NHaddIdList(const uint16_t* ids, const std::string& word, nhpopuplist& list);
// The root names for an empty path and a word beginning with "$": id 60, then the root id list.
void NHaddRootNames(const std::string& word, nhpopuplist& list);

// The fixed id lists (zero-ended): the root's, items 86 and 89, item 784, item 782, and the one
// of an external component item with a word beginning "$".
extern const uint16_t NHrootIds[];
extern const uint16_t NHtaskIds[];
extern const uint16_t NHids784[];
extern const uint16_t NHids782[];
extern const uint16_t NHcomponentIds[];

// Fills the list with the names that may follow text (up to the caret) in the context, sorted,
// and answers how many there are: after "$" alone the root names; after a path the names its item
// holds (a group's members by name and description, then the item's own properties and methods;
// the fixed lists of the task, 782 and 784 items); a word without "$" and no path the variables
// and columns of the context's class, as the catalog lists them. A path the notation cannot read
// offers nothing; one line that equals the word is no candidate.
// In a class editor (edited: its class) a path that begins with a head naming the edited class
// ($cinst; $ctask, $activetask, $defaulttask in a task class; $cwindow, $topwindow in a window
// class) is completed as if the class itself had been named.
int NHbuildList(nhpopuplist& list, const std::string& text, const RECREF& ctx, int mode,
                const CLASSREF* edited = nullptr);

// The member of the group an item of kind 4 (a member named in a path) lies under whose name is
// the given one (case ignored), owned by the caller; null when there is none.
notationitem* NHresolveMember(notationitem* named, const RECREF& ctx, const std::string& name);

// The path with its head replaced by the edited class's path (its kind's group, the class's name)
// when the head's kind (0: any class) is the class's; false, the path left, otherwise.
bool NHrewriteHead(std::string& path, size_t headLength, int kind, const CLASSREF& edited);
// The path of an edited class's head, rewritten by the head rules; false when no rule applies.
bool NHapplyHeadRules(std::string& path, const CLASSREF& edited);
