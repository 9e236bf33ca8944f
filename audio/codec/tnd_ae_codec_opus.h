// Opus over libopus: the library codes at the caller's rate, the VAD switch
// drives its discontinuous transmission, and a lost frame is rebuilt from
// the next packet's in-band FEC when the caller has it, else concealed.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/codec/tnd_ae_codec.h"

// Adapts libopus to the codec interface with two separate halves, an encoder and a decoder, each
// with its own library handle, initialised flag, parameter set and PCM buffer. The handles start
// null and the buffers empty, so InitializeEncode or InitializeDecode has to come before frames in
// that direction. The library types are merely declared here, which spares includers the libopus
// header.
struct OpusEncoder;
struct OpusDecoder;

class QVX_EXPORT CTndAeCodecOpus : public ITndAeCodec {
 public:
  CTndAeCodecOpus();
  ~CTndAeCodecOpus() override;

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
  // Reports success without touching either library state, so codec history carries over a Reset.
  int Reset() override { return 0; }
  // Refuses without writing the output length, so a caller must check the result before reading
  // it.
  int GetRedPayload(unsigned char*, uint32_t, uint32_t&) override { return TNDAE_CODEC_NOT_SUPPORTED; }
  int RestructRedPayload(const unsigned char*, uint32_t, unsigned char*, uint32_t, uint32_t&,
                         uint32_t&) override {
    return TNDAE_CODEC_NOT_SUPPORTED;
  }

  int CheckSampleRateSupported(unsigned long rate);
  int CheckEncodeModeAndBandwidth(unsigned long mode, unsigned long bandwidth);
  int SetEncodeMaxInternalSampleRate(unsigned long rate);
  int SetVadStatus(bool enabled, unsigned long level);
  int SetEncodeTargetBitrate(unsigned long bps);
  int SetEncodeComplex(unsigned long complexity);
  int SetEncodeInbandFEC(bool enabled, unsigned long lossRate);
  int SetEncodeLostRate(unsigned long rate);
  int SetOutputSampleRate(unsigned long rate);

  // What the adapter holds, for diagnostics and tests.
  const tagTndAEEncodePara& EncodePara() const { return m_encodePara; }
  // Null until an encoder exists. The adapter keeps ownership, so callers must not destroy the
  // handle.
  OpusEncoder* LibraryEncoder() const { return m_pOpusEncoder; }
  OpusDecoder* LibraryDecoder() const { return m_pOpusDecoder; }
  uint32_t MinOutputCapacity() const { return m_ulEncodeMinOutputBytes; }
  uint32_t MaxDecodeSamples() const { return m_ulMaxDecodeSamples; }

 private:
  void ApplyEncoderControls();
  void DestroyEncoder();
  void DestroyDecoder();

  OpusEncoder* m_pOpusEncoder = nullptr;
  bool m_bEncodeInitialized = false;
  uint32_t m_ulEncodeMinOutputBytes = 5120;
  uint32_t m_ulEncodeMinInputPackets = 960;
  OpusDecoder* m_pOpusDecoder = nullptr;
  bool m_bDecodeInitialized = false;
  uint32_t m_ulMaxDecodeSamples = 9600;
  static constexpr uint32_t kEmptyDecodeBytes = 960;
  // Value-initialised, so EncodePara() can be read before InitializeEncode has run.
  tagTndAEEncodePara m_encodePara{};
  tagTndAEDecodePara m_decodePara{};
  // Unsigned 32-bit counters: past 4294967295 they wrap to zero.
  uint32_t m_ulTotalEncodedBytes = 0;
  uint32_t m_ulEncodedFrames = 0;
  // Aligned copies of the caller's PCM, sized by the initialise calls.
  std::vector<int16_t> m_encodeInput;
  // DecodeFrame's destination is an unsigned char*, which may sit at an odd address; libopus
  // writes 16-bit samples and needs an aligned buffer.
  std::vector<int16_t> m_decodeOutput;
};
