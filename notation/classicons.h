// Class icons of class lists: the icon a class shows by its kind or its own icon, the overlay
// that marks hidden and flagged classes, and the icon columns of a class list row.
#pragma once

#include <cstdint>

class qlist;
class tqappfile;

// Class list columns that hold the icons: the icon texts (both icons as inline pictures), the
// class icon's number and the overlay's number.
inline constexpr int NOTcolIconTexts = 1;
inline constexpr int NOTcolIcon = 9;
inline constexpr int NOTcolOverlay = 14;

// Icons of class kinds, and the icons of classes derived from their kind's root class.
inline constexpr int32_t NOTiconFileClass = 1702, NOTiconWindowClass = 1704, NOTiconReportClass = 1707,
                         NOTiconSearchClass = 1708, NOTiconMenuClass = 1703, NOTiconTaskClass = 1706,
                         NOTiconCodeClass = 1709, NOTiconToolbarClass = 1705, NOTiconSchemaClass = 1700,
                         NOTiconTableClass = 1701, NOTiconObjectClass = 1712, NOTiconQueryClass = 1716,
                         NOTiconSystemTableClass = 1710, NOTiconRemoteTaskClass = 1718, NOTiconRemoteFormClass = 1719,
                         NOTiconFolderClass = 614;
inline constexpr int32_t NOTiconDerivedWindow = 1668, NOTiconDerivedRemoteForm = 1669, NOTiconDerivedMenu = 1717,
                         NOTiconDerivedToolbar = 1667, NOTiconDerivedReport = 1670;
// Overlays: a hidden class, a class flagged with NOTclassFlagOverlay.
inline constexpr int32_t NOToverlayHidden = 2196, NOToverlayFlagged = 1609;
inline constexpr int32_t NOTclassFlagOverlay = 0x20;
// The top four bits of a class's own icon number are not part of the number.
inline constexpr uint32_t NOTclassIconMask = 0x0FFFFFFF;

// The icon a class shows (0: none): its own icon (class table column 14) when set, else the
// derived icon of a window, remote form, menu, toolbar or report class made from its kind's root
// class, else the icon of its kind. The library's own record (kind 14) is reported as a system
// table (kind 13).
int32_t NOTclassIcon(tqappfile* library, int32_t number, int& kind);
// The overlay icon of a class (0: none): hidden first, then flagged; the library's own record has
// none.
int32_t NOTclassOverlayIcon(tqappfile* library, int32_t number);
// Writes the icon columns of a row of a class list (columns beyond the list's are left out).
void NOTsetClassRowIcons(tqappfile* library, int32_t number, int kind, qlist& list, int32_t row);
