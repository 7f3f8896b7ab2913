// print/reportprinter: the report printer runs one report: it reads the report class, walks the
// records it is given (print record per record, end print at the end), detects changes of the
// sort fields, prints subtotal, heading, record and totals sections, keeps the running aggregates
// of totalled fields, and places every section on the pages of its print document, with the
// report heading, page header and page footer of each page.
//
// What the printer asks of the world it runs in (the values of data names, calculations, the
// report's methods) goes through a repdata object, so that a run reads the method context of its
// report instance.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/classref.h"
#include "print/exportwriter.h"
#include "print/priobj.h"
#include "print/prinums.h"
#include "print/reportaccum.h"
#include "print/reportbreaks.h"
#include "print/reportfield.h"
#include "print/units.h"
#include "values/fldval.h"

class wrfmt;
class repinst;
class INSTFMT;
struct PRIarea;
struct PRIobject;

// A sort field of a run: the reference, and its two requests with their break criteria.
struct repsortfield {
    FVALREF ref;
    bool subtotals = false;  // subtotals when it changes
    bool newPage = false;    // new page when it changes
    REPcriterion subtotalBreak, pageBreak;
    bool descending = false, ignoreCase = false;
};

// The print parameters of a run (margins and sizes in micrometres).
struct repprintparams {
    CLASSREF cls;  // the report class
    repsortfield sort[REPmaxSortFields + 1];  // entry 0 is never used
    int sortCount = 0;
    std::int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    bool columnMode = false;  // records print across, columns of them on a row
    std::int32_t columns = 0, columnWidth = 0, recordSpacing = 0;
    int recordCopies = 1;
    bool noSubtotals = false;
    bool exportRun = false;
    int exportFormat = 0;
    bool horizontalPages = false;
    bool bodyFromPaper = false;
    bool methods = true;
    bool showDialog = false;
    // Where a whole report's records come from: the main file, or the list when fromList is set.
    FVALREF mainFile, list;
    bool fromList = false;
};

// The stored forms of a field's calculation (the tokens the class keeps): one calculation
// (calculated data fields, print-if tests), a text with calculations in square brackets (the value
// map of a data field), or a text with flagged calculations (text objects).
inline constexpr int REPcalcWhole = 1;
inline constexpr int REPcalcText = 0;
inline constexpr int REPcalcFlaggedText = 14;

// Values, calculations and methods of the run's context.
class repdata {
public:
    virtual ~repdata() = default;
    // The value of a data name; the default reads the data manager.
    virtual void read(const FVALREF& ref, fldval& out);
    // Assigns a value to a data name; the default writes through the data manager.
    virtual void assign(const FVALREF& ref, fldval& value);
    // A calculation's result from its stored form: false when it cannot be evaluated. The default
    // evaluates it through the data manager in the context below.
    virtual bool evaluate(const std::string& calculation, int form, fldval& out);
    // The report's own method of an id, when it has one, and calling it.
    virtual bool hasMethod(int) { return false; }
    virtual bool callMethod(int, std::vector<fldval*>&, fldval&) { return false; }
    // A field's own print method (its area as a one-row list and its value, both of which it may
    // change): true when the run's data ran one in place of the class's.
    virtual bool callFieldMethod(std::int32_t, fldval*, int, fldval&) { return false; }

    // The method context data names and calculations are read in: the report instance's once the
    // printer has made it.
    RECREF context;

};

// Per sort level: the results of the last break test.
inline constexpr std::uint8_t REPlevelUnchanged = 0x01;
inline constexpr std::uint8_t REPlevelSameSubtotals = 0x02;
inline constexpr std::uint8_t REPlevelSamePage = 0x04;

// A reference whose value is kept at the last record (values list, row 1) and while a subtotal
// section prints (row 2).
struct repvalue {
    FVALREF ref;
    fldvalbuf previous, saved;
};

// A totalled reference and its accumulators (level 0 unused; levels 1 up, the last the totals).
struct repaccumcolumn {
    FVALREF ref;
    bool recordCounter = false;
    std::vector<REPaccumulator> levels;
};

// While a field is evaluated, the run's context is that of the level that defines the field.
struct REPfieldScope {
    REPfieldScope(repdata& d, const repfield& f) : data(d), saved(d.context), on(f.levelled)
    {
        if (on)
            data.context = f.context;
    }
    ~REPfieldScope()
    {
        if (on)
            data.context = saved;
    }
    REPfieldScope(const REPfieldScope&) = delete;
    REPfieldScope& operator=(const REPfieldScope&) = delete;
    repdata& data;
    RECREF saved;
    bool on;
};

class repprintobj : public priobj {
public:
    repprintobj(int& error, std::unique_ptr<wrfmt> format, const PRIsettings& settings, const repprintparams& params,
                repdata* data, const strxxx* name = nullptr);
    ~repprintobj() override;

    // The document's calls at each page's start, header and footer, for owner-drawn objects and
    // when it goes: the printer's message procedure.
    std::int32_t message(PRIdocument& document, int message, std::int32_t value, void* data) override
    {
        return REPprinterMessage(document, message, value, data);
    }
    std::int32_t REPprinterMessage(PRIdocument& document, int message, std::int32_t value, void* data);
    // Opens the document; the destination's check of the settings decides whether it is paged.
    int open(const strxxx* title, bool confirm) override;
    int close(bool force) override;

    // The run's steps (the report methods 770 to 775 and their defaults).
    bool printRecord(bool callMethod);
    void endPrint(bool callMethod);
    bool printTotals(int level, bool callMethod);
    int printSection(int type, std::int32_t marker, bool testPrintIf, bool callMethod);
    int checkBreak(bool callMethod);
    void accumulate(int type, bool callMethod);
    bool getAggregate(const FVALREF& ref, int kind, int section, fldval& out);
    // The same of the record counter: the number of records of the group that ended, and so on.
    bool getCounterAggregate(int kind, fldval& out);

    // The class scan, run before the first record.
    int scanClass();
    bool ensureScanned();
    // Fields were added, replaced or removed while the report runs: the lines are measured again
    // and the print methods looked up again (field numbers may have moved); what the scan
    // counted so far stays.
    void fieldsChanged();
    // A field copied in (or the copy that took over a field's identifier) runs the methods of
    // item of the source from now on: they go into a line of the instance's own class record,
    // which the instance holds for the field. Without a source the field runs none.
    void takeFieldMethods(std::int32_t ident, INSTFMT* source, int item);
    // Copies the field of another running report (source, by identifier) with its methods into
    // this report's class before field position (at the end for 0), in the line of field beside;
    // with insert off the copy replaces the field at position. The new field's number, or 0.
    int addObject(bool insert, int position, int beside, repprintobj& source, std::int32_t sourceIdent);
    // The instance's line whose methods the field of the identifier runs; 0 for none.
    int methodLineOf(std::int32_t ident) const;
    // The identifier of the field that runs the methods of the instance's line; 0 for none.
    std::int32_t identOfMethodLine(int line) const;

    // Pages and sections.
    std::int32_t placeSection(const repfield& marker, bool open);
    void openSectionArea(bool keptTogether, bool growsDownwards);
    void endSection(int type);
    // The own background of the section that prints (a border and a fill its marker gives it):
    // a frame in an area of its own, opened with the section's area, behind its fields, and
    // closed with it at the section's final size and place.
    void openDecoration();
    void closeDecoration();
    bool decorated = false, decorationOpen = false;
    std::uint32_t decorationArea = 0;
    repfield decorationMarker;
    void startPage(std::int32_t n, bool callMethod);
    void endPage(std::int32_t n, bool callMethod);
    void outputPage(std::int32_t n, bool callMethod);
    std::int32_t REPsectionHeight(int type, std::int32_t marker, std::int32_t page);

    // Printing a section's lines and its fields.
    int printSectionLines(std::int32_t marker, bool place, bool methods);
    // Prints the position section of a marker inside the section that prints, which goes on where
    // it was afterwards; answers whether it printed.
    bool printPositionSection(const repfield& marker);
    int printField(const repfield& field, const PRIposition& local);
    // The field's print method sees its area and value as parameters it may change (by
    // reference): rect and value take what it left in them. False when it printed the field.
    bool runFieldMethod(const repfield& field, fldval& value, PRIrect& rect);
    void outputField(const repfield& field, fldval& value, const PRIrect& rect);
    // Prints a field with a value at a position of any mode: the field's print method (789)
    // called on the field from method text. used (when given) takes the position the field
    // printed at: moved to a later page or grown by its wrapped text.
    void printObject(const repfield& field, fldval& value, const PRIposition& at, PRIposition* used = nullptr);
    // The field's value and its empty-value code. An error that its calculation reports has been
    // shown already: the print stops quietly there, so it is not shown again for every record
    // that follows (the command that printed still fails with it).
    int evaluateField(const repfield& field, fldval& out);
    int fieldValue(const repfield& field, fldval& out);
    void componentValue(const repfield& field, fldval& out);
    // A component field or object prints through its component: 1 when the printer is to output
    // its (owner-drawn) object, 0 when nothing more goes out (the component printed it, or it is
    // not loaded). The object's component draws it as its page is output (message 33).
    int printComponent(const repfield& field, PRIobject& object);
    void drawComponent(void* request);

    // Export runs: the writer opened on the first record, a record written as a row (0 or a
    // message number), a section's fields as the row's values, one value, and the writer's end.
    int openExport(std::int32_t marker);
    int exportRecord();
    void exportFields(std::int32_t marker);
    void exportValue(fldval& value);
    void closeExport();
    std::unique_ptr<PRIexportWriter> exportWriter;
    int exportCount = 0;     // values written in the current row
    int exportStop = 0;      // the writer's last non-zero result
    bool exportFileOpen = false;  // the run opened the destination itself
    bool exportRowWritten = false;

    // One value of the run's page setup: pages started from now on take it. False when the job
    // refuses the value. Texts (selectors 160 and 256) come through text.
    bool REPsetPageSetupValue(int selector, std::int32_t value, const strxxx* text = nullptr);
    // The whole page setup from a row (report property 134): false once the document is open or
    // when the row is no page setup.
    bool REPsetPageSetupRow(fldval& value);
    // The page setup stored with the report class replaces the run's (report property 1069);
    // answers whether the class's own page setup is in use.
    bool REPuseClassPageSetup(bool use);
    std::unique_ptr<PRIjob> pageSetup;
    bool classSetupInUse = false;
    std::uint16_t pendingSetup = 0;  // the settings changed since the last page started
    std::int32_t lastError = 0;

    // Whether the document may lay a page out across several sheets: the working copy the
    // document opens with, while the stored parameter keeps what the run was given.
    void setHorizontalPages(bool on);
    // The instance is closing: the run ends and the printer (with the instance) goes.
    void instanceClosing();

    // Skips the rest of the section that prints (report method 787).
    void skipSection() { skipRest = true; }
    // The sort field whose change the subtotal section that prints stands for; false outside a
    // subtotal section.
    bool currentSortField(FVALREF& out) const;
    std::int32_t pageNumber() const { return currentPage; }
    std::int32_t recordCount = 0;

    // ---- state (the scan's results, the run's position) ----
    std::unique_ptr<wrfmt> format;
    repinst* instance = nullptr;  // owned
    repdata* data = nullptr;
    repdata ownData;
    repprintparams params;
    std::int32_t markers[REPsectionTypes] = {};
    std::int32_t currentMarker = 0, currentField = 0;
    std::int32_t fieldColour = 0;  // the colour the display format gave the field being printed
    std::int32_t countAtBreak = 0, savedCount = 0;
    std::int32_t lineHeights[1001] = {};
    // The class's last line: the line of its last field. A section that no marker follows ends
    // there, so a class without an end marker does not run on to line 1000.
    int lastLine = 0;
    std::int32_t columnTop = 0, columnBottom = 0, lineShift = 0;
    std::int32_t pendingError = 0;
    int columnIndex = 0;
    int accumLevel[REPsectionTypes] = {};
    int nextAccumLevel = 1, subtotalDepth = 0;
    std::int32_t currentPage = 0;
    PRIposition headingArea, headerArea, footerArea, bodyArea, lastSection, section, local, lastPosition;
    std::int32_t fixedHeight = 0;
    int lastType = 0, currentType = 0, previousType = 0, subtotalSection = 0;
    std::uint32_t nextAreaId = 2;
    fldvalbuf previousSort[REPmaxSortFields + 1];
    std::uint8_t levelFlags[REPmaxSortFields + 1] = {};
    repfield firstField;  // field 1 of the class
    std::deque<repvalue> values;
    // Totalled data names of the record's hidden lines, NULL until the record is accumulated so
    // that they do not count, with the values they get back then.
    std::deque<repvalue> hiddenTotals;
    std::vector<repaccumcolumn> accumulators;
    REPbreakContext breaks;
    bool headingFlags[REPmaxSortFields + 1] = {};
    bool scanned = false, scanNeeded = true, firstRecord = true, firstRecordSection = true;
    bool measureSpacing = false, footerOnFirstPage = false, headingsPrinted = false;
    bool newPagePending = false, areaOpen = false, skipRest = false, headersEveryPage = true;
    // The background of the current page: 1 the paper, 2 the page body, 255 none.
    int backgroundKind = 255;
    bool headerPrinted = false, footerPrinted = false, outputAtOnce = true, paged = true;
    // Set while the start of a page prints its report heading and page header: headerPrinted is
    // set first so the page messages cannot start the header again, yet the sections still go to
    // their bands.
    bool headerPrinting = false;
    bool positionPrinted = false, pageStartedHere = false;
    bool constructed = false;  // the instance's construct ran: its destruct runs when the print ends
    bool destructing = false;  // the destruct runs: the print is ending already
    bool fieldErrorShown = false;  // a field's calculation reported an error, which stopped the print

private:
    // The run's page setup at its start: the class's own when its flag says so, else a copy of
    // the global job.
    void initPageSetup();
    void takePageSetup(std::unique_ptr<PRIjob> job);
    void takeLibraryDates();
    // Adds a reference (when given) to the values the run swaps at breaks, once, and then the
    // variables and columns that the field's stored calculation (of the given form) reads.
    void REPcollectRefs(const FVALREF* ref, const repfield* calculation, int form);
    void addAccumulator(const FVALREF& ref);
    void measureLines();
    bool aggregateOf(const FVALREF* ref, int kind, int section, fldval& out);
    void swapValues(bool in);
    void storeCurrentValues();
    void hideTotal(const FVALREF& ref);
    void restoreHiddenTotals();
    void newPage();
    void evaluateFirstField();
    std::int32_t marginTop(int mode, int type, std::int32_t offset, std::int32_t fallback);
    void pageStart(PRIdocument& d, PRIpagePos& pos, bool every);
    void fitBodyToHeader(PRIdocument& d, PRIpagePos& pos);
    // The class's background picture and frame on a page that starts.
    void pageBackground(PRIdocument& d, const PRIpagePos& pos);
    bool findMarker(std::int32_t ident, repfield& out);
    bool callReportMethod(int id, std::vector<fldval*> params, fldval& result);
    // The print method of a field or section marker, when it has one with lines: false when none
    // ran.
    // An export run calls them only while it writes its rows (forExport).
    bool callFieldPrintMethod(const repfield& field, fldval* args, int count, fldval& result, bool forExport = false);
    bool sectionPrintedByMethod(const repfield& marker);
    bool fieldHasPrintMethod(std::int32_t ident);
    // Whether a print method may run for the field (none with methods off; in an export run only
    // for the rows it writes, forExport).
    bool fieldMayRunPrintMethod(const repfield& field, bool forExport = false);
    // In an export run, a field's print method sees an empty area and the field's value, by
    // reference: answering false the value as it left it goes out; true, it has written the
    // field itself ($printfield) or the field's place stays empty.
    void exportFieldThroughMethod(const repfield& field, fldval& value);
    std::map<std::int32_t, bool> printMethods;  // by field identifier: whether it has a print method with lines
    // By field identifier: the instance's line of its methods. Numbers move when fields are put in
    // front of others; identifiers stay.
    std::map<std::int32_t, int> methodLines;
    void mapMethodLines();
    int printLine(int line, const repfield& marker, bool& ended);
};

// The page background of a report class (columns of its main record): the frame's fill and
// border, and the picture with its options (column 1 of the picture record) and offsets.
struct REPpageBackground {
    std::uint16_t pattern = 0;   // 0: no fill
    std::uint32_t fillColour = 0;
    std::uint8_t sides = 0;      // border sides: bit 0 left, 1 top, 2 right, 3 bottom
    std::int32_t pen = 0;
    std::uint32_t penColour = 0;
    fldvalbuf picture;           // empty: no picture
    std::int32_t pictureOptions = 0;
    std::int32_t pictureX = 0, pictureY = 0;  // thousandths of an inch
};
inline constexpr int REPbackgroundNone = 255;
inline constexpr int REPbackgroundPaper = 1;
inline constexpr int REPbackgroundBody = 2;
inline constexpr std::uint32_t REPbackgroundArea = 1;  // the area id the frame draws in
// Reads the class's background; answers its mode (1 paper, 2 body), or 255 when the class has
// neither border nor fill.
int REPbackgroundSettings(wrfmt& format, REPpageBackground& out);
// Adds the area to the page and the frame of the background in it (shrunk by the inset, in
// micrometres, when one is given): 0 or the document's error.
int REPoutputBackground(PRIdocument& document, PRIarea& area, const REPpageBackground& background,
                        const std::int32_t* inset);

// The page setup stored with a report class: false when the class stores none.
bool WRFMTgetPrintSettings(wrfmt& format, std::unique_ptr<PRIjob>& out);
// Stores a page setup with the class of the format (not yet saved): 0 or the error.
int WRFMTsetPrintSettings(wrfmt& format, const PRIjob& job);
// The settings a report class without its own starts from: the default printer's (a copy of
// the global job): 0 or the error.
int PRIdefaultSettings(std::unique_ptr<PRIjob>& out);

// Whether a run should stop: its document cancelled, or the printer closing.
bool REPshouldStop(repprintobj& printer);
// The sort level a subtotal section (23 - type) or subtotal heading (type - 3) belongs to; 0 for
// any other section type.
int REPsortLevelOfSection(int type);
// The printer of a class: creates and opens it (0 or the error, printer null on failure).
// With construct, the instance's construct runs first: when it answers false (or closes the
// instance) the run does not open and the answer is 1.
int REPopenPrinter(std::unique_ptr<wrfmt> format, const PRIsettings& settings, const repprintparams& params,
                   repdata* data, repprintobj*& out, const strxxx* name = nullptr, bool construct = false);
// Opens a run under a name: 1579 when a report instance of that name runs in the current task.
int REPopenInstance(std::unique_ptr<wrfmt> format, const PRIsettings& settings, const repprintparams& params,
                    repdata* data, const strxxx* name, repinst*& out, bool construct = false);
bool REPisActivePrinter(const void* printer);
// The report printer after the cursor (the first for null); false at the end.
bool REPnextActivePrinter(repprintobj*& cursor);
// Ends the print of every report printer with an open document.
void REPendAllPrints();
// The printer whose counters the notation reads: that of the running report instance, else the
// first report printer; null when no report prints.
repprintobj* PRIcountingPrinter(const repinst* running);
std::int32_t PRIcurrentPageNumber(const repinst* running);
std::int32_t PRIcurrentRecordCount(const repinst* running);
void PRIsetRecordCount(const repinst* running, std::int32_t count);
