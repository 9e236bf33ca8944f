// The texts that follow a received PDU record (titles, names): UTF-8 bytes
// of a given count, or under the PDU cipher a block that deciphers to them.
#pragma once

#include "documentshare/include/hmf/kq/pd_utf16_string.h"

class CPDMemArchive;

// Reads `length` bytes and gives their text. False when the bytes are not
// all there (nothing is read then) or, under the cipher, when they do not
// decipher to a text (they are read all the same).
bool DvReadPduText(CPDMemArchive& ar, unsigned long length, PDUTF16String& out);
