// The numbers of the grid fields: their window parts, the owner questions they send themselves,
// their field events and event parameters, and their notation properties.
#pragma once

#include <cstdint>

// ---- the parts of a grid's client window
enum : uint32_t {
    GRIDtopPaneId = 4096,   // the fixed rows
    GRIDleftPaneId = 8192,  // the fixed columns
};
inline constexpr int32_t GRIDtopPaneSize = 16, GRIDleftPaneSize = 40;
inline constexpr uint32_t GRIDclientStyle = 0x46000000u, GRIDpaneStyle = 0x56000000u;
// The most columns and rows a grid counts: a list's most columns and lines, and a header column or
// row. Sizes are 16-bit.
inline constexpr int32_t GRIDmostColumns = 401, GRIDmostRows = 1000000001, GRIDmostSize = 32767;
// The furthest position of the virtual plane of cells.
inline constexpr int32_t GRIDmostPixels = 1 << 30;

// ---- messages a grid answers
enum : uint32_t {
    GRIDmOwner = 1025,      // an owner question: the code in the first parameter, a record in the second
    GRIDmContextMenu = 1036,
    GRIDmHitTest = 1041,    // code 3: the row at a point
    GRIDmRectToShow = 1052,
    GRIDmKeepTab = 1057,
    GRIDmScrollTip = 1055,  // the text of a scroll tip, into a GRIDtipRecord
};
inline constexpr uintptr_t GRIDhitTestRow = 3;

// ---- owner questions (message 1025)
enum : int {
    GRIDaskCellChanged = 1,
    GRIDaskCommit = 2,
    GRIDaskMayEdit = 1000,
    GRIDaskHideEditor = 1001,
    GRIDaskLoadEditor = 1002,
    GRIDaskLoseHot = 1003,
    GRIDaskBecomeHot = 1004,
    GRIDaskPlaceEditor = 1005,
    GRIDaskShowEditor = 1006,
    GRIDaskInvalidateEditor = 1007,
    GRIDaskHideEditorForGrid = 1008,
    GRIDaskMayMove = 1009,
    GRIDaskMakeLeaveEvent = 1010,
};

// ---- field events of grids
enum : int32_t {
    GRIDevCellStoring = 52,   // before a cell's text is stored (refusable)
    GRIDevCellEntered = 53,   // after a cell became current
    GRIDevRowAppended = 56,   // a row was appended (refusable: the row goes again)
    GRIDevScrollTip = 73,     // the tip of a scroll thumb drag (refusable: no tip)
    GRIDevCellLeaving = 81,   // before the current cell is left (refusable)
    GRIDevHeaderClick = 84,   // a click on a header cell
};

// ---- event parameters
enum : int {
    GRIDparColumn = 15,
    GRIDparRow = 16,
    GRIDparValue = 17,
    GRIDparRowRef = 18,
    GRIDparLine = 21,
    GRIDparVertical = 25,
    GRIDparTipText = 26,
    GRIDparPosition = 27,
};

// ---- cursors of border drags
enum : uint32_t {
    GRIDcursorArrow = 1,
    GRIDcursorRows = 15,
    GRIDcursorColumns = 16,
};
// A border is under the pointer within this many pixels; no row or column gets smaller than the
// least size by a drag.
inline constexpr int32_t GRIDborderSlack = 2, GRIDleastSize = 4;

// ---- notation properties of grids (names: texts 26000 + id)
enum : int {
    GRIDpropUserSizesColumns = 267,
    GRIDpropHorzScrollBar = 409,
    GRIDpropVertScrollBar = 410,
    GRIDpropDataName = 443,
    GRIDpropAppendRows = 475,
    GRIDpropBorder = 494,
    GRIDpropColumnWidths = 657,
    GRIDpropCurrentColumn = 717,
    GRIDpropCurrentRow = 718,
    GRIDpropFixedColumns = 739,
    GRIDpropFixedRows = 740,
    GRIDpropColumnWidth = 741,
    GRIDpropRowHeight = 742,
    GRIDpropRowCount = 757,
    GRIDpropColumnCount = 758,
    GRIDpropColumns = 814,
    GRIDpropRows = 815,
    GRIDpropLineColour = 902,
    GRIDpropHorzTips = 903,
    GRIDpropBackColour = 904,
    GRIDpropVertTips = 905,
    GRIDpropColumnEditable = 965,
    GRIDpropEntryOption = 1117,
};

// The colour of a property's default, and the colours grids use.
inline constexpr uint32_t GRIDdefaultColour = 0x80000031u, GRIDfaceColour = 0x80000033u,
                          GRIDshadowColour = 0x80000034u, GRIDgreyText = 0x80000011u,
                          GRIDcurrentRowText = 0x80000029u;

// ---- the data grid
inline constexpr int32_t GRIDdataGridKind = 1062;
inline constexpr int32_t GRIDdataColumnWidth = 34;
// The frame round the design column in design mode.
inline constexpr uint32_t DGRIDdesignFrameColour = 0x80000029u;
// Its notation properties (names: texts 26000 + id).
enum : int {
    DGRIDpropAutoRowHeights = 365,
    DGRIDpropHeaderTexts = 366,
    DGRIDpropShowEmptyText = 471,
    DGRIDpropSingleRecord = 495,
    DGRIDpropDropLines = 511,
    DGRIDpropColumnDefinitions = 997,
    DGRIDpropColumnAlignment = 998,
    DGRIDpropColumnEditorKind = 999,
    DGRIDpropColumnChoices = 1000,
    DGRIDpropColumnEnterable = 1001,
    DGRIDpropColumnBackColour = 1002,
    DGRIDpropColumnTextColour = 1003,
    DGRIDpropDesignColumnWidth = 1004,
    DGRIDpropDesignColumn = 1005,
    DGRIDpropColumnListColumn = 1006,
    DGRIDpropColumnComponent = 1017,
    DGRIDpropColumnHeaderBack = 1039,
    DGRIDpropColumnHeaderText = 1040,
    DGRIDpropColumnEnabled = 1046,
    DGRIDpropLineLimit = 1114,
    DGRIDpropBinaryAsText = 1169,
};
// Column editor kinds: by data type, choice list (the chosen line), choice list (line - 1).
enum : int32_t { DGRIDkindByType = 0, DGRIDkindCombo = 1, DGRIDkindChoice = 2, DGRIDkindIcon = 3, DGRIDkindChoiceFrom0 = 4 };
// Texts the cells show: true and false, an empty list, a list, a null value.
enum : int { DGRIDtextTrue = 782, DGRIDtextFalse = 783, DGRIDtextEmptyList = 20027, DGRIDtextList = 20028,
             DGRIDtextNull = 25015 };
// The deepest list level.
inline constexpr int16_t DGRIDmostLevel = 4;
inline constexpr int32_t DGRIDleastDropLines = 1, DGRIDmostDropLines = 50, DGRIDdefaultDropLines = 5;
inline constexpr size_t DGRIDmostHeaderText = 255, DGRIDmostHeaderTexts = 32000, DGRIDmostComponentName = 15;
