// plugin/status: the status display's model: the status picture file, its look-ups, the box's
// place in the plug-in window, the progress strip, and the animation's clock. Drawing it is the
// GUI layer's work; this file says what is drawn where and when.
//
// Status picture file: 1 byte layout flags (bits 0-1 still-picture placement: 0 fitted, 1 tiled,
// 2/3 centred; bits 2-4 box position), 1 byte entry count, then entries: 1 byte id (0 the still
// picture, 1.. animation frames), 2 bytes big-endian length n, 2 bytes big-endian frame time in
// milliseconds (signed), n bytes of PNG. An entry that runs past the end of the file ends the
// list: the file is outside input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/plugin.h"

inline constexpr int PLGstatusStripHeight = 8;
inline constexpr int PLGstatusShowTicks = 20;     // 50 ms ticks before the box shows: one second
inline constexpr int PLGstatusPlainWidth = 65;    // the box without animation frames
inline constexpr int PLGstatusNoFrameMs = 1000;
inline constexpr std::size_t PLGstatusReadPiece = 32768;

struct tStatusEntry {
    std::uint8_t id = 0;
    std::int16_t ms = 0;
    std::size_t offset = 0;  // of the PNG bytes in the file
    std::uint16_t length = 0;
};

struct qrectInclusive {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class tStatusDisplay {
public:
    // Reads the file; false (and no pictures) when it cannot be read.
    bool load(const std::string& path);
    bool loadBytes(std::vector<unsigned char> bytes);

    std::uint8_t layout() const { return layout_; }
    int frameCount() const { return frames_; }
    // The entry of an id (its PNG bytes), null when the file has none; a look-up that passes the
    // still entry counts it out of the animation frames, once.
    const tStatusEntry* lookUp(std::uint8_t id);
    const unsigned char* bytesOf(const tStatusEntry& e) const { return file_.data() + e.offset; }

    // The animation: one 50 ms tick; answers the frame to draw now, or 0 when nothing is drawn.
    int tick(std::uint32_t now);
    // Starts at once (download mode, playback): the box shows at the first tick.
    void startNow() { ticks_ = PLGstatusShowTicks; }
    // A new wait: the clock and the animation start again.
    void restart();
    bool showing() const { return ticks_ > PLGstatusShowTicks; }

private:
    std::vector<unsigned char> file_;
    std::vector<tStatusEntry> entries_;
    std::uint8_t layout_ = 0;
    int frames_ = 0;
    bool stillCounted_ = false;
    int ticks_ = 0;
    int frame_ = 1;
    std::uint32_t nextFrameAt_ = 0;
};

inline constexpr int PLGtextRequesting = 3001;
inline constexpr int PLGtextReceiving = 3002;
inline constexpr int PLGtextPlaybackError = 3200;
inline constexpr int PLGtextRecording = 3201;
inline constexpr std::int32_t PLGcaptionMax = 128;
inline constexpr int PLGkindNormal = 0;
inline constexpr int PLGkindPlayback = 1;
inline constexpr std::uint32_t PLGtimerPlaybackStatus = 33;

// The status window of a display while it is shown.
struct tStatusWindow {
    bool downloadMode = false;
    std::u32string caption;
    bool downloadFlag = false;
    std::int32_t size = 0;           // of the download, as shown
    std::int32_t receivedTotal = 0;  // of the replies before this one
    std::int32_t received = 0;       // shown in the strip
    bool progressSeen = false;
    bool visible = false;
    // The text the box shows in download mode.
    int text() const { return progressSeen ? PLGtextReceiving : PLGtextRequesting; }
};

// A display of one kind with its window, held by the client block.
struct tStatusKind {
    tStatusDisplay display;
    bool loaded = false;
    bool hasWindow = false;
    tStatusWindow window;
    void* screen = nullptr;  // its window on the screen (statuswindow.cpp), null when none
};

struct tStatusDisplays {
    tStatusKind kinds[2];
};

// Progress (total, received) for the normal display's window (message 1026).
void PLGstatusProgress(tPluginClient& client, std::int32_t total, std::int32_t received);
// One timer tick of a display's window; answers the frame drawn (0 none).
int PLGstatusTick(tPluginClient& client, int kind, std::uint32_t now);
// The window of a display on the screen: opened with the display's window, in the plug-in window
// when that is a window of this process's window system (nothing happens otherwise), and closed
// with it.
void PLGopenStatusWindow(tPluginClient& client, int kind);
void PLGcloseStatusWindow(tPluginClient& client, int kind);
// Both displays of the client go, with their windows.
void PLGdestroyStatus(tPluginClient& client);

// The status box in a plug-in window of the given size: the area is the client rectangle moved
// in by 2 on every side; textHeight is 0 outside download mode.
qrectInclusive PLGstatusBox(std::int32_t width, std::int32_t height, bool hasFrames, std::int32_t pictureWidth,
                            std::int32_t pictureHeight, int position, std::int32_t textHeight);
// The x up to which the strip of a rectangle is filled for received of total.
std::int32_t PLGstripFill(const qrectInclusive& r, std::int32_t received, std::int32_t total);
// The size a download shows: four thirds of the reported one through the tunnel.
std::int32_t PLGdownloadSize(std::int32_t reported, bool tunnel);
// The playback display's file: the path with its last three characters replaced.
std::u16string PLGplaybackFile(const std::u16string& path, bool second);
