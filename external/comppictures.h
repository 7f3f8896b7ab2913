// external/comppictures: picture formats that component libraries add. A library that names a
// picture format (its answer to 0x3A0000) joins the drawing layer's picture components under
// that name, so that picture values of its format are told, drawn, measured and converted like
// the built-in ones: 0x3D0000 asks whether data is of its format, 0x3B0000 decodes data, 0x3C0000
// encodes a pixmap. Each message makes the library used for its length.
//
// The decoded picture comes back as the call's returned value, in the host's picture form (a
// shared picture), rather than as a pixmap handle in the 32-bit answer, which cannot carry an
// address here. A library that leaves the store leaves the list of picture components too.
//
// The component side of picture conversion works on the store itself: a format is found by name
// among the built-in formats (their names in text 24969, numbered from 1) and then the store's
// libraries in their order; data is told, converted, put into the host's form, measured and the
// formats listed, each library format through its own library's messages (0x3B0000 to
// 0x3F0000). Every failure answers false and leaves the output as it was.
#pragma once

#include <cstdint>

class handle;
class qlist;
class strxxx;
struct extcomplib;

// Adds the library's format to the picture components (nothing when it names none, or when a
// format of that name is there already).
void EXTCOMPregisterPictFormat(extcomplib& lib);
// Takes the library's format out again (when it is the library's).
void EXTCOMPforgetPictFormat(extcomplib& lib);

// The format of a name: true with its built-in number (from 1) and no library, or with number 0
// and the first library of the store whose format has that name (in any case); false when none.
bool EXTCOMPfindPictFormat(const strxxx& name, int16_t& number, extcomplib*& library);
// The name of the data's format (at most 15 characters); empty when no format takes it.
void EXTCOMPpictFormatOf(const uint8_t* data, int32_t length, strxxx& name);
// The data of one format in another; true when the output was made. A format converted to itself
// is copied (a library's passes through its library).
bool EXTCOMPpictConvert(const strxxx& fromName, const uint8_t* data, int32_t length, const strxxx& toName,
                        handle& out);
// The data in the host's picture form (a BMP file a device-independent bitmap, a PNG file a PNG
// picture, a library format through its library).
bool EXTCOMPpictToShared(const strxxx& name, const uint8_t* data, int32_t length, handle& out);
// The picture's width and height; true when it has a size.
bool EXTCOMPpictSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height);
// A new list (the caller's) of one character column: with names, the built-in format names, then
// each library's format name, then "*ALL" when all is asked; without names, each library's own
// description of its format (an empty row when it gives none). Null when no list could be made.
qlist* EXTCOMPpictFormats(bool names, bool all);
