// print/repdesign: the model behind the report design window. A report class shows as a page of
// numbered lines (0 to the last field's line); every field stands on one line at an offset below
// its top, and a section marker (kind 80) has a line of its own. The lines from one marker down
// to the next form a section. The design layout holds the line table built from the class, the
// masks of the section types present and inherited, and the set of collapsed sections.
//
// The window edits the class through the class format. For a class with a superclass it works on
// an edit copy that lives only in the class cache, with the sections the class inherits merged
// in (their lines carry an inheritance level above 0); structural changes (adding and deleting
// fields, lines and sections) go to the real class, and each change of a field's properties is
// written back to the real class by the field accessor (repfieldaccess).
//
// Invariants: the line table is rebuilt after every change of the class's structure; while it is
// current, entry n describes line n and every field's line lies in 0..size()-1. Line numbers
// never pass 1000: inserting a line when a field sits on line 1000 deletes that field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/classref.h"
#include "windows/wrfmt.h"

class repdesignwin;

// One line of the line table.
struct qrepline {
    std::int32_t top = 0;     // pixels below the top of line 0
    std::int32_t height = 0;  // pixels
    std::int32_t marker = 0;  // the ident of the marker on this line, 0 when none
    std::int32_t partner = 0; // the ident of an opening section's partner marker
    std::int16_t type = 0;    // the marker's section type, 0 when the line holds none
    std::int16_t endLine = 0; // an opening section's last bracketed line
    std::int32_t extent = 0;  // pixels, from the marker's extent
    std::int16_t level = 0;   // inheritance level
    std::int16_t classLine = 0;  // the line's number in the real class (level-0 lines only)
    std::uint8_t flags = 0;
};
enum : std::uint8_t {
    REPlineHasFields = 1,
    REPlineCurrent = 2,
    REPlineCollapsed = 4,
    REPlineHidden = 8,
};

// The sections collapsed in the window: a mask of section types and the position markers by
// (ident, level). Stored as big-endian words: mask, count n, n idents, n levels.
struct repcollapsedset {
    std::uint32_t mask = 0;
    std::int32_t capacity = 0;  // a multiple of 128
    std::vector<std::int32_t> idents;
    std::vector<std::int32_t> levels;

    bool holds(int type, std::int32_t ident, std::int32_t level) const;
    void set(int type, std::int32_t ident, std::int32_t level, bool collapsed);
    std::string encode() const;
    // False (nothing changed) for a block whose length does not match its count.
    bool decode(const std::string& bytes);
};

// View flags of the design body.
enum : std::uint32_t {
    REPviewRulers = 1u << 0,
    REPviewSidePanel = 1u << 1,
    REPviewMarkersHidden = 1u << 2,
    REPviewOutlineAll = 1u << 3,
    REPviewOutlineCurrent = 1u << 4,
    REPviewCreated = 1u << 5,
    REPviewEmbedded = 1u << 6,
    REPviewReorder = 1u << 7,
};
// State flags of the design body.
enum : std::uint32_t {
    REPstateStacking = 1u << 0,
    REPstateArrowMove = 1u << 1,
    REPstateHasSuper = 1u << 2,
    REPstateStructure = 1u << 3,
    REPstateHasCopy = 1u << 4,
};

// What the line table and the class operations work on: the class being edited (the edit copy of
// an inheriting class, else the class itself), the real class, and the table built from it.
struct REPlayout {
    CLASSREF edited;
    CLASSREF real;
    std::uint32_t viewFlags = REPviewRulers | REPviewSidePanel | REPviewOutlineAll | REPviewOutlineCurrent;
    std::uint32_t stateFlags = 0;
    std::vector<qrepline> lines;
    std::uint32_t present = 0;    // bit t: a marker of type t exists
    std::uint32_t inherited = 0;  // bit t: that marker is inherited
    std::unique_ptr<repcollapsedset> collapsed;
    std::int32_t current = 0;      // the current marker's ident (0 none)
    std::int32_t highlighted = 0;  // the highlighted marker's ident
    int resolutionX = 96, resolutionY = 96;

    ~REPlayout();
    bool markersShown() const { return (viewFlags & REPviewMarkersHidden) == 0; }
    std::int32_t last() const { return std::int32_t(lines.size()) - 1; }
};

// ---- units
std::int32_t REPmilsToPixels(const REPlayout& layout, std::int32_t mils);
std::int32_t REPpixelsToMils(const REPlayout& layout, std::int32_t pixels);
std::int32_t REPpointsToPixels(const REPlayout& layout, std::int32_t points);
std::int32_t REPpixelsToPoints(const REPlayout& layout, std::int32_t pixels);
// The height of an empty line: 12 points.
std::int32_t REPemptyLineHeight(const REPlayout& layout);
// One text line of a field's font (its packed font word; size + 2 points, 10 points without one).
std::int32_t REPtextLineHeight(const REPlayout& layout, std::int32_t fontWord);

// ---- section types
// The name of a section type: text 5300 + n of the type, the level of a subtotal heading or
// subtotal in place of its "$", else the insert text when given; empty for any other type.
void REPsectionName(int type, strxxx& out, const strxxx* insert = nullptr);
// Where an opening section's bracket ends: its partner type (0 for types without one).
int REPsectionPartner(int type);
// The kinds that give their line a text line's height unless placed at an offset.
bool REPisTextLike(int kind);

// ---- the line table (operations of the design body)
// Rebuilds the table (remaking the edit copy with the flag, or after a structure change);
// whether the class's field order changed.
bool REPbuildLineTable(REPlayout& layout, bool remakeCopy, repdesignwin* window = nullptr);
std::int32_t REPlineTop(const REPlayout& layout, std::int32_t line, std::int32_t offsetPoints);
// The line and offset (points) of a pixel y; line 0, offset 0 below the last line.
void REPpointToLine(const REPlayout& layout, std::int32_t y, std::int32_t& line, std::int32_t& offsetPoints);
int REPsectionTypeOfLine(const REPlayout& layout, std::int32_t line);
// The ident of the nearest marker above y; 0 on a marker line, or when no line reaches y.
std::int32_t REPmarkerAt(const REPlayout& layout, std::int32_t y);
std::int32_t REPtotalHeight(const REPlayout& layout);
// The line of a marker (-1 when none).
std::int32_t REPmarkerLine(const REPlayout& layout, std::int32_t ident);
// Marks the current section: every marker line whose marker or partner is the current marker
// (a position marker stands for the nearest section marker above it).
void REPmarkCurrentSection(REPlayout& layout);

// ---- class-level operations
// A class without an end marker gets one after its last field; one without a record marker gets
// one above its first subtotal, totals, footer or position marker, with four lines at least.
void REPensureMandatorySections(const CLASSREF& cls);
// Adds or removes the section of a type (13 and 25 are never removed); the window (when given)
// refreshes afterwards. Whether anything changed.
bool REPsetSection(REPlayout& layout, int type, bool add, repdesignwin* window = nullptr);
// Collapses or expands the section of a marker and rebuilds the table.
void REPtoggleCollapse(REPlayout& layout, std::int32_t markerIdent, bool collapse, repdesignwin* window = nullptr);
// The collapsed set into column 52 of the real class (dropping what no longer applies), and
// back (a missing or malformed value leaves nothing collapsed).
void REPsaveCollapsed(REPlayout& layout);
void REPloadCollapsed(REPlayout& layout);
// Line edits of the real class: insert a line before line n (a field that would pass line 1000
// is deleted), delete lines first to last with their fields.
void REPinsertLine(wrfmt& format, std::int32_t line);
void REPdeleteLines(wrfmt& format, std::int32_t first, std::int32_t last);
