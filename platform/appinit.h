// platform/appinit: the platform's part of the start-up. APPplatformInit is the first step of the
// core start-up: the working folder, the program's paths, the window classes, the frame window
// (shown normally, hidden in server mode, or inside a host window), the clipboard formats, the
// character sets of word breaks, the punctuation and shortcut settings, the flags read from the
// settings store and the frame's first placement. APPcommandLineFile finds the file named on the
// command line.
//
// The frame window is of class "J4"; "QChild" and "J4Toolbar" windows carry window objects
// (their procedure is the window layer's, SHELLwindows::objectProc); "FileDlgWClass" is the
// file dialogs' class. File associations (library and data file types opened or printed by the
// program) have no registry here and are not made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitset.h"
#include "platform/shell.h"

class strxxx;
struct KEYctrlShortcut;

// 0, 1 without a text module, 1100 when a window class or the frame window failed.
int APPplatformInit(appshell& shell, const APPstartupRecord& record);
int APPregisterClasses(appshell& shell);

// The file named on the command line: words that begin with "/" are switches (and end a name
// already found); the others are joined with the blanks that stood between them; surrounding
// double quotes are dropped; a name without an extension that cannot be opened gets the library
// extension. With isReport given, only report files (".REP") count and isReport tells whether
// the command line asks to print ("/PP"); without it, only other files count. position gets the
// 1-based position of the name in the command line.
bool APPcommandLineFile(const appshell& shell, strxxx& name, int& position, bool* isReport);

void APPprogramPath(strxxx& out);
// The program's folder without its trailing separator (empty when the path has none).
void APPprogramFolder(const appshell& shell, strxxx& out);
// 0x37 on this platform; with bit 6 asked, bit 6 while high contrast is on (never here).
uint32_t APPfeatureBits(uint32_t ask);

// The settings made at initialisation that other layers read.
const bitset& APPwordBreaks();
const bitset& APPidentifierChars();
// Characters 1 to 4 of text 712 (the third is the list separator), the rest of it, and the two
// characters of text 660.
struct APPpunctuation {
    char chars[4] = {'.', ',', ',', '.'};
    std::string rest;
    char more[2] = {'/', ':'};
};
const APPpunctuation& APPpunctuationSettings();
// The Ctrl shortcuts: the character of text 117 (vchar 37) and the table behind vchars 38 to 52.
uint8_t APPctrlCharacter();
std::vector<KEYctrlShortcut> APPctrlShortcuts();
// The double-click time in milliseconds, and whether a key is down: as the message queue saw it
// (queued) or right now.
uint32_t APPdoubleClickTime();
bool APPisKeyDown(int virtualKey, bool queued);
// The clipboard format numbers, in the order of their names.
uint32_t APPclipboardFormat(int index);
