// The signature and stored-document header checks and the thumbnail cache
// reader over any file contents: the first bytes decide, whatever else the
// file holds; an accepted header's size field is the file's size; an
// accepted thumbnail holds exactly the rows its head describes.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "documentshare/dvsrc/dv_file_checks.h"
#include "documentshare/dvsrc/dv_wb_sort_geom.h"

namespace {

// Writes each input to two files in a temporary folder and compares what the checks answer with
// the same conditions worked out from the raw bytes; a disagreement aborts. The picture checks
// must agree both ways, while the stored-document check is questioned only when it accepts. The
// folder is made on first use, its files are overwritten by the next input, and it is removed at
// exit.
const std::string& Folder() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "dvchecks-fuzz.XXXXXX").string();
    if (mkdtemp(d.data()) == nullptr) std::abort();
    return d;
  }();
  // Registered after the folder name is built, so at exit the handler runs before that string is
  // destroyed and can still call Folder.
  static const bool cleaned = [] { return std::atexit([] { std::filesystem::remove_all(Folder()); }) == 0; }();
  (void)cleaned;
  return dir;
}

std::wstring Write(const char* name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Widens byte by byte, which lets the thumbnail check below narrow the path back to the same
  // bytes.
  return std::wstring(path.begin(), path.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::wstring hmf = Write("doc.hmf", data, size);
  const bool valid = DvVerifyHMFFile(hmf.c_str());
  if (valid) {
    if (size < 11 || std::memcmp(data, "ZPDF", 4) != 0 || data[4] > 14) std::abort();
    // The size is stored low byte first: 24, 0, 0, 0 reads as 24 and fits only a 24-byte file.
    const uint32_t total = uint32_t(data[7]) | uint32_t(data[8]) << 8 | uint32_t(data[9]) << 16 |
                           uint32_t(data[10]) << 24;
    if (total != size) std::abort();
  }
  if (DvGetFileSize(hmf.c_str()) != size) std::abort();
  const std::wstring any = Write("picture.dat", data, size);
  const bool gif = DvVerifyGifFile(any.c_str());
  if (gif != (size >= 3 && std::memcmp(data, "GIF", 3) == 0)) std::abort();
  const bool png = DvVerifyPngFile(any.c_str());
  // The letters start at offset 1, so four bytes are needed and the first one is not compared.
  if (png != (size >= 4 && std::memcmp(data + 1, "PNG", 3) == 0)) std::abort();
  const bool jpeg = DvVerifyJpegFile(any.c_str());
  if (jpeg != (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)) std::abort();
  const bool bmp = DvVerifyBmpFile(any.c_str());
  if (bmp != (size >= 2 && data[0] == 'B' && data[1] == 'M')) std::abort();
  DvVerifyFileFormat(hmf.c_str());
  DvThumbnailImage thumb;
  const std::string thumbPath(any.begin(), any.end());
  if (DvReadThumbnailFile(thumbPath, thumb)) {
    // The order matters: the size test comes before the memcmp, which would otherwise read past
    // the input. A 2 x 2 thumbnail has 8 bytes a row and 16 in all; bytes after the pixels are
    // allowed.
    if (thumb.width == 0 || thumb.height == 0 || thumb.width > kDvThumbnailMaxSide ||
        thumb.height > kDvThumbnailMaxSide || thumb.bytesPerRow != thumb.width * 4 ||
        thumb.pixels.size() != size_t{thumb.height} * thumb.bytesPerRow ||
        size < kDvThumbnailHeadBytes + thumb.pixels.size() ||
        std::memcmp(thumb.pixels.data(), data + kDvThumbnailHeadBytes, thumb.pixels.size()) != 0) {
      std::abort();
    }
  }
  return 0;
}
