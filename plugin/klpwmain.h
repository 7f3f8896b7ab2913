// plugin/klpwmain: what the plug-in uses of the web client host library, which lies outside this
// system and is linked with the plug-in. It owns one web client instance per plug-in window and
// supplies the list type of the connect list.
#pragma once

#include <cstdint>

#include "core/keys.h"
#include "guilib/chartypes.h"

struct tKLPWinst;

// The connect list: character columns, rows numbered from 1.
class EXTqlist {
public:
    // A list of the list type that always uses UTF-8 encoding when utf8 is set.
    EXTqlist(int listType, bool utf8);
    ~EXTqlist();
    void addCharColumn(std::int32_t length);
    // Adds a row; row 0 adds it at the end. Answers the row's number.
    std::int32_t insertRow(std::int32_t row, const void* unused, std::int32_t zero);
    void putColVal(std::int32_t row, std::int32_t column, const klpw::qchar* text, std::int32_t length);
    void putColVal(std::int32_t row, std::int32_t column, std::int32_t integer);
    std::int32_t rowCount() const;
    void clear();
    // The rows as the host library keeps them.
    void* rows() const { return impl_; }

private:
    void* impl_ = nullptr;
};

// Keys cross as the key type of the program's platform layer (core/keys.h), which the host
// library is built from; its functions come with the library.
// The web client's virtual key for a key code; 0 for a key that has none.
std::uint8_t IsVirtChar(std::uint32_t keyCode);

// The send procedure the plug-in gives the library, and the error procedure.
using KLPWcommProc = std::uint8_t (*)(tKLPWinst* inst, std::uint16_t type, void* data, std::int32_t length,
                                      void* context, std::uint8_t wait, const klpw::qchar* server,
                                      std::uint8_t secure);
using KLPWcommErrorProc = std::uint8_t (*)(const klpw::qchar* caption, const klpw::qchar* text, void* context,
                                           std::uint8_t ask);

extern "C" {
void KLPW_InitInstance();
void KLPW_ExitInstance();
tKLPWinst* KLPW_Create(const void* module, std::uint32_t window, const klpw::qchar* modulePath);
KLPWcommProc KLPW_MakeCommProc(KLPWcommProc proc, const void* module);
KLPWcommErrorProc KLPW_MakeCommErrorProc(KLPWcommErrorProc proc, const void* module);
void KLPW_Connect(tKLPWinst* inst, KLPWcommProc send, KLPWcommErrorProc error, EXTqlist* list, void* context);
// Hands over a reply; text is a length-prefixed byte text or null.
void KLPW_CommsResult(tKLPWinst* inst, std::uint16_t type, const void* data, std::int32_t length,
                      const unsigned char* text);
bool KLPW_CommsStillWaiting(tKLPWinst* inst);
void KLPW_Delete(tKLPWinst* inst);
void KLPW_FatClientMsg(int one, bool silent);
void KLPW_Playback(tKLPWinst* inst, int flag);
int KLPW_isTestMode(tKLPWinst* inst);
void KLPW_AdjustContainer(std::uint32_t window, std::int32_t width, std::int32_t height);
bool KLPW_isPlaybackComplete(tKLPWinst* inst);
bool KLPW_isPlaybackError(tKLPWinst* inst);
bool KLPW_isReconnect(tKLPWinst* inst);
int KLPW_getPlaybackInstance(tKLPWinst* inst);
// True when the library shows its own progress field (the plug-in's box then stays hidden).
bool KLPW_handleProgressField(tKLPWinst* inst, bool show);
// The download caption (at most max characters), whether a download is under way, and its size.
void KLPW_GetDownloadInfo(tKLPWinst* inst, klpw::qchar* caption, std::int32_t max, bool* flag, std::int32_t* size);
}
