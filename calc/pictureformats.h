// Picture formats of the built-in functions: pictures converted between the built-in formats
// (their names in text 24969) and those of the picture components (platform/piccomponent.h).
//
// Every conversion goes through a pixmap: the bytes are read in the format they are said to be
// in, and the pixmap is written in the other. A format that is neither built in nor a loaded
// component's, or bytes that are not what they are said to be, convert to nothing (false).
#pragma once

#include <cstdint>

#include "core/memory.h"

class qlist;
class strxxx;

// The picture of one format converted to another.
bool CALCconvertPicture(const strxxx& from, const uint8_t* data, int32_t length, const strxxx& to, handle& out);
// Data of a format as a picture value of this system (a PNG picture, every colour kept).
bool CALCpictureFromData(const strxxx& format, const uint8_t* data, int32_t length, handle& out);
// The name of the format the bytes are in: a built-in format's, else the component's that
// recognises them; false when none is.
bool CALCpictureFormatName(const uint8_t* data, int32_t length, strxxx& out);
// The size in pixels of a picture value or of bytes of a built-in or component format; false
// when the bytes are no picture that can be read.
bool CALCpictureSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height);
// A new list (the caller's) of the format names, the built-in ones first; null when none.
qlist* CALCpictureFormatList();
