// The search of a scope: where a step starts, the walk from class to class, the lines that end a
// walk, and method 990 of a class. See searchengine.h.
#include "ide/search/searchengine.h"

#include <cctype>
#include <cstdlib>

#include "core/regex.h"
#include "ide/search/findresults.h"

namespace {

// Changes single bytes, so the length stays the same; the cast keeps toupper from getting negative
// values.
std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Quiet holds back only the message. Callers set FARstateFailed themselves, which is how a quiet
// search still reports failure.
void tell(const FARsettings& s, int textId) {
    if (!s.quiet && s.message)
        s.message(textId);
}

void status(const FARsettings& s, const std::string& text) {
    if (s.status)
        s.status(text);
}

// Rows count from 1, so 0 is free to mean that the library is not in the scope.
int libraryRowOf(const FINDscope& scope, void* library) {
    for (size_t i = 0; i < scope.size(); ++i)
        if (scope[i].library == library)
            return int(i + 1);
    return 0;
}

bool hasProgress(const FINDPOS& p) { return p.phaseFlags != 0 || p.propertyIndex >= 0 || p.item != nullptr; }

// Where the step starts; false when it is not to run.
bool startingPlace(FARsettings& s, const FINDscope& scope, int type, FINDPOS& pos, int& libraryRow) {
    // A new walk drops the old position and moves to the first class to be searched. The position
    // may still be empty afterwards, when the scope offers no class; FARsearch tests for that.
    if (pos.isEmpty() || s.restart) {
        pos.free();
        pos.clear();
        libraryRow = 1;
        pos.nextClass(scope, libraryRow, s.allClasses);
        return true;
    }
    // A position whose library has left the scope cannot go on, so the step fails rather than
    // starting over elsewhere.
    libraryRow = libraryRowOf(scope, pos.walkLibrary);
    if (libraryRow == 0) {
        s.state |= FARstateFailed;
        tell(s, FARtextNoLibrary);
        return false;
    }
    // Goes on at a class row instead of inside a class. The row is cleared as it is used, so it
    // counts once. With row 3 not selected and row 4 selected, the search goes on at row 4; with
    // no row left it moves to the next library.
    if (pos.resumeRow != 0) {
        pos.free();
        const FINDscopeLibrary& lib = scope[size_t(libraryRow - 1)];
        const uint32_t from = pos.resumeRow;
        pos.resumeRow = 0;
        for (uint32_t row = from; row <= lib.classes.size(); ++row) {
            const FINDscopeClass& c = lib.classes[row - 1];
            if (s.allClasses || c.selected) {
                pos.setClass(lib.library, c.number);
                pos.classRow = row;
                return true;
            }
        }
        pos.nextLibrary(scope, libraryRow, s.allClasses);
        return true;
    }
    // Replace after a find replaces the hit just found; after a replace it moves on.
    if (type == FARtypeReplace && hasProgress(pos) && pos.replaced == 0)
        s.firstStep = true;
    return true;
}

std::string classNameOf(const FINDscope& scope, int libraryRow, const FINDPOS& pos) {
    if (libraryRow >= 1 && libraryRow <= int(scope.size()))
        for (const FINDscopeClass& c : scope[size_t(libraryRow - 1)].classes)
            if (c.number == pos.classNumber)
                return c.name;
    // A class that the scope does not list is shown by its number.
    return std::to_string(pos.classNumber);
}

void countLine(const FARsettings& s) {
    const std::string t = s.hitCount == 1 ? FARtext(FARtextOneHit)
                                          : FARtext(FARtextHitCount, {std::to_string(s.hitCount)});
    FARaddResultText(&t, nullptr, FARiconCount);
}

// The walk itself (step 7); answers whether hits were recorded.
void walk(FARsettings& s, FARclassStore& store, const FINDscope& scope, int type, FINDPOS& pos, int libraryRow,
          bool batch) {
    // Each round searches one class from where the position stands. The position carries the
    // progress, so calling again after a hit goes on behind it.
    for (;;) {
        const bool replacing = type == FARtypeReplace || type == FARtypeReplaceAll;
        status(s, FARtext(replacing ? FARtextStatusReplace : FARtextStatusFind,
                          {store.libraryName(pos.classLibrary), classNameOf(scope, libraryRow, pos)}));
        const int result = FARsearchClass(s, store, pos);
        if (result == FARresultGoOn) {
            // A batch call covers one class: the position is not moved on and no count line is
            // written.
            if (batch)
                return;
            pos.nextClass(scope, libraryRow, s.allClasses);
            if (!pos.isEmpty())
                continue;
            if (!s.singleStep)
                countLine(s);
            return;
        }
        if (result == FARresultInterrupted) {
            // The line is written only while the searching flag is still set; if it was cleared
            // during the walk, the walk ends without a line.
            if ((s.state & FARstateSearching) != 0) {
                const std::string t = FARtext(FARtextInterrupted);
                FARaddResultText(&t, nullptr, FARiconCount);
            }
            return;
        }
        // Only a find all or replace all outside a batch goes on after a hit; single steps stop at
        // it, and other results end the walk.
        if (result == FARresultHit && !s.singleStep && !batch)
            continue;
        return;
    }
}

}  // namespace

// Runs one step or a whole walk: prepares the texts, finds the start, writes the header, walks and
// reports. False means that the search could not start; true says nothing about hits.
bool FARsearch(FARsettings& s, FARclassStore& store, const FINDscope& scope, int type, FINDPOS& pos,
               bool writeHeader, bool batch, const std::string& scopeText) {
    s.type = type;
    s.singleStep = type == FARtypeFind || type == FARtypeReplace;
    s.firstStep = false;
    s.replaceMode = type == FARtypeReplace || type == FARtypeReplaceAll;
    s.upperFind = upper(s.findText);
    if (s.regularExpression) {
        const std::string& text = s.ignoreCase ? s.upperFind : s.findText;
        // The pattern is kept between steps and compiled again when its text differs. With case
        // ignored the text is the upper-case one, so switching that option for "abc" compiles
        // "ABC". A null pattern is tried again each time.
        if (s.pattern == nullptr || s.patternText != text) {
            std::free(s.pattern);
            s.pattern = regcomp(text.c_str());
            s.patternText = text;
        }
        if (s.pattern == nullptr) {
            s.state |= FARstateFailed;
            tell(s, FARtextBadPattern);
            return false;
        }
    }
    int libraryRow = 1;
    if (!startingPlace(s, scope, type, pos, libraryRow))
        return false;
    // Nothing is left to search: a beep, but no header, and the counts of the last walk stay.
    if (pos.isEmpty() || (pos.phaseFlags & FINDphaseFinished) != 0) {
        if (s.beep)
            s.beep();
        return true;
    }
    int rowsBefore = 0;
    FARwriteHeader(s, type, writeHeader, rowsBefore, scopeText, batch);
    // Cleared only now, so a restart asked for is still pending after a bad pattern or an empty
    // scope.
    s.restart = false;
    s.state &= ~FARstateStop;
    // Batch calls add to the same counts: 7 hits before and 2 in this class make 9.
    if (!batch) {
        s.hitCount = 0;
        s.errorCount = 0;
    }
    s.state = (s.state & ~FARstateBatch) | (batch ? FARstateBatch : 0) | FARstateSearching;
    const int hitsBefore = s.hitCount;
    walk(s, store, scope, type, pos, libraryRow, batch);
    // Removes the class name shown during the walk; without hits the status stays empty.
    status(s, std::string());
    if (s.hitCount > hitsBefore) {
        if (s.singleStep && !batch && s.openHit)
            s.openHit(pos);
        else if (!s.singleStep && !batch)
            status(s, FARstatusCount(s));
    }
    s.state &= ~FARstateSearching;
    return true;
}

// Replaces all in one class or a whole library without messages. Fewer than 2 or more than 5
// parameters return the answer unchanged from its defaults.
FARnotationAnswer FARnotationFindReplace(FARclassStore& store, void* library, uint32_t number,
                                         const std::vector<FINDscopeClass>& libraryClasses,
                                         const std::vector<std::string>& params) {
    FARnotationAnswer answer;
    if (params.size() < 2 || params.size() > 5)
        return answer;
    FARsettings s;
    s.findText = params[0];
    s.replaceText = params[1];
    // Options not given keep the defaults of a new settings record.
    auto flag = [&](size_t i, bool& option) {
        if (params.size() > i)
            option = std::atoi(params[i].c_str()) != 0;
    };
    flag(2, s.ignoreCase);
    flag(3, s.wholeWord);
    flag(4, s.regularExpression);
    s.quiet = true;
    FINDscopeLibrary lib;
    lib.name = store.libraryName(library);
    lib.library = library;
    lib.selected = true;
    std::string className;
    for (const FINDscopeClass& c : libraryClasses)
        if (number != 0 && c.number == number) {
            lib.classes.push_back(c);
            className = c.name;
        }
    // Number 0 matches no class above, so the whole library is taken.
    if (lib.classes.empty())
        lib.classes = libraryClasses;
    // The marks are set on copies, so the caller's selection stays as it was.
    for (FINDscopeClass& c : lib.classes)
        c.selected = true;
    const FINDscope scope{lib};
    FINDPOS pos;
    const std::string scopeText = className.empty() ? lib.name : lib.name + "." + className;
    FARsearch(s, store, scope, FARtypeReplaceAll, pos, true, false, scopeText);
    // Success means that the search did not fail; it can be 1 with no hits, and errors are counted
    // apart.
    answer.success = (s.state & FARstateFailed) != 0 ? 0 : 1;
    answer.hits = s.hitCount;
    answer.errors = s.errorCount;
    return answer;
}
