// print/destreg: registered destinations, the wrapper that turns destination operations into
// messages to a component's procedure, and the component's requests for the default behaviour.
// The table keeps one wrapper per registered number; every output run gets a fresh wrapper made
// from it, so the component sees a creation for every run.
#include "print/destreg.h"

#include "print/destinationscreen.h"

#include <array>
#include <new>

#include "core/errors.h"
#include "core/registry.h"
#include "print/chardest.h"
#include "print/destinationwnd.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int firstFree = 11;
constexpr int lastBuiltIn = 9;
constexpr std::uint32_t seriousBits = 0x30000000u;
constexpr std::uint32_t wrapperTag = REGtag("PRDW");
REGcounter wrapperSerials;

// The parameters of the registered destinations for settings that had none: kept for the run of
// the program, so that what a destination stores is there when it loads again.
qlist* keptParams()
{
    static qlist* kept = [] {
        static const LSTcolumnDesc columns[] = {{fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
        qlist* made = qlist::newFromDef(columns);
        if (!made)
            ERRoutOfMemory("PRDREG", __LINE__);
        return made;
    }();
    return kept;
}

struct registration {
    int baseKind = 0;
    PRDprocedure procedure = nullptr;
    PRDmaker builtInMaker = nullptr;  // the maker a taken-over built-in number had
};
std::array<registration, PRDtableSize> registrations{};

// A character destination whose finished pages go to the component as text.
class regtext : public priouttext {
public:
    // It is a character destination whatever the record says, paged as the record says.
    explicit regtext(prioutreg& owner) : priouttext(PRDclipboard), owner_(owner)
    {
        flags = std::uint8_t(PRDfNotAttached | PRDfCharacters | (owner.flags & PRDfPaged));
    }
    int prepare(PRIsettings&) override { return 0; }

protected:
    // The character destination's own page text: a middle page has all its lines, the last ends
    // at its last written one.
    int writePage(const std::string& text) override
    {
        fldvalbuf page;
        page.setData(fftChar, reinterpret_cast<const unsigned char*>(text.data()), std::int32_t(text.size()), 0);
        return owner_.send(PRDmCharacterPage, &pagePos, &page);
    }

private:
    prioutreg& owner_;
};

// The built-in destination of a number, also while a registration has taken the number over.
std::unique_ptr<prioutobj> builtIn(int number)
{
    const PRDmaker saved = registrations[std::size_t(number - 1)].builtInMaker;
    if (saved)
        return saved(number);
    return PRDisRegistered(number) ? nullptr : PRDcreate(number);
}

std::unique_ptr<prioutobj> wrappedOfKind(int kind, prioutreg& owner)
{
    switch (kind) {
    case PRDbasePlain: return std::make_unique<prioutobj>(PRDbasePlain, 0);
    case PRDbaseWindow: return std::make_unique<prioutwnd>(PRDbaseWindow, 0);
    case PRDbaseCharacters: return std::make_unique<regtext>(owner);
    default: return kind > PRDbaseCharacters && kind <= PRDbaseLast ? builtIn(kind - PRDbaseCharacters) : nullptr;
    }
}

// The destination's flags from the record's.
void takeFlags(prioutobj& o, const PRDinfo& info)
{
    const std::uint8_t f = info.flags;
    o.flags = std::uint8_t(PRDfNotAttached | (f & PRDiPresents ? PRDfPresents : 0) |
                           (f & PRDiCharacters ? PRDfCharacters : 0) | (f & PRDiPaged ? PRDfPaged : 0) |
                           (info.flags2 & PRDi2Offered ? PRDfOffered : 0) |
                           (f & PRDiPreparedOnChoice ? PRDfPreparedOnChoice : 0) |
                           (f & PRDiPreparable ? PRDfPreparable : 0) | (f & PRDiTakesText ? PRDfTakesText : 0));
    o.flags2 = std::uint8_t(PRDf2Registered | (f & PRDiTakesData ? PRDf2TakesData : 0));
}

prioutreg* registeredAt(int number)
{
    prioutobj* o = PRDget(number);
    return o && (o->flags2 & PRDf2Registered) ? static_cast<prioutreg*>(o) : nullptr;
}

// A fresh wrapper for one output run, from the table's.
std::unique_ptr<prioutobj> makeRegistered(int number)
{
    prioutreg* table = registeredAt(number);
    if (!table)
        return nullptr;
    PRDinfo info;
    PRDgetInfo(number, info);
    info.registration1 = table->registration[0];
    info.registration2 = table->registration[1];
    info.iconBitmap = table->nameRecord.iconBitmap;
    int error = 0;
    auto made = std::make_unique<prioutreg>(info, table->baseKind, table->procedure, error);
    made->number = number;
    return error ? nullptr : std::move(made);
}

}  // namespace

prioutreg::prioutreg(const PRDinfo& info, int kind, PRDprocedure p, int& error)
    : prioutobj(kind, 0), baseKind(kind), procedure(p)
{
    error = 0;
    REGenter(static_cast<prioutobj*>(this), wrapperTag, wrapperSerials.take());
    takeFlags(*this, info);
    nameRecord.icon = info.icon;
    nameRecord.iconBitmap = info.iconBitmap;
    nameRecord.name = info.name;
    nameRecord.displayName = info.name;
    registration[0] = info.registration1;
    registration[1] = info.registration2;
    number = info.number;
    wrapped = wrappedOfKind(kind, *this);
    if (!wrapped || !procedure) {
        error = PRIerrNoDestination;
        return;
    }
    wrapped->forward = this;
    if (int e = send(PRDmCreated, &instance)) {
        error = e;
        return;
    }
    std::int32_t pane1 = 0, pane2 = 0;
    if (int e = send(PRDmPanes, &pane1, &pane2)) {
        error = e;
        return;
    }
    panes[0] = pane1 == 1 ? wrapped->panes[0] : pane1;
    panes[1] = pane2 == 1 ? wrapped->panes[1] : pane2;
}

prioutreg::~prioutreg()
{
    if (wrapped && procedure)
        send(PRDmDeleted, &instance);
    REGleave(static_cast<prioutobj*>(this));
}

std::int32_t prioutreg::send(int message, void* p, void* q, void* r)
{
    std::int32_t answer = procedure ? procedure(document, this, instance, message, p, q, r) : PRIerrNoDestination;
    // A serious answer names its destination, so that its message can be composed later.
    if (std::uint32_t(answer) & seriousBits)
        answer = std::int32_t((std::uint32_t(answer) & ~0x00ff0000u) | (std::uint32_t(number & 0xff) << 16));
    return answer;
}

std::int32_t prioutreg::sendParams(int message, PRIsettings& settings)
{
    // The parameters are a list with a row per destination number; settings without one get the
    // kept list, so that stored parameters are not lost with the message.
    qlist* list = settings.destinationParams;
    if (!list)
        list = settings.destinationParams = keptParams();
    while (list->rowCount() < number)
        if (list->addRow() != 0)
            ERRoutOfMemory("PRDREG", __LINE__);
    list->setCurRow(number);
    std::int32_t row = number;
    return send(message, list, &row);
}

int prioutreg::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutobj::attachTo(d, s))
        return e;
    // A character destination lays out its lines from the run's character cell, and keeps the
    // last page until it is detached.
    if (baseKind == PRDbaseCharacters) {
        if (int e = wrapped->attachTo(d, s)) {
            prioutobj::detach();
            return e;
        }
    } else {
        wrapped->document = &d;
        wrapped->settings = &s;
    }
    sendParams(PRDmLoadParams, s);
    if (int e = send(PRDmAttach, &s))
        return e;
    return prepare(s);
}

int prioutreg::detach()
{
    // The last page of a character destination reaches the component before the run ends.
    int e = baseKind == PRDbaseCharacters && wrapped->isAttached() ? wrapped->detach() : 0;
    const int first = unprepare();
    if (!e)
        e = first;
    const int second = send(PRDmDetach);
    if (!e)
        e = second;
    wrapped->document = nullptr;
    wrapped->settings = nullptr;
    const int third = prioutobj::detach();
    return e ? e : third;
}

int prioutreg::prepare(PRIsettings& s)
{
    wrapped->settings = &s;
    sendParams(PRDmLoadParams, s);
    const int e = send(PRDmPrepare, &s);
    prepared_ = e == 0;
    return e;
}

int prioutreg::unprepare()
{
    prepared_ = false;
    return send(PRDmUnprepare);
}

int prioutreg::writeData(const void* data, std::int32_t length)
{
    return send(PRDmWriteData, const_cast<void*>(data), &length);
}

int prioutreg::writeText(const char* text, std::int32_t length, bool newLine, bool formFeed)
{
    std::int32_t flags = (newLine ? 65536 : 0) + (formFeed ? 1 : 0);
    return send(PRDmWriteText, const_cast<char*>(text), &length, &flags);
}

int prioutreg::flush() { return send(PRDmFlush); }

bool prioutreg::isPrepared() const
{
    std::uint8_t byte = 0;
    const_cast<prioutreg*>(this)->send(PRDmIsPrepared, &byte);
    return byte == 1;
}

int prioutreg::checkSettings(PRIsettings& s)
{
    sendParams(PRDmLoadParams, s);
    const int e = send(PRDmCheckSettings, &s);
    sendParams(PRDmStoreParams, s);
    return e;
}

int prioutreg::printPart(int part, std::int32_t page)
{
    PRDpageRef ref{part, page};
    return send(PRDmPrintPage, &ref);
}

std::string prioutreg::lineEnd() const
{
    str255 text;
    if (const_cast<prioutreg*>(this)->send(PRDmLineEnd, &text) == 0 && text.length() > 0)
        return std::string(reinterpret_cast<const char*>(text.chars()), std::size_t(text.length()));
    return wrapped ? wrapped->lineEnd() : prioutobj::lineEnd();
}

int prioutreg::renderPage(int part, std::int32_t page)
{
    PRDpageRef ref{part, page};
    return send(PRDmRenderPage, &ref);
}

int prioutreg::renderObject(PRIobject& object, const PRIrect& clip)
{
    return send(PRDmRenderObject, &object, const_cast<PRIrect*>(&clip));
}

void prioutreg::mapPosition(PRIpagePos& pos, PRIposition& position, PRIrect& clip)
{
    send(PRDmMapPosition, &pos, &position, &clip);
}

int PRDregister(PRDinfo& info, int baseKind, PRDprocedure procedure)
{
    int number = info.number;
    if (number >= 1 && number <= lastBuiltIn) {
        if (registeredAt(number))
            PRDunregister(number);
        PRDsetTableEntry(number, nullptr);
    } else {
        number = 0;
        for (int n = firstFree; n <= PRDtableSize && !number; ++n)
            if (!PRDget(n))
                number = n;
        if (!number) {
            info.number = 0;
            return PRDerrNoFreeNumber;
        }
    }
    int error = 0;
    PRDinfo record = info;
    record.number = number;
    std::unique_ptr<prioutreg> wrapper(new (std::nothrow) prioutreg(record, baseKind, procedure, error));
    if (!wrapper)
        ERRoutOfMemory("PRDREG", __LINE__);
    if (error) {
        info.number = 0;
        wrapper.reset();
        if (number <= lastBuiltIn)
            PRDsetTableEntry(number, PRDcreate(number));  // the built-in destination stays
        return error;
    }
    registration& r = registrations[std::size_t(number - 1)];
    if (number <= lastBuiltIn && !r.builtInMaker)
        r.builtInMaker = PRDmakerOf(number);
    r.baseKind = baseKind;
    r.procedure = procedure;
    PRDsetMaker(number, makeRegistered);
    PRDsetTableEntry(number, std::move(wrapper));
    info.number = number;
    return 0;
}

int PRDunregister(int number)
{
    prioutreg* wrapper = registeredAt(number);
    if (!wrapper)
        return PRIerrNoDestination;
    registration& r = registrations[std::size_t(number - 1)];
    PRDsetTableEntry(number, nullptr);
    PRDsetMaker(number, number <= lastBuiltIn ? r.builtInMaker : nullptr);
    r = registration{};
    if (number <= lastBuiltIn)
        PRDsetTableEntry(number, PRDcreate(number));
    return 0;
}

std::int32_t PRDsend(int number, int message, void* p, void* q, void* r)
{
    prioutreg* wrapper = registeredAt(number);
    return wrapper ? wrapper->send(message, p, q, r) : PRIerrNoDestination;
}

std::int32_t PRDsendParams(int number, int message, PRIsettings& settings)
{
    prioutreg* wrapper = registeredAt(number);
    return wrapper ? wrapper->sendParams(message, settings) : PRIerrNoDestination;
}

prioutreg* PRDliveWrapper(const void* destination)
{
    return destination && REGisLive(destination, wrapperTag)
               ? static_cast<prioutreg*>(static_cast<prioutobj*>(const_cast<void*>(destination)))
               : nullptr;
}

std::int32_t PRIdestinationMessage(prioutobj* destination, int message, void* p, void* q, void* r)
{
    // The commands of report windows: p the document, q the argument (or none).
    if (message >= PRIcmdPrint && message <= PRIcmdActualSize)
        return PRIwindowCommand(static_cast<PRIdocument*>(p), destination, message,
                                q ? *static_cast<std::int32_t*>(q) : 0);
    auto* wrapper = destination && (destination->flags2 & PRDf2Registered) ? static_cast<prioutreg*>(destination)
                                                                            : nullptr;
    prioutobj* w = wrapper ? wrapper->wrapped.get() : nullptr;
    if (!w)
        return PRIerrNoDestination;
    // Requests come from outside code: one without the arguments its operation reads is refused.
    const bool needsP = message != PRDmUnprepare;
    const bool needsQ = message == PRDmRenderObject || message == PRDmMapPosition;
    if ((needsP && !p) || (needsQ && !q) || (message == PRDmMapPosition && !r))
        return PRIerrNoDestination;
    switch (message) {
    case PRDmPrepare: return w->prepare(*static_cast<PRIsettings*>(p));
    case PRDmUnprepare: return w->unprepare();
    case PRDmCheckSettings: return w->checkSettings(*static_cast<PRIsettings*>(p));
    case PRDmPrintPage:
    case PRDmRenderPage: {
        const auto* ref = static_cast<const PRDpageRef*>(p);
        return message == PRDmPrintPage ? w->printPart(ref->part, ref->page) : w->renderPage(ref->part, ref->page);
    }
    case PRDmRenderObject: return w->renderObject(*static_cast<PRIobject*>(p), *static_cast<PRIrect*>(q));
    case PRDmMapPosition:
        w->mapPosition(*static_cast<PRIpagePos*>(p), *static_cast<PRIposition*>(q), *static_cast<PRIrect*>(r));
        return 0;
    case PRDmLineEnd: {
        const std::string end = w->lineEnd();
        static_cast<strxxx*>(p)->set(end.data(), int(end.size()), STRtagOs);
        return 0;
    }
    default: return PRIerrNoDestination;
    }
}

int PRIOUTsendValueMessage(int number, int message, std::int32_t n, fldval& value)
{
    if (!registeredAt(number) || (message != PRDmGetValue && message != PRDmSetValue))
        return PRIerrNoDestination;
    return PRDsend(number, message, &n, &value, nullptr);
}

int PRIOUTsendJobMessage(int number, int message, PRIsettings& settings)
{
    if (message != PRDmLoadParams && message != PRDmStoreParams)
        return PRIerrNoDestination;
    return PRDsendParams(number, message, settings);
}
