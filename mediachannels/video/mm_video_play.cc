/*
 * Brings pictures from two roads to one view. RTP frames wait for a key frame, are decoded on the
 * calling thread and queued, and a run-loop timer drains the queue; engine pictures are turned
 * top-down and passed through a single slot that holds the newest. Both roads borrow buffers from
 * a shared list of spares and end in Show, which swaps the pixels into the display buffer. Tasks
 * posted to the loop hold a weak reference, so one that runs after destruction does nothing.
 * Create comes before the first picture, since it sets the loop and loads the decoder.
 */
#include "mediachannels/video/mm_video_play.h"

#include <algorithm>
#include <cstring>

#include "mediachannels/video/video_bundle_util.h"
#include "mediachannels/video/video_trace.h"
#include "platform/base/bundle.h"
#include "rtp/rtplib/rtp_packet.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

extern "C" {
CMmVideoPlay* g_MmVideoPlay = nullptr;
// Both pointers lead into the decoder bundle: LoadDecoder fills them and ReleaseDecoder clears
// them when it frees the bundle.
PFN_CreateSVCDecoder CreateVideoDecoderH264 = nullptr;
PFN_DestroySVCDecoder DestroyVideoDecoderH264 = nullptr;
}

namespace {

constexpr int kRgbFormatCode = 7;
// Emptied pictures kept for the next decodes: enough for what a tick
// finds after the drawing thread was held up a little, so the receive
// side rarely makes (and clears) a new buffer. With four, one picture in
// five of a stream decoded as fast as it comes got a new one.
constexpr size_t kSparePictures = 8;
constexpr int32_t kDecoderOutputFormat = 5;  // three bytes per pixel

}  // namespace

// m_alive points at this object without owning it. The object holds the lasting strong reference
// and posted tasks hold weak ones, so resetting it disarms them.
CMmVideoPlay::CMmVideoPlay()
    : m_display(kDisplayCapacity, 0), m_alive(std::make_shared<CMmVideoPlay*>(this)) {}

CMmVideoPlay::~CMmVideoPlay() {
  // The timer goes first because its callback holds a bare pointer, then m_alive, so that tasks
  // still waiting on the loop find nothing. The controller, which calls into this object, goes
  // while the queue and the decoder still exist.
  m_timer = platform::ScopedTimer();
  m_alive.reset();
  m_pController.reset();
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_queue.clear();
    m_spare.clear();
  }
  ReleaseDecoder();
  VV_INFO("CMmVideoPlay::~CMmVideoPlay");
}

int CMmVideoPlay::Create(platform::ui::View* parent) {
  // Without a parent there is no view: RTP frames are still decoded and queued, but VideoPlayBack
  // recycles them undrawn and Render returns early.
  if (parent != nullptr) {
    const PPx::CGRect frame(0, 0, parent->bounds().width(), parent->bounds().height());
    m_pView = std::make_unique<CQVXVideoPlayView>();
    m_pView->Initialize(parent, frame, true, true, 0);
    m_pView->FinishInit();
  }
  LoadDecoder();
  // The first call fixes the loop; a later Create on another thread does not move the timer or the
  // posted tasks.
  if (m_pLoop == nullptr) m_pLoop = &platform::RunLoop::Current();
  return 0;
}

void CMmVideoPlay::LoadDecoder() {
  std::lock_guard<std::mutex> lock(m_decoderLock);
  // The bundle, not the decoder, marks loading as done: a second call returns here even if the
  // first found no create function.
  if (m_pDecoderBundle != nullptr) return;
  m_pDecoderBundle = LoadBundle("cadexdec.bundle");
  if (m_pDecoderBundle == nullptr) return;
  CreateVideoDecoderH264 = reinterpret_cast<PFN_CreateSVCDecoder>(GetProcessAddress(m_pDecoderBundle, "CreateSVCDecoder"));
  DestroyVideoDecoderH264 =
      reinterpret_cast<PFN_DestroySVCDecoder>(GetProcessAddress(m_pDecoderBundle, "DestroySVCDecoder"));
  if (CreateVideoDecoderH264 == nullptr) return;
  void* decoder = nullptr;
  CreateVideoDecoderH264(&decoder);
  m_pDecoder = static_cast<ICadexDecoder*>(decoder);
  if (m_pDecoder == nullptr) return;
  SvcDecodeParam param{};
  param.iOutputColorFormat = kDecoderOutputFormat;
  param.uiMarker = 0xFF;
  param.uiOne = 1;
  m_pDecoder->Initialize(&param, 0);
}

void CMmVideoPlay::SetDecoderForTesting(ICadexDecoder* decoder) {
  // Must come before the lock below: ReleaseDecoder takes the same mutex, which is not recursive.
  ReleaseDecoder();
  std::lock_guard<std::mutex> lock(m_decoderLock);
  m_pDecoder = decoder;
  m_bDecoderBorrowed = true;
}

void CMmVideoPlay::ReleaseDecoder() {
  std::lock_guard<std::mutex> lock(m_decoderLock);
  // A borrowed decoder is just forgotten. Nulling the pointer makes the next block skip
  // Uninitialize and destruction, which are left to its owner.
  if (m_bDecoderBorrowed) {
    m_pDecoder = nullptr;
    m_bDecoderBorrowed = false;
  }
  if (m_pDecoder != nullptr) {
    m_pDecoder->Uninitialize();
    if (DestroyVideoDecoderH264 != nullptr) DestroyVideoDecoderH264(m_pDecoder);
    m_pDecoder = nullptr;
  }
  // Freed after the decoder, whose code and destroy function live in the bundle.
  if (m_pDecoderBundle != nullptr) {
    FreeBundle(m_pDecoderBundle);
    m_pDecoderBundle = nullptr;
    CreateVideoDecoderH264 = nullptr;
    DestroyVideoDecoderH264 = nullptr;
  }
}

int CMmVideoPlay::InitInterface(IQVXCCPSECtl* host, IQVXCCPSESink** sink, IQVXPlayCCCtl** control) {
  // Both out-pointers refer to this one controller and stay owned here; another InitInterface or
  // the destructor ends their life.
  m_pController = std::make_unique<CVideoCtl>(this);
  if (sink != nullptr) *sink = m_pController.get();
  if (control != nullptr) *control = m_pController.get();
  m_pController->Initialize(host);
  return 0;
}

void CMmVideoPlay::CleanUp() {
  // The controller stays, so the pointers given out by InitInterface remain valid; RTP frames that
  // come later find no decoder and are dropped.
  ReleaseDecoder();
  m_pView.reset();
}

// ---------------------------------------------------------------- RTP road

CMmVideoPlay::FrameExtension CMmVideoPlay::GetExtensionData(const CRTPPacket& packet) {
  unsigned char ext[4] = {};
  int extLength = 4;
  // A packet without the extension reads as size 0 x 0 with no marks set.
  if (packet.get_extension(0, ext, &extLength) == 0) extLength = 0;
  const uint8_t e0 = extLength > 0 ? ext[0] : 0, e1 = extLength > 1 ? ext[1] : 0;
  FrameExtension out;
  // The low six bits hold the size. Bytes 0x94 0x4F give 20 * 16 = 320 by 15 * 16 = 240, with the
  // SPS bit from the first and the key bit from the second.
  out.width = (e0 & 0x3Fu) * 16;
  out.height = (e1 & 0x3Fu) * 16;
  out.hidden = (e0 & 0x40) != 0;
  out.sps = (e0 & 0x80) != 0;
  out.key = (e1 & 0x40) != 0;
  return out;
}

void CMmVideoPlay::ShowIncomingFrame(CRTPPacket& packet) {
  const FrameExtension extension = GetExtensionData(packet);
  const uint32_t width = extension.width, height = extension.height;
  const bool hidden = extension.hidden;
  const uint32_t type = m_dwDataType;
  const bool sps = extension.sps, idr = extension.key;
  const bool sizeChanged = IsAlterSize(width, height);
  // The stored size changes only after a decode succeeds, so frames of a new size restart the wait
  // until one of them decodes.
  if (sizeChanged) {
    m_bWaitForKeyFrame = true;
    m_bGotSPS = false;
    m_bGotIDR = false;
  }
  if (m_bWaitForKeyFrame) {
    // This type needs both SPS and IDR, in one frame or in two passed in succession. After an SPS
    // frame, one without IDR starts the wait over, and counts as the new start if it has SPS
    // itself.
    if (type == kVideoTypeT27) {
      if (m_bGotSPS && !idr) {
        VV_WARN("CMmVideoPlay::ShowIncomingFrame Wait IDR frame failed"
                << ", bSPSFrame = " << sps << ", bIDRFrame = " << 0 << ", bGotSPSParket = " << m_bGotSPS
                << ", bGotIDRFrame = " << m_bGotIDR);
        m_bGotSPS = false;
        m_bGotIDR = false;
      }
      if (!m_bGotSPS) {
        if (!sps) {
          VV_INFO("CMmVideoPlay::ShowIncomingFrame Waiting for SPS frame"
                  << ", bSPSFrame = " << sps << ", bIDRFrame = " << idr << ", bGotSPSParket = " << m_bGotSPS
                  << ", bGotIDRFrame = " << m_bGotIDR);
          return;
        }
        m_bGotSPS = true;
      }
      if (!m_bGotIDR && idr) m_bGotIDR = true;
      // A frame with SPS alone leaves the wait on but still goes to the decoder, which needs the
      // parameter set before the key picture.
      if (m_bGotSPS && m_bGotIDR) {
        m_bWaitForKeyFrame = false;
        m_bGotSPS = false;
        m_bGotIDR = false;
      }
    } else {
      if (!idr) {
        VV_INFO("CMmVideoPlay::ShowIncomingFrame Waiting for key frame.");
        return;
      }
      m_bWaitForKeyFrame = false;
    }
  }
  // Set after the checks above, so a frame dropped while waiting does not change it; AddFrameData
  // reads it too.
  m_bHidden = hidden;
  // Held through the whole decode so that ReleaseDecoder cannot destroy the decoder in use. The
  // queue lock is taken inside this one, so code holding the queue lock must not ask for this one.
  std::lock_guard<std::mutex> lock(m_decoderLock);
  if (m_pDecoder == nullptr) return;
  // The picture is decoded straight into a queue buffer.
  std::unique_ptr<CBufferInfo> picture = TakeSpare();
  // A spare may be smaller than the 1,228,900 bytes promised to the decoder, for instance after a
  // swap with the display buffer.
  if (picture->pixels.size() < kDecodeCapacity) picture->pixels.resize(kDecodeCapacity);
  int32_t capacity = static_cast<int32_t>(kDecodeCapacity);
  int32_t outWidth = 0, outHeight = 0, unused = 0;
  const int32_t result = m_pDecoder->DecodeFrameToBuffer(packet.get_payload_ptr(), packet.get_payload_size(),
                                                         picture->pixels.data(), 0, &capacity, &outWidth,
                                                         &outHeight, &unused);
  // capacity goes in as the room available and is taken afterwards as the picture's length, so a
  // value outside 1 to kDecodeCapacity rejects the picture.
  const bool made = result == 0 && outWidth > 0 && outHeight > 0 && capacity > 0 &&
                    static_cast<uint32_t>(capacity) <= kDecodeCapacity;
  // A hidden frame is decoded all the same, because later frames may be predicted from it; just
  // its picture is not queued.
  if (made && !m_bHidden) {
    picture->hidden = false;
    picture->timed = false;
    picture->length = static_cast<size_t>(capacity);
    picture->width = static_cast<uint32_t>(outWidth);
    picture->height = static_cast<uint32_t>(outHeight);
    Queue(std::move(picture));
  } else {
    std::lock_guard<std::mutex> spareLock(m_queueLock);
    if (m_spare.size() < kSparePictures) m_spare.push_back(std::move(picture));
  }
  if (result != 0) {
    VV_WARN("CMmVideoPlay::ShowIncomingFrame Decode slice failed"
            << ", DataType = " << type << ", Ret = " << result);
    return;
  }
  // Reached only without a decoder error: after a failure the old size stands, and the next frame
  // counts as resized again.
  if (sizeChanged) {
    VV_INFO("CMmVideoPlay::ShowIncomingFrame Alter frame size, Width = " << width << ", Height = " << height);
    m_dwExtWidth = width;
    m_dwExtHeight = height;
  }
}

int CMmVideoPlay::AddFrameData(const unsigned char* bytes, int length, int width, int height) {
  if (bytes == nullptr || length <= 0 || width <= 0 || height <= 0) {
    VV_WARN("CMmVideoPlay::AddFrameData Parameter is invalid, data =" << static_cast<const void*>(bytes)
                                                                       << ", length = " << length << ", width = "
                                                                       << width << ", height = " << height);
    return 1;
  }
  // While the last accepted RTP frame was hidden, pictures are dropped and still reported as
  // taken.
  if (m_bHidden) return 0;
  std::unique_ptr<CBufferInfo> info = TakeSpare();
  info->hidden = false;
  info->timed = false;
  info->pixels.assign(bytes, bytes + length);
  info->length = static_cast<size_t>(length);
  info->width = static_cast<uint32_t>(width);
  info->height = static_cast<uint32_t>(height);
  Queue(std::move(info));
  return 0;
}

// A spare keeps the values of its last use, so the caller has to set hidden, timed, length, width
// and height each time. A new one is allocated outside the lock.
std::unique_ptr<CBufferInfo> CMmVideoPlay::TakeSpare() {
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (!m_spare.empty()) {
      std::unique_ptr<CBufferInfo> info = std::move(m_spare.back());
      m_spare.pop_back();
      return info;
    }
  }
  return std::make_unique<CBufferInfo>();
}

// Once kSparePictures are kept, the picture is freed instead, which bounds the memory held.
void CMmVideoPlay::KeepSpare(std::unique_ptr<CBufferInfo> picture) {
  std::lock_guard<std::mutex> lock(m_queueLock);
  if (m_spare.size() < kSparePictures) m_spare.push_back(std::move(picture));
}

void CMmVideoPlay::Queue(std::unique_ptr<CBufferInfo> info) {
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    // Trims before the push, so the queue does not grow past its limit; it relies on the lock
    // taken here.
    AdjustDataBufferLength();
    m_queue.push_back(std::move(info));
  }
  // Pictures may come from another thread: the timer is armed on the loop.
  if (!m_playbackArmed.exchange(true) && m_pLoop != nullptr) {
    // The exchange lets one caller through until VideoPlayBack clears the flag: ten pictures
    // queued in a burst post one task.
    std::weak_ptr<CMmVideoPlay*> alive = m_alive;
    m_pLoop->PostTask([alive] {
      const auto self = alive.lock();
      if (self == nullptr) return;
      CMmVideoPlay* play = *self;
      // A picture queued just after a tick cleared the flag posts a task while that timer may
      // still run; it is then left alone.
      if (play->m_timer.IsActive()) return;
      const auto interval =
          std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kPlayBackInterval));
      play->m_timer = platform::ScopedTimer(*play->m_pLoop, interval, interval, [play] { play->VideoPlayBack(); });
    });
  }
}

void CMmVideoPlay::AdjustDataBufferLength() {
  if (m_queue.size() < kFrameQueueLimit) return;
  VV_INFO("CMmVideoPlay::AdjustDataBufferLength Data buffer arrive at limit"
          << ", length = " << m_queue.size());
  while (m_queue.size() > kFrameQueueLimit - 1) m_queue.pop_front();
}

size_t CMmVideoPlay::QueuedFrames() {
  std::lock_guard<std::mutex> lock(m_queueLock);
  return m_queue.size();
}

void CMmVideoPlay::Show(CBufferInfo& picture) {
  // Taken before the swap, after which pixels is the old display buffer; the clamp keeps the view
  // from being given a length beyond the buffer.
  const uint32_t length = static_cast<uint32_t>(std::min(picture.length, picture.pixels.size()));
  m_display.swap(picture.pixels);
  m_dwDisplayWidth = picture.width;
  m_dwDisplayHeight = picture.height;
  m_dwDisplaySize = length;
  if (m_pView == nullptr) return;
  m_pView->DisplayView(m_display.data(), length, picture.width, picture.height);
  if (picture.timed) m_pView->SetPictureTime(picture.drawnAt);
}

void CMmVideoPlay::VideoPlayBack() {
  // One tick drains the whole queue: three waiting pictures are shown one after another and the
  // last stays. The lock is released while drawing, so the decoding side can go on queueing.
  for (;;) {
    std::unique_ptr<CBufferInfo> picture;
    {
      std::lock_guard<std::mutex> lock(m_queueLock);
      if (m_queue.empty()) break;
      picture = std::move(m_queue.front());
      m_queue.pop_front();
    }
    // Pictures that come up before play is ready are recycled, not held for later.
    if (m_bPlayReady && !picture->hidden && m_pView != nullptr) {
      Show(*picture);
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (m_spare.size() < kSparePictures) m_spare.push_back(std::move(picture));
  }
  // Nothing waits: sleep until the next picture. A picture queued after the
  // flag is cleared arms the timer again.
  m_playbackArmed = false;
  // Looks once more for a picture queued between the last empty check and the clearing of the
  // flag: its Queue call still saw the flag set and posted nothing, so the timer has to keep
  // running.
  std::lock_guard<std::mutex> lock(m_queueLock);
  if (!m_queue.empty()) {
    m_playbackArmed = true;
  } else {
    m_timer.Cancel();
  }
}

// ---------------------------------------------------------------- engine road

int CMmVideoPlay::RenderFrame(uint32_t, unsigned char* bytes, int length, video_frame_struct_* format) {
  return Render(bytes, length, format, false, 0);
}

int CMmVideoPlay::RenderFrameDrawnAt(uint32_t, unsigned char* bytes, int length, video_frame_struct_* format,
                                     uint32_t drawnAt) {
  return Render(bytes, length, format, true, drawnAt);
}

int CMmVideoPlay::Render(unsigned char* bytes, int length, video_frame_struct_* format, bool timed, uint32_t drawnAt) {
  if (bytes == nullptr || format == nullptr || format->type != kRgbFormatCode || length <= 0) {
    VV_WARN("CMmVideoPlay::RenderFrame Parameter is invalid"
            << ", data = " << static_cast<void*>(bytes) << ", pFormat =" << static_cast<void*>(format));
    return 1;
  }
  // Not ready or no view counts as success, and the picture is dropped.
  if (!m_bPlayReady || m_pView == nullptr) return 0;
  // Into a drawn picture's buffer: a new one each picture would be new
  // pages to fault in.
  std::unique_ptr<CBufferInfo> picture = TakeSpare();
  picture->hidden = false;
  picture->length = static_cast<size_t>(length);
  // The engine's pictures are blue first already, their rows from the
  // bottom up: the rows are copied in the view's top-down order. The
  // decoder pads each row to a multiple of four bytes; the view takes them
  // packed, so a width whose rows are padded loses the padding here.
  const uint64_t row = uint64_t{format->width} * 3, rows = format->height;
  // Rounds up to a multiple of four: width 322 has rows of 966 bytes padded to 968, while 320 has
  // 960 and needs no padding.
  const uint64_t padded = (row + 3) & ~uint64_t{3};
  // Taken only if the data has room for all padded rows; shorter data is tried as packed rows
  // next.
  if (row != 0 && padded != row && rows * padded <= uint64_t(length)) {
    picture->length = size_t(rows * row);
    picture->pixels.resize(picture->length);
    unsigned char* out = picture->pixels.data();
    // Output row y comes from input row rows - 1 - y: of 240 rows, the first written is input row
    // 239.
    for (uint64_t y = 0; y < rows; ++y) std::memcpy(out + y * row, bytes + (rows - 1 - y) * padded, size_t(row));
  } else if (row != 0 && rows * row <= uint64_t(length)) {
    picture->pixels.resize(size_t(length));
    unsigned char* out = picture->pixels.data();
    for (uint64_t y = 0; y < rows; ++y) std::memcpy(out + y * row, bytes + (rows - 1 - y) * row, size_t(row));
    // Bytes behind the last row are copied too, because resize leaves new bytes unset and length
    // covers them.
    std::memcpy(out + rows * row, bytes + rows * row, size_t(uint64_t(length) - rows * row));
  } else {
    // Too short for the stated size, or of zero width: copied as it came, without turning the
    // rows.
    picture->pixels.assign(bytes, bytes + length);
  }
  picture->width = format->width;
  picture->height = format->height;
  picture->timed = timed;
  picture->drawnAt = drawnAt;
  bool post = false;
  std::unique_ptr<CBufferInfo> replaced;
  {
    std::lock_guard<std::mutex> lock(m_renderLock);
    // A filled slot means a task is already on its way and will take whatever is newest. Three
    // pictures before it runs give one task, which draws the third.
    post = m_pendingRender == nullptr;
    replaced = std::move(m_pendingRender);
    m_pendingRender = std::move(picture);
  }
  // Done after the render lock is released, so the render and queue locks are not nested.
  if (replaced != nullptr) KeepSpare(std::move(replaced));
  // The view and its buffer belong to the main thread: the newest picture
  // is handed over there.
  if (post && m_pLoop != nullptr) {
    std::weak_ptr<CMmVideoPlay*> alive = m_alive;
    m_pLoop->PostTask([alive] {
      const auto self = alive.lock();
      if (self == nullptr) return;
      CMmVideoPlay* play = *self;
      std::unique_ptr<CBufferInfo> next;
      {
        std::lock_guard<std::mutex> lock(play->m_renderLock);
        next = std::move(play->m_pendingRender);
      }
      // The slot may be empty by now, as ShowBlankFrame takes the waiting picture but leaves the
      // task posted.
      if (next != nullptr && play->m_pView != nullptr) {
        play->Show(*next);
      }
      if (next != nullptr) play->KeepSpare(std::move(next));
    });
  }
  return 0;
}

// ---------------------------------------------------------------- small operations

void CMmVideoPlay::ShowBlankFrame() {
  // Pictures still on their way to the main thread were of before.
  std::unique_ptr<CBufferInfo> pending;
  {
    std::lock_guard<std::mutex> lock(m_renderLock);
    pending = std::move(m_pendingRender);
  }
  if (pending != nullptr) KeepSpare(std::move(pending));
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    while (!m_queue.empty()) {
      if (m_spare.size() < kSparePictures) m_spare.push_back(std::move(m_queue.front()));
      m_queue.pop_front();
    }
  }
  // Before the first picture there is no size to blank, so the view stays untouched.
  if (m_pView == nullptr || m_dwDisplayWidth == 0 || m_dwDisplayHeight == 0) return;
  m_pView->SetUserName(nullptr, 0);
  const uint64_t size = uint64_t{m_dwDisplayWidth} * m_dwDisplayHeight * 3;
  // The last picture may have held fewer bytes than its size needs, and its buffer is the display
  // buffer now.
  if (m_display.size() < size) m_display.resize(size + 100);
  std::fill(m_display.begin(), m_display.begin() + static_cast<ptrdiff_t>(size), 0);
  m_pView->DisplayView(m_display.data(), static_cast<uint32_t>(size), m_dwDisplayWidth, m_dwDisplayHeight);
  // A black picture would stand for the camera that played: its tile
  // shows the name until the next picture.
  m_pView->ClearPicture();
}

void CMmVideoPlay::SetPlayTime(uint32_t ms) {
  if (m_pView == nullptr) return;
  if (m_pController != nullptr) {
    CMMPlayUserInfoMap& users = m_pController->Users();
    std::vector<std::string> names;
    {
      users.lock.Lock();
      // The names are gathered again when the number of users changes, not at each time update.
      if (users.users.size() != m_camerasShown) {
        m_camerasShown = users.users.size();
        for (const auto& [source, user] : users.users) {
          // The stated length is clipped to the bytes present, then trailing zeros go: "Ann"
          // followed by two zeros, length 5, gives "Ann".
          const size_t n = std::min<size_t>(user.dwNameLen, user.name.size());
          std::string name(user.name.begin(), user.name.begin() + static_cast<ptrdiff_t>(n));
          while (!name.empty() && name.back() == '\0') name.pop_back();
          names.push_back(std::move(name));
        }
      }
      users.lock.UnLock();
    }
    // Called after the users' lock is released, with names that are copies.
    if (!names.empty()) m_pView->SetCameras(std::move(names));
  }
  m_pView->SetPlayTime(ms);
}

void CMmVideoPlay::WaitForKeyFrame(bool wait) {
  m_bWaitForKeyFrame = wait;
  // An SPS seen earlier must not count towards the new wait.
  m_bGotSPS = false;
  m_bGotIDR = false;
}

void CMmVideoPlay::SetPlayUserName(const unsigned char* bytes, int length) {
  if (bytes != nullptr && length > 0) {
    // Leaves room for the closing zero in the 256-byte buffer: a name of 300 bytes keeps its first
    // 255.
    const int n = std::min(length, 255);
    std::memcpy(m_userName, bytes, static_cast<size_t>(n));
    m_userName[n] = 0;
    if (m_pView != nullptr) m_pView->SetUserName(m_userName, n);
  } else {
    m_userName[0] = 0;
    if (m_pView != nullptr) m_pView->SetUserName(nullptr, 0);
  }
}
