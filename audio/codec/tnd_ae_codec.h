// The codec interface of tndaudiocodec: one object per engine channel and
// direction, 16-bit signed mono PCM in machine byte order on the linear
// side, every length in bytes. An object is used by one thread at a time.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

// Result codes shared by every codec.
inline constexpr int TNDAE_CODEC_OK = 0;
inline constexpr int TNDAE_CODEC_REFUSED = static_cast<int>(0x80000000u);
inline constexpr int TNDAE_CODEC_BAD_BUFFERS = static_cast<int>(0x80000003u);
inline constexpr int TNDAE_CODEC_ENCODE_NOT_INITIALIZED = static_cast<int>(0x81000001u);
inline constexpr int TNDAE_CODEC_ENCODE_RESAMPLER_MISSING = static_cast<int>(0x81000002u);
inline constexpr int TNDAE_CODEC_ENCODE_RESAMPLE_COUNT = static_cast<int>(0x81000003u);
inline constexpr int TNDAE_CODEC_SAMPLE_CONVERSION = static_cast<int>(0x81000004u);
inline constexpr int TNDAE_CODEC_VAD_MISSING = static_cast<int>(0x81000005u);
inline constexpr int TNDAE_CODEC_ILBC_FRAME_INTERVAL = static_cast<int>(0x810000cau);
inline constexpr int TNDAE_CODEC_ILBC_DECODE_FORMAT = static_cast<int>(0x810000fcu);
inline constexpr int TNDAE_CODEC_OPUS_ENCODER_NOT_CREATED = static_cast<int>(0x81000066u);
inline constexpr int TNDAE_CODEC_OPUS_INPUT_RATE = static_cast<int>(0x81000067u);
inline constexpr int TNDAE_CODEC_OPUS_INPUT_FORMAT = static_cast<int>(0x81000068u);
inline constexpr int TNDAE_CODEC_OPUS_MODE = static_cast<int>(0x8100006au);
inline constexpr int TNDAE_CODEC_OPUS_DECODER_NOT_CREATED = static_cast<int>(0x8100012cu);
inline constexpr int TNDAE_CODEC_OPUS_OUTPUT_FORMAT = static_cast<int>(0x8100012du);
inline constexpr int TNDAE_CODEC_OPUS_OUTPUT_RATE = static_cast<int>(0x8100012eu);
inline constexpr int TNDAE_CODEC_DECODE_NOT_INITIALIZED = static_cast<int>(0x82000001u);
inline constexpr int TNDAE_CODEC_DECODE_RESAMPLER_MISSING = static_cast<int>(0x82000002u);
inline constexpr int TNDAE_CODEC_DECODE_RESAMPLE_FAILED = static_cast<int>(0x82000004u);
inline constexpr int TNDAE_CODEC_NOT_SUPPORTED = -1;

enum TNDAE_AUDIO_CODEC_ENCODED_TYPE : int32_t {
  TNDAE_AUDIO_CODEC_ENCODED_NORMAL = 0,
  TNDAE_AUDIO_CODEC_ENCODED_NONE = 1,  // silence, DTX or a failure: no frame
};

enum TNDAE_AUDIO_CODEC_OPUS_CODEC_MODE : uint32_t {
  TNDAE_OPUS_MODE_AUTO = 2000,
  TNDAE_OPUS_MODE_VOICE = 2001,
  TNDAE_OPUS_MODE_MUSIC = 2002,
};

enum TNDAE_AUDIO_CODEC_OPUS_BANDWIDTH_MODE : uint32_t {
  TNDAE_OPUS_BANDWIDTH_AUTO = 1100,
  TNDAE_OPUS_BANDWIDTH_NARROW = 1101,
  TNDAE_OPUS_BANDWIDTH_MEDIUM = 1102,
  TNDAE_OPUS_BANDWIDTH_WIDE = 1103,
  TNDAE_OPUS_BANDWIDTH_SUPERWIDE = 1104,
  TNDAE_OPUS_BANDWIDTH_FULL = 1105,
};

// Fourteen 32-bit fields, in this order.
struct tagTndAEEncodePara {
  uint32_t ulInputChannelNumber;
  uint32_t ulInputBitsPerSample;
  uint32_t ulInputSampleRate;
  uint32_t ulmaxInternalSampleRate;
  uint32_t ulEncodeBitrate;
  uint32_t ulEncodeComplex;
  uint32_t ulEncodeFrameInterval;  // ms
  uint32_t ulMaxLostRate;          // percent
  uint32_t bVadEnabled;
  uint32_t ulVadLevel;
  uint32_t bFECEnabled;
  uint32_t opusMode;           // TNDAE_AUDIO_CODEC_OPUS_CODEC_MODE
  uint32_t opusBandwidthMode;  // TNDAE_AUDIO_CODEC_OPUS_BANDWIDTH_MODE
  int32_t nOpusUseVBR;
};

struct tagTndAEDecodePara {
  uint32_t ulOutputChannelNumber;
  uint32_t ulOutputBitsPerSample;
  uint32_t ulOutputSampleRate;
};

// Parameter kinds of SetParameter.
enum : uint32_t {
  TNDAE_PARA_MAX_INTERNAL_SAMPLE_RATE = 0,
  TNDAE_PARA_VAD = 1,
  TNDAE_PARA_BITRATE = 2,
  TNDAE_PARA_COMPLEXITY = 3,
  TNDAE_PARA_INBAND_FEC = 4,
  TNDAE_PARA_PACKET_LOSS = 5,
  TNDAE_PARA_OUTPUT_SAMPLE_RATE = 100,
};

struct tagTndAESetCodecPara {
  uint32_t paraType;
  uint32_t value;  // flag kinds: the low byte is the bool
  uint32_t value2;
};

// A later packet that may carry recovery data for a lost one. The caller
// owns the record and its bytes; a codec reads them during the call only.
struct tagTndAEFecRecoveStruct {
  uint16_t seq;
  int32_t bHasRtpHeader;  // the data still begins with a 12-byte RTP header
  uint32_t ulDataLen;
  const unsigned char* pData;
};

class QVX_EXPORT ITndAeCodec {
 public:
  virtual int InitializeEncode(tagTndAEEncodePara para) = 0;
  virtual int InitializeDecode(tagTndAEDecodePara para) = 0;
  virtual int SetParameter(tagTndAESetCodecPara para) = 0;
  virtual int EncodeFrame(const unsigned char* pSrcData, uint32_t ulSrcLen, unsigned char* pDstData,
                          uint32_t ulDstBufferSize, uint32_t& ulDstLen,
                          TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) = 0;
  virtual int DecodeFrame(const unsigned char* pEncodedData, uint32_t ulEncodedDataLen,
                          unsigned char* pDstData, uint32_t ulDstBufferLen, uint32_t& ulDecodedLen,
                          uint32_t& ulOutputSampleRate, bool bLost,
                          const tagTndAEFecRecoveStruct* pFecRecords, uint32_t ulFecRecordNum) = 0;
  virtual int Reset() = 0;
  virtual int GetRedPayload(unsigned char* pDstData, uint32_t ulDstBufferSize, uint32_t& ulDstLen) = 0;
  virtual int RestructRedPayload(const unsigned char* pRedData, uint32_t ulRedLen,
                                 unsigned char* pDstData, uint32_t ulDstBufferLen,
                                 uint32_t& ulDecodedLen, uint32_t& ulOutputSampleRate) = 0;
  virtual ~ITndAeCodec() = default;
};
