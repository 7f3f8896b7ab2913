// print/classprint: printing the definition of a class through the text printer: its title and
// its property table, the properties the inspector shows for its kind, sorted by name and printed
// in two halves side by side, inherited ones emphasised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/classref.h"
#include "print/textprint.h"

class fldbasic;
class fldval;
class notationitem;
class INSTFMT;
struct PRIobject;
namespace os {
class Dc;
}

// The class printer: a text printer for one class.
class fmtprintobj : public pritextobj {
public:
    fmtprintobj(const CLASSREF& cls, const strxxx& documentName, int& error);

    // Message 33 draws a sample this printer put on a page; the rest go to the text printer.
    std::int32_t message(PRIdocument& document, int message, std::int32_t value, void* data) override;
    // A colour, pattern or line value printed as its sample in a column of the
    // current line, followed by its text: the sample is an owner-drawn object that the destination
    // asks this printer to draw as the page goes out. Character output has no drawing: there the
    // value prints as its text alone.
    int printSample(fldval& value, int propertyKind, int column, const strxxx& text);
    // Whether values print as samples: a drawing destination and someone to draw them.
    bool drawsSamples() const;

    // The document title: the given text, or text 5100 with the kind's name and the class's full
    // name. Error 7 for a kind without a name (nothing is set).
    int setClassTitle(const strxxx* text);
    // The same under the name the field layer's class printers call it by.
    int printHeading(const strxxx* text) { return setClassTitle(text); }
    // Title and property table; the first error of the text printer or the job.
    int printClass(bool withMethods);
    // The fields selected in a window or report design window (its root field), each under a
    // title of its own; nothing for other kinds.
    int printSelectedFields(fldbasic* design, bool withMethods);

    CLASSREF cls;
    int kind = 0;
    bool titled = false;  // the selected fields' document has its title
};
// The base every class kind's printer shares, under the name the field layer knows it by.
using fmtprinter = fmtprintobj;

// The property table of an item: headings text 5138 (class) or 5139 (field), layout text 5140.
int FMTprintProperties(fmtprintobj& printer, notationitem& item, const std::vector<int16_t>& ids, bool fieldProperties);
// The same with the values read by a function (id, operation 0 or 690, out value).
using FMTvalueReader = std::function<void(int id, int operation, fldval& out)>;
int FMTprintPropertiesWith(fmtprintobj& printer, const FMTvalueReader& read, const std::vector<int16_t>& ids,
                           bool fieldProperties);
// The same under a headings text of its own; with classInheritance, the properties the class
// inherits are emphasised.
int FMTprintPropertyTable(fmtprintobj& printer, const FMTvalueReader& read, const std::vector<int16_t>& ids,
                          int headingsText, bool classInheritance);

// Prints a class alone in a document named by its full name: true on success; errors are
// reported. A kind without a printer prints nothing and answers true.
bool FMTprintClass(const CLASSREF& cls, void* context, bool withMethods);
// Draws an owner-drawn sample object into a device context: a white box one body line high
// with the swatch of its property kind (the object's owner tag) for its value inside. Always 0.
int FMTdrawSample(os::Dc* dc, const PRIobject& object);
// Whether a property kind prints as a drawn sample: colours, patterns and lines.
bool FMTisSampleKind(int propertyKind);
// Text 3269 (set) or 3268.
str255 FMTyesNo(bool flag);
inline void FMTyesNoText(bool flag, strxxx& out) { out = FMTyesNo(flag); }
// The numbers of the set bits 1 to 32 of a mask, runs as "first-last", separated by a space.
void FMTmaskText(uint32_t mask, strxxx& out);

// The method command that prints a class definition (444): its handler in the command table.
inline constexpr int FMTcmdPrintClass = 444;
void FMTregisterCommands();

// The variable table of a group (125 task, 121 class, 126 instance variables) with its heading
// text; nothing for a group without variables.
int FMTprintVariables(fmtprintobj& printer, int kind, int headingText);
// The methods of the class (item 0) or of one of its fields or lines: each with its sub-title,
// description and lines, then the count of lines in error. A login password written in a line
// prints masked.
int FMTprintClassMethods(fmtprintobj& printer, int item = 0);
// The listed methods (numbers of the item's methods; all of them with all set) with the count of
// lines in error after them; empty methods print nothing. A field's methods are titled with its
// name and ".".
int FMTprintMethodList(fmtprintobj& printer, int item, const std::vector<int>& methods, bool all,
                       const std::string& prefix);
// One method: its sub-title, description, parameters and local variables, and lines; errors
// counts its lines in error.
int FMTprintMethod(fmtprintobj& printer, INSTFMT& format, int item, int method, const std::string& prefix,
                   int& errors);
// Prints chosen methods of a class or of one of its fields (item 0 for the class's own) alone in
// a document named by the class: true on success; errors are reported.
bool FMTprintMethods(const CLASSREF& cls, void* context, int item, const std::vector<int>& methods, bool all);
// The class printer of a class's kind: null for a class that cannot be printed (error stays 0)
// or when the text printer cannot be made (its error).
fmtprintobj* FMTcreatePrinter(void* context, const CLASSREF& cls, const strxxx& documentName, int& error);
// How far (micrometres) each level of indentation moves a printed method line right.
inline constexpr int32_t FMTindentStep = 5000;
// A line's text with the password it carries replaced (commands 234 and 46); others unchanged.
std::string FMTmaskedLineText(int command, const std::string& text);
// The columns, indexes and connected file classes of a file class.
int FMTprintFileSections(fmtprintobj& printer);
// The fields of a window, report or remote form, each with its sub-title (text 5173 with its name)
// and its property table.
int FMTprintFields(fmtprintobj& printer, bool withMethods);

// Several classes printed into one document (named by text 5168): the caller keeps the shared
// state between calls, null before the first. The last call (or a failure) closes the document
// and frees the state. A document that has failed meanwhile prints nothing more: error 23.
struct FMTsharedPrint;
int FMTprintClassInto(const CLASSREF& cls, void* context, bool withMethods, FMTsharedPrint*& shared, bool last);
inline constexpr int FMTerrDocumentFailed = 23;
// The lines of a menu or the controls of a toolbar, each with its sub-title (text 5171 or 5170
// with its name) and its property table.
int FMTprintMenuLines(fmtprintobj& printer);

// The class kind of system tables; of them only the style table ("#STYLES") prints.
inline constexpr int FMTkindSystemTable = 13;
// The lines of a search class: number, the field a comparison compares, the line's text (a
// comment's, or the name of its kind) and its value.
int FMTprintSearchLines(fmtprintobj& printer);
// The columns of a schema class: number, name, type, subtype (a character column's length, the
// class of a list, row or object column), value, and whether it is a primary key and may be null.
int FMTprintColumns9(fmtprintobj& printer);
// The lines of a query class: number, schema, column, alias and value.
int FMTprintColumns12(fmtprintobj& printer);
// The style table: each style's properties, then each of its platform entries' properties.
int FMTprintStyles(fmtprintobj& printer);
// One style (variant 0) or one platform entry of it as a property table; in a platform entry's
// list the id 1138 stands for the style's further properties.
int FMTprintStyle(fmtprintobj& printer, std::int32_t style, std::int16_t variant);
// The fields selected inside the subwindows of a design window, each printed as a field of its
// subwindow class (emphasised when that is not the printer's class).
int FMTprintSubwindowFields(fmtprintobj& printer, fldbasic* design, bool withMethods);
// Prints the fields selected in a window or report design window alone, in a document named by
// the class: true on success; errors are reported.
bool FMTprintSelectedFields(const CLASSREF& cls, fldbasic* design, bool withMethods);
