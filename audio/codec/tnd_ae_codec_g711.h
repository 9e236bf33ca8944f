// G.711 at 8000 Hz (mu-law or A-law, one octet per sample), the free
// companding functions, and the adapter frame the 8000 Hz codecs share:
// format checks, conversion from and to the caller's rate, and optional
// voice activity detection before encoding.
#pragma once

#include <cstdint>

#include "audio/codec/tnd_ae_codec.h"

class CtndResample;
class ITandorClientVad;

extern "C" {
QVX_EXPORT extern const unsigned char _u2a[128];
QVX_EXPORT extern const unsigned char _a2u[128];
QVX_EXPORT extern const short seg_end[8];

QVX_EXPORT unsigned char linear2alaw(int pcm);
QVX_EXPORT int alaw2linear(unsigned char code);
QVX_EXPORT unsigned char linear2ulaw(int pcm);
QVX_EXPORT int ulaw2linear(unsigned char code);
QVX_EXPORT unsigned char alaw2ulaw(unsigned char code);
QVX_EXPORT unsigned char ulaw2alaw(unsigned char code);
}

enum TNDAE_G711_TYPE : int32_t {
  TNDAE_G711_ALAW = 0,
  TNDAE_G711_ULAW = 1,
};

class QVX_EXPORT CTndAeCodecG711 : public ITndAeCodec {
 public:
  static constexpr uint32_t kCodecRate = 8000;
  static constexpr uint32_t kMaxFrameSamples = 240;  // 30 ms at 8000 Hz
  static constexpr uint32_t kMinDecodeCapacity = 2880;  // 30 ms at 48000 Hz, bytes

  explicit CTndAeCodecG711(TNDAE_G711_TYPE type);
  ~CTndAeCodecG711() override;

  int InitializeEncode(tagTndAEEncodePara para) override;
  int InitializeDecode(tagTndAEDecodePara para) override;
  int SetParameter(tagTndAESetCodecPara para) override;
  int EncodeFrame(const unsigned char* pSrcData, uint32_t ulSrcLen, unsigned char* pDstData,
                  uint32_t ulDstBufferSize, uint32_t& ulDstLen,
                  TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) override;
  int DecodeFrame(const unsigned char* pEncodedData, uint32_t ulEncodedDataLen, unsigned char* pDstData,
                  uint32_t ulDstBufferLen, uint32_t& ulDecodedLen, uint32_t& ulOutputSampleRate,
                  bool bLost, const tagTndAEFecRecoveStruct* pFecRecords,
                  uint32_t ulFecRecordNum) override;
  int Reset() override { return 0; }
  int GetRedPayload(unsigned char*, uint32_t, uint32_t&) override { return TNDAE_CODEC_NOT_SUPPORTED; }
  int RestructRedPayload(const unsigned char*, uint32_t, unsigned char*, uint32_t, uint32_t&,
                         uint32_t&) override {
    return TNDAE_CODEC_NOT_SUPPORTED;
  }

  int SetVadStatus(bool enabled, unsigned long level);
  int SetOutputSampleRate(unsigned long rate);
  int CheckSampleRateSupported(unsigned long rate);
  int SetG711CodecType(TNDAE_G711_TYPE type);

  // Block converters: false for a null pointer; nothing converted when the
  // output does not hold the whole block.
  static bool LinearToUlaw(const short* in, uint32_t inBytes, unsigned char* out, uint32_t outCapacity,
                           uint32_t& outLen);
  static bool LinearToAlaw(const short* in, uint32_t inBytes, unsigned char* out, uint32_t outCapacity,
                           uint32_t& outLen);
  static bool UlawToLinear(const unsigned char* in, uint32_t inBytes, short* out, uint32_t outCapacity,
                           uint32_t& outLen);
  static bool AlawToLinear(const unsigned char* in, uint32_t inBytes, short* out, uint32_t outCapacity,
                           uint32_t& outLen);

  TNDAE_G711_TYPE law() const { return m_type; }
  uint32_t EncodingSampleNum() const { return m_ulEncodingSampleNum; }

 private:
  // Detection on the block about to be encoded: 0 to go on, else the result
  // for EncodeFrame (with dstLen 0 and type 1 already set); skip is true when
  // the frame holds no voice.
  int DetectVoice(const short* samples, uint32_t count, uint32_t& dstLen,
                  TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType, bool& skip);
  bool Encode(const short* samples, uint32_t count, unsigned char* dst, uint32_t capacity, uint32_t& len);

  TNDAE_G711_TYPE m_type;
  ITandorClientVad* m_pVadInstance = nullptr;
  CtndResample* m_pEncodeResample = nullptr;
  CtndResample* m_pDecodeResample = nullptr;
  tagTndAEEncodePara m_encodePara{};
  bool m_bEncodeNeedResample = false;
  bool m_bEncodeVadEnabled = false;
  tagTndAEDecodePara m_decodePara{};
  bool m_bDecodeNeedResample = false;
  bool m_bIsEncodeInitialized = true;
  bool m_bIsDecodeInitialized = true;
  uint32_t m_ulEncodingSampleNum = 160;
  uint32_t m_ulDecodingSampleNum = 160;
  uint32_t m_ulEncodedLen = 160;
  short m_encodeWork[kMaxFrameSamples] = {};
  short m_decodeWork[kMaxFrameSamples] = {};
  // The caller's PCM, aligned: 30 ms at the highest caller rate (and the
  // largest count whose 8000 Hz share still fits a frame).
  short m_encodeInput[1446] = {};
  short m_decodeOutput[1440] = {};
};
