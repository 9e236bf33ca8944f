// The engine client's free helpers: picture types to and from the decoder's
// colour-space codes (the two tables are not inverses), the size of a file,
// and raw media dumps.
#pragma once

#include <cstdio>

#include "video/SvcClientEngine/vlx_video_sample.h"

// The decoder's code for a picture type; -1, with an assertion line, for a
// type it has none for (VlxYV12 included).
int GetColorSpace(VlxVideoType type);
// The picture type for a decoder code; 0, with an assertion line, for others.
int GetVideoType(int colourSpace);
// The file's size in octets; 0 when it cannot be opened.
int VlxGetfileSize(const char* path);

// Appends one dump record: the octets to the data file and their count
// (32 bits, host order) to the length file. A null file is first created as
// "<kind name><id>.dat" / ".len" in the private temporary items folder,
// exclusively, following no link, mode 0600; the caller closes both.
// 0; 0x80000003 for no data; -1 for a kind above 8; 0x80000001 when a file
// cannot be made.
int LogFile(FILE*& dataFile, FILE*& lengthFile, unsigned long id, unsigned char* data, unsigned long length,
            unsigned long kind);
