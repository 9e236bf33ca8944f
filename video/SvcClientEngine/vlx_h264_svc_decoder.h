// The H.264 SVC decoder wrapper: feeds each access unit to a decoder object
// of the decoder bundle, converts the decoded I420 planes into the render
// layout in a pooled sample through the video-processing bundle, hands the
// sample to its sink, and turns the decoder's loss and long-term-reference
// reports into feedback for the sender.
//
// Both bundles come from the process-wide decode modules (InitDecodeModule).
// Every operation but SetP2Pmode runs under one recursive lock, and the
// sink is called with it held. RGB and YUY2 rows are padded to a multiple
// of 4 bytes; they equal 3w (2w) for every width divisible by 4.
#pragma once

#include <cstdint>
#include <memory>

#include "video/SvcClientEngine/vlx_codec_util.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mutex.h"

class ICadexDecoder;
class ICadexVp;

typedef int VlxVideoCodecType;

class IVlxDecoder {
 public:
  virtual ~IVlxDecoder() = default;
  virtual int32_t Init(VlxVideoType type, VlxVideoCodecType codecType) = 0;
  virtual int32_t Unint() = 0;
  virtual int32_t SetOption(int id, void* value) = 0;
  virtual int32_t GetOption(int id, void* value) = 0;
  virtual int32_t DecodeFrame(unsigned long timeStamp, unsigned char* data, int len) = 0;
  virtual int32_t SetP2Pmode(bool enable) = 0;
};

// Implemented by the listen channel. The messages point at 16 (request) or
// 12 (marking) bytes, valid during the call.
class IVlxVideoDecoderSink {
 public:
  virtual int32_t OnDecoded(int colourCode, unsigned long timeStamp, int width, int height, void* sample) = 0;
  virtual int32_t DecideDecodeMode() = 0;
  virtual int32_t OnKeyFrameLost() = 0;
  virtual int32_t OnLTRrecoveryRequest(void* message) = 0;
  virtual int32_t OnLTRMarking(void* message) = 0;

 protected:
  ~IVlxVideoDecoderSink() = default;
};

class CVlxH264SvcDecoder : public IVlxDecoder {
 public:
  // The sink is borrowed; the allocator gets a reference until destruction.
  CVlxH264SvcDecoder(IVlxVideoDecoderSink* sink, IVlxVideoSampleAllocator* allocator);
  ~CVlxH264SvcDecoder() override;
  CVlxH264SvcDecoder(const CVlxH264SvcDecoder&) = delete;
  CVlxH264SvcDecoder& operator=(const CVlxH264SvcDecoder&) = delete;

  // Codec types 0, 1 and 3; a layout without a codec colour code (VlxYV12)
  // is refused with VLX_E_NOTIMPL. 0 at once when initialised already.
  int32_t Init(VlxVideoType type, VlxVideoCodecType codecType) override;
  // The decoder object's uninitialise result (0 without one).
  int32_t Unint() override;
  int32_t SetOption(int id, void* value) override;
  int32_t GetOption(int id, void* value) override;
  int32_t DecodeFrame(unsigned long timeStamp, unsigned char* data, int len) override;
  int32_t SetP2Pmode(bool enable) override;

  bool IsInitialized() const { return m_bInit; }

 private:
  // 0 nothing, 1 recoverable by a long-term reference, 2 key frame lost.
  int IsKeyFrameLost(int32_t result);
  void LTRRecoveryRequest(int32_t result);
  void LTRMarkFeedback(int32_t result);
  int32_t ReadOption(int id, int32_t fallback);

  ICadexDecoder* m_pDecoder = nullptr;
  IVlxVideoDecoderSink* m_pSink;
  CVlxMutex m_mutex;
  bool m_bInit = false;
  int m_iColorSpace = 23;
  VlxVideoCodecType m_CodecType = 1;
  bool m_bP2P = false;
  std::unique_ptr<CVlxFBMsgLTRMark> m_pLTRMark;
  std::unique_ptr<CVlxFBMsgLTRRequest> m_pLTRRequest;
  const void* m_spfuncCreate = nullptr;
  const void* m_spfuncDestroy = nullptr;
  const void* m_spCreateVpInterface = nullptr;
  const void* m_spDestroyVpInterface = nullptr;
  ICadexVp* m_pCadexVP = nullptr;
  IVlxVideoSampleAllocator* m_pAlloc;
};
