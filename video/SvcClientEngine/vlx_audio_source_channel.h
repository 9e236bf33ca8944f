// The engine's audio send side for one source: captured PCM of any
// supported format converted to the coding format, cut into frames of a
// fixed duration, coded, optionally encrypted, packed as RTP audio packets
// and handed to a transport sink, with XOR FEC packets at a rate that
// follows the reported loss. Sending happens on the caller's thread.
#pragma once

#include <vector>

#include "video/SvcClientEngine/vlx_audio_pack.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_g722_codec.h"
#include "video/SvcClientEngine/vlx_sample_preprocess.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_mutex.h"

class IVlxAudioTransportSink {
 public:
  virtual int SendPacket(int kind, unsigned char* packet, int length) = 0;

 protected:
  ~IVlxAudioTransportSink() = default;
};

class IVlxAudioSourceChannel {
 public:
  virtual ~IVlxAudioSourceChannel() = default;
  virtual int SetRtpTransportSink(IVlxAudioTransportSink* sink) = 0;
  virtual int EnableEncrypt(bool enable) = 0;
  virtual int SetExternalEncrypt(IVlxEncryptSink* cipher) = 0;
  virtual int GetNumofCodec(unsigned int& count) = 0;
  virtual int GetPropertyofCodec(unsigned int index, tagVlxAudioCodecPropertyArray* array) = 0;
  virtual int SetCodec(unsigned int index, tagVlxAudioCodecProperty* property) = 0;
  virtual int SetInputFormat(audio_sample_struct_* format, unsigned int msPerFrame) = 0;
  virtual int Flush() = 0;
  virtual int InputMediaFrame(unsigned char* data, unsigned int length, unsigned int timestamp) = 0;
  virtual int StartSend() = 0;
  virtual int StopSend() = 0;
  virtual int SetLossRate(float rate) = 0;
  virtual int GetPayloadType(unsigned long& media, unsigned long& fec) = 0;
  virtual int SetPayloadType(unsigned long media, unsigned long fec) = 0;
};

class CAudioSourceChannel : public IVlxAudioSourceChannel {
 public:
  CAudioSourceChannel(IVlxEngine* engine, unsigned long sourceId);
  ~CAudioSourceChannel() override;
  CAudioSourceChannel(const CAudioSourceChannel&) = delete;
  CAudioSourceChannel& operator=(const CAudioSourceChannel&) = delete;

  int SetRtpTransportSink(IVlxAudioTransportSink* sink) override;
  int EnableEncrypt(bool enable) override;
  int SetExternalEncrypt(IVlxEncryptSink* cipher) override;
  int GetNumofCodec(unsigned int& count) override;
  int GetPropertyofCodec(unsigned int index, tagVlxAudioCodecPropertyArray* array) override;
  int SetCodec(unsigned int index, tagVlxAudioCodecProperty* property) override;
  // -2 (the format kept) for samples other than 8, 16 or 32 bits and for
  // any format the converter refuses.
  int SetInputFormat(audio_sample_struct_* format, unsigned int msPerFrame) override;
  int Flush() override;
  int InputMediaFrame(unsigned char* data, unsigned int length, unsigned int timestamp) override;
  int StartSend() override;
  int StopSend() override;
  int SetLossRate(float rate) override;
  int GetPayloadType(unsigned long& media, unsigned long& fec) override;
  int SetPayloadType(unsigned long media, unsigned long fec) override;

  float GetFecRate() const { return m_fFecRate; }
  unsigned int GetFrameSize() const { return m_uFrameSize; }
  const audio_sample_struct_& GetCodingFormat() const { return m_CodingFormat; }
  IVlxEngine* Engine() const { return m_pEngine; }
  unsigned long Ssrc() const { return m_uSourceId; }

 private:
  void ResetBuffers();
  void SendFrame(const unsigned char* pcm, unsigned int ts);

  unsigned int m_uSourceId;
  IVlxEngine* m_pEngine;  // kept for the engine's own calls
  IVlxAudioTransportSink* m_pSink = nullptr;
  IVlxEncryptSink* m_pCipher = nullptr;
  bool m_bEncrypt = false;
  bool m_bSending = false;
  bool m_bFormatSet = false;
  CG722Codec m_Codec;
  CSamplePreProcess m_PreProcess;
  CVlxAudioPack m_Pack;
  audio_sample_struct_ m_InputFormat = {1, 16000, 2, 16};
  audio_sample_struct_ m_CodingFormat = {1, 16000, 0, 16};
  unsigned int m_uMsPerFrame = 30;
  unsigned int m_uFrameSize = 960;
  std::vector<unsigned char> m_Partial;
  unsigned int m_uHeld = 0;
  unsigned int m_uHeldTs = 0;
  std::vector<unsigned char> m_Saved;
  bool m_bSaved = false;
  float m_fAccumulator = 0;
  float m_fFecRate = 0;
  unsigned long m_ulMediaType = 9;
  unsigned long m_ulFecType = 108;
  CVlxMutex m_Mutex;
};
