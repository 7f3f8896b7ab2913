// What the print layer needs of the layers above it. An empty member means that layer is not
// there; each comment names the folder that fills the member and what the empty member answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class fldval;
class qfile;
struct PRIcomponentPrint;
struct PRIcomponentDraw;
class strxxx;
class tqappfile;
class PRIexportWriter;
struct qfnt;
namespace os {
class Dc;
struct Rect;
}

struct PRIservices {
    // From external/: whether text sent to the text file and the port goes out in the OEM
    // character set (the switch of its OEM output command). Empty: never.
    std::function<bool()> oemOutput{};
    // From ide/: the data import reads from this file object, which the print layer is about to
    // close; the reader that reads it is ended first. Empty: nothing to end.
    std::function<void(const qfile& file)> endImportFrom{};
    // From ide/: the data export writes to this file object (the text file or the port), which is
    // about to close; the writer is deleted. Empty: nothing to end.
    std::function<void(const qfile& file)> endExportTo{};
    // From ide/: the data export writer of an export format (1 to 5) for a report run that
    // exports, with the details of the report's library: 0, 10108 for another format, 1109
    // without memory. Empty: 10108 (no format can be written).
    std::function<int(int format, tqappfile* library, std::unique_ptr<PRIexportWriter>& out)> createExportWriter{};
    // From ide/: the property ids the inspector shows for a class kind, in their order. Empty: a
    // class prints no property table.
    std::function<const std::vector<int16_t>&(int kind)> classKindProperties{};
    // From ide/: the property ids the inspector shows for a field of a window, report or remote
    // form. Empty: fields print no property table.
    std::function<const std::vector<int16_t>&()> fieldProperties{};
    // From ide/: the property ids shown for an item kind (menu lines and toolbar controls: 1058).
    // Empty: lines print no property table.
    std::function<const std::vector<int16_t>&(int kind)> itemKindProperties{};
    // From ide/: the value kind and the attributes of a property id (all zero for an id the
    // inspector does not describe). Empty: every property prints its value's text.
    std::function<void(int id, int& valueKind, int& attributes)> propertyKind{};
    // From ide/: the text the inspector shows for a value of a property (colours, patterns, lines,
    // bit sets, icon ids and cursors are printed so). Empty: the value's own text.
    std::function<void(int id, fldval& value, strxxx& out)> propertyValueText{};
    // From ide/: draws the swatch the inspector shows for a value of a property kind (colour,
    // pattern, line) filling a box; false for a kind without one. Empty: printed definitions show
    // such values as their text alone.
    std::function<bool(int kind, os::Dc& dc, const os::Rect& box, std::int32_t value)> drawPropertySample{};
    // From ide/ (the method editor): opens it on the methods of an item of a class (0 the class's
    // own, else the field of that number). Empty: nothing opens.
    std::function<void(tqappfile* library, std::int32_t classNumber, std::int32_t item)> openMethodEditor{};
    // From external/: the component of a report's component field asked how it prints its print
    // object (print/reportcomponent.h). Empty: no component is loaded, so none prints (-1).
    std::function<int(PRIcomponentPrint& request)> componentPrint{};
    // From external/: the component of a report's component field asked to draw its object into
    // a page's device context as the page is output. Empty: none draws (-1).
    std::function<int(PRIcomponentDraw& request)> componentDraw{};
    // From external/: the value type the component of a report's component field prints (the
    // type its description declares; 0 when it declares none) and the low six bits of its flags
    // (print/reportcomponent.h). Empty: no component is loaded: 0, with the flags 1.
    std::function<std::int32_t(const std::string& library, const std::string& component, int& flags)> componentValueType{};
};

// The layers above fill one PRIservices at start-up (each in its provides.cpp, which app/'s start-up
// calls in layer order) and register it with PRIsetServices; tests register fakes. Registration
// happens before other threads start; afterwards the table is only read.
void PRIsetServices(PRIservices services);
const PRIservices& PRIserviceTable();
