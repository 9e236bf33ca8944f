/*
 * Scales movie pictures into a pool of RGB buffers on the caller's thread and hands them to the
 * capture delegate on a delivery thread. One ConditionLock guards the pool, and its condition
 * passes the turn: 0 lets a renderer in, 1 lets the deliverer in. A buffer goes from idle to ready
 * to delivered; a delivered one can be drawn, sent again or overwritten. The delivery thread has
 * to be joined before the buffers and the lock are freed.
 */
#include "moviekit/avprovider/core_video_fbo.h"

#include <cstdlib>
#include <new>

#include "moviekit/av_timer_proxy.h"
#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/util/image_scale_resize.h"
#include "moviekit/util/tnd_log.h"
#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/ui/current_context.h"
#include "platform/ui/view_image.h"

namespace {
// Cuts towards zero: 639.9 gives 639. Negative sizes and NaN give 0, which callers treat as no
// picture.
int Trunc(double v) { return v > 0 ? int(v) : 0; }
}  // namespace

CoreVideoFBO::CoreVideoFBO(const platform::gfx::Size* source_size, platform::gfx::Size out_size)
    : myOutSize(out_size) {
  (void)source_size;
  // Must exist before invoke, because the thread uses it at once. Starting at 0 keeps the thread
  // asleep while the pool is still being filled.
  myImageReadyCondition = std::make_unique<moviekit::ConditionLock>(0);
  myDeliverImageTherad = std::make_unique<CSAVOperation>(
      this, [](void* target, std::any&) { static_cast<CoreVideoFBO*>(target)->threadEntryToDeliverImages(); },
      std::any(), this);
  myDeliverImageTherad->invoke();
  prepareVideoBuffers();
}

CoreVideoFBO::~CoreVideoFBO() {
  // Comes first, since it joins the thread that uses the lock and the buffers; the later resets
  // rely on that.
  destoryVideoBuffers();
  if (myCaptureSetTimer) myCaptureSetTimer->cleanUp();
  myCaptureSetTimer.reset();
  myDeliverImageTherad->setTarget(nullptr);
  myDeliverImageTherad.reset();
  myImageReadyCondition.reset();
  if (myBusyObserver) platform::NotificationCenter::Default().RemoveObserver(myBusyObserver);
}

void CoreVideoFBO::setMovie(platform::media::Movie* movie) {
  myMovie = movie;
  // The old observer goes before a new one is added, so at most one movie is watched. A null movie
  // just ends the watching.
  if (myBusyObserver) platform::NotificationCenter::Default().RemoveObserver(myBusyObserver);
  myBusyObserver = 0;
  if (movie == nullptr) return;
  myBusyObserver = platform::NotificationCenter::Default().AddObserver(
      kAVAuioDeliverThreadTooBusy, [this, movie](const platform::Notification& n) {
        // Other movies post under the same name, so the sender is compared.
        if (n.object == movie) audioDeliverTooBusy();
      });
}

// Stores 1 and does not add: several notices before the next delivery still cost one picture.
void CoreVideoFBO::audioDeliverTooBusy() { myIgnoreVideoCount.store(1); }

void CoreVideoFBO::renderCoreImageToFBO_moviePlaying_curTime(const platform::media::MoviePicture* picture,
                                                             bool playing, int64_t cur_time) {
  if (picture == nullptr) return;
  if (!mybCanUseFBO) {
    TNDNSError2(kMovieKitModule, "cannot use fbo to render");
    return;
  }
  moviekit::ConditionLock& lock = *myImageReadyCondition;
  // During playback a picture is dropped when the deliverer still has the turn, so the caller is
  // not held up. When paused, or at time 0, the call waits, because no later picture may come to
  // replace this one.
  if (playing && cur_time != 0) {
    if (!lock.tryLockWhenCondition(0)) {
      TNDNSInfo2(kMovieKitModule, "deliver image eat so slowly");
      return;
    }
  } else {
    lock.lockWhenCondition(0);
  }
  // Taken with the pool, so the deliverer sees the state of its picture.
  myMoviePlaying.store(playing);
  const int w = Trunc(myOutSize.width);
  const int h = Trunc(myOutSize.height);
  _RGBBuffer* slot = getIdleBuffer();
  if (slot == nullptr) {
    TNDNSWarning2(kMovieKitModule, "no idle buffer , all buffer is using now");
    // With every buffer waiting for delivery, the turn goes to the deliverer so that it can free
    // one.
    lock.unlockWithCondition(1);
    return;
  }
  const bool drawn = myScaler.Scale(*picture, w, h, slot->mRGBBuffer, kBufferBytes);
  if (drawn && myCaptureDelegate.load() != nullptr && w != 0 && h != 0) {
    slot->mHasImage = 1;
    slot->mDelivered = 0;
    slot->mSequence = myVideoImageTotalCount++;
    slot->mTimeStamp = cur_time;
    lock.unlockWithCondition(1);
  } else {
    // Nothing new was queued, so the deliverer gets the turn only if an older picture still waits;
    // otherwise the condition stays 0 for the next render.
    lock.unlockWithCondition(getReadyBuffer() != nullptr ? 1 : 0);
  }
}

void CoreVideoFBO::threadEntryToDeliverImages() {
  moviekit::ConditionLock& lock = *myImageReadyCondition;
  while (!mybExitImageDiliverThread.load()) {
    lock.lockWhenCondition(1);
    // Looked at again after the wait, because cancelling wakes the thread by setting the condition
    // to 1 with no picture behind it.
    if (mybExitImageDiliverThread.load()) {
      lock.unlockWithCondition(0);
      break;
    }
    AVStreamDataListener* delegate = myCaptureDelegate.load();
    const int w = Trunc(myOutSize.width);
    const int h = Trunc(myOutSize.height);
    if (delegate != nullptr && w != 0 && h != 0) {
      const uint32_t ready = getReadyBufferCount();
      if (ready > 1) TNDNSInfo2(kMovieKitModule, "deliver video slowly, Current video buffer count = %d", int(ready));
      // One picture is handled per turn, the oldest first. With two ready, the second stays queued
      // until a later call sets the condition to 1 again.
      if (_RGBBuffer* slot = getReadyBuffer()) {
        const int32_t ignore = myIgnoreVideoCount.load();
        if (ignore < 1 || !myMoviePlaying.load()) {
          // Runs with the lock held, so the pixels cannot change during the call; the delegate
          // must not call back into a method that takes this lock. The time stamp is cut to its
          // low 32 bits: 4294967301 arrives as 5.
          delegate->newImageArrive_imageWidth_imageHeight_timestamp(slot->mRGBBuffer, w, h,
                                                                    int64_t(uint32_t(slot->mTimeStamp)));
        } else {
          TNDNSInfo2(kMovieKitModule, "audio thread is too busy, dont send video out, myIgnoreVideoCount = %d",
                     int(ignore));
          myIgnoreVideoCount.fetch_sub(1);
        }
        // Set for a skipped picture too: it is not sent late, its buffer can be reused, and it can
        // still be drawn.
        slot->mDelivered = 1;
      }
    }
    lock.unlockWithCondition(0);
  }
  // A stop that came before this thread first looked leaves a hand-over
  // unanswered: answer it, or the canceller waits for it for ever.
  lock.lock();
  lock.unlockWithCondition(0);
  TNDNSInfo2(kMovieKitModule, "Thread -(void) threadEntryToDeliverImages exit, self = %p", static_cast<void*>(this));
}

void CoreVideoFBO::operationComplete_ret(CSAVOperation*, const std::any*) { mybThreadExited.store(true); }

// Must not be called from the delivery thread, which would then wait for itself. A second call
// finds the lock dropped and skips the join, so the destructor may follow an earlier cancel.
void CoreVideoFBO::cancelDeliverImageThread() {
  // Set before the hand-over below, so that the woken thread sees it and leaves its loop.
  mybExitImageDiliverThread.store(true);
  if (myImageReadyCondition && !myImageReadyCondition->dropped()) {
    myImageReadyCondition->lockWhenCondition(0);
    myImageReadyCondition->unlockWithCondition(1);
    myDeliverImageTherad->join();
    // Capture goes on without a deliverer.
    myImageReadyCondition->drop();
  }
  TNDNSInfo2(kMovieKitModule, "- (void) cancelDeliverImageThread exit, self = %p", static_cast<void*>(this));
}

void CoreVideoFBO::active() {
  if (myActiveStatus) return;
  myActiveStatus = true;
  prepareVideoBuffers();
}

void CoreVideoFBO::deactive() {
  if (!myActiveStatus) return;
  myActiveStatus = false;
  // The newest delivered picture is kept, so there is still something to draw while inactive.
  eraseAllUselessImageBuffers();
}

// A picture already waiting is enough and just needs the turn. Otherwise the newest delivered one
// is marked undelivered; it keeps its sequence number, so it goes out ahead of later pictures.
bool CoreVideoFBO::deliverLatestImageAgain() {
  moviekit::ConditionLock& lock = *myImageReadyCondition;
  lock.lockWhenCondition(0);
  bool ok = true;
  if (getReadyBuffer() == nullptr) {
    if (_RGBBuffer* newest = newestDeliveredBuffer()) {
      newest->mDelivered = 0;
    } else {
      TNDNSWarning2(kMovieKitModule, "deliverLatestImageAgain failed in CVFBO.m, reason: no image ready");
      ok = false;
    }
  }
  // Passed on also after a failure: the deliverer finds nothing ready and sets the condition back
  // to 0.
  lock.unlockWithCondition(1);
  return ok;
}

void CoreVideoFBO::drawLatestImage(const platform::gfx::Rect& rect) {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (ctx == nullptr) return;
  const int w = Trunc(myOutSize.width);
  const int h = Trunc(myOutSize.height);
  platform::gfx::Image pixels;
  // Takes the lock whatever the condition. The pixels are copied under it and drawn after the
  // unlock, so slow drawing does not hold up rendering or delivery.
  myImageReadyCondition->lock();
  const _RGBBuffer* newest = newestDeliveredBuffer();
  const size_t row_bytes = platform::media::Rgb24RowBytes(w);
  // The output size is not limited elsewhere here, so this keeps the copy within one buffer.
  if (newest != nullptr && w > 0 && h > 0 && row_bytes * size_t(h) <= kBufferBytes) {
    pixels = platform::gfx::Image(w, h);
    std::span<uint8_t> out = pixels.pixels();
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = newest->mRGBBuffer + row_bytes * size_t(y);
      uint8_t* dst = out.data() + pixels.stride() * size_t(y);
      // Three source bytes become four, with full alpha. Each row starts from its own offset
      // because the two row lengths can differ.
      for (int x = 0; x < w; ++x, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0xFF;
      }
    }
  }
  myImageReadyCondition->unlock();
  // Black goes down first: it fills the bars around a picture of another shape, and the whole area
  // when there is none.
  ctx->SetFillColor(platform::gfx::Color{0, 0, 0, 1});
  ctx->FillRect(rect);
  if (pixels.empty()) return;
  platform::ui::ViewImage::Ptr image = platform::ui::ViewImage::FromImage(pixels);
  image->SetFlipped(true);
  const platform::gfx::Rect target = ImageScaleResize::getScaleResize(myOutSize, rect);
  image->SetSize(target.size);
  image->DrawAtPoint(target.origin, {}, platform::ui::ViewImage::Operation::kCopy, 1.0);
}

// Counts pictures that are ready and not yet delivered.
int32_t CoreVideoFBO::invalidImageBufferCount() {
  myImageReadyCondition->lock();
  const int32_t n = int32_t(getReadyBufferCount());
  myImageReadyCondition->unlock();
  return n;
}

int CoreVideoFBO::allocatedBufferCount() {
  myImageReadyCondition->lock();
  int n = 0;
  for (_RGBBuffer* b : myVideoBuffer) n += b != nullptr;
  myImageReadyCondition->unlock();
  return n;
}

// The pool helpers below run with the lock held.
uint32_t CoreVideoFBO::getReadyBufferCount() {
  uint32_t n = 0;
  for (_RGBBuffer* b : myVideoBuffer)
    if (b && b->mRGBBuffer && b->mHasImage && !b->mDelivered) ++n;
  return n;
}

// The lowest sequence number wins, which keeps delivery in render order whatever slot each picture
// is in.
_RGBBuffer* CoreVideoFBO::getReadyBuffer() {
  _RGBBuffer* best = nullptr;
  for (_RGBBuffer* b : myVideoBuffer)
    if (b && b->mRGBBuffer && b->mHasImage && !b->mDelivered && (best == nullptr || b->mSequence < best->mSequence))
      best = b;
  return best;
}

// A delivered buffer counts as idle, so a new picture may overwrite the one that drawing would
// have used.
_RGBBuffer* CoreVideoFBO::getIdleBuffer() {
  for (_RGBBuffer* b : myVideoBuffer)
    if (b && b->mRGBBuffer && (!b->mHasImage || b->mDelivered)) return b;
  return nullptr;
}

// Prefers a slot that already carries this time stamp, even one not yet delivered, and falls back
// to any idle slot.
_RGBBuffer* CoreVideoFBO::getIdleBuffer(uint32_t time_stamp) {
  for (_RGBBuffer* b : myVideoBuffer)
    if (b && b->mRGBBuffer && b->mTimeStamp == int64_t(time_stamp)) return b;
  return getIdleBuffer();
}

_RGBBuffer* CoreVideoFBO::newestDeliveredBuffer() {
  _RGBBuffer* best = nullptr;
  for (_RGBBuffer* b : myVideoBuffer)
    if (b && b->mRGBBuffer && b->mHasImage && b->mDelivered && (best == nullptr || b->mSequence > best->mSequence))
      best = b;
  return best;
}

// Fills empty slots only, so it can run again after a partial erase. When memory runs out the pool
// is just smaller: the helpers skip null slots, and the next call tries again.
void CoreVideoFBO::prepareVideoBuffers() {
  myImageReadyCondition->lock();
  for (_RGBBuffer*& slot : myVideoBuffer) {
    if (slot) continue;
    void* raw = std::malloc(sizeof(_RGBBuffer));
    if (raw == nullptr) {
      TNDNSError2(kMovieKitModule, "CoreVideoFBO prepareVideoBuffers, cannot alloc any more, item == nil");
      break;
    }
    // Memory comes from malloc and goes back through free with no destructor call, so _RGBBuffer
    // must not gain members that need one.
    auto* item = new (raw) _RGBBuffer;
    item->mRGBBuffer = static_cast<uint8_t*>(std::malloc(kBufferBytes));
    if (item->mRGBBuffer == nullptr) {
      TNDNSError2(kMovieKitModule,
                  "CoreVideoFBO prepareVideoBuffers, cannot alloc any more, item->mRGBBuffer == nil");
      std::free(item);
      break;
    }
    slot = item;
  }
  myImageReadyCondition->unlock();
}

// Pictures still waiting for delivery are dropped as well. The condition is left alone: a
// deliverer woken afterwards finds nothing ready and returns the turn.
void CoreVideoFBO::eraseAllUselessImageBuffers() {
  myImageReadyCondition->lock();
  _RGBBuffer* keep = newestDeliveredBuffer();
  for (_RGBBuffer*& slot : myVideoBuffer) {
    if (slot == nullptr || slot == keep) continue;
    std::free(slot->mRGBBuffer);
    std::free(slot);
    slot = nullptr;
  }
  myImageReadyCondition->unlock();
}

void CoreVideoFBO::destoryVideoBuffers() {
  // Once the thread is joined the buffers are freed without the lock, so no other thread may be
  // rendering or drawing by then.
  cancelDeliverImageThread();
  for (_RGBBuffer*& slot : myVideoBuffer) {
    if (slot == nullptr) continue;
    std::free(slot->mRGBBuffer);
    std::free(slot);
    slot = nullptr;
  }
}
