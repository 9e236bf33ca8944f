// A counted PCM block: one buffer from the process-wide pool (12000 bytes
// for every size up to 12000, the size itself above that) with a read and
// a write position, the samples' format, the pipeline's property record and
// the decoded packet's QoE record.
//
// begin <= read <= write <= end: [read, write) is unread, [write, end) free.
// A failed position change leaves the block as it was, writes an assertion
// line and answers TNDAE_ERR_BLOCK_OVERRUN. Positions and data are not
// guarded: one thread at a time fills or drains a block.
//
// Block objects come from a free list of their own, so steady-state audio
// allocates nothing per frame.
#pragma once

#include <cstddef>

#include "audio/AudioEngine/common/my_reference.h"
#include "audio/AudioEngine/common/tnd_ae_audio_property.h"
#include "audio/AudioEngine/common/tnd_ae_block_qoe_info.h"
#include "audio/AudioEngine/common/tnd_mem_pool.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"

class CTndAeMediaBlock : public CMyReference {
 public:
  static constexpr unsigned kPoolBlockSize = 12000;
  static constexpr unsigned kPoolBlockCount = 100;

  explicit CTndAeMediaBlock(unsigned size);
  ~CTndAeMediaBlock() override;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // A block to fill, kept by the caller in kept between its uses: the kept
  // one again, as new (positions at its start, records zeroed), when the
  // keeper's reference is its only one and it is as large as a new one of
  // size would be; else a new one of size, kept in its place. No reference
  // is taken for the caller. Saves a block per use and the pool's locks.
  static CTndAeMediaBlock* Reuse(CTndAeMediaBlock*& kept, unsigned size);

  int GetLeftLength();
  unsigned GetWriteSpace();
  int AdvanceWritePtr(unsigned long aStep);
  int AdvanceReadPtr(unsigned long aStep);
  int BackwardReadPtr(unsigned long aStep);
  int BackwardWritePtr(unsigned long aStep);
  TNDAEAudioProperty* GetProperty() { return &m_Property; }

  unsigned char* GetBeginPtr() const { return m_pBeginPtr; }
  unsigned char* GetReadPtr() const { return m_pReadPtr; }
  unsigned char* GetWritePtr() const { return m_pWritePtr; }
  size_t GetCapacity() const { return static_cast<size_t>(m_pEndPtr - m_pBeginPtr); }

  static CTndMemPool m_MemPool;

  // kPoolBlockSize bytes of silence in read-only memory, shared: a playback
  // channel hands it to the mixer for a frame of zeros instead of a block,
  // and the mixer leaves it out of the sum. Nothing may write to it.
  static unsigned char* SilentFrame();
  static bool IsSilentFrame(const unsigned char* p) { return p == SilentFrame(); }

  TNDWAVEFORMAT m_WaveFormat;
  TNDAEAudioProperty m_Property;
  TndAeBlockQoEInfo m_QoEInfo;

 private:
  unsigned char* m_pBeginPtr = nullptr;
  unsigned char* m_pReadPtr = nullptr;
  unsigned char* m_pWritePtr = nullptr;
  unsigned char* m_pEndPtr = nullptr;
};
