// The video plug-in's instance: owns the controller, the view and the
// H.264 decoder of "cadexdec.bundle". Frames of the RTP road (8193, 8194)
// pass the size and key-frame checks of their header extension, are
// decoded and queued (at most 36), and a 33 ms main-loop timer draws the
// queue; pictures of the engine road (8195, 8196) are drawn at once. The
// RTP session and the engine call in from their own threads: the decoder
// and the queue have their own locks, and the display buffer is swapped
// into the view on the main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "mediachannels/video/qvx_video_play_view.h"
#include "mediachannels/video/video_ctl.h"
#include "outside/cadex/svc_codec_api.h"
#include "platform/base/export.h"
#include "platform/base/run_loop.h"

namespace platform {
class Bundle;
}

// Grows a buffer without zeroing what it adds: a picture is written whole
// before it is read, and zeroing a new buffer would cost as much as
// writing it and push the decoder's working set out of the cache.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelBuffer = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

// One decoded picture, three bytes per pixel.
struct CBufferInfo {
  bool hidden = false;
  PixelBuffer pixels;  // the picture is its first length bytes
  size_t length = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  // A picture whose frame's record time is known: the play time straight
  // play draws it at.
  bool timed = false;
  uint32_t drawnAt = 0;
};

inline constexpr uint32_t kDisplayCapacity = 640 * 480 * 3 + 100;
inline constexpr uint32_t kDecodeCapacity = 640 * 480 * 4 + 100;
inline constexpr size_t kFrameQueueLimit = 36;
inline constexpr double kPlayBackInterval = 0.033;

class CMmVideoPlay : public IMMVideoCtlSink {
 public:
  CMmVideoPlay();
  ~CMmVideoPlay() override;
  CMmVideoPlay(const CMmVideoPlay&) = delete;
  CMmVideoPlay& operator=(const CMmVideoPlay&) = delete;

  // The view inside parent (none without one), the decoder, the timer on
  // the calling thread's run loop.
  int Create(platform::ui::View* parent);
  int InitInterface(IQVXCCPSECtl* host, IQVXCCPSESink** sink, IQVXPlayCCCtl** control);
  void CleanUp();

  void ShowIncomingFrame(CRTPPacket& packet) override;
  // The first two bytes of a frame's RTP header extension (profile 0): the
  // size in 16-pixel units, the hidden mark, the SPS bit and the key bit
  // (type 8194's IDR).
  struct FrameExtension {
    uint32_t width = 0, height = 0;
    bool hidden = false, sps = false, key = false;
  };
  static FrameExtension GetExtensionData(const CRTPPacket& packet);
  // The same for a frame that concealment rebuilt; nothing calls it.
  static FrameExtension GetExtensionDataOfPLC(const CRTPPacket& packet) { return GetExtensionData(packet); }
  // Whether a frame size differs from the one the extension gave last.
  bool IsAlterSize(uint32_t width, uint32_t height) const {
    return width != m_dwExtWidth || height != m_dwExtHeight;
  }
  static bool IsLittleEndian() { return true; }
  void ShowBlankFrame() override;
  void WaitForKeyFrame(bool wait) override;
  void SetPlayReady(bool ready) override { m_bPlayReady = ready; }
  void SetPlayDataType(uint32_t type) override { m_dwDataType = type; }
  int RenderFrame(uint32_t sourceId, unsigned char* bytes, int length, video_frame_struct_* format) override;
  int RenderFrameDrawnAt(uint32_t sourceId, unsigned char* bytes, int length, video_frame_struct_* format,
                         uint32_t drawnAt) override;
  void SetPlayUserName(const unsigned char* bytes, int length) override;
  // Also hands the view the index's camera owners as they come.
  void SetPlayTime(uint32_t ms) override;

  int AddFrameData(const unsigned char* bytes, int length, int width, int height);
  void VideoPlayBack();
  // The playback timer is running (tests).
  bool IsPlaybackTimerActive() const { return m_timer.IsActive(); }

  // Tests: decode with this decoder (borrowed) instead of the bundle's.
  void SetDecoderForTesting(ICadexDecoder* decoder);

  CVideoCtl* Controller() const { return m_pController.get(); }
  CQVXVideoPlayView* View() const { return m_pView.get(); }
  bool HasDecoder() const { return m_pDecoder != nullptr; }
  bool WaitingForKeyFrame() const { return m_bWaitForKeyFrame.load(); }
  size_t QueuedFrames();
  uint32_t DisplayWidth() const { return m_dwDisplayWidth; }
  uint32_t DisplayHeight() const { return m_dwDisplayHeight; }
  const PixelBuffer& DisplayBuffer() const { return m_display; }
  const char* UserName() const { return m_userName; }

 private:
  void AdjustDataBufferLength();
  // Main thread: the picture's buffer becomes the display buffer (its old
  // one goes back to the picture) and is handed to the view.
  void Show(CBufferInfo& picture);
  int Render(unsigned char* bytes, int length, video_frame_struct_* format, bool timed, uint32_t drawnAt);
  // A drawn picture's buffer to reuse, or a new one.
  std::unique_ptr<CBufferInfo> TakeSpare();
  // A picture done with, its buffer kept for a next one (a few at most).
  void KeepSpare(std::unique_ptr<CBufferInfo> picture);
  // Queues a filled picture and arms the playback timer.
  void Queue(std::unique_ptr<CBufferInfo> picture);
  void LoadDecoder();
  void ReleaseDecoder();

  std::unique_ptr<CVideoCtl> m_pController;
  std::unique_ptr<CQVXVideoPlayView> m_pView;
  std::atomic<bool> m_bWaitForKeyFrame{true};
  std::atomic<bool> m_bGotSPS{false};
  std::atomic<bool> m_bGotIDR{false};
  std::atomic<bool> m_bPlayReady{false};
  std::atomic<uint32_t> m_dwDataType{kVideoTypeBeforeT27};
  bool m_bHidden = false;
  PixelBuffer m_display;
  uint32_t m_dwDisplaySize = 0, m_dwDisplayWidth = 0, m_dwDisplayHeight = 0;
  uint32_t m_dwExtWidth = 0, m_dwExtHeight = 0;
  std::mutex m_queueLock;
  std::deque<std::unique_ptr<CBufferInfo>> m_queue;
  // Pictures already drawn, kept for their pixel buffers.
  std::vector<std::unique_ptr<CBufferInfo>> m_spare;
  std::mutex m_decoderLock;
  platform::Bundle* m_pDecoderBundle = nullptr;
  ICadexDecoder* m_pDecoder = nullptr;
  bool m_bDecoderBorrowed = false;
  // Runs only while pictures wait: armed on the main loop when one is
  // queued, cancelled by a tick that finds the queue empty.
  platform::ScopedTimer m_timer;
  std::atomic<bool> m_playbackArmed{false};
  platform::RunLoop* m_pLoop = nullptr;
  // Engine pictures wait here for the main thread.
  std::mutex m_renderLock;
  std::unique_ptr<CBufferInfo> m_pendingRender;
  std::shared_ptr<CMmVideoPlay*> m_alive;
  char m_userName[256] = {};
  size_t m_camerasShown = 0;  // users of the index handed to the view
};

// The process's instance (null when none) and the decoder bundle's two
// functions, bound when the instance is created.
extern "C" {
QVX_EXPORT extern CMmVideoPlay* g_MmVideoPlay;
QVX_EXPORT extern PFN_CreateSVCDecoder CreateVideoDecoderH264;
QVX_EXPORT extern PFN_DestroySVCDecoder DestroyVideoDecoderH264;
}
