// The bundle's exports, found by name.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mediasession/common/ms_trace.h"
#include "platform/base/export.h"
#include "recdecode/qvxsess/IMmSessionReader.h"
#include "recdecode/qvxsess/MmClientReader.h"

// The bounded functions, from the media session library.
extern "C" int memcpy_s(void* dest, std::size_t dmax, const void* src, std::size_t smax);
extern "C" int memzero_s(void* dest, std::size_t len);
extern "C" std::size_t strnlen_s(const char* s, std::size_t dmax);

namespace {

constexpr std::uint32_t kWorkBufferSize = 1536;

// The key text copied with its terminator; wiped before it is released.
class KeyTextCopy {
 public:
  KeyTextCopy(const char* text, std::size_t len) : bytes_(len + 1, '\0') {
    if (len != 0) memcpy_s(bytes_.data(), bytes_.size(), text, len);
  }
  ~KeyTextCopy() { memzero_s(bytes_.data(), bytes_.size()); }
  KeyTextCopy(const KeyTextCopy&) = delete;
  KeyTextCopy& operator=(const KeyTextCopy&) = delete;
  const char* c_str() const { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

}  // namespace

extern "C" QVX_EXPORT int CreateMmSessionReader(IMmSessionReader** out) {
  MS_ASSERT_PTR_RETURN(out, 1);
  *out = new CMmClientReader;
  return 0;
}

extern "C" QVX_EXPORT int DestroyMmSessionReader(IMmSessionReader** p) {
  if (p == nullptr || *p == nullptr) return 1;
  delete *p;
  *p = nullptr;
  return 0;
}

extern "C" QVX_EXPORT int SetMmEncryInfo(std::uint32_t confId, std::uint32_t siteId, std::uint32_t meetingKey,
                                         const char* randomNum, int randomNumLen, std::uint8_t keyVersion,
                                         std::uint8_t* lpIV, int ivLen) {
  const char* pTmp = randomNum;
  MS_ASSERT_RETURN(pTmp && *pTmp, 1);
  MS_ASSERT_RETURN(randomNumLen >= 0, 1);
  // The key text ends at its terminator: bytes beyond it never count, so
  // they are not read.
  const KeyTextCopy key(randomNum, strnlen_s(randomNum, static_cast<std::size_t>(randomNumLen)));
  // The meeting key feeds the key derivation: it never reaches the trace.
  MS_INFO_TRACE("SetEncryInfo, ConfId: " << confId << ", SiteId: " << siteId
                << ", MeetingKey: ***, RandomNumLen: " << randomNumLen);
  const bool version2 = keyVersion == 2;
  if (version2) MS_ASSERT_PTR_RETURN(lpIV, 1);
  const int rv = s_MmEncryHandle->Initialize(1, key.c_str(), nullptr, confId, siteId, meetingKey, 0, kWorkBufferSize,
                                             version2 ? lpIV : nullptr, version2 ? ivLen : 0, version2 ? 2 : 1);
  if (rv != 0) MS_ERROR_TRACE("SetMmEncryInfo, Error: " << rv);
  return rv;
}
