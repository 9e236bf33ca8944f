// The adaptive jitter buffer of one playing voice: received RTP audio
// packets in, one decision per mixer frame out (a packet to decode, a frame
// to conceal, or silence). No lock inside: the caller serialises every call.
#pragma once

#include <cstdint>
#include <string>

#include "audio/AudioEngine/playback/i_tnd_jitter_policy.h"
#include "audio/codec/tnd_ae_codec.h"
#include "audio/AudioEngine/playback/tnd_ae_rtp_sample.h"
#include "platform/base/export.h"

enum TNDAE_AJB_GET_FRAME_TYPE {
  TNDAE_AJB_FRAME_NORMAL = 0,    // a packet is handed out
  TNDAE_AJB_FRAME_LOST = 1,      // the next packet is missing: conceal it
  TNDAE_AJB_FRAME_ZERO = 2,      // nothing to play: silence
  TNDAE_AJB_FRAME_CONCEAL = 3,   // concealment goes on
};

enum TNDAE_AJB_BUFFER_STATUS {
  TNDAE_AJB_STATUS_BUFFERING = 0,  // packets, playout not running
  TNDAE_AJB_STATUS_EMPTY = 1,
  TNDAE_AJB_STATUS_PLAYING = 2,
};

// tagTndAEFecRecoveStruct (the codec library's record) carries a buffered
// payload copied for in-band recovery; its data is the holder's to free with
// delete[] (or the next copy into the same record frees it).

// Kept as given; the buffer does not interpret it.
struct tagTndAEPlayloadInfoPara {
  std::string payloadName;
  uint32_t ulValue1;
  uint32_t ulValue2;
  uint32_t ulValue3;
};

class ITndAdaptiveJitterBuffer {
 public:
  virtual ~ITndAdaptiveJitterBuffer() = default;
  virtual int InitialJitterBuffer(tagTndAEPlayloadInfoPara* table, unsigned long count) = 0;
  virtual int SetExternalJitterPolicy(ITndJitterPolicy* policy, bool enable) = 0;
  virtual int InputPacket(unsigned char* data, unsigned long length, bool hasRtpHeader, bool primary) = 0;
  // The sample returned belongs to the caller.
  virtual CTndAERTPSample* GetOutputPacket(TNDAE_AJB_GET_FRAME_TYPE& type) = 0;
  virtual int GetPacketDataCopy(unsigned short firstSeq, tagTndAEFecRecoveStruct* records,
                                unsigned long count) = 0;
  virtual int RemoveFirstPacket() = 0;
  virtual int AdjustPlaytime(int ms) = 0;
  virtual int SetDelay(int minMs, int maxMs) = 0;
  virtual int Empty() = 0;
  virtual int Size() = 0;
  virtual int GetStatus(TNDAE_AJB_BUFFER_STATUS& status) = 0;
  virtual int GetStatistics(tagTndAEAJBStatistics& statistics) = 0;
  virtual int GetEstimationDelay() = 0;
  virtual int Reset() = 0;
};

QVX_EXPORT int CreateITndAdaptiveJitterBuffer(ITndAdaptiveJitterBuffer** out);
QVX_EXPORT int DestroyITndAdaptiveJitterBuffer(ITndAdaptiveJitterBuffer* buffer);
