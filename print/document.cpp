// print/document: opening, closing and destroying print documents, the global chain of
// documents, messages to the callback object, and the sticky error.
#include "print/document.h"

#include <algorithm>
#include <new>

#include "core/file.h"
#include "platform/gdifonts.h"
#include "print/destination.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

REGcounter documentSerials;
PRIdocument* firstDocument = nullptr;
PRIdocument* lastDocument = nullptr;
PRIdestinationMaker destinationMaker = nullptr;

void appendToChain(PRIdocument& d)
{
    d.previous = lastDocument;
    d.next = nullptr;
    (lastDocument ? lastDocument->next : firstDocument) = &d;
    lastDocument = &d;
}

void leaveChain(PRIdocument& d)
{
    if (d.previous)
        d.previous->next = d.next;
    else if (firstDocument == &d)
        firstDocument = d.next;
    if (d.next)
        d.next->previous = d.previous;
    else if (lastDocument == &d)
        lastDocument = d.previous;
    d.previous = d.next = nullptr;
}

bool isSticky(int error)
{
    const auto e = static_cast<std::uint32_t>(error);
    return (error >= PRIerrNotEntered && error <= PRIerrBadData) || (e & 0xd0000000u) != 0;
}

// The document's own copy of the settings, and of their device job (or a default job); the job
// is applied to the printer device.
int takeSettings(PRIdocument& d, const PRIsettings* given)
{
    if (given)
        d.settings = *given;
    else
        PRIsettingsDefaults(d.settings);
    d.settings.job = nullptr;
    if (d.settings.flags1 & PRIflagCharacters)
        d.state |= PRIstateCharacters;
    if (!d.settings.pageFile.isEmpty())
        d.state |= PRIstateOutputFile | PRIstateDeferred;
    // A page range is walked once the document is whole: it may run backwards or leave pages
    // out, which pages sent as they end cannot do. The preview and the screen take it as the
    // page to show first.
    const int dest = d.settings.destination;
    if (!d.settings.pageText.isEmpty() && dest != PRDpreview && dest != PRDscreen)
        d.state |= PRIstateRanged | PRIstateDeferred;
    int e = given && given->job ? PRIcopyJob(*given->job, d.deviceJob) : PRIgetJobCopy(d.deviceJob);
    if (e == PRIerrNone)
        e = XPRIapplyJob(*d.deviceJob);
    d.settings.job = d.deviceJob.get();
    return e;
}

// Every destination that is not kept (all of them with force) is finished and goes; the first
// error wins.
int finishDestinations(PRIdocument& d, bool force)
{
    int first = 0;
    for (auto it = d.destinations.begin(); it != d.destinations.end();) {
        if (!force && (*it)->keepsDocument()) {
            ++it;
            continue;
        }
        const int e = (*it)->finish(d);
        if (e && !first)
            first = e;
        it = d.destinations.erase(it);
    }
    return first;
}

// The output a closing document still owes: the whole document to its output file, or the
// pages from the one a page-start object deferred.
int deferredOutput(PRIdocument& d)
{
    if (d.stickyError || !(d.state & PRIstateDeferred))
        return 0;
    if (d.state & PRIstateRanged)
        return PRIdocOutputAll(d, std::string(reinterpret_cast<const char*>(d.settings.pageText.chars()),
                                              std::size_t(d.settings.pageText.length())));
    if (d.state & PRIstateOutputFile)
        return PRIdocOutputAll(d, std::string());
    if (!(d.state & PRIstateDeferStarted) || d.firstOutputPage < 1)
        return 0;
    for (std::int32_t p = d.firstOutputPage; p <= PRIdocPageCount(&d); ++p)
        if (int e = PRIdocOutputPage(d, p))
            return e;
    return 0;
}

}  // namespace

PRIdocument::PRIdocument() = default;

PRIdocument::~PRIdocument()
{
    if (spool)
        spool->close();
    REGleave(this);
}

void PRIsetDestinationMaker(PRIdestinationMaker maker) { destinationMaker = maker; }

std::unique_ptr<PRIdestination> PRIdocMakeDestination(PRIdocument& document)
{
    return destinationMaker ? destinationMaker(document.settings.destination, document) : nullptr;
}

PRIdocument* PRIfirstDocument() { return firstDocument; }

bool PRIdocIsValid(const PRIdocument* document)
{
    return document && REGisLive(document, PRIdocTag) && document->tag == PRIdocTag;
}

std::int32_t PRIdocTagNative(std::int32_t error)
{
    if (error == 0)
        return 0;
    const std::uint32_t low = static_cast<std::uint32_t>(error) & 0xffffffu;
    return static_cast<std::int32_t>(low | static_cast<std::uint32_t>(PRIerrNativeTag) |
                                     (error < 0 ? static_cast<std::uint32_t>(PRIerrNegativeTag) : 0u));
}

int PRIdocSetError(PRIdocument& document, int error)
{
    if (error && isSticky(error) && document.stickyError == 0)
        document.stickyError = error;
    return error;
}

std::int32_t PRIdocSend(PRIdocument& document, int message, std::int32_t value, void* data)
{
    if (document.callback)
        return document.callback(document.callbackObject, document, message, value, data);
    if (document.callbackObject)
        return document.callbackObject->message(document, message, value, data);
    // The destinations' default handling of their own messages is theirs; nothing else answers.
    return 0;
}

int PRIdocOpen(PRIdocRequest& request, bool fromFile)
{
    request.version = PRIdocVersion;
    request.document = nullptr;
    if (!request.callbackObject && !fromFile)
        return PRIerrNoCallback;
    auto* d = new (std::nothrow) PRIdocument;
    if (!d)
        return PRIerrNoMemory;
    d->version = request.version;
    d->callback = request.callback;
    d->fontOwner = request.fontOwner;
    d->callbackObject = request.callbackObject;
    d->reserved = request.reserved;
    d->options = request.options;
    if (fromFile)
        d->state |= PRIstateFromFile;
    d->tag = PRIdocTag;
    d->serial = documentSerials.take();
    REGenter(d, PRIdocTag, d->serial);
    appendToChain(*d);
    if (int e = takeSettings(*d, request.settings)) {
        d->stickyError = e;
        PRIdocClose(d, true);
        return e;
    }
    if (request.name)
        d->name = std::make_unique<str255>(*request.name);
    request.document = d;
    return PRIerrNone;
}

int PRIdocClose(PRIdocument* document, bool force)
{
    if (!PRIdocIsValid(document))
        return PRIerrNotDocument;
    PRIdocument& d = *document;
    int first = 0;
    if (!(d.state & PRIstateClosed)) {
        d.state |= PRIstateClosed;
        first = deferredOutput(d);
    }
    const int e = finishDestinations(d, force);
    if (!first)
        first = e;
    if (!d.destinations.empty()) {
        d.state |= PRIstateKept;
        return first;
    }
    PRIdocDestroy(&d);
    return first;
}

void PRIdocDestroy(PRIdocument* document)
{
    if (!PRIdocIsValid(document))
        return;
    PRIdocument& d = *document;
    PRIdocSend(d, PRImsgDelete, 0, nullptr);
    d.callback = nullptr;
    d.callbackObject = nullptr;
    leaveChain(d);
    d.tag = 0;
    delete &d;
}

std::int32_t PRIdocTextWidth(PRIdocument& document, const char* text, std::int32_t length, const qfnt& font)
{
    if (length <= 0)
        return 0;
    if (document.state & PRIstateCharacters)
        return length * (document.settings.charWidth > 0 ? document.settings.charWidth : 2540);
    const std::int32_t px = GDItextWidth(text, std::uint16_t(std::min<std::int32_t>(length, 65535)), &font);
    return PRIscreenPixelsToMicrons(px, false);
}

std::int32_t PRIdocLineHeight(PRIdocument& document, const qfnt& font)
{
    if (document.state & PRIstateCharacters)
        return document.settings.lineHeight > 0 ? document.settings.lineHeight : 4233;
    return PRIscreenPixelsToMicrons(GDIfontHeight(&font), true);
}

std::uint32_t PRIpanelColour()
{
    // The drawing layer's visual styles give no toolbar fill of their own: the system colour
    // stands for it with or without them.
    return 0x80000033u;
}
