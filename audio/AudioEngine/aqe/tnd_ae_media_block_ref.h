// A scoped reference to a media block: takes one on construction (or
// adopts a new block, whose count starts at 0), releases it at the end.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_media_block.h"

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
