// The lists of child ids: which notation ids may follow an item in a path.
//
// A list is a static array of 16-bit words: word 0 the count, then the ids, then a 0. The count
// word is 0 as stored and is filled in, and the ids sorted into the alphabetical order of their
// names (the order the design environment shows), the first time an item takes the list. Every
// list starts with the same head of 45 ids: the properties and methods every item answers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

inline constexpr int NOTcommonHeadCount = 45;
inline constexpr int NOTfullListCount = 900;

// The lists. The default list of an id: full for the object-like ids, a small own list for
// 118, 151, 350, 584, 597, 784 to 786, 788, 800 and 906, the common list for every other id. The full list holds every
// id the text module names, then unnamed ids up to its 900 (more when the names need more room).
uint16_t* NOTcommonChildList();
uint16_t* NOTfullChildList();
uint16_t* NOTrootChildList();
uint16_t* NOTsharedChildList();
uint16_t* NOTdefaultChildList(int id);

// An item class's own list: the common head, then the class's own ids; made into store at the
// first call (store must live as long as the items that take the list).
uint16_t* NOTownChildList(std::vector<uint16_t>& store, std::initializer_list<uint16_t> own);

// Counts a list whose count word is 0 and sorts it by name (equal names keep their stored
// order). NOTsortChildLists does so for the common, full, root and shared lists.
void NOTsortChildList(uint16_t* list);
void NOTsortChildLists();

// The number of ids of a list (counting it first when needed), and id n (1-based; 0 outside).
int NOTchildCount(uint16_t* list);
int NOTchildAt(uint16_t* list, int n);
// Whether the list holds the id; its 1-based position (0 when absent).
int NOTchildPosition(uint16_t* list, int id);
