// Keys: see keys.h. The text forms of keys are in keytext.cpp.
#include "core/keys.h"

#include "core/services.h"
#include "os/input.h"

namespace {

// Function keys F1 to F16 have consecutive virtual key numbers.
constexpr int lastFunctionKey = os::vk::f1 + 15;

// PC scan codes of the keys whose characters are control codes.
enum : uint32_t { SCANescape = 0x01, SCANbackspace = 0x0E, SCANtab = 0x0F, SCANenter = 0x1C };

struct VkPair {
    int vk;
    uint8_t vchar;
};
constexpr VkPair vkTable[] = {
    {os::vk::prior, VCHpageUp},  {os::vk::next, VCHpageDown}, {os::vk::end, VCHend},          {os::vk::home, VCHhome},
    {os::vk::left, VCHleft},     {os::vk::up, VCHup},         {os::vk::right, VCHright},      {os::vk::down, VCHdown},
    {os::vk::insert, VCHinsert}, {os::vk::del, VCHdelete},    {os::vk::apps, VCHcontextMenu},
};

bool keyDown(int vk, bool useKeyState)
{
    const SVCshell& s = SVCshellServices();
    return s.isKeyDown && s.isKeyDown(vk, useKeyState);
}

uint32_t modifierFlags(bool useKeyState)
{
    return (KEYisShiftDown(useKeyState) ? qkey::shiftBit : 0) | (KEYisAltDown(useKeyState) ? qkey::altBit : 0) |
           (KEYisCtrlDown(useKeyState) ? qkey::ctrlBit : 0);
}

uint32_t modifierFlags(bool shift, bool alt, bool ctrl)
{
    return (shift ? qkey::shiftBit : 0) | (alt ? qkey::altBit : 0) | (ctrl ? qkey::ctrlBit : 0);
}

}  // namespace

bool KEYisShiftDown(bool useKeyState) { return keyDown(os::vk::shift, useKeyState); }
bool KEYisAltDown(bool useKeyState) { return keyDown(os::vk::alt, useKeyState); }
bool KEYisCtrlDown(bool useKeyState) { return keyDown(os::vk::control, useKeyState); }
bool KEYisOnlyCtrlDown() { return KEYisCtrlDown(false) && !KEYisShiftDown(false) && !KEYisAltDown(false); }

qkey qkey::qkeyChar(uint32_t character, bool shift, bool alt, bool ctrl)
{
    qkey k;
    k.code = uint8_t(character);
    k.flags = characterBit | modifierFlags(shift, alt, ctrl) | (character >> 8) << highShift;
    return k;
}

qkey qkey::qkeyVirtual(uint8_t vchar, bool shift, bool alt, bool ctrl)
{
    qkey k;
    k.code = vchar;
    k.flags = virtualBit | modifierFlags(shift, alt, ctrl);
    return k;
}

qkey qkey::fromModifiers()
{
    qkey k;
    k.flags = virtualBit | modifierFlags(false);
    return k;
}

void qkey::addModifiers(bool useKeyState)
{
    flags |= modifierFlags(useKeyState);
    bool altGr = (flags & altBit) && (flags & ctrlBit) && !(flags & shiftBit);
    if (altGr && !(flags & virtualBit))
        flags &= ~uint32_t(altBit | ctrlBit);
}

uint32_t qkey::getChar() const { return isCharacter() ? (code | (flags >> highShift) << 8) : 0; }

uint8_t qkey::getVChar() const { return isVirtual() ? code : 0; }

qkey qkey::fromVChar(uint8_t vchar, bool useKeyState)
{
    const KEYlocale& l = SVCserviceTable().keys;
    if (vchar == VCHctrlFirst)
        return qkeyChar(l.ctrlCharacter ? l.ctrlCharacter() : 0, false, false, true);
    if (vchar > VCHctrlFirst && vchar <= VCHctrlLast) {
        uint8_t ch = 0;
        if (l.ctrlShortcuts) {
            std::vector<KEYctrlShortcut> table = l.ctrlShortcuts();
            size_t i = size_t(vchar - VCHctrlFirst - 1);
            if (i < table.size())
                ch = table[i].character;
        }
        return qkeyChar(ch, false, false, true);
    }
    qkey k;
    k.code = vchar;
    k.flags = virtualBit | modifierFlags(useKeyState);
    return k;
}

qkey qkey::fromCharMessage(uint32_t character, uint32_t keyData)
{
    uint32_t scan = (keyData >> 16) & 0xFF;
    bool extended = keyData & (1u << 24);
    qkey k;
    if (character < 32) {
        uint8_t vchar = scan == SCANbackspace ? VCHbackspace
                        : scan == SCANtab     ? VCHtab
                        : scan == SCANenter   ? (extended ? VCHkeypadEnter : VCHenter)
                        : scan == SCANescape  ? VCHescape
                                              : 0;
        k = vchar ? qkeyVirtual(vchar, false, false, false) : qkeyChar(character + 64, false, false, false);
    } else if (character == 127 && scan == SCANbackspace) {
        k = qkeyVirtual(VCHbackspace, false, false, false);
    } else {
        k = qkeyChar(character, false, false, false);
    }
    k.addModifiers(true);
    return k;
}

uint8_t KEYvirtualToVChar(int vk)
{
    if (vk == os::vk::tab)
        return KEYisCtrlDown(true) && !KEYisAltDown(true) ? VCHtab : 0;
    for (const VkPair& p : vkTable)
        if (p.vk == vk)
            return p.vchar;
    if (vk >= os::vk::f1 && vk <= lastFunctionKey)
        return uint8_t(vk - os::vk::f1 + 1);
    const KEYlocale& l = SVCserviceTable().keys;
    if (KEYisCtrlDown(true) && !KEYisShiftDown(true) && !KEYisAltDown(true) && l.ctrlShortcuts)
        for (const KEYctrlShortcut& s : l.ctrlShortcuts())
            if (s.enabled && s.virtualKey == vk)
                return s.vchar;
    return 0;
}

int KEYvcharToVirtual(uint8_t vchar)
{
    if (vchar >= 1 && vchar <= 16)
        return os::vk::f1 + vchar - 1;
    for (const VkPair& p : vkTable)
        if (p.vchar == vchar)
            return p.vk;
    return 0;
}

void KEYaccelerator(KEYaccel& record, uint8_t character, uint16_t command)
{
    record.command = command;
    record.character = character;
    if (character >= 'a' && character <= 'z')
        record.key = uint16_t(character - 32);
    else if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') || character == ' ')
        record.key = character;
    else
        record.key = 0;
}
