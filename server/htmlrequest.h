// HTML requests: a page or a script calls a remote task with a form-encoded query (message type
// 7, as a frame or a request on "/ultra"), optionally after an upload block that carries files.
// The query names the library and remote task class, or the session token of a running task,
// and its pairs become the task's parameter list. Typed parameters ("RSparm...") and the return
// value ("RSrval") travel as Base64 text of a variant value's binary form.
//
// Everything here reads bytes from outside: every length is checked against what is there, the
// files an upload brings are written to private temporary files (mode 0600) that are deleted on
// every path, and a typed parameter is decoded only up to a fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class qlist;

// Texts and errors of HTML requests.
enum : int {
    RTtextBadConnectionId = 1712,  // the connection id has the wrong length or a bad character
    RTtextShortUpload = 1713,      // the upload block ends before a length or its data
    RTtextBadParameter = 1714,     // a typed parameter is not Base64 of a value
    RTtextUnheldCharacter = 1719,  // a text holds a character the program cannot hold ($ names it)
    RTtextUploadName = 20800,      // the name of the upload list's parameter column
    RTtextUploadColumns = 20801,   // 20801 to 20807: the names of the upload list's columns
};

// The upload list's columns.
enum : int {
    RTupName = 1,
    RTupName2 = 2,
    RTupNumber = 3,
    RTupIsText = 4,
    RTupText = 5,
    RTupBinary = 6,
    RTupTempPath = 7,
};

// Data longer than this goes to a temporary file instead of the list.
inline constexpr std::size_t RTuploadInMemory = 16384;
// A typed parameter's Base64 text longer than this is refused.
inline constexpr std::size_t RTparmMaxText = 4 * 1024 * 1024;

struct RTquerypair {
    std::string key;
    std::string value;
};

// The pairs a query keeps: as many as a list has columns (rows/recdef.h RECDEFmaxColumns).
inline constexpr std::size_t RTqueryMaxPairs = 400;

// Whether a session token is well formed: 32 hexadecimal digits.
bool RTvalidConnectionId(const std::string& value);

// Splits a form-encoded query into its pairs. "+" is a blank until a key "RSname" was read, and
// stays "+" from then on; "%" and two hexadecimal digits (either case) is that byte, and a "%"
// not followed by two hexadecimal digits stays as it is; an escaped byte never ends a key or a
// value. An unescaped "=" ends the key, an unescaped "&" (or the end) the value. Past the first
// RTqueryMaxPairs pairs only "ZarvoLibrary", "ZarvoClass" and "ConnectionID" are kept, one pair of
// each: the last one, but a malformed "ConnectionID" stays once read.
std::vector<RTquerypair> RTsplitQuery(const std::uint8_t* query, std::size_t length);

// Reads the upload block at the start of the payload ("&&", the query text, the files). On
// success the payload and length name the query text the block holds, and uploads holds the
// list (one row per file). Returns 0, or RTtextShortUpload when the block ends early or a file
// could not be written, or RTtextUnheldCharacter (refused names the text and its character)
// when a name or a text file holds a character the program cannot hold; then nothing is left on
// disk. The temporary files go to folder (empty: $TMPDIR, else /tmp).
int RTreadUpload(const std::uint8_t*& payload, std::size_t& length, std::unique_ptr<qlist>& uploads,
                 const std::string& folder = {}, std::string* refused = nullptr);

// Deletes the temporary files that the upload list names, and clears their paths.
void RTdeleteUploadFiles(qlist* uploads);

// Builds the task's parameter list from the query's pairs: a character column per pair, a typed
// column per "RSparm" pair. The names found go to the out fields. Returns 0 or an error text; a
// value holding a character the program cannot hold is RTtextUnheldCharacter, never a changed
// value.
struct RTqueryinfo {
    std::string library, className, connectionId;
    bool hasConnectionId = false;
    int returnColumn = 0;            // the "RSrval" column, 0 when not asked
    std::vector<int> parmColumns;    // the "RSparm" columns in the order read
    std::string refused;             // RTtextUnheldCharacter: the pair and its character
};
int RTbuildParameters(const std::vector<RTquerypair>& pairs, qlist& list, RTqueryinfo& info);

// The reply body of a request that asked for return values: "@RSrval=<b64>" and for each typed
// parameter "@RSparm<n>=<b64>", then "@"; with the header lines and the connection id before it.
std::string RTreturnValuesReply(qlist& list, const RTqueryinfo& info, const std::string& connectionId);
