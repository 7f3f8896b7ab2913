// Library sources: the readable text form of a library (one file per class, libsource.md) read
// into class descriptions, and a library file built from them with the method text compiler.
//
// A build writes a temporary file beside the target and renames it over the target only when
// every class was made and every method compiled, so a failed build leaves nothing behind and
// an old library file as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct LSvariable {
    std::string name;
    std::string type;    // the type word as written
    int32_t length = 0;  // 0: none given
    int places = -1;     // a number's decimal places (24: floating); -1: none given
    std::string className;  // an object's class, when given
    bool indexed = false;  // a column with an index of its own
    bool unique = false;    // ... that no two records may share a value of
    bool caseless = false;  // ... whose text values are compared without regard to case
    int line = 0;
};

struct LSmethod {
    std::string name;
    std::vector<LSvariable> parameters;
    std::vector<LSvariable> locals;
    std::vector<std::string> lines;  // the method text, one source line each (trimmed)
    std::vector<int> lineNumbers;    // the source line of each of lines
    std::vector<int> indents;        // the characters before each line's text
    int line = 0;                    // the "method" directive's line
    int publication = 0;             // "publish N": how a web service call finds its task (0 none)
};

// A line of a search class, as written: its kind word and what follows it.
struct LSsearchLine {
    int kind = 0;          // a line kind (2 calculation, 3 comment, 4 and, 5 or) or an operator 10 to 23
    std::string field;     // the compared field's name (comparisons)
    std::string text;      // the value's calculation, the calculation, or the comment
    int level = 0;         // a connector's bracket level
    int line = 0;
};

// A property a window or report class, or one of its fields, sets: its number and the value (a
// whole number, or text; a constant's name is replaced by its value).
struct LSproperty {
    int id = 0;
    std::string value;
    int line = 0;
    std::string name;     // the property as written: its notation name ("$backcolor") or number
    std::string written;  // the value as written
    int constant = 0;     // the catalogue constant the value names (0: none)
};

// A field of a window, report or remote form class.
struct LSfield {
    int kind = 0;
    std::string name;
    int top = 0, left = 0, height = 0, width = 0;
    std::string data;  // the column or variable it shows
    std::string text;
    bool hasText = false;
    int dataLine = 0, textLine = 0;  // the lines of "data" and "text"
    std::vector<LSproperty> properties;
    std::vector<LSmethod> methods;
    int line = 0;
    // The field of the class it stands in (an earlier field) and the tab it is on (0: the first).
    std::string container;
    int containerTab = 0;
    int containerLine = 0;
};

// A column of a schema class or a line of a query class, as written.
struct LSsqlLine {
    std::string name;  // schema: the column
    int type = 0, subtype = 0;
    int32_t length = 0;
    bool key = false, nulls = false;
    std::string schema, column, alias;  // query: empty column for every column; schema: the
                                        // schema class of a list or row column
    int line = 0;
};

struct LSclass {
    std::string file;
    int line = 0;
    std::string name;
    int kind = 0;
    std::string description;
    std::string superclass;
    int superclassLine = 0;
    std::string taskClass;
    bool startup = false;
    int startupLine = 0;  // the "startup" directive's line
    bool hidden = false;
    // The library's passwords (start-up task class only): level 0 to 8 and the password.
    std::vector<std::pair<int, std::string>> passwords;
    int passwordLine = 0;
    std::string service;  // a remote task class's web service name
    int serviceLine = 0;
    std::vector<LSvariable> columns;
    // A file class's connected file classes (their parents), by name, with their lines.
    std::vector<std::pair<std::string, int>> connects;
    std::vector<LSvariable> classVars;
    std::vector<LSvariable> instanceVars;
    std::vector<LSvariable> taskVars;
    std::vector<LSmethod> methods;
    std::vector<LSsearchLine> searchLines;  // a search class's lines, in order
    // Schema, query and table classes: columns or lines, and the server table name, the extra SQL
    // text or the SQL class name.
    std::vector<LSsqlLine> sqlLines;
    std::string sqlText;
    int sqlTextLine = 0;
    // Window, report and remote form classes.
    std::string title;
    int titleLine = 0;
    std::vector<LSproperty> properties;
    std::vector<LSfield> fields;
};

// ---- names (libsourcenames.cpp): what a source may write where the stored form keeps a number

// A field kind's word in sources, its stored kind and what it is.
struct LSfieldKindName {
    const char* word;
    int kind;
    const char* what;
    const char* more = nullptr;  // a paragraph the reference adds: what a user does with the field
};
const std::vector<LSfieldKindName>& LSfieldKinds();
// The field kind of a kind's word, its field kind constant (kFieldEntry) or number text; -1 when
// it names none.
int LSfieldKindOfName(const std::string& word);
// The word of a stored kind (its number as text when it has none); every word and constant.
std::string LSfieldKindWord(int kind);
std::vector<std::string> LSfieldKindWords();

// The notation name of an id ("$backcolor"; empty when it has none), of several ids, and every
// id with a name up to the highest property id.
std::string LSnotationName(int id);
std::vector<std::string> LSnotationNames(const std::vector<int>& ids);
std::vector<int> LSallNotationIds();
// The description of an id (its notation text after the name), and the ids among some whose
// descriptions begin with the other's ("The number of columns", "The number of columns of the
// grid"): a property said in other words.
std::string LSnotationDescription(int id);
std::vector<int> LSpropertiesDescribedAlike(int id, const std::vector<int>& among);
// The id of "$name" or of a number text; 0 when it names none.
int LSpropertyIdOfName(const std::string& word);
// "property NAME VALUE" (NAME a notation name or a number; a VALUE that is a constant's name,
// kGray, becomes its value): false with the message, which offers the nearest known names.
bool LSreadProperty(const std::string& text, int line, LSproperty& out, std::string& message,
                    bool componentField = false);
// The property as the source named it, for messages.
std::string LSpropertyShown(const LSproperty& p);
// Whether a word is written as a constant's name (k and a capital), and the value of a
// built-in constant of that name.
bool LSlooksLikeConstant(const std::string& word);
bool LSconstantValue(const std::string& word, int32_t& value);
// The constants a property takes (every built-in constant when the catalogue ties none to it).
std::vector<std::string> LSconstantNamesFor(int property);
// A field's place or size: a whole number, or (horizontalReport: the left and width of a report
// field, kept in thousandths of an inch) a measure in "in", "cm" or "mm". False when it is
// neither or out of range.
bool LSreadMeasure(const std::string& word, bool horizontalReport, int& out);

// The names of the commands a method line can begin with, and of the built-in functions.
std::vector<std::string> LScommandNames();
std::vector<std::string> LSfunctionNames();

// The known names nearest to a word (a slip of the keys, or the start of the name), nearest
// first; and " (nearest known: a, b)" for a message, empty when none is near.
std::vector<std::string> LSnearestNames(const std::string& word, const std::vector<std::string>& known,
                                        size_t most = 3);
std::string LSnearestText(const std::string& word, const std::vector<std::string>& known);

// Where a build or a read stopped.
struct LSerror {
    std::string file;
    int line = 0;
    int column = 0;  // 0: none
    std::string message;
    std::string text() const;  // "file:line: message", or "file:line:column: message"
};

// The type and subtype of a type word ("character", "datetime", ...); false when it names none.
bool LStypeOfName(const std::string& word, int32_t& type, int16_t& subtype);

// The kind number of a kind's name or number text; 0 when it names none.
int LSkindOfName(const std::string& word);

// Reads one class file's text; false with the error.
bool LSparseClass(const std::string& file, const std::string& text, LSclass& out, LSerror& error);
// Reads every ".cls" file of a folder, in name order; false with the first error (also a folder
// without class files, or two classes of one name).
bool LSreadFolder(const std::string& folder, std::vector<LSclass>& out, LSerror& error);

// The directives of SQL classes (libsqlsource.cpp): handled tells whether the word was one of
// them; false with the message when it does not read.
// The directives of menu classes (libmenusource.cpp): title, line, text, key and property.
bool LSreadMenuDirective(const std::string& word, const std::string& rest, int line, LSclass& out,
                         std::string& message, bool& handled);
bool LSreadSqlDirective(const std::string& word, const std::string& rest, int line, LSclass& out, std::string& message,
                        bool& handled);
class tqappfile;
bool LSstoreSqlClass(tqappfile& lib, int32_t number, const LSclass& c, LSerror& error);

// Builds the library file from the classes: 0, or 1 with the error (nothing written). The real
// layers must be registered and the program started far enough to open libraries. warnings gets
// what is built but will not work as written (a web service operation left out).
int LSbuildLibrary(const std::vector<LSclass>& classes, const std::string& libraryFile, LSerror& error,
                   std::vector<LSerror>* warnings = nullptr);

// The lines of a menu class stored through the menu class format (libmenusource.cpp): each line's
// number goes into lineNumbers, so that its methods follow it. False with the error.
bool LSstoreMenu(tqappfile& lib, const LSclass& c, int32_t number, std::map<const LSfield*, int>& lineNumbers,
                 LSerror& error);

// A property's value as written: a whole number when it is one, else text.
class fldval;
void LSpropertyValue(const LSproperty& p, fldval& value);
// A component field's own properties (ids negative: the component's numbers) stored in its field
// record's component data row: the directory of ids (a big-endian count and ids) and a value for
// each, as the component is given them when its field is made. False when the record takes none.
class wrfmt;
bool LSstoreComponentProperties(wrfmt& format, const std::vector<const LSproperty*>& properties);
// A web component's number for its property of that name ("$vertical"), read from its library
// in the webcomponents folder beside the program (libcomponentnames.cpp); 0 with the message
// when the library, the component or the property is not found.
int32_t LScomponentPropertyNumber(const std::string& library, const std::string& component, const std::string& name,
                                  std::string& message);
// The directives of toolbar classes (libtoolsource.cpp): title, control, text, tooltip, icon and
// property; handled tells whether the word was one of them.
bool LSreadToolbarDirective(const std::string& word, const std::string& rest, int line, LSclass& out,
                            std::string& message, bool& handled);
// The controls of a toolbar class stored through the toolbar class format: each control's line
// number goes into lineNumbers, so that its methods follow it. False with the error.
bool LSstoreToolbar(tqappfile& lib, const LSclass& c, int32_t number, std::map<const LSfield*, int>& lineNumbers,
                    LSerror& error);
