#include "gpc/lib7zip/lib7zip.h"

#include "platform/base/export.h"

int GpcLib7zipDecompress(const char* archive, const char* destinationFolder);

// 0 on success; 20009 not a 7z archive; 20100 no archive or folder; any
// other value is an unreadable, hostile or unwritable archive, and then
// nothing was written.
extern "C" QVX_EXPORT int GpcDecompressFile7z(const char* archive, const char* destinationFolder) {
  return GpcLib7zipDecompress(archive, destinationFolder);
}
