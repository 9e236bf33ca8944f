// The wideband codec behind the codec interface: 16 or 32 kHz coding, 30 ms
// frames fed to the codec library in 10 ms blocks, and the redundant (RED)
// payload of the last frame. The codec library is our stand-in
// (audio/codec/isac), which does not interoperate with other implementations.
#pragma once

#include <cstdint>

#include "audio/codec/tnd_ae_codec.h"

class CtndResample;
class ITandorClientVad;
struct ISACStruct;

enum ISAC_BANDWIDTHMODE : int32_t {
  ISAC_WIDEBAND = 0,
  ISAC_SUPER_WIDEBAND = 1,
};

inline constexpr int TNDAE_CODEC_ISAC_RED_DECODE = static_cast<int>(0x81000161u);

class QVX_EXPORT CTndAeCodeciSAC : public ITndAeCodec {
 public:
  static constexpr uint32_t kWorkSamples = 1920;  // 60 ms at 32000 Hz
  static constexpr uint32_t kMinEncodeCapacity = 500;
  static constexpr uint32_t kMinDecodeCapacity = 1920;

  explicit CTndAeCodeciSAC(ISAC_BANDWIDTHMODE bandwidth);
  ~CTndAeCodeciSAC() override;
  CTndAeCodeciSAC(const CTndAeCodeciSAC&) = delete;
  CTndAeCodeciSAC& operator=(const CTndAeCodeciSAC&) = delete;

  int InitializeEncode(tagTndAEEncodePara para) override;
  int InitializeDecode(tagTndAEDecodePara para) override;
  int SetParameter(tagTndAESetCodecPara para) override;
  int EncodeFrame(const unsigned char* pSrcData, uint32_t ulSrcLen, unsigned char* pDstData,
                  uint32_t ulDstBufferSize, uint32_t& ulDstLen,
                  TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) override;
  int DecodeFrame(const unsigned char* pEncodedData, uint32_t ulEncodedDataLen, unsigned char* pDstData,
                  uint32_t ulDstBufferLen, uint32_t& ulDecodedLen, uint32_t& ulOutputSampleRate, bool bLost,
                  const tagTndAEFecRecoveStruct* pFecRecords, uint32_t ulFecRecordNum) override;
  int Reset() override { return 0; }
  int GetRedPayload(unsigned char* pDstData, uint32_t ulDstBufferSize, uint32_t& ulDstLen) override;
  int RestructRedPayload(const unsigned char* pRedData, uint32_t ulRedLen, unsigned char* pDstData,
                         uint32_t ulDstBufferLen, uint32_t& ulDecodedLen, uint32_t& ulOutputSampleRate) override;

  int SetVadStatus(bool enabled, unsigned long level);
  int SetOutputSampleRate(unsigned long rate);
  int CheckSampleRateSupported(unsigned long rate);
  int SetMaxEncodeBitrate(uint32_t bps);
  int SetDecodeMaxInternalSamplerate(uint32_t) { return 0; }

  uint32_t CodingRate() const { return m_ulCodingRate; }
  uint32_t DecoderRate() const { return m_ulDecoderRate; }
  uint32_t EncodingSampleNum() const { return m_ulEncodingSampleNum; }

 private:
  // Initialised, and an output buffer of at least 30 ms at 32000 Hz.
  int CheckDecodeCall(const unsigned char* out, uint32_t outCapacity, uint32_t& outLen) const;
  // Steps shared by DecodeFrame and RestructRedPayload after the library
  // call: n decoded samples in the work area to the caller's buffer.
  int Deliver(int n, unsigned char* out, uint32_t outCapacity, uint32_t& outLen, uint32_t& outRate,
              bool setRate);

  ISACStruct* m_pISACStruct = nullptr;
  ISAC_BANDWIDTHMODE m_bandwidth;
  uint32_t m_ulDecoderRate;
  uint32_t m_ulDecodeFrameSize;
  uint32_t m_ulCodingRate;
  ITandorClientVad* m_pVadInstance = nullptr;
  CtndResample* m_pEncodeResample = nullptr;
  CtndResample* m_pDecodeResample = nullptr;
  CtndResample* m_pVadResample = nullptr;
  bool m_bVadOnInput = false;
  bool m_bVadNeedResample = false;
  tagTndAEEncodePara m_encodePara{};
  bool m_bEncodeNeedResample = false;
  bool m_bEncodeVadEnabled = false;
  tagTndAEDecodePara m_decodePara{};
  bool m_bDecodeNeedResample = false;
  bool m_bIsEncodeInitialized = false;
  bool m_bIsDecodeInitialized = false;
  uint32_t m_ulEncodingSampleNum = 0;
  uint32_t m_ulEncodingSampleLen = 0;
  short m_encodeInput[kWorkSamples * 3] = {};  // the caller's PCM, aligned (60 ms at 48000 Hz)
  short m_convertedInput[kWorkSamples] = {};
  short m_decoded[kWorkSamples] = {};
  short m_vadSignal[kWorkSamples] = {};
  short m_decodeOutput[kWorkSamples * 3] = {};
  unsigned char m_redPayload[256] = {};
};
