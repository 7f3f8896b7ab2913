// external/comppictures: picture formats that component libraries add. A library that names a
// picture format (its answer to 0x3A0000) joins the drawing layer's picture components under
// that name, so that picture values of its format are told, drawn, measured and converted like
// the built-in ones: 0x3D0000 asks whether data is of its format, 0x3B0000 decodes data, 0x3C0000
// encodes a pixmap. Each message makes the library used for its length.
//
// The decoded picture comes back as the call's returned value, in the host's picture form (a
// shared picture), rather than as a pixmap handle in the 32-bit answer, which cannot carry an
// address here. A library that leaves the store leaves the list of picture components too.
#pragma once

struct extcomplib;

// Adds the library's format to the picture components (nothing when it names none, or when a
// format of that name is there already).
void EXTCOMPregisterPictFormat(extcomplib& lib);
// Takes the library's format out again (when it is the library's).
void EXTCOMPforgetPictFormat(extcomplib& lib);
