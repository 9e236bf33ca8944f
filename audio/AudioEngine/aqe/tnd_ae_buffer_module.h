// The far-end store of the playback side: keeps the last 50 to 80 ms of
// played audio for the echo canceller, which takes exactly as many ms of
// the oldest audio as each captured block lasts. Quiet blocks are dropped
// first when the store fills; past 80 ms the oldest audio is trimmed.
//
// One recursive lock guards the list and the stored duration. A request
// that the oldest block more than covers is handed out as a copy of exactly
// that many ms, and the stored block is advanced under the lock; so the
// trim on the playback thread and a consumer on the capture thread never
// take the same audio, and the stored duration always equals the unread
// audio. A block that is handed out whole has left the list.
#pragma once

#include <atomic>
#include <deque>

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_com_auto_ptr.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"

class CBuffer_Module : public CParaModule<CBuffer_Para> {
 public:
  explicit CBuffer_Module(PlaceType place);
  ~CBuffer_Module() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;
  // The stored duration is written under the module's lock.
  int SetPara(InfoType type, void* lpValue) override;
  using CParaModule::SetPara;

  // Exactly len_ms of the oldest audio, owned by out (the caller may read
  // and advance it freely); 20001 and out null when too little is stored.
  int GetData(CAeComAutoPtr<CTndAeMediaBlock>& out, int len_ms);
  int GetBufferLen();
  int UpdateBufferLen(int delta_ms);
  int SetBufferLen(int len_ms);
  int Clear();
  int EnableSaveData(signed char bEnabled);
  // Number of stored blocks.
  size_t GetBlockCount();

  // Capacity of a block made for audio of rate Hz.
  static unsigned BlockCapacity(int rate);

 private:
  std::deque<CAeComAutoPtr<CTndAeMediaBlock>> m_BufferList;
  CCmMutexThreadRecursive m_lock;
  std::atomic<bool> m_bNeedSaveData{true};
};
