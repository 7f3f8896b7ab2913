// ide/search/searchengine: find and replace over the classes of a scope.
//
// The engine walks a scope class by class and each class part by part, records every hit in the
// find results list and, when replacing, changes the class image and writes it back whole when
// the class is done or the step stops (see searchclass.h): a write that fails leaves the class
// as it was. Between single steps its state is the caller's search position; the settings keep
// the compiled pattern while its text is unchanged.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/search/findpos.h"
#include "ide/search/searchclass.h"

struct regexp;

// Search types.
inline constexpr int FARtypeFind = 0;
inline constexpr int FARtypeFindAll = 1;
inline constexpr int FARtypeReplace = 2;
inline constexpr int FARtypeReplaceAll = 3;

// Results of the class and part searches.
inline constexpr int FARresultHit = 0;
inline constexpr int FARresultGoOn = 1;
inline constexpr int FARresultInterrupted = 3;
inline constexpr int FARerrRefused = 3172;
inline constexpr int FARerrProperty = 3173;
inline constexpr int FARerrLocked = 3174;
inline constexpr int FARerrObjectGone = 15901;
inline constexpr int FARerrNoMemory = 1109;

// Messages and result texts.
inline constexpr int FARtextEmptyFind = 2869;
inline constexpr int FARtextStatusFind = 2878;
inline constexpr int FARtextStatusReplace = 2879;
inline constexpr int FARtextInterrupted = 2880;
inline constexpr int FARtextHitCount = 2881;
inline constexpr int FARtextErrorLine = 2882;
inline constexpr int FARtextHeaderFind = 2883;
inline constexpr int FARtextHeaderReplace = 2884;
inline constexpr int FARtextOneHit = 2932;
inline constexpr int FARtextStatusHits = 15900;
inline constexpr int FARtextStatusErrors = 15902;
inline constexpr int FARtextNoLibrary = 15903;
inline constexpr int FARtextBadPattern = 15904;
inline constexpr int FARtextSelectedResults = 15973;
// Names of the three columns of method 990's answer.
inline constexpr int FARtextColSuccess = 25187;
inline constexpr int FARtextColHits = 25188;
inline constexpr int FARtextColErrors = 25189;

// Properties that are never replaced.
inline constexpr int FARpropNoReplace1 = 861;
inline constexpr int FARpropNoReplace2 = 862;

// State bits of the settings.
inline constexpr uint32_t FARstateStop = 1;
inline constexpr uint32_t FARstateFailed = 2;
inline constexpr uint32_t FARstateBatch = 4;
inline constexpr uint32_t FARstateSearching = 8;

// A search held to one method of one class (the method a method editor shows), and with lines
// only to the chosen lines of it (line n is bit n).
struct FARmethodScope {
    bool on = false;
    void* library = nullptr;
    uint32_t classNumber = 0;
    int32_t item = 0;  // 0: the class's own methods, else a field's
    int32_t method = -1;
    bool linesOnly = false;
    std::bitset<FINDmaxLine + 1> lines;
};

struct FARsettings {
    std::string findText;
    std::string replaceText;
    // A new record searches every class from the start of the scope, ignoring case.
    bool ignoreCase = true;
    bool wholeWord = false;
    bool regularExpression = false;
    bool allClasses = true;
    bool quiet = false;
    bool restart = true;
    // Set by the search for its type.
    bool singleStep = false;
    bool firstStep = false;
    bool replaceMode = false;
    int type = FARtypeFind;
    uint32_t state = 0;
    int hitCount = 0;
    int errorCount = 0;
    bool classChanged = false;
    // The compiled pattern and the text it was built from.
    regexp* pattern = nullptr;
    std::string patternText;
    std::string upperFind;
    int calls = 0;
    // Asked every tenth comparison: true when a key or click asks the search to stop.
    std::function<bool()> interrupted;
    // Messages shown to the developer (not in quiet mode): a text number.
    std::function<void(int textId)> message;
    // The status text while walking (empty: cleared).
    std::function<void(const std::string&)> status;
    // Nothing (more) to search.
    std::function<void()> beep;
    // Called with the position of the hit that a single step stops at.
    std::function<void(const FINDPOS&)> openHit;
    // Off: every searchable text of the scope's classes.
    FARmethodScope methodScope;

    FARsettings() = default;
    FARsettings(const FARsettings&) = delete;
    FARsettings& operator=(const FARsettings&) = delete;
    ~FARsettings();
};

// 1-based position of the first match at or after the 0-based start; 0 when none.
int FARfindInValue(FARsettings& s, const std::string& value, int start, int& matchLength);
// Replaces every match in value, literally.
void FARreplaceInValue(FARsettings& s, std::string& value);
// Whether value holds a match; in replace mode every match is replaced first.
bool FARmatchValue(FARsettings& s, std::string& value);
bool FARisWholeWord(const FARsettings& s, const char* data, int length, int start, int matchLength);
// Records a hit or an error line; true when the search is to stop.
bool FARrecordHit(FARsettings& s, int& result, FINDPOS& position, const std::string& found,
                  const std::string* lineText);
// Searches the position's class from where the position stands.
int FARsearchClass(FARsettings& s, FARclassStore& store, FINDPOS& position);
// The search of a scope; false when it failed before walking.
bool FARsearch(FARsettings& s, FARclassStore& store, const FINDscope& scope, int type, FINDPOS& position,
               bool writeHeader, bool batch, const std::string& scopeText);

// Method 990 of a class: find text, replace text and up to three option flags; a replace all
// over the class (or, when number is 0 or no such class, every class of the library).
struct FARnotationAnswer {
    int success = 0;
    int hits = 0;
    int errors = 0;
};
FARnotationAnswer FARnotationFindReplace(FARclassStore& store, void* library, uint32_t number,
                                         const std::vector<FINDscopeClass>& libraryClasses,
                                         const std::vector<std::string>& params);
