// The engine audio channels' codec object: the 64 kbit/s wideband coder
// for one or two interleaved channels (two coder states each way), with
// its payload type, its one property and its decoded format. Coder state
// carries over between frames until Initialize.
#pragma once

#include <vector>

#include "video/SvcClientEngine/g722_coder.h"
#include "video/SvcClientEngine/vlx_audio_render.h"

struct tagVlxAudioCodecProperty {
  int nBitRate;  // bits per second; 0: any
  int nSampleRate;
  int nChannels;
};

struct tagVlxAudioCodecPropertyArray {
  char szCodecName[16];
  int nPayloadType;
  int nReserved;
  int nPropertyCount;
  tagVlxAudioCodecProperty* pProperties;
};

class IVlxAudioCodecSink {
 public:
  virtual int Initialize() = 0;
  virtual int Uninitialize() = 0;
  virtual int GetDecodeFormat(audio_sample_struct_* format) = 0;
  virtual int GetPayLoadType() = 0;
  virtual int GetPropertyArray(tagVlxAudioCodecPropertyArray* array) = 0;
  virtual int SetProperty(tagVlxAudioCodecProperty* property) = 0;
  virtual int EncodeFrame(void* in, int length, void** out, int& outLength) = 0;
  virtual int DecodeFrame(void* in, int length, void** out, int& outLength) = 0;
  virtual ~IVlxAudioCodecSink() = default;
};

class CG722Codec : public IVlxAudioCodecSink {
 public:
  CG722Codec();
  ~CG722Codec() override;
  CG722Codec(const CG722Codec&) = delete;
  CG722Codec& operator=(const CG722Codec&) = delete;

  int Initialize() override;
  int Uninitialize() override;
  int GetDecodeFormat(audio_sample_struct_* format) override;
  int GetPayLoadType() override { return 9; }
  int GetPropertyArray(tagVlxAudioCodecPropertyArray* array) override;
  int SetProperty(tagVlxAudioCodecProperty* property) override;
  // The output is the codec's own buffer, valid until the next call.
  int EncodeFrame(void* in, int length, void** out, int& outLength) override;
  int DecodeFrame(void* in, int length, void** out, int& outLength) override;

 private:
  int m_Encoder[2][kG722StateWords] = {};
  int m_Decoder[2][kG722StateWords] = {};
  audio_sample_struct_ m_DecodeFormat = {1, 16000, 1, 16};
  tagVlxAudioCodecProperty m_Property = {64000, 16000, 1};
  std::vector<char> m_EncodeBuffer;
  int m_nEncodeSized = 0;
  std::vector<short> m_DecodeBuffer;
  int m_nDecodeSized = 0;
};
