// print/destreg: destinations that components register. A registered destination is a wrapper
// that forwards every destination operation as a message to the component's procedure, and that
// holds a built-in destination of a chosen base kind, so that the component can ask for the
// default behaviour of any operation (PRIdestinationMessage). Numbers 11 to 32 are free for
// them; a registration may also take over a built-in number 1 to 9 until it is unregistered.
#pragma once

#include <cstdint>
#include <memory>

#include "print/destination.h"

class fldval;

// The component's procedure: (document, destination, instance, message, p, q, r) -> an error
// number (0 for success).
using PRDprocedure = std::int32_t (*)(PRIdocument* document, prioutobj* destination, std::int32_t instance,
                                      int message, void* p, void* q, void* r);

// Messages to the component.
enum : int {
    PRDmCreated = 32769,  // p: where the component stores its instance
    PRDmDeleted = 32770,  // p: the instance's place
    PRDmAttach = 32771,   // p: the settings
    PRDmDetach = 32772,
    PRDmPrepare = 32773,  // p: the settings
    PRDmUnprepare = 32774,
    PRDmWriteText = 32775,   // p: text, q: length, r: new-line flag * 65536 + form-feed flag
    PRDmWriteData = 32776,   // p: data, q: length
    PRDmFlush = 32777,
    PRDmIsPrepared = 32778,  // p: a byte the component sets to 1 when prepared
    PRDmGetValue = 32779,    // p: a number, q: the value the component fills
    PRDmSetValue = 32780,    // p: a number, q: the value the component takes
    PRDmCheckSettings = 32781,  // p: the settings
    PRDmLoadParams = 32782,     // p: the parameter list, the destination's row current
    PRDmStoreParams = 32783,    // p: the parameter list, its row current for storing
    PRDmPrintPage = 32784,      // p: the page reference
    PRDmRenderPage = 32785,     // p: the page reference
    PRDmRenderObject = 32786,   // p: the object, q: the clip rectangle
    PRDmMapPosition = 32787,    // p: the page position, q: the position, r: the clip rectangle
    PRDmCharacterPage = 32788,  // p: the page position, q: the page's text (character base kind)
    PRDmPanes = 32791,          // p, q: the two parameter pane numbers (1: the wrapped one's)
    PRDmPrepareOutput = 32792,  // p: the settings
    PRDmErrorText = 32797,      // p: the error's low 16 bits, q: the text that receives its detail
    PRDmLineEnd = 32798,        // p: the text that receives the line end
    PRDmSetContext = 32801,     // p: the device context (window-based base kinds)
};

// Base kinds: 100 a plain destination, 101 a window-based one, 102 a character destination,
// 103 to 111 the built-in destination of number kind - 102.
inline constexpr int PRDbasePlain = 100;
inline constexpr int PRDbaseWindow = 101;
inline constexpr int PRDbaseCharacters = 102;
inline constexpr int PRDbaseLast = 111;
inline constexpr int PRDerrNoFreeNumber = 17;

// A page of a document as the messages pass it.
struct PRDpageRef {
    std::int32_t part = 0;
    std::int32_t page = 0;
};

class prioutreg : public prioutobj {
public:
    // error: 2 for a base kind outside 100 to 111, or the component's answer to its creation.
    prioutreg(const PRDinfo& info, int baseKind, PRDprocedure procedure, int& error);
    ~prioutreg() override;

    // The component's answer to a message; serious answers carry the destination's number.
    std::int32_t send(int message, void* p = nullptr, void* q = nullptr, void* r = nullptr);
    // The settings' destination parameters, made and extended to this destination's row, go
    // with the message.
    std::int32_t sendParams(int message, PRIsettings& settings);

    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    int detach() override;
    int prepare(PRIsettings& settings) override;
    int unprepare() override;
    int writeData(const void* data, std::int32_t length) override;
    int writeText(const char* text, std::int32_t length, bool newLine, bool formFeed) override;
    int flush() override;
    bool isPrepared() const override;
    int checkSettings(PRIsettings& settings) override;
    void registrationValues(std::int32_t& first, std::int32_t& second) const override
    {
        first = registration[0];
        second = registration[1];
    }
    int printPart(int part, std::int32_t page) override;
    std::string lineEnd() const override;
    int renderPage(int part, std::int32_t page) override;
    int renderObject(PRIobject& object, const PRIrect& clip) override;
    void mapPosition(PRIpagePos& pos, PRIposition& position, PRIrect& clip) override;

    int baseKind;
    std::unique_ptr<prioutobj> wrapped;
    PRDprocedure procedure;
    std::int32_t instance = 0;
    std::int32_t registration[2] = {0, 0};
    int number = 0;

private:
    bool prepared_ = false;
};

// Registers a destination: the record's number 1 to 9 takes over that built-in number, any other
// the first free number from 11 to 32 (17 when none is free). On success the record's number is
// the destination's; on failure it is 0.
int PRDregister(PRDinfo& info, int baseKind, PRDprocedure procedure);
// 2 when the number is not registered. A built-in number gets its built-in destination back.
int PRDunregister(int number);
// The component's answer to a message to a registered number (2 for any other number).
std::int32_t PRDsend(int number, int message, void* p, void* q, void* r);
std::int32_t PRDsendParams(int number, int message, PRIsettings& settings);
// The registered destination a component hands back, when it is a live one; none for any other
// pointer.
prioutreg* PRDliveWrapper(const void* destination);
// A component's request for the default behaviour of its destination's wrapped destination.
std::int32_t PRIdestinationMessage(prioutobj* destination, int message, void* p, void* q, void* r);

// Numbered values of a registered destination: message 32779 asks the destination to fill the
// value, 32780 hands it one; 2 when the number is not registered.
int PRIOUTsendValueMessage(int number, int message, std::int32_t n, fldval& value);
// The settings' parameters before (32782) or after (32783) a run of value messages.
int PRIOUTsendJobMessage(int number, int message, PRIsettings& settings);
