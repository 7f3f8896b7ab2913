// The web service log: a native data file that keeps the calls a server answered, one record each
// in the file class "WSSLOG" (sequence, date and time, library, service, whether it was a fault,
// the request and response bodies, the client's address); "WSSTEST" is made beside it for the
// design environment's tester.
//
// Setting 0/1040 chooses what is kept: 0 nothing (the default; no file is made), 1 faults, 2 every
// call; 0/1041 the largest number of records (below 1: 100), the oldest going first. Bodies may
// hold what clients consider private, so the file lives in the user's state folder, not beside the
// program, and is readable by its owner only. Setting 0/1066 at 1 keeps the bodies redacted
// (SRVredactXml): the calls' shape without the values they carried.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int SRVcfgWsLogLevel = 1040;
inline constexpr int SRVcfgWsLogMax = 1041;
inline constexpr int SRVtextWsLogFile = 17296;  // the log file's name
inline constexpr int SRVwsLogDefaultMax = 100;
inline constexpr int SRVcfgWsLogRedact = 1066;

// A body with what it carries taken out: the character data of every element and every attribute
// value (but the namespace declarations) become "*", as does the inside of a comment or CDATA
// section; markup, element and attribute names stay, so the log still shows which operation was
// called with which parameters. Bytes that are not markup are redacted as character data.
std::string SRVredactXml(const std::string& body);

// Whether a call (a fault or not) is to be logged at the current level.
bool SRVwsLogWanted(bool fault);
// Opens (or makes) the log in the folder (empty: the user's state folder): 0 or the error.
int SRVopenWebServiceLog(const std::string& folder = {});
void SRVcloseWebServiceLog();
bool SRVwebServiceLogIsOpen();
// The log file's path while it is open.
std::string SRVwebServiceLogPath();
// Writes a record (the path is "/" library "/" service), first deleting the oldest while the log
// holds the maximum or more; opens the log when it is not. 0 or the error.
int SRVlogWebServiceCall(bool fault, const std::string& path, const std::string& request,
                         const std::string& response, uint32_t clientAddress);
// The maximum (below 1: 100): the records past it are deleted, oldest first.
int SRVsetWebServiceLogMax(int count);
// The maximum in force (the setting's until one is set).
int SRVwebServiceLogMax();
// Deletes that many records, oldest first.
int SRVtrimWebServiceLog(int count);

// A record as the log keeps it (for reading it back).
struct SRVwslogrecord {
    uint32_t sequence = 0;
    std::string library, service, clientIp;
    bool fault = false;
    std::string request, response;
};
// Every record, oldest first.
std::vector<SRVwslogrecord> SRVreadWebServiceLog();
