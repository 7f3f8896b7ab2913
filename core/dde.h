// DDE conversations of the open libraries (over os/dde.h, so with this
// program's libraries and those of the user's other running programs): numbered client channels that request,
// poke, execute and keep advise loops on named items, and a server per
// library that offers the values its library allows under the program's
// service name (text 849) and the library's topic, beside the "System" topic.
//
// One DDE record per open library; one library at a time is the current DDE
// library, on whose record the commands work. A record's server is off until
// one of its accept flags is set: requests, pokes, advise loops and executes
// are each refused until they are asked for, and the library decides which
// names another conversation may reach at all (ddelibrary::valueType).
//
// Data moves as plain text (format 1) only; pictures and binaries try the
// picture formats first, which carry nothing, and so fail unless text is
// tried. UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A value as it crosses a conversation: a list's cells row by row, or one text.
struct DDEvalue {
    bool isList = false;
    std::vector<std::vector<std::string>> rows;
    std::string text;
};

inline constexpr int DDEtypePicture = 27;
inline constexpr int DDEtypeBinary = 28;
inline constexpr int DDEtypeList = 29;

// What a DDE record needs of its library and the values in it; the library layer gives it.
class ddelibrary {
public:
    virtual ~ddelibrary() = default;
    // The library's name (its file name), as DDEsetServerLibrary finds it.
    virtual std::string name() const = 0;
    // The value type of a name in the library; -1 when it names nothing that conversations
    // may reach.
    virtual int valueType(const std::string& item) = 0;
    virtual bool readValue(const std::string& item, DDEvalue& out) = 0;
    virtual bool assignValue(const std::string& item, const DDEvalue& value) = 0;
    // The program's busy state (1 and 2 name a status), for the "Status" item.
    virtual int busyState() { return 0; }
    // An execute's text run as method code; false when it cannot run.
    virtual bool execute(const std::string&) { return false; }
};

struct DDErecord;

// Accept flags, and the three further server options.
enum DDEaccept : int { DDEacceptPokes = 0, DDEacceptRequests = 1, DDEacceptAdvises = 2, DDEacceptExecutes = 3 };

// Made when the library opens (the pending values received before go), destroyed when it closes.
DDErecord* DDEcreateRecord(std::shared_ptr<ddelibrary> library);
void DDEdestroyRecord(DDErecord* record);

// The current DDE library's record while that library is open, else the first open library's.
DDErecord* DDEgetServerContext();
// An empty name clears the current DDE library; false when no open library has the name.
bool DDEsetServerLibrary(const std::string& name);
// The current DDE library's name (no fall-back); empty, and cleared, when it is not set or gone.
std::string DDEgetServerLibrary();

// The commands of the method language, on the current DDE library's record. Each answers the
// flag the command sets (false with no record).
bool DDEsetChannel(int channel);                                  // 1 to 8
int DDEcurrentChannel();
bool DDEopenChannel(const std::string& applicationAndTopic);      // "application|topic"
void DDEcloseChannels(bool all);
bool DDErequest(const std::string& item);                         // assigned at once
bool DDEadviseStart(const std::string& item);
void DDEadviseStop(const std::string& item, bool allChannels);
bool DDEpoke(const std::string& item);
bool DDEexecute(const std::string& text);
void DDEsetAccept(DDEaccept which, bool on);
bool DDEaccepts(DDEaccept which);
void DDEsetOption(int which, bool on);                            // 0 to 2
bool DDEoption(int which);
void DDEsetTimeout(int32_t seconds);
void DDEpostAdvise();
void DDEclearExecuteText();
bool DDEappendExecuteText(const std::string& text);
// Print output: pokes the bytes as plain text (format 1) on the current channel, as the item
// that the execute text buffer names; false with no channel or when the other side refuses.
bool DDEpokeExecuteItem(const std::vector<uint8_t>& data);
// Whether the current record's server is registered under the program's service name.
bool DDEserverRegistered();

// The link commands of the edit menus and the fields, for the item a field shows.
enum DDElinkOp : int { DDElinkPaste = 1, DDElinkCopy = 2, DDElinkCopyReplacing = 3, DDElinkRemove = 4 };
bool DDElinkCommand(DDElinkOp op, const std::string& item, bool withText);
// The channel number the next pasted link takes (9 on, never reused).
int DDEnextPastedChannel();

// Values received by advise loops (kind 2) and pokes (kind 3), applied one at a time when the
// program is idle; a value whose id was dropped (its library closed) is not applied.
struct DDEpending {
    std::string item;
    int kind = 0;
    DDEvalue value;
    int channel = 0;
    uint32_t id = 0;
    const DDErecord* record = nullptr;  // the library's record that received it
};
bool DDEtakePending(DDEpending& out);
bool DDEapplyPending(const DDEpending& value);

// Values as plain text: a list's cells with tab, CR and LF made spaces, columns separated by a
// tab and rows ended by CR LF; any other value with every CR made CR LF; a NUL at the end.
std::vector<uint8_t> DDEvalueToText(const DDEvalue& value);
// Text back to a value: lines split at CR, LF or both and columns at tabs for a list; else the
// text up to its first NUL.
DDEvalue DDEtextToValue(const uint8_t* data, size_t n, bool asList);
