#include "video/SvcClientEngine/vlx_client_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/base/paths.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxClientUtil";

constexpr const char* kDumpNames[] = {
    "listen_rtp1_",          "listen_rtp2_",      "listen_rtp3_",         "listen_before_decode_",
    "listen_decrypt_error_", "src_after_encode_", "src_rtp_after_adapt", "src_captured_",
    "src_encrypt_error_",
};

// A new file only: an entry already there, link or not, is refused.
FILE* CreateDumpFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

int GetColorSpace(VlxVideoType type) {
  switch (type) {
    case 1:
      return 1;
    case 2:
      return 23;
    case 3:
      return 20;
    case 4:
      return 5;
    case 6:
      return static_cast<int>(0x80000001u);
    case 7:
      return static_cast<int>(0x80000005u);
    case 8:
    case 10:
      return 2;
    case 9:
    case 11:
      return 6;
    case 12:
    case 14:
      return static_cast<int>(0x80000002u);
    case 13:
    case 15:
      return static_cast<int>(0x80000006u);
    default:
      VLX_ASSERT_TRACE(kModule, "0");
      return -1;
  }
}

int GetVideoType(int colourSpace) {
  switch (static_cast<uint32_t>(colourSpace)) {
    case 1:
      return 1;
    case 2:
      return 8;
    case 5:
      return 4;
    case 6:
      return 9;
    case 7:
      return 11;
    case 8:
      return 10;
    case 20:
      return 3;
    case 23:
      return 2;
    case 24:
      return 5;
    case 0x80000001u:
      return 6;
    case 0x80000002u:
      return 12;
    case 0x80000005u:
      return 7;
    case 0x80000006u:
      return 13;
    case 0x80000007u:
      return 15;
    case 0x80000008u:
      return 14;
    default:
      VLX_ASSERT_TRACE(kModule, "0");
      return 0;
  }
}

int VlxGetfileSize(const char* path) {
  if (path == nullptr) return 0;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  int size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) size = static_cast<int>(std::ftell(file));
  std::fclose(file);
  return size < 0 ? 0 : size;
}

int LogFile(FILE*& dataFile, FILE*& lengthFile, unsigned long id, unsigned char* data, unsigned long length,
            unsigned long kind) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pData)");
    return static_cast<int>(0x80000003u);
  }
  if (length == 0) {
    VLX_ASSERT_TRACE(kModule, "(size > 0)");
    return static_cast<int>(0x80000003u);
  }
  if (kind >= sizeof(kDumpNames) / sizeof(kDumpNames[0])) return -1;
  const std::string folder = platform::paths::TemporaryItemsFolder();
  const std::string prefix = folder.empty() ? std::string() : folder + "/" + kDumpNames[kind] + std::to_string(id);
  if (dataFile == nullptr) {
    if (!prefix.empty()) dataFile = CreateDumpFile(prefix + ".dat");
    if (dataFile == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(fp)");
      return static_cast<int>(0x80000001u);
    }
  }
  std::fwrite(data, 1, length, dataFile);
  std::fflush(dataFile);
  if (lengthFile == nullptr) {
    if (!prefix.empty()) lengthFile = CreateDumpFile(prefix + ".len");
    if (lengthFile == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(fpLen)");
      return static_cast<int>(0x80000001u);
    }
  }
  const auto record = static_cast<uint32_t>(length);
  std::fwrite(&record, sizeof(record), 1, lengthFile);
  std::fflush(lengthFile);
  return 0;
}
