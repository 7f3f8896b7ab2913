// wrfmt: the class format of window classes and report classes.
//
// A window class keeps its fields in two lists of its class record: slot 4 for the fields of the
// window (kinds below 64) and slot 8 for the fields kept apart from them (kinds 64 and up). A
// report class has only the first list and keeps every kind there. Each row of a list is one
// field: column 1 its ident (1001 and up, unique in the class and kept for the field's life),
// column 2 its name, column 5 its field record, and the row's flag 0 says it is selected.
//
// Fields are addressed by number: 1 to 16383 are rows of the first list, 16385 and up rows of the
// second list (number - 16384); 0 is no field and 16384 is never one. A number is a position, so
// inserting or deleting in the first list renumbers the rows behind; field records that name
// their container by number (column 29: low half the container's number, high half the pane)
// are kept right by WRFMTaddField and WRFMTdeleteField.
//
// The main record (slot 3) holds the class's own settings; its column 2 the last ident handed
// out. Every change flags the class record as changed; nothing reaches the library file until
// saveClass(true) or the library writes its changed classes back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "library/classformat.h"
#include "windows/winnums.h"

class crb;
struct FVALREF;
struct CLASSREF;
struct RECREF;
class fldval;
class qlist;
class qspec;
struct LIBfontTable;
struct fftdesc;
struct WRFMTreportProps;

// Holds the base constructor's error: a base built before the format base, so that the base
// can write its code there before the format's own members are set up.
struct wrfmtStart {
    int startError_ = 0;
};

class wrfmt : private wrfmtStart, public APPFMT {
public:
    // A class of a library (from the class cache), a copy of a record or a new one of the kind,
    // or a record the caller supplies. Without an error out, a failure is fatal. A class record
    // whose main record was never set up is set up now (and a library's class written back).
    wrfmt(tqappfile* library, int32_t number, bool report, int* error = nullptr);
    wrfmt(const crb* source, tqappfile* context, bool report, int* error = nullptr);
    wrfmt(crb* record, bool owns, tqappfile* context, bool report, int* error = nullptr);
    ~wrfmt() override;

    bool isReport() const { return report_; }
    // Whether the class record is stamped as a remote form class.
    bool isRemoteForm();

    // ---- field numbers and the current field
    int currentField() const { return current_; }
    // n when it addresses a row, else 0.
    friend void WRFMTsetCurrentField(wrfmt& f, int n);
    bool fieldExists(int n);
    // A window walks the second list then the first; a report walks its list, with selectedOnly
    // only the selected rows. False at the end, with no current field.
    friend bool WRFMTnextField(wrfmt& f, bool selectedOnly);
    friend bool WRFMTpreviousField(wrfmt& f, bool selectedOnly);
    friend int32_t WRFMTfieldCount(wrfmt& f);
    int32_t firstListCount();
    friend int32_t WRFMTsecondListCount(wrfmt& f);
    // 1000 and up: an ident (first list, then second); 1 to 999 a first-list number (windows).
    friend bool WRFMTselectFieldByNumberOrIdent(wrfmt& f, int32_t k);
    friend bool WRFMTselectFieldByName(wrfmt& f, const strxxx& name);
    friend int32_t WRFMTcurrentFieldIdent(wrfmt& f);
    friend void WRFMTsetCurrentFieldIdent(wrfmt& f, int32_t k);
    friend void WRFMTcurrentFieldName(wrfmt& f, strxxx& out);
    friend void WRFMTsetFieldSelected(wrfmt& f, bool on);
    friend bool WRFMTisFieldSelected(wrfmt& f);

    // ---- field records
    // The current field's record for reading (an empty record when there is none); valid until
    // another row is read.
    friend crb* WRFMTcurrentFieldRecord(wrfmt& f);
    // With forChange the record held in the row, marked changed together with the class.
    friend crb* WRFMTfieldRecordAt(wrfmt& f, bool forChange);
    // The record of a field number without making it current; with extend a short list grows
    // to it. Null with 1109 when the list cannot grow or the number names no list.
    friend crb* WRFMTselectField(wrfmt& f, int number, bool forChange, bool extend, int* error);

    // ---- changing the field lists
    // 0, or 1 (kind not allowed here), 4060/4075 (window list full), 5056 (report list full).
    friend int WRFMTaddField(wrfmt& f, int kind, bool append, int top, int left, int height, int width, int32_t container);
    friend void WRFMTdeleteField(wrfmt& f);
    friend void WRFMTswapContainerNumbers(wrfmt& f, int a, int b);
    // Fields a and b of the first list trade places and numbers (their container references
    // too); false when either is not a first-list field.
    bool exchangeFields(int a, int b);

    // ---- single columns of a field record (the current field's unless one is given)
    int fieldKind(crb* record = nullptr);
    int32_t fieldLong(int column, crb* record = nullptr);
    void setFieldLong(int column, int32_t value);
    bool isSecondListKind();
    bool isDivider();
    friend int WRFMTfieldDataClass(wrfmt& f);
    // One bit of a field column; answers whether the column changed.
    friend bool WRFMTsetFieldFlagBit(wrfmt& f, int column, int bit, bool on);
    friend int WRFMTgetFieldContainer(wrfmt& f);
    friend void WRFMTgetFieldContainerAndPane(wrfmt& f, int& number, int& pane);
    friend void WRFMTsetFieldContainer(wrfmt& f, int number, int pane);
    friend int32_t WRFMTfieldTop(wrfmt& f, bool relative);
    friend bool WRFMTusesOffset(wrfmt& f);
    int32_t getFieldLines();
    void setFieldLines(int32_t value);
    friend int32_t WRFMTgetFieldAppearance(wrfmt& f, int type);
    friend void WRFMTsetFieldAppearance(wrfmt& f, int type, int32_t value);
    friend bool WRFMTkindHasAppearance(wrfmt& f, int type);
    // The field's text (column 11) in stored form, and as plain text tokenized in the form of
    // the field's value class (false, nothing stored, when it does not tokenize).
    friend std::string WRFMTgetFieldTextData(wrfmt& f);
    // Any character column of the current field as stored bytes.
    std::string fieldColumnBytes(int column);
    void setFieldColumnBytes(int column, const std::string& bytes);
    friend void WRFMTsetFieldTextData(wrfmt& f, const std::string& bytes);
    void getFieldText(strxxx& out);
    friend bool WRFMTsetFieldText(wrfmt& f, const unsigned char* text, int32_t length);
    // The data name (column 9): the column or variable the field shows, as a name parsed in the
    // class's context. Setting answers 0 or the parse error (nothing stored then).
    void getFieldDataName(strxxx& out);
    int setFieldDataName(const unsigned char* name, int32_t length);
    // The same for any stored value reference: its name, and a name parsed into it (0, or the
    // parse error with nothing stored); an empty name makes an empty value.
    void getValueName(fldval* stored, strxxx& out);
    bool getValueReference(fldval* stored, FVALREF& ref);
    int parseValueName(const unsigned char* name, int32_t length, FVALREF& ref);
    int setValueName(fldval& stored, const unsigned char* name, int32_t length);

    // ---- the main record
    crb* mainRecord();
    int32_t mainLong(int column);
    void setMainLong(int column, int32_t value);
    uint32_t windowFlags() { return uint32_t(mainLong(WRmainFlags)); }
    void setWindowFlag(uint32_t bits, bool on);
    struct sizeSettings {
        int32_t horizontal = 0;
        int32_t vertical = 0;
        bool flag3 = false, flag4 = false, flag5 = false;
    };
    void getSizeSettings(sizeSettings& out);
    void setSizeSettings(const sizeSettings& in);
    // The style word (low 4 bits the style, 4 for bit 11) and the six booleans.
    friend uint16_t WRFMTgetWindowStyle(wrfmt& f, bool flags[6]);
    friend void WRFMTsetWindowStyle(wrfmt& f, uint16_t word, const bool flags[6]);
    friend int WRFMTgetWindowMode(wrfmt& f, bool always);
    friend void WRFMTsetWindowMode(wrfmt& f, int value);
    friend int32_t WRFMTgetWindowColour(wrfmt& f, bool second);
    friend void WRFMTsetWindowColour(wrfmt& f, int32_t value, bool second);
    // The colours and pattern a window of the class is drawn in: the first colour (the pattern's
    // other colour), the second (its fill) and the pattern; a class that keeps the default in
    // both shows the button face, solid.
    friend void WRFMTgetWindowColours(wrfmt& f, uint32_t& first, uint32_t& second, uint16_t& pattern);
    // left, right, top, bottom.
    void getWindowRect(int32_t& left, int32_t& right, int32_t& top, int32_t& bottom);
    void setWindowRect(int32_t left, int32_t right, int32_t top, int32_t bottom);
    int32_t getNibble();
    void setNibble(int32_t value);
    // The title in stored form, and set from plain text (tokenized): false, with nothing
    // stored, when it does not tokenize or its stored form is longer than 256 bytes.
    std::string getTitleData();
    void getTitleText(strxxx& out);
    bool setTitleText(const strxxx& text);
    bool setTitleText(const unsigned char* text, int32_t length);

    // ---- report settings and lines
    friend void WRFMTgetReportProperties(wrfmt& f, WRFMTreportProps& out);
    friend void WRFMTsetReportProperties(wrfmt& f, const WRFMTreportProps& in);
    friend void WRFMTinsertReportLine(wrfmt& f, int32_t line);
    friend void WRFMTremoveReportLines(wrfmt& f, int32_t first, int32_t last);
    // Dividers claim their lines, other fields leave them, and the rows are put in line order;
    // the field number given follows its row. Whether any line changed.
    friend bool WRFMTsortReportFields(wrfmt& f, int* current, bool byColumnOnly);

    // ---- menus, status bar, icon pages
    friend void WRFMTgetMenus(wrfmt& f, std::vector<std::string>& out);
    friend void WRFMTsetMenusFromText(wrfmt& f, const strxxx& text);
    friend void WRFMTsetMenusFromText(wrfmt& f, const std::string& text);
    friend void WRFMTsetMenus(wrfmt& f, const std::vector<std::string>& names);
    friend void WRFMTgetStatusBar(wrfmt& f, int32_t& font, int32_t& rows, int32_t& value);
    friend void WRFMTsetStatusBar(wrfmt& f, int32_t font, int32_t rows, int32_t value);
    // The status bar's font: column 25, a packed font word (font-table index, point size, style).
    // False when the class sets none (no point size): its bar shows the program's default font.
    bool statusFont(qspec& out);
    void setStatusFont(const qspec& font);
    // The status bar panes (flags, width) in order; none while the class keeps no pane list.
    void getStatusPanes(std::vector<std::pair<uint32_t, int32_t>>& out);
    // The stored pane list: column 27 while column 26 says the class has one (else null).
    qlist* statusPaneList(bool forChange);
    // A cell of a pane's row (1 flags, 2 width, 3 the separator's number): 0 outside the list. A
    // third column is added to an older list of two when it is set.
    int32_t statusPaneCell(int pane, int column);
    bool setStatusPaneCell(int pane, int column, int32_t value);
    // Adds a pane of 0x40000001 and the width, the list made first when the class has none; false
    // with 20 panes.
    bool addStatusPane(int32_t width);
    // Removes a pane; the current pane in column 26 follows it (-1, none, when it was that pane).
    void removeStatusPane(int pane);
    friend void WRFMTgetIconPagesText(wrfmt& f, strxxx& out);
    // A text of groups ("," between names, ";" between groups): names found in the page lists
    // of their group become rows; the rest are left out.
    friend void WRFMTsetIconPages(wrfmt& f, const strxxx& text);

    // ---- properties (item unused here; the value to assign comes as value)
    virtual bool classAttribute(int property, int code, int third, fldval* value, fldval& result);
    virtual bool fieldAttribute(int field, int property, int code, int third, fldval* value, fldval& result);
    // Rewrites the references that the fields and the title hold (a field's data reference and
    // the references in its text) through a link table; a collecting table only reads them. The
    // methods and variables are the class's own pass.
    int remapReferences(void* linkTable, bool flag) override;
    // The stem a new field's name is made from: WRFMTlineDisplayName.
    void lineNameStem(int lineRef, strxxx& out) override;
    friend void WRFMTlineDisplayName(wrfmt& f, int n, strxxx& out);
    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters,
                       fldval& result) override;
    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;

protected:
    // The first or second list (made when asked); null when there is none.
    qlist* fieldList(bool second, bool create);
    bool rowOf(int number, qlist*& list, int32_t& row, bool create);
    void markChanged() { markSlotChanged(0); }
    int finish(int* error, int line);

private:
    int initialise();
    friend bool WRFMTclassAttribute2(wrfmt& f, int property, int code, fldval* value, fldval& result);
    bool windowFlagAttribute(int property, int code, fldval* value, fldval& result);
    bool windowMenusAttribute(int property, int code, fldval* value, fldval& result);
    bool alignAttribute(int property, int code, fldval* value, fldval& result);
    bool classDesignNumberAttribute(int property, int code, fldval* value, fldval& result);
    bool reportBorderAttribute(int property, int code, fldval* value, fldval& result);
    bool floatingEdgesAttribute(int property, int code, fldval* value, fldval& result);
    bool reportFlagAttribute(int property, int code, fldval* value, fldval& result);
    bool exportFormatAttribute(int property, int code, fldval* value, fldval& result);
    bool reportOnlyReference(int property, int code, fldval* value, fldval& result);
    bool rectAttribute(int property, int code, fldval* value, fldval& result);
    bool styleAttribute(int property, int wordBit, int code, fldval* value, fldval& result);
    bool gridAttribute(int property, int code, fldval* value, fldval& result);
    bool pictureSettingAttribute(int property, int code, fldval* value, fldval& result);
    bool dockAttribute(int property, int code, fldval* value, fldval& result);
    bool reportSettingAttribute(int property, int code, fldval* value, fldval& result);
    bool marginAttribute(int property, int code, fldval* value, fldval& result);
    int fieldFlagAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldNameAttribute(int code, fldval* value, fldval& result);
    bool fieldOrderAttribute(int code, fldval* value, fldval& result);
    bool fieldResolutionAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldRectAttribute(int property, int code, fldval* value, fldval& result);
    bool reportReference(int property, int code, fldval* value, fldval& result);
    bool backgroundPicture(int property, int code, fldval* value, fldval& result);
    bool printSettings(int code, fldval* value, fldval& result);
    bool printSettingAttribute(int property, int code, fldval* value, fldval& result);
    bool columnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldReference(int property, int code, fldval* value, fldval& result);
    friend bool WRFMTfieldCommonAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result);
    bool currentFieldIsPicture();
    bool fieldNameProperty(int property, int code, fldval* value, fldval& result);
    bool fieldOrderProperty(int property, int code, fldval* value, fldval& result);
    bool fieldDataNameAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldTextAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldListNameAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldTwoLinesAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldSectionTextAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldClassAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldPictureFormatAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldDesignNumberAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldStylePartAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldSectionMeasureAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldPictureAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldIdentityAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldDropLinesAttribute(int property, int code, fldval* value, fldval& result);
    friend bool WRFMTfieldAppearanceAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result);
    LIBfontTable* fieldFontTable();
    bool silentSectionField();
    bool fieldColourAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldPatternAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldBorderAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldFontAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldFontSizeAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldTextStyleAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldJustifyAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldEdgesAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldLookAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldConstantColumnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldWholeColumnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldIndentAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldSectionAttribute(int property, int code, fldval* value, fldval& result);
    bool sectionMeasureAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldValueColumnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldTextColumnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldShiftedColumnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldStyleNameAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldMaskOptionAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldReferenceColumnAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldLockedAttribute(int property, int code, fldval* value, fldval& result);
    bool fieldKindColumnAttribute(int property, int code, fldval* value, fldval& result);
    friend bool WRFMTfieldKindAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result);
    crb* kindRecord(bool forChange);
    int32_t kindLong(int column);
    void setKindLong(int column, int32_t value);
    bool kindNumberAttribute(int property, int code, fldval* value, fldval& result);
    bool kindFlagAttribute(int property, int code, fldval* value, fldval& result);
    bool kindColourAttribute(int property, int code, fldval* value, fldval& result);
    bool kindTitlesAttribute(int property, int code, fldval* value, fldval& result);
    friend bool WRFMTtabTextsAttribute(wrfmt& f, int code, fldval* value, fldval& result);
    bool kindTabTextsAttribute(int property, int code, fldval* value, fldval& result);
    bool kindGridTipAttribute(int property, int code, fldval* value, fldval& result);
    bool kindSmallAttribute(int property, int code, fldval* value, fldval& result);
    bool kindObjectAttribute(int property, int code, fldval* value, fldval& result);
    bool kindCalculationAttribute(int property, int code, fldval* value, fldval& result);
    bool kindFormatAttribute(int property, int code, fldval* value, fldval& result);
    crb* subRecord(int column, bool create);
    // A record held in a column of the current field (made, for change, when create is set).
    crb* subFieldRecord(int column, bool create);

    bool report_ = false;
    int current_ = 0;
    crb* emptyRecord_ = nullptr;  // the read cache
};

// The field walk and the field records (see the class for what each does). A format is the first
// argument of each, as of every WRFMT routine.
void WRFMTsetCurrentField(wrfmt& f, int n);
bool WRFMTnextField(wrfmt& f, bool selectedOnly = false);
int32_t WRFMTfieldCount(wrfmt& f);
int32_t WRFMTsecondListCount(wrfmt& f);
bool WRFMTselectFieldByNumberOrIdent(wrfmt& f, int32_t k);
bool WRFMTselectFieldByName(wrfmt& f, const strxxx& name);
int32_t WRFMTcurrentFieldIdent(wrfmt& f);
void WRFMTsetCurrentFieldIdent(wrfmt& f, int32_t k);
void WRFMTcurrentFieldName(wrfmt& f, strxxx& out);
void WRFMTsetFieldSelected(wrfmt& f, bool on);
bool WRFMTisFieldSelected(wrfmt& f);
crb* WRFMTcurrentFieldRecord(wrfmt& f);
crb* WRFMTfieldRecordAt(wrfmt& f, bool forChange);
crb* WRFMTselectField(wrfmt& f, int number, bool forChange, bool extend, int* error = nullptr);
int WRFMTaddField(wrfmt& f, int kind, bool append, int top, int left, int height, int width, int32_t container);
void WRFMTdeleteField(wrfmt& f);
// The name stem of field n: the class name, "_" and the name of the field's kind constant (for a
// component field its component's name, cut before the marker that keeps a component out of the
// documentation), made an identifier (lower case, other characters "_"). The current field stays.
void WRFMTlineDisplayName(wrfmt& f, int n, strxxx& out);
// The context the class's names are read in: the class of its library (none for a record that
// belongs to no library).
RECREF WRFMTcontextRecord(wrfmt& f);
// Single columns of the current field's record.
bool WRFMTsetFieldFlagBit(wrfmt& f, int column, int bit, bool on);
int WRFMTgetFieldContainer(wrfmt& f);
void WRFMTgetFieldContainerAndPane(wrfmt& f, int& number, int& pane);
void WRFMTsetFieldContainer(wrfmt& f, int number, int pane);
std::string WRFMTgetFieldTextData(wrfmt& f);
void WRFMTsetFieldTextData(wrfmt& f, const std::string& bytes);
bool WRFMTsetFieldText(wrfmt& f, const unsigned char* text, int32_t length);
// The format of a report class, built from the class; none for a class that is not there or
// whose record cannot be read.
std::unique_ptr<wrfmt> WRFMTconstructFromData(const CLASSREF& cls);
// Report settings as a whole, and the line operations of the report designer (report formats only).
void WRFMTgetReportProperties(wrfmt& f, WRFMTreportProps& out);
void WRFMTsetReportProperties(wrfmt& f, const WRFMTreportProps& in);
void WRFMTinsertReportLine(wrfmt& f, int32_t line);
void WRFMTremoveReportLines(wrfmt& f, int32_t first, int32_t last);

// The remote form class format: a window format that stamps the class kind 33 on its record
// whenever it is built.
class WRFMTremote : public wrfmt {
public:
    WRFMTremote(tqappfile* library, int32_t number, int* error = nullptr);
    WRFMTremote(const crb* source, tqappfile* context, int* error = nullptr);
    WRFMTremote(crb* record, bool owns, tqappfile* context, int* error = nullptr);

private:
    void stampKind();
};

// The stored bytes of a character column of a record (empty when it holds none), and setting them.
std::string WRFMTcolumnBytes(crb* record, int column);
void WRFMTsetColumnBytes(crb* record, int column, const std::string& bytes);
// The value an assignment through the notation gives: parameter 1 of the parameters, or, without
// parameters, the item itself (as inherited values are copied down); null for other operations.
class fldvalbuf;
fldval* WRFMTassignedValue(void* item, int operation, void* parameters, fldvalbuf& given);
// The record held in a cell of a list: for change the record in the row; for reading, a row's
// record, or a packed one unpacked into cache (which the caller owns; nothing read there goes back).
crb* WRFMTrecordInCell(qlist& list, int32_t row, int column, bool forChange, crb*& cache);

// The format of a window (2), report (3) or remote form (33) class: over the class of a library
// (record none), over a record built in memory, or for a new class (neither). Null with error 0
// for other kinds; null with the error when the format could not be made.
APPFMT* WRFMTnewFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error);

// The report settings as one record (column 6 of the main record and the list in column 7).
// A value kept as its type and stored bytes (empty type 0: no value).
struct WRFMTvalue {
    int32_t type = 0;
    int subtype = 0;
    std::string bytes;
};
struct WRFMTreportEntry {
    WRFMTvalue reference;
    bool flags[5] = {};
    double numbers[4] = {};  // row columns 4, 6, 3 and 5
};
struct WRFMTreportProps {
    int32_t col1 = 0, col2 = 0, col3 = 0, col17 = 0, col4 = 0;
    int16_t col5 = 0;
    bool col6 = false;
    int16_t col7 = 0;
    int32_t col8 = 0;
    bool col10set = false;
    int16_t col10 = 0;
    bool col12 = false;
    uint8_t col11 = 0;
    WRFMTvalue col13, col14;  // value references
    WRFMTreportEntry entries[10];
    bool col15 = false;
    bool col16 = false;
};

// A new list with columns of these types (null when it cannot be made).
qlist* WRFMTnewList(std::initializer_list<fftdesc> types);

// The answer of a property a field does not show (a silent report section): codes 0 and 10 give
// 0; other codes are not served (false).
bool WRFMTfieldNoValue(int code, fldval& result);

// A stored value as its type and bytes (a value reference in its packed form), and back.
WRFMTvalue WRFMTvalueOf(fldval& value);
void WRFMTsetValue(fldval& value, const WRFMTvalue& in);

// Measures: thousandths of an inch to inches, or centimetres with the metric setting; and back
// (false and -1 outside 0..30000, or -30000..30000 with allowNegative).
double WRFMTmeasureToNumber(int decimals, int32_t stored);
bool WRFMTnumberToMeasure(int decimals, double number, int32_t& out, bool allowNegative);

// The screen's resolution in pixels per inch used for report positions.
int WRFMTscreenPpi();

// Plain text to the stored form of a text with embedded calculations, in the class's context
// (false when it does not tokenize), and back.
bool WRFMTtokenizeText(wrfmt& format, const strxxx& text, std::string& out);
bool WRFMTtokenizeText(wrfmt& format, const unsigned char* text, int32_t length, std::string& out, int kind = 0);
void WRFMTdetokenizeText(wrfmt& format, const std::string& tokens, strxxx& out, int kind = 0);

// The current field's top (column 5); in a report, with relative, the line less that of the
// nearest section divider before it in its list (unchanged without one).
int32_t WRFMTfieldTop(wrfmt& f, bool relative);
// Whether the current report field adds its vertical offset (column 8) to its top: kinds 0, 64
// and 74 while bit 26 of column 12 is set, dividers and special fields never, the others always.
bool WRFMTusesOffset(wrfmt& f);
// Whether the current field's kind uses an appearance type (in a window or a report).
bool WRFMTkindHasAppearance(wrfmt& f, int type);
// An appearance value of the current field (types 1 to 15 by their columns, a type above 15 is the
// column itself), and setting it (the other values packed in its column stay; nothing while the
// field's appearance is locked, bit 6 of column 13).
int32_t WRFMTgetFieldAppearance(wrfmt& f, int type);
void WRFMTsetFieldAppearance(wrfmt& f, int type, int32_t value);

// The window settings of the main record: the style word and its six booleans, the packed window
// mode of the window flags, and the two window colours (report classes have no style record).
uint16_t WRFMTgetWindowStyle(wrfmt& f, bool flags[6]);
void WRFMTsetWindowStyle(wrfmt& f, uint16_t word, const bool flags[6]);
int WRFMTgetWindowMode(wrfmt& f, bool always);
void WRFMTsetWindowMode(wrfmt& f, int value);
int32_t WRFMTgetWindowColour(wrfmt& f, bool second);
void WRFMTsetWindowColour(wrfmt& f, int32_t value, bool second);
void WRFMTgetWindowColours(wrfmt& f, uint32_t& first, uint32_t& second, uint16_t& pattern);
// The value class of the current field's text and value, from its kind (0 character, 1 list, ...).
int WRFMTfieldDataClass(wrfmt& f);
// The menus of the window's menu bar from a text of menu class names ("," between them; empty
// names are left out), the status bar (its font, pane count and current pane) and the icon pages
// as a text of groups.
void WRFMTsetMenusFromText(wrfmt& f, const strxxx& text);
void WRFMTsetMenusFromText(wrfmt& f, const std::string& text);
// The menus of the menu bar from a list of names (empty names are left out); the class keeps a
// list from then on, an empty one too.
void WRFMTsetMenus(wrfmt& f, const std::vector<std::string>& names);
void WRFMTgetStatusBar(wrfmt& f, int32_t& font, int32_t& rows, int32_t& value);
void WRFMTsetStatusBar(wrfmt& f, int32_t font, int32_t rows, int32_t value);
void WRFMTgetIconPagesText(wrfmt& f, strxxx& out);
void WRFMTsetIconPages(wrfmt& f, const strxxx& text);
// The names of the menus the window's menu bar installs (none while the class keeps no list).
void WRFMTgetMenus(wrfmt& f, std::vector<std::string>& out);
// The field before the current one, in the reverse order of WRFMTnextField.
bool WRFMTpreviousField(wrfmt& f, bool selectedOnly = false);
// Container references of fields a and b trade places (the fields themselves do not move).
void WRFMTswapContainerNumbers(wrfmt& f, int a, int b);
// Report classes: dividers claim their lines, other fields leave them, and the rows are put in
// line order; the field number given follows its row. Whether any line changed.
bool WRFMTsortReportFields(wrfmt& f, int* current, bool byColumnOnly);
// The property handlers behind classAttribute and fieldAttribute: the class properties beyond the
// first table, and of the current field its common properties, its appearance, its kind's own
// properties and a tab strip's tab texts (false: not this handler's property).
bool WRFMTclassAttribute2(wrfmt& f, int property, int code, fldval* value, fldval& result);
bool WRFMTfieldCommonAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result);
bool WRFMTfieldAppearanceAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result);
bool WRFMTfieldKindAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result);
bool WRFMTtabTextsAttribute(wrfmt& f, int code, fldval* value, fldval& result);

// Copies the source format's current field into this format as a new field (appended, or before
// this format's current field) in a container, and makes it current: everything of its record but
// its ident; with clearOptions at place and size 0; with reResolve its data name and text are
// read again in this format's class (a data name the class does not know leaves it without data).
// Within one format the source is found again by its ident. 0, or the error of addField (1109
// when the record cannot be copied).
int WRFMTcopyFieldFrom(wrfmt& to, wrfmt& source, bool append, bool clearOptions, bool reResolve, int32_t container);
