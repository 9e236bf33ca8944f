#include "gpc/common/unpack/gpc_unpack.h"

// The C entry point cannot share a translation unit with the unpacker's
// C++ declaration of the same name.
int GpcLib7zipDecompress(const char* archive, const char* destinationFolder) {
  return GpcDecompressFile7z(archive, destinationFolder);
}
