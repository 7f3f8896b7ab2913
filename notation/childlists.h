// The lists of child ids: which notation ids may follow an item in a path.
//
// A list is a static array of 16-bit words: word 0 the count, then the ids, then a 0. The count
// word is 0 as stored and is filled in, and the ids sorted into the alphabetical order of their
// names (the order the design environment shows), the first time an item takes the list. Every
// list starts with the same head of 45 ids: the properties and methods every item answers.
#pragma once

#include <cstdint>

inline constexpr int NOTcommonHeadCount = 45;
inline constexpr int NOTfullListCount = 900;

// The lists. The default list of an id: full for the object-like ids, a small own list for
// 151, 350, 784 to 786 and 788, the common list for every other id.
uint16_t* NOTcommonChildList();
uint16_t* NOTfullChildList();
uint16_t* NOTrootChildList();
uint16_t* NOTsharedChildList();
uint16_t* NOTdefaultChildList(int id);

// Counts a list whose count word is 0 and sorts it by name (equal names keep their stored
// order). NOTsortChildLists does so for the common, full, root and shared lists.
void NOTsortChildList(uint16_t* list);
void NOTsortChildLists();

// The number of ids of a list (counting it first when needed), and id n (1-based; 0 outside).
int NOTchildCount(uint16_t* list);
int NOTchildAt(uint16_t* list, int n);
// Whether the list holds the id; its 1-based position (0 when absent).
int NOTchildPosition(uint16_t* list, int id);
