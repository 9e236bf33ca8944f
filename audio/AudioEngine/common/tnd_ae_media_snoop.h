// How the engine's channels feed the QoE monitor: counted, then five
// operations in this order. kind: 1 record channel, 2 playback channel.
#pragma once

#include "audio/AudioEngine/common/my_reference.h"
#include "audio/AudioEngine/common/tnd_ae_types.h"

class TndAeMediaSnoop : public CMyReference {
 public:
  virtual int OnFlowMediaSnoop(char** data, int count, CTndAeMediaBlock** blocks, int blockCount,
                               unsigned long kind) = 0;
  virtual int OnFlowMediaSnoop(int channel, char* data, int len, CTndAeMediaBlock* block,
                               unsigned long kind) = 0;
  // One received RTP packet of a playback channel.
  virtual int OnFlowMediaSnoop(int channel, char* rtp, int len, tagTndAECodecInst* codec,
                               unsigned long kind) = 0;
  virtual int OnFlowMediaChannelCtl(TNDAE_QoE_FLOW_CHANNEL_CTL ctl, int channel, void* data,
                                    unsigned long kind) = 0;
  virtual int OnPlayFeedBack(int channel, int avgBufferMs, int jitterBufferMs, float playSpeed) = 0;
};
