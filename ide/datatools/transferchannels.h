// ide/datatools/transferchannels: the channels of data import and export. A channel is an import reader or an
// export writer for one of five formats (names: texts 10001 to 10005):
//   1 delimited by the locale's export delimiter, 2 delimited by TAB, 3 one field per line,
//   4 the binary transfer format ("ZDT "), 5 delimited by the library's separator (";" by default).
// Writers send their bytes to a print destination (8 the export file, 7 the port); readers read an
// import source (0 the import file, 1 the port, 2 DDE) through XFRreadSource, whose read buffer and
// position live in the source's file object, so that every copy of it reads on where another
// stopped.
//
// Delimited text: a field that opens with a double quote is quoted when another double quote
// follows on the line; it closes at the first quote that the delimiter or the line's end follows.
// Quotes inside a quoted field are written doubled and read back single, so any text survives the
// trip; a lone quote that is not followed by the delimiter is kept as it stands, as older files hold
// them. The unquoted NULL text (text 25015) is NULL.
//
// Results of channel operations: 0 success, 1 end of record, 22 end of data, 3 the user broke,
// 4 port time-out (thread error 8243), 1109 out of memory, and error numbers from 100.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/file.h"

class fldval;
class handle;
class tqappfile;

inline constexpr int XFRmaxColumns = 400;

// Import source kinds.
inline constexpr int XFRsourceFile = 0;
inline constexpr int XFRsourcePort = 1;
inline constexpr int XFRsourceDde = 2;

// The transfer column set.
struct xfrcolumns {
    int32_t format = 1;
    FVALREF mainFile;    // the file class (column number 0)
    uint8_t flagA = 0;   // export: only the thread's record list
    uint8_t flagB = 0;   // import: update instead of insert
    int16_t count = 0;   // the highest used column index
    int16_t keyColumn = 0;
    FVALREF columns[XFRmaxColumns + 1];  // 1 to 400; a null reference is a hole

    xfrcolumns() = default;
    xfrcolumns(const xfrcolumns& other) { *this = other; }
    xfrcolumns& operator=(const xfrcolumns& other);
    void clear();
};

// The channel base.
class xfrchannel {
public:
    xfrchannel() = default;
    virtual ~xfrchannel();
    xfrchannel(const xfrchannel&) = delete;
    xfrchannel& operator=(const xfrchannel&) = delete;

    virtual int setMode(int mode, const xfrcolumns* columns, int32_t argument);
    virtual int setSource(int kind, const qfile& file, bool closeOnDelete);
    virtual int setDestination(int destination, const qfile& file, bool closeOnDelete, int32_t argument);
    virtual int beginExport() { return 0; }
    virtual int writeField(int index, fldval& value) = 0;
    virtual int endRecord() { return 0; }
    virtual int finishExport();
    virtual int beginImport(const RECREF& context);
    virtual int readField(int index, fldval& value) = 0;
    virtual int skipRecord() { return 0; }
    virtual void closeSource();

    int format() const { return columns.format; }
    int mode() const { return mode_; }
    int sourceKind() const { return sourceKind_; }
    int destination() const { return destination_; }
    qfile& file() { return file_; }
    bool atEnd() const { return endOfData; }
    void setEnd() { endOfData = true; }

    xfrcolumns columns;
    int32_t records = 0;
    bool keepControl = false;

protected:
    // Reads from the source as XFRreadSource does, with this channel's format.
    int read(int32_t count, bool wait, bool peek, handle& out);
    // The value from imported text: the OEM conversion, the decimal separator for numbers and the
    // NULL text applied; a file that began with the UTF-8 mark is read as UTF-8. 0, or for a text
    // the program cannot hold EXECerrAsRecorded, with XFRerrUnheldCharacter and the character
    // set as the thread's error.
    int valueFromText(unsigned char* text, int32_t length, bool quoted, fldval& value);
    // Control characters become spaces unless kept (TAB stays when keepTab).
    void blankControls(std::string& text, bool keepTab) const;

    int mode_ = 0;
    int32_t argument_ = 0;
    int destination_ = 0;
    int sourceKind_ = XFRsourceFile;
    qfile file_;
    bool closeOnDelete_ = false;
    bool endOfData = false;
};

class xfrdelimited : public xfrchannel {
public:
    unsigned char delimiter = ',';
    bool quote = true;

    int beginExport() override;
    int writeField(int index, fldval& value) override;
    int beginImport(const RECREF& context) override;
    int readField(int index, fldval& value) override;
    int skipRecord() override;

private:
    int nextField(unsigned char*& text, int32_t& length, bool& quoted);
    std::vector<unsigned char> line_;
    int32_t position_ = 0;
    int32_t noCloseFrom_ = INT32_MAX;  // no quote from here on closes a quoted field of this line
    int fieldCount_ = 0;
    bool endOfRecord_ = false;
};

class xfrlinefields : public xfrchannel {
public:
    int writeField(int index, fldval& value) override;
    int readField(int index, fldval& value) override;
    int skipRecord() override;
};

class xfrbinary : public xfrchannel {
public:
    int setSource(int kind, const qfile& file, bool closeOnDelete) override;
    int setDestination(int destination, const qfile& file, bool closeOnDelete, int32_t argument) override;
    int beginExport() override;
    int writeField(int index, fldval& value) override;
    int endRecord() override;
    int finishExport() override;
    int beginImport(const RECREF& context) override;
    int readField(int index, fldval& value) override;
    int skipRecord() override;

    // The column names a reader took from the file, in column order.
    std::vector<std::string> names;

private:
    int writeRecord(int tag, const unsigned char* data, int32_t length);
    int writeHeader(int32_t recordCount);
    int readRecord(int& tag, std::vector<unsigned char>& data);
    int readBytes(int32_t count, std::vector<unsigned char>& out);
    std::vector<unsigned char> scratch_;
    int32_t headerPosition_ = 0;
    int32_t written_ = 0;  // records written, for the header
    bool inRecord_ = false;
    bool begun_ = false;  // the magic and the header are written
    bool atRecordStart_ = false;  // a record start was read: the current record has ended
};

// The binary transfer format: the magic, the record tags and the header's version.
inline constexpr char XFRmagic[4] = {'Z', 'D', 'T', ' '};
inline constexpr int XFRtagHeader = 240;
inline constexpr int XFRtagName = 241;
inline constexpr int XFRtagEndHeader = 242;
inline constexpr int XFRtagRecord = 243;
inline constexpr int XFRtagEnd = 244;
inline constexpr int XFRbinaryVersion = 2;
// The largest value a reader takes from a file or port.
inline constexpr int32_t XFRmaxValueBytes = 64 * 1024 * 1024;

// The kind code of a value's type in the binary format.
int XFRkindOfValue(const fldval& value);

// The channel of a format, for a library (null: the program's defaults): 0, 10108 or 1109.
int XFRcreateChannel(int format, tqappfile* library, std::unique_ptr<xfrchannel>& out);
// The format of a name (texts 10001, ...; compared in upper case), 0 when none.
int XFRformatByName(const strxxx& name);

// Reads from a source into out: count 0 a line (without its line end), else that many bytes.
// 0, 1 end of data, 3 the user broke, 4 a port time-out, 10104 a read error, 1109 no memory.
int XFRreadSource(int kind, int32_t count, bool wait, bool peek, handle& out, qfile& file, int format);
// Forgets what a source's file object buffered (after the file or port was emptied).
void XFRdropSourceBuffer(qfile& file);
// Whether the import file began with the UTF-8 byte order mark (its texts are UTF-8 then; any
// other file is read in the OS set, where every byte is a character the program holds).
bool XFRsourceIsUtf8(qfile& file);
