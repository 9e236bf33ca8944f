// A scoped reference to a media block: takes one on construction (a new
// block's count starts at 0), releases it at the end. And whether a block
// position may be read as floats.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/common/tnd_ae_media_block.h"

inline bool TndAeFloatAligned(const unsigned char* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(float) == 0;
}

class TndAeBlockRef {
 public:
  explicit TndAeBlockRef(CTndAeMediaBlock* block) : m_pBlock(block) {
    if (m_pBlock != nullptr) m_pBlock->AddRef();
  }
  TndAeBlockRef(const TndAeBlockRef&) = delete;
  TndAeBlockRef& operator=(const TndAeBlockRef&) = delete;
  ~TndAeBlockRef() {
    if (m_pBlock != nullptr) m_pBlock->Release();
  }

  CTndAeMediaBlock* get() const { return m_pBlock; }
  CTndAeMediaBlock* operator->() const { return m_pBlock; }

 private:
  CTndAeMediaBlock* m_pBlock;
};
