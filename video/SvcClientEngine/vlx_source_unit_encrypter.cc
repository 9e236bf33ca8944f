/*
 * Builds the encrypted form of one unit at a time by joining its clear prefix and the block the
 * sink returns. The block goes back to the sink through FreeBlock once copied, and the caller gets
 * a view into m_scratch.
 */
#include "video/SvcClientEngine/vlx_source_unit_encrypter.h"

#include <algorithm>

#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "client/SvcClientEngine/VlxVideoSourceChannel";
constexpr uint8_t kNalSei = 6;
}  // namespace

bool CVlxSourceUnitEncrypter::Encrypt(IVlxEncryptSink& sink, std::span<const uint8_t> unit,
                                      std::span<const uint8_t>& out) {
  // The size test runs first, so unit[4], the NAL header after a four-octet start code, is in
  // bounds.
  if (unit.size() <= kClearPrefix || (unit[4] & 0x1F) == kNalSei) {
    out = unit;
    return true;
  }
  unsigned char* block = nullptr;
  int blockLen = 0;
  // The sink's signature is not const; it only reads its input.
  int result = sink.Encrypt(const_cast<unsigned char*>(unit.data() + kClearPrefix),
                            static_cast<int>(unit.size() - kClearPrefix), &block, blockLen);
  if (result != VLX_S_OK || block == nullptr || blockLen < 1) {
    VLX_ASSERT_TRACE(kModule, "(((VLX_S_OK == lResult) && pTemp && TempOutLen > 0))");
    return false;
  }
  const size_t need = static_cast<size_t>(blockLen) + kClearPrefix;
  // The buffer only grows, so need, not its size, is the length of the result. Growing may move
  // the storage and invalidate an earlier span.
  if (m_scratch.size() < need) m_scratch.resize(need);
  std::copy_n(unit.data(), kClearPrefix, m_scratch.data());
  std::copy_n(block, static_cast<size_t>(blockLen), m_scratch.data() + kClearPrefix);
  // The copy is complete by now, so a failed release is traced and the call still succeeds.
  if (sink.FreeBlock(block) != VLX_S_OK) VLX_ASSERT_TRACE(kModule, "VLX_SUCCEEDED(lret)");
  out = std::span<const uint8_t>(m_scratch.data(), need);
  return true;
}
