// The play decision, inline so that the controller's per-picture call makes
// it in its own frame. The decision's usual paths call nothing: the trace
// lines it owes are noted and written out of line once it is made (they
// print fields the decision leaves as they were, so they read the same, and
// A is worked out again from them).
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/AVSyncListenEndpoint.h"
#include "outside/util/util_adapter_trace.h"

namespace avsync_listen {

constexpr int kLate = 0;
constexpr int kPlay = 1;
constexpr int kHold = 2;

constexpr std::uint32_t kFrameWindow = 300;
constexpr std::uint32_t kRebufferWithDataHoldMs = 4501;
constexpr std::uint32_t kStaleAudioMs = 300;
constexpr std::uint32_t kRebufferNoDataPlayMs = 2000;
constexpr std::int32_t kSmoothMaxLead = 201;
constexpr std::int32_t kVerboseLevel = 1000;

// The notes a decision leaves for TraceDecided: the band's line in the low
// bits, then whether the statistics line and the frame-rate line are due.
enum : std::uint32_t {
  kNoLine = 0,
  kLineRebuffer,
  kLineNoAudio,
  kLineStale,
  kLineFarAhead,
  kLineAheadPlayed,
  kLineAheadHeld,
  kLineInStepHeld,
  kLineInStepNoData,
  kLineInStep,
  kLineLateHeld,
  kLineLateWrapped,
  kLineLateBestEffort,
  kLineMask = 0x0F,
  kNoteStatistics = 0x10,
  kNoteFrameRate = 0x20,
};

// Per-frame lines: only at the verbose level and with information on.
inline bool FrameTrace() {
  return g_avsynctracelevel.load(std::memory_order_relaxed) >= kVerboseLevel && get_external_trace_mask() >= 2;
}

}  // namespace avsync_listen

inline int AVSyncListenEndpoint::SmoothCheck(std::uint32_t v, std::uint32_t now, std::uint16_t threshold) {
  // How much farther the stream moved than the wall clock since the last
  // picture played.
  const std::int32_t x = static_cast<std::int32_t>((v - m_dwVideoTimestamp) - (now - m_dwLastPlayTickcount));
  if (m_bSmoothPlay && static_cast<std::int32_t>(threshold) < x && x < avsync_listen::kSmoothMaxLead)
    return avsync_listen::kHold;
  m_dwVideoTimestamp = v;
  ++m_stat.dwTotalPlayOutCount;
  ++m_stat.dwPlayinDurationCount;
  m_dwLastPlayTickcount = now;
  return avsync_listen::kPlay;
}

inline int AVSyncListenEndpoint::PlayStep(std::uint32_t v, std::uint32_t now) {
  m_dwVideoTimestamp = v;
  ++m_dwPlayoutFrameCount;
  ++m_stat.dwTotalPlayOutCount;
  ++m_stat.dwPlayinDurationCount;
  m_dwLastPlayTickcount = now;
  return avsync_listen::kPlay;
}

inline bool AVSyncListenEndpoint::HoldsTickAfter(std::uint32_t now) const {
  // The ticks wrap: later means less than half the range ahead.
  auto after = [now](std::uint32_t tick) { return static_cast<std::int32_t>(now - tick) < 0; };
  return after(m_dwAudioUpdateTickcount) | after(m_dwRebufferTickcount) | after(m_dwLastPlayTickcount) |
         after(m_dwPlayoutStartTickcount);
}

inline int AVSyncListenEndpoint::DecidePlayAt(AV_SYNC_MEDIA_TYPE media, std::uint32_t ts, std::uint32_t now) {
  using namespace avsync_listen;
  const std::uint32_t v = ts;
  const std::uint32_t a =
      m_dwAudioTimestamp + static_cast<std::uint32_t>(m_nAudioRefine) + (now - m_dwAudioUpdateTickcount);
  std::uint32_t line = kNoLine;
  bool statistics = false;
  bool frameRate = false;
  std::uint32_t span = 0;

  if (m_dwPlayoutFrameCount == 0) {
    m_dwPlayoutStartTickcount = now;
  } else if (m_dwPlayoutFrameCount == kFrameWindow) [[unlikely]] {
    span = now - m_dwPlayoutStartTickcount;
    frameRate = true;
    m_dwPlayoutStartTickcount = now;
    m_dwPlayoutFrameCount = 0;
  }

  int result = kPlay;
  if (media != AV_SYNC_MEDIA_TYPE_VIDEO) {
    result = PlayStep(v, now);
  } else {
    m_dwVideoUpdateTickcount = now;
    if (m_eAudioBufferStatus == Rebuffer_WithData) {
      // Audio re-buffers with data queued: hold for a while, then let video
      // go on at its own pace.
      if (now - m_dwAudioUpdateTickcount < kRebufferWithDataHoldMs) {
        result = kHold;
      } else {
        result = SmoothCheck(v, now, ulSmoothVideoAheadThreshold);
        if (result == kPlay) ++m_dwPlayoutFrameCount;
        line = kLineRebuffer;
      }
    } else if (m_AVSyncMode == AV_SYNC_MODE_NO_SYNC || !m_bHasAudioUpdated) {
      result = SmoothCheck(v, now, ulSmoothVideoAheadThreshold);
      if (result == kPlay) ++m_dwPlayoutFrameCount;
      line = kLineNoAudio;
    } else {
      statistics = true;
      if ((v > 0xF0000000u && m_dwAudioTimestamp < 0x0FFFFFFFu) || now - m_dwAudioUpdateTickcount >= kStaleAudioMs) {
        // The audio clock is stale, or video is about to wrap where audio has.
        result = SmoothCheck(v, now, ulSmoothVideoAheadThreshold);
        if (result == kPlay) PlayStep(v, now);
        line = kLineStale;
      } else if (v >= a + m_dwVideoAbnormal_Threshold) {
        result = SmoothCheck(v, now, ulSmoothVideoAheadThreshold);
        if (result == kPlay) PlayStep(v, now);
        line = kLineFarAhead;
      } else if (v >= a + m_dwVideoEarly_Threshold) {
        if (m_eAudioBufferStatus == Rebuf_NoDATA)
          result = now - m_dwRebufferTickcount > kRebufferNoDataPlayMs
                       ? kHold
                       : SmoothCheck(v, now, ulSmoothVideoAheadThreshold);
        else
          result = kHold;
        if (result == kPlay) {
          PlayStep(v, now);
          line = kLineAheadPlayed;
        } else {
          ++m_stat.dwBufferredCount;
          line = kLineAheadHeld;
        }
      } else if (v >= a - m_dwVideoLater_Threshold) {
        if (m_eAudioBufferStatus == Rebuf_NoDATA && now - m_dwRebufferTickcount > kRebufferNoDataPlayMs) {
          result = kHold;
          line = kLineInStepHeld;
        } else {
          result = PlayStep(v, now);
          line = m_eAudioBufferStatus == Rebuf_NoDATA ? kLineInStepNoData : kLineInStep;
        }
      } else {
        --m_stat.dwPlayinDurationCount;
        ++m_stat.dwPlayDelayedCount;
        if (a < m_dwVideoLater_Threshold) {
          // a - later would wrap: judge by the lead alone.
          if (v - a > m_dwVideoEarly_Threshold) {
            result = kHold;
            line = kLineLateHeld;
          } else {
            result = PlayStep(v, now);
            line = kLineLateWrapped;
          }
        } else if (m_AVSyncMode == AV_SYNC_MODE_STRICT) {
          result = kLate;
        } else if (m_AVSyncMode == AV_SYNC_MODE_BEST_EFFORT) {
          SmoothCheck(v, now, ulSmoothVideoLaterThreshold);
          result = PlayStep(v, now);
          line = kLineLateBestEffort;
        } else {
          result = PlayStep(v, now);
        }
      }
    }
  }
  if (frameRate || ((line != kNoLine || statistics) &&
                    g_avsynctracelevel.load(std::memory_order_relaxed) >= kVerboseLevel)) [[unlikely]]
    TraceDecided(
        line | (statistics ? std::uint32_t{kNoteStatistics} : 0u) | (frameRate ? std::uint32_t{kNoteFrameRate} : 0u), v,
        now, span, result);
  return result;
}
