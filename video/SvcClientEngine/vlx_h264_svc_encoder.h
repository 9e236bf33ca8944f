// The H.264 SVC encoder wrapper: turns captured pictures into coded layers
// through the encoder bundle "cadexenc.bundle", loaded once per process from
// the engine library's folder. It translates the encode controller's mode
// set into the codec's parameter record, measures the incoming frame rate,
// thins pictures to the encode rate and hands every coded layer to its sink.
//
// Every call into the codec object runs under the wrapper's lock, and the
// layers are handed to the sink with it held (they live in the codec's
// memory until its next call). Callers serialise parameter changes with
// encoding. The bundle and its entry points are shared by all wrappers under
// one process-wide lock and freed with the last initialised wrapper.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "outside/cadex/svc_codec_api.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/SvcClientEngine/vlx_frame_rate_monitor.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_unknown.h"

// Implemented by the video source channel.
class IVlxEncoderSink {
 public:
  // pictureLayer: the layer carries picture data, so its last NAL unit ends
  // the frame.
  virtual int32_t OnFrameEncoded(unsigned long timeStamp, unsigned char* bits, int* nalLengths, int nalCount,
                                 bool pictureLayer) = 0;
  virtual int32_t OnEncodeParamChanged(SVCEncodingParam* param) = 0;
  virtual int32_t OnInputFrameRateChanged(float fps) = 0;
  virtual int32_t OnFramePacked(unsigned long value) = 0;  // never called by the encoder

 protected:
  ~IVlxEncoderSink() = default;
};

class IVlxEncoder : public IYwUnknown {
 public:
  virtual int32_t Init(tagVlxEncodeParam* param, IVlxEncoderSink* sink) = 0;
  virtual int32_t EncodeFrame(video_frame_struct_& format, unsigned char* data, int len) = 0;
  // out: all layers back to back, owned by the wrapper until its next call.
  virtual int32_t GetPauseFrame(video_frame_struct_& format, unsigned char* data, int len, unsigned char** out,
                                unsigned int& outLen) = 0;
  virtual int32_t EncodeKeyFrame() = 0;
  virtual int32_t SetEncodeParam(tagVlxEncodeParam* param) = 0;
  virtual int32_t SetVideoFormat(video_frame_struct_* format) = 0;
  virtual int32_t SetEncodeSink(IVlxEncoderSink* sink) = 0;
  virtual int32_t SetP2Pmode(bool p2p) = 0;
  virtual bool GetP2Pmode() = 0;
  virtual int32_t SetLTRRecoverRequest(void* request) = 0;
  virtual int32_t SetLTRMarkingFeedback(void* feedback) = 0;
  virtual int32_t SetSpecialType(long type) = 0;
  virtual int32_t GetCodecType() = 0;
  virtual int32_t SetBandwidth(int bandwidth) = 0;
  virtual int32_t EnableCrop(bool crop) = 0;
  virtual int32_t SetInitCaptureFrameRate(float fps) = 0;
  virtual ~IVlxEncoder() = default;
};

// Results of Init beside the engine's codes.
constexpr int32_t VLX_E_ENCODER_BUNDLE = 10010;       // the bundle cannot be loaded
constexpr int32_t VLX_E_ENCODER_ENTRY_POINT = 10011;  // an entry point is missing

class CVlxH264SvcEncoder : public IVlxEncoder, public CYwUnknown {
 public:
  CVlxH264SvcEncoder();
  ~CVlxH264SvcEncoder() override;
  CVlxH264SvcEncoder(const CVlxH264SvcEncoder&) = delete;
  CVlxH264SvcEncoder& operator=(const CVlxH264SvcEncoder&) = delete;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override { return CYwUnknown::QueryInterface(iid, out); }

  int32_t Init(tagVlxEncodeParam* param, IVlxEncoderSink* sink) override;
  int32_t EncodeFrame(video_frame_struct_& format, unsigned char* data, int len) override;
  int32_t GetPauseFrame(video_frame_struct_& format, unsigned char* data, int len, unsigned char** out,
                        unsigned int& outLen) override;
  int32_t EncodeKeyFrame() override;
  int32_t SetEncodeParam(tagVlxEncodeParam* param) override;
  int32_t SetVideoFormat(video_frame_struct_* format) override;
  int32_t SetEncodeSink(IVlxEncoderSink* sink) override;
  int32_t SetP2Pmode(bool p2p) override;
  bool GetP2Pmode() override { return m_bP2PMode; }
  int32_t SetLTRRecoverRequest(void* request) override;
  int32_t SetLTRMarkingFeedback(void* feedback) override;
  int32_t SetSpecialType(long type) override;
  int32_t GetCodecType() override { return 1; }
  int32_t SetBandwidth(int) override { return VLX_S_OK; }
  int32_t EnableCrop(bool crop) override;
  int32_t SetInitCaptureFrameRate(float fps) override;

  void UnInit();
  void SetOption(int32_t option, void* value);

  // Read-only views for tests.
  const SVCEncodingParam* EncodingParam() const { return m_pSvcEncodingParam.get(); }
  bool IsInitialized() const { return m_bInitialized; }
  float CaptureFrameRate() const { return m_fCaptureFps; }

  // The codec colour code of a pixel type, or 0 when the codec takes none.
  static int32_t EncoderColorCode(int videoType);
  // Bytes of one picture of that type and size (one per pixel for layouts
  // the engine does not name).
  static uint64_t PictureBytes(int videoType, uint32_t width, uint32_t height);

 private:
  int32_t xUpdateEncodeParam();
  void xRestartBitRateWindow();
  int32_t xCheckCodedLayers(const FrameBSInfo& info) const;

  ICadexEncoder* m_pEncoder = nullptr;
  bool m_bEncoderInitialized = false;  // its initialise operation succeeded
  std::unique_ptr<CFrameRateMonitor> m_pCaptureFpsMonitor;
  CFrameRateFilter m_FrameRateFilter;
  std::unique_ptr<CFrameRateMonitor> m_pEncodeInputFpsMonitor;
  IVlxEncoderSink* m_pSink = nullptr;
  CVlxMutex m_mutex;
  std::unique_ptr<unsigned char[]> m_pPauseFrame;
  uint32_t m_dwPauseFrameCapacity = 0;
  bool m_bInitialized = false;
  bool m_bRebuildDue = false;  // the capture format changed without a rebuild
  std::atomic<bool> m_bForceNextFrame{false};
  int m_eVideoType = 0;
  int m_nWidth = 120;
  int m_nHeight = 90;
  float m_fCaptureFps = 1.0f;
  std::unique_ptr<SVCEncodingParam> m_pSvcEncodingParam;
  std::unique_ptr<tagSvcEncodeParam> m_pModeSet;
  long m_lSpecialType = 0;
  uint32_t m_dwBitRateWindowStart = 0;
  int m_nBitRateWindowBytes = 0;
  std::unique_ptr<FrameBSInfo> m_pFrameInfo;
  std::unique_ptr<FrameBSInfo> m_pPauseInfo;
  int m_nNalLengths[128] = {};  // one layer's lengths, aligned for the sink
  bool m_bCrop = true;
  bool m_bP2PMode = false;
};
