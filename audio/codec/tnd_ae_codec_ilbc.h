// The narrow-band speech codec behind the codec interface: both frame modes
// kept ready, the encoder's mode picked by the input length (20 or 30 ms),
// the decoder's by the payload length (38 or 50 bytes). The adapter frame of
// the 8000 Hz codecs: rate conversion both ways and optional detection.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/tnd_ae_codec.h"

class CtndResample;
class ITandorClientVad;

// The core's one-time set-up for the process (repeat calls do nothing).
void InitIlbcOnce();

class QVX_EXPORT CTndAeCodeciLBC : public ITndAeCodec {
 public:
  static constexpr uint32_t kCodecRate = 8000;
  static constexpr uint32_t kMinDecodeCapacity = 2880;  // 30 ms at 48000 Hz, bytes

  CTndAeCodeciLBC();
  ~CTndAeCodeciLBC() override;
  CTndAeCodeciLBC(const CTndAeCodeciLBC&) = delete;
  CTndAeCodeciLBC& operator=(const CTndAeCodeciLBC&) = delete;

  int InitializeEncode(tagTndAEEncodePara para) override;
  int InitializeDecode(tagTndAEDecodePara para) override;
  int SetParameter(tagTndAESetCodecPara para) override;
  int EncodeFrame(const unsigned char* pSrcData, uint32_t ulSrcLen, unsigned char* pDstData,
                  uint32_t ulDstBufferSize, uint32_t& ulDstLen,
                  TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) override;
  int DecodeFrame(const unsigned char* pEncodedData, uint32_t ulEncodedDataLen, unsigned char* pDstData,
                  uint32_t ulDstBufferLen, uint32_t& ulDecodedLen, uint32_t& ulOutputSampleRate, bool bLost,
                  const tagTndAEFecRecoveStruct* pFecRecords, uint32_t ulFecRecordNum) override;
  int Reset() override;
  int GetRedPayload(unsigned char*, uint32_t, uint32_t&) override { return TNDAE_CODEC_NOT_SUPPORTED; }
  int RestructRedPayload(const unsigned char*, uint32_t, unsigned char*, uint32_t, uint32_t&,
                         uint32_t&) override {
    return TNDAE_CODEC_NOT_SUPPORTED;
  }

  int SetVadStatus(bool enabled, unsigned long level);
  int SetOutputSampleRate(unsigned long rate);
  int CheckSampleRateSupported(unsigned long rate);

  uint32_t LastDecodeSampleNum() const { return m_ulLastDecodeSampleNum; }

 private:
  void InitCoreStates();
  bool PrepareScratch(uint32_t samples);

  ITandorClientVad* m_pVadInstance = nullptr;
  CtndResample* m_pEncodeResample = nullptr;
  CtndResample* m_pDecodeResample = nullptr;
  tagTndAEEncodePara m_encodePara{};
  bool m_bEncodeNeedResample = false;
  bool m_bEncodeVadEnabled = false;
  tagTndAEDecodePara m_decodePara{};
  bool m_bDecodeNeedResample = false;
  bool m_bIsEncodeInitialized = false;
  bool m_bIsDecodeInitialized = false;

  iLBC_Enc_Inst_t m_ilbcEncodeInstance20ms{};
  iLBC_Dec_Inst_t m_ilbcDecodeInstance20ms{};
  iLBC_Enc_Inst_t m_ilbcEncodeInstance30ms{};
  iLBC_Dec_Inst_t m_ilbcDecodeInstance30ms{};
  const uint32_t m_ulEncodingSampleNum20ms = 160;
  const uint32_t m_ulEncodedLen20ms = NO_OF_BYTES_20MS;
  const uint32_t m_ulEncodingSampleNum30ms = 240;
  const uint32_t m_ulEncodedLen30ms = NO_OF_BYTES_30MS;
  iLBC_Dec_Inst_t* m_pLastDecodeInstance = &m_ilbcDecodeInstance30ms;
  uint32_t m_ulLastDecodeSampleNum = 240;

  short m_encodeWork[BLOCKL_MAX] = {};
  float m_encodeBlock[BLOCKL_MAX] = {};
  float m_decodeBlock[BLOCKL_MAX] = {};
  std::vector<float> m_decodeScratch;  // decode-side conversion, grows only
  // The caller's PCM, aligned: 30 ms at the highest caller rate (and the
  // largest count whose 8000 Hz share still makes a frame).
  short m_encodeInput[1446] = {};
  short m_decodeOutput[1440] = {};
  uint64_t m_ulTotalEncodedBytes = 0;
  uint32_t m_ulEncodedFrames = 0;
};
