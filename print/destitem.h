// print/destitem: a print destination in the notation. An item stands for one destination number
// (built-in 1 to 9, registered 11 to 32) and serves the thread's print settings: methods read its
// name and flags, rename it, make it the current destination, open and close it, send it text or
// data, flush it and exchange numbered values with a registered destination.
#pragma once

#include <cstdint>

class notationitem;
class notationparams;
class fldval;
struct RECREF;
struct PRIsettings;

inline constexpr std::int32_t PRDkindDestItem = 85;
inline constexpr int PRDidCurrentDest = 127;
inline constexpr int PRDidDests = 155;

// The root's group of destinations (155) below a new plain item: the parent of a destination
// item made on its own.
notationitem* NOTnewPrintDestParent();
// A destination item for a destination under parent (owned; null: a new NOTnewPrintDestParent).
notationitem* NOTnewPrintDestItem(int destination, notationitem* parent, int id, PRIsettings* settings = nullptr);
// The destination an item stands for; 0 when it is no destination item.
int PRDdestOfItem(notationitem* item);
// The root's current destination ($cdest): an item of id 127 for the thread's current destination.
notationitem* PRDcurrentDestItem(const RECREF& ctx);
// The root's group of destinations (155) by operation: by name, by number, first and next.
bool PRDdestsGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
