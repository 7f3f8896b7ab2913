// print/repinherit: the form of a report class that a run prints. A report class with a
// superclass prints the sections it inherits as well as its own: the run works on a copy of the
// class record into which each inherited section has been copied from the nearest superclass
// that has it, placed among the class's own sections in section order, its lines numbered on
// from the section above. The class itself is never changed.
#pragma once

#include <cstdint>
#include <memory>

#include "library/classref.h"

class APPFMT;
struct RECREF;
class appinst;
class wrfmt;

// The class format a run over the class prints from: a copy of the class's own format, or for a class
// with a superclass the copy with the sections it inherits. Null with the error when the class
// cannot be read.
std::unique_ptr<wrfmt> REPopenRunFormat(const CLASSREF& cls, int& error);
// The section type of a report class's line: the type of a section marker (1 to 25), 26 for
// any other line and for a position marker.
int REPlineSection(APPFMT& format, std::int32_t row);
// For a line of a run copy that a superclass gives the class, the context of the instance's
// level that defines it (true); otherwise the context stays.
bool REPlineContext(wrfmt& format, std::int32_t row, RECREF& context);
// The instance of a run over a copy finds the methods of the copy's lines where they are
// defined: its own lines in the class, inherited ones in the superclass that owns them.
void REPbindRunLines(appinst& instance, wrfmt& format);
