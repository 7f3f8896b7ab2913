// print/repdesignorder: the field order of a report class, the edit copy of an inheriting class
// and the field accessor through which the design window changes one field.
#pragma once

#include <cstdint>

#include "print/repdesign.h"

// The working record of one field while the fields are normalised.
struct qrepsortrec {
    std::int16_t row = 0;  // the row in the field list as read
    std::int16_t kind = 0;
    std::int32_t ident = 0;
    std::int16_t level = 0;
    std::int16_t type = 0;  // section type of a marker, else 0
    std::int16_t line = 0, oldLine = 0;
    std::int32_t offset = 0;  // pixels
    std::int64_t key = 0;  // line and offset: a damaged offset must not wrap into another line
    std::int32_t secondary = 0;  // starts as the left edge in pixels
};

// Sorts records first..last (inclusive) by (key, secondary key).
void REPsortRecords(qrepsortrec* records, std::int32_t first, std::int32_t last);
// Mode 0 regroups the fields section by section and renumbers their lines, mode 1 restacks the
// window's design objects, mode 2 both. A second marker of a section type is deleted. Whether
// the class changed.
bool REPnormaliseFields(wrfmt& format, repdesignwin* window, int mode);
// (Re)makes the copy the window edits: the class itself without a superclass, else a cache-only
// copy with the sections it inherits merged in.
void REPmakeEditCopy(REPlayout& layout, bool normalise);
void REPdropEditCopy(REPlayout& layout);

// The class format bound to one field of the class being edited. Property changes made through
// it go to the edit copy and, with the write-back flag, to the same field (by ident) of the real
// class when the accessor selects another field or goes.
class repfieldaccess : public wrfmt {
public:
    repfieldaccess(REPlayout& body, int field, bool writeBack, int* error = nullptr);
    repfieldaccess(const CLASSREF& cls, int field, bool writeBack, int* error = nullptr);
    ~repfieldaccess() override;

    void select(int field);
    int field() const { return field_; }
    // The number of the field in the real class (its own number unless editing a copy).
    int realFieldNumber();
    // Moves the accessor's marker to a line (capped at 1000) by inserting or deleting lines
    // above it, in the real class first when editing a copy.
    void REPmoveMarkerToLine(std::int32_t target);
    bool isCopy() const;

private:
    friend void REPwriteBack(repfieldaccess& accessor);
    REPlayout* body_ = nullptr;
    int field_ = 0;
    bool writeBack_ = false;
};

// Copies the accessor's field from the edit copy to the real class (found by ident).
void REPwriteBack(repfieldaccess& accessor);
