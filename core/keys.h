// Keys: the key value qkey of every keyboard event and shortcut, the virtual key codes vchar,
// and the stored form of a shortcut key qkeyCode with its text.
//
// A qkey is a character key (a character of the OS set; codes above 255 keep their high part in
// flags bits 11 and up) or a virtual key (a vchar), with Shift, Alt and Ctrl. The key state comes
// from the platform (SVCshell::isKeyDown); without one, no key is down. Windows virtual key
// numbers and PC scan codes are the platform's numbers, kept as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class strxxx;

// Virtual key codes.
enum : uint8_t {
    VCHup = 17,
    VCHdown = 18,
    VCHleft = 19,
    VCHright = 20,
    VCHpageUp = 21,
    VCHpageDown = 22,
    VCHpageLeft = 23,  // scroll keys of their own: no key of the keyboard sends them
    VCHpageRight = 24,
    VCHhome = 25,
    VCHend = 26,
    VCHtab = 27,
    VCHenter = 28,
    VCHkeypadEnter = 29,
    VCHbackspace = 30,
    VCHescape = 32,
    VCHdelete = 34,
    VCHinsert = 35,
    VCHctrlFirst = 37,  // 37 to 52: Ctrl shortcuts whose character the locale defines
    VCHctrlLast = 52,
    VCHcontextMenu = 53,
};

struct qkey {
    static constexpr uint32_t shiftBit = 1;
    static constexpr uint32_t altBit = 2;
    static constexpr uint32_t ctrlBit = 4;
    static constexpr uint32_t characterBit = 8;
    static constexpr uint32_t virtualBit = 16;
    static constexpr uint32_t eventBit = 32;  // set and cleared by event handling
    static constexpr int highShift = 11;

    uint8_t code = 0;
    uint32_t flags = 0;

    static qkey qkeyChar(uint32_t character, bool shift, bool alt, bool ctrl);
    static qkey qkeyVirtual(uint8_t vchar, bool shift, bool alt, bool ctrl);
    // A virtual key with code 0 holding the current Shift, Alt and Ctrl.
    static qkey fromModifiers();
    static qkey fromVChar(uint8_t vchar, bool useKeyState);
    // From a character message: the character and the message's key data (scan code in bits 16
    // to 23, the extended-key flag in bit 24).
    static qkey fromCharMessage(uint32_t character, uint32_t keyData);

    // Ors in the current modifiers; typing with AltGr (Alt and Ctrl without Shift on a
    // character key) takes Alt and Ctrl off again.
    void addModifiers(bool useKeyState);
    bool isShift() const { return flags & shiftBit; }
    bool isAlt() const { return flags & altBit; }
    bool isCtrl() const { return flags & ctrlBit; }
    bool isCharacter() const { return flags & characterBit; }
    bool isVirtual() const { return flags & virtualBit; }
    uint32_t getChar() const;
    uint8_t getVChar() const;
    // A character key is upper-cased and loses Shift unless Ctrl is down.
    void normalise();
    bool operator==(const qkey&) const = default;
};

uint8_t KEYvirtualToVChar(int virtualKey);
int KEYvcharToVirtual(uint8_t vchar);
bool KEYisShiftDown(bool useKeyState);
bool KEYisAltDown(bool useKeyState);
bool KEYisCtrlDown(bool useKeyState);
bool KEYisOnlyCtrlDown();

// One of the Ctrl shortcuts behind vchars 38 to 52 (KEYlocale, services.h).
struct KEYctrlShortcut {
    uint8_t vchar;
    uint16_t virtualKey;
    bool enabled;
    uint8_t character;
};

// An accelerator: the command, the character and the platform key code of the character (the
// upper-case letter for a letter, the character itself for a digit or a space, else 0).
struct KEYaccel {
    uint16_t command;
    uint8_t character;
    uint16_t key;
};
void KEYaccelerator(KEYaccel& record, uint8_t character, uint16_t command);

// The stored form of a shortcut key in class data.
struct qkeyCode {
    enum : uint8_t { shift = 1, alt = 2, ctrl = 4, virtualKey = 8, converted = 16 };
    uint8_t code = 0;
    uint8_t flags = 0;
    uint8_t utf8[4] = {};  // the character's UTF-8 form when converted (code = its length)

    // Without convert, characters are kept as they are.
    static qkeyCode fromQkey(const qkey& key, bool convert);
    qkey toQkey() const;
    void toText(strxxx& out, int tag) const;
    bool parse(const strxxx& text);
    static void textOfQkey(const qkey& key, strxxx& out);
};

// The shortcut written after the last "\" of a menu line; the line is rewritten for display.
qkey MENUshortcutFromLine(strxxx& line);
// The upper-cased character after the first "\" of a numbered text, 0 when none.
uint8_t KEYshortcutCharOfText(int textId);
