// windows/fieldsummary: a field of a window or report class as the design tools handle it: its
// kind, place, data reference and its on-off settings as numbered options, read from the current
// field record, changed and written back; and short texts that describe the field.
//
// The options stand for bits of the record's flag columns 12 and 13; which options a field has
// depends on its kind and on whether the class is a window or a report. Writing a summary back
// touches only the bits the field's kind has options for, so bits of other meanings survive.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "values/fldval.h"

class wrfmt;
class strxxx;

// A set of 256 numbered options: option n is bit n mod 32 of word n div 32; numbers outside the
// set are ignored.
struct WRFMToptionSet {
    static constexpr int words = 8;
    uint32_t bits[words] = {};

    bool has(int n) const;
    void set(int n, bool on = true);
    // Adds numbers; a negative -m stands for every number after the one before it up to m.
    void add(std::initializer_list<int> numbers);
    void clear();
    bool operator==(const WRFMToptionSet& other) const;
};

struct WRFMTfieldSummary {
    int16_t kind = 0;
    int32_t top = 0;
    int32_t offset = 0;  // report fields that use it, else 0
    int32_t left = 0;
    int32_t height = 0;
    int32_t width = 0;
    fldvalbuf dataRef;  // the stored value reference of column 9 (an owned copy)
    int16_t buttonValue = 0;
    bool listLike = false;
    WRFMToptionSet applicable;  // filled only on request
    WRFMToptionSet options;
    int16_t sectionKind = 0, sectionValue1 = 0, sectionValue2 = 0;
    int32_t sectionNumber1 = 0, sectionNumber2 = 0;
    int16_t kind81Value = 0;
    int32_t kind10Value = 0;
    int32_t sectionSetting3 = 0;
};

// Fills the summary from the current field (all zero, no reference and no options without one).
void WRFMTgetFieldSummary(wrfmt& format, WRFMTfieldSummary& out, bool withApplicable);
// Writes the summary back into the current field; nothing without one. changed: the field's
// shape or settings changed; redraw: its look did (the summary is then read again); rebuild: the
// field must be made again. The summary's options 14 and 26 may be changed by it.
void WRFMTapplyFieldSummary(wrfmt& format, WRFMTfieldSummary& summary, bool forChange, bool& changed, bool& redraw,
                            bool& rebuild);
void WRFMTcopyFieldSummary(WRFMTfieldSummary& to, const WRFMTfieldSummary& from);

// Aspects of a field's description.
enum : int {
    WRdescName = 0,
    WRdescTitle = 1,
    WRdescText = 2,
    WRdescKindName = 5,
    WRdescLeft = 6,
    WRdescTop = 7,
    WRdescShortName = 9,
    WRdescValue = 10,
    WRdescComponent = 99,
};
// A description of the current field (empty for an aspect without one).
void WRFMTdescribeField(wrfmt& format, int aspect, strxxx& out);
