/*
 * Holds the playout state that decisions about one node's pictures rest on, together with the
 * calls that feed it. Register ties a stream to the node, SetTimestamp stores a reported time with
 * the clock tick at which it arrived, and SetAVSyncAudioBufferStatus stores the audio buffer's
 * state with a tick of its own. DecidePlay adds a clock reading and hands over to DecidePlayAt,
 * and TraceDecided turns the notes of a decision into text. GetListenAVSyncStatistics reads the
 * counts and clears them. SetNodeID has to come before Register, which refuses any other node id,
 * and again after Reset, which puts the id back to 0.
 */
#include "mediasession/app/NewClientSession/AVSyncListenEndpoint.h"

#include "mediasession/app/NewClientSession/avsync_clock.h"
#include "mediasession/app/NewClientSession/avsync_endpoint_media.h"
#include "mediasession/app/NewClientSession/avsync_listen_decision.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"

namespace {

constexpr int kOk = 0;
// Cast once here so that the methods can return it as a plain int next to kOk.
constexpr int kFail = static_cast<int>(CM_RESULT_FAILURE);

const void* Self(const void* p) { return p; }

// Whole percentage, rounded down: 2 of 3 gives 66.67 and returns 66, so shares of one total can
// add up to less than 100. total must not be 0; GetListenAVSyncStatistics checks that before it
// calls. Working in double keeps part * 100 from overflowing 32 bits.
std::uint32_t Percent(std::uint32_t part, std::uint32_t total) {
  const double p = static_cast<double>(part) / static_cast<double>(total) * 100.0;
  return static_cast<std::uint32_t>(static_cast<long long>(p));
}

}  // namespace

using avsync_listen::FrameTrace;

// The rebuffer tick starts at the present clock, not at 0, so a difference taken against it counts
// from construction. The other fields take their defaults from the class. Reset builds a fresh
// object and so gets a new tick too.
AVSyncListenEndpoint::AVSyncListenEndpoint() : m_dwRebufferTickcount(AvSyncNowMs()) {}

// The clock that the stored ticks come from. A caller of DecidePlayAt must take now from here, or
// the differences to those ticks mean nothing.
std::uint32_t AVSyncListenEndpoint::GetCurrentMs() { return AvSyncNowMs(); }

// Registering a side again replaces its source id and keeps its last time stamp and tick; only the
// updated flag is cleared. The two sides are independent, so the order in which they register
// doesn't matter here.
int AVSyncListenEndpoint::Register(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) {
  if (node != m_dwNodeID) return kFail;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    m_dwVideoSourceID = source;
    m_bIsVideoRegisted = true;
    m_bHasVideoUpdated = false;
    MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::Register, nodeID:"
                  << node << ", sourceID:" << source << ", AV_SYNC_MEDIA_TYPE_VIDEO" << " this=" << Self(this));
    return kOk;
  }
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO) {
    m_dwAudioSourceID = source;
    m_bIsAudioRegisted = true;
    // With the flag down, the repeat test in SetTimestamp can't match. The first report after this
    // call therefore records a new tick even if its time stamp equals the one left from before,
    // for example 0.
    m_bHasAudioUpdated = false;
    MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::Register, nodeID:"
                  << node << ", sourceID:" << source << ", AV_SYNC_MEDIA_TYPE_AUDIO" << " this=" << Self(this));
    return kOk;
  }
  return kFail;
}

// The source id must match the registered one, so a late call for a source that has since been
// replaced leaves the new one in place and returns kFail. Refinements, thresholds and mode stay as
// they were on both sides.
int AVSyncListenEndpoint::UnRegister(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) {
  if (node != m_dwNodeID) return kFail;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO && source == m_dwVideoSourceID) {
    m_dwVideoSourceID = 0;
    m_dwVideoTimestamp = 0;
    m_bIsVideoRegisted = false;
    m_dwVideoUpdateTickcount = 0;
    m_bHasVideoUpdated = false;
    // The play counts go with the video side; unregistering audio leaves them alone.
    m_stat = {};
    MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::UnRegister, nodeID:"
                  << node << ", sourceID:" << source << ", AV_SYNC_MEDIA_TYPE_VIDEO" << " this=" << Self(this));
    return kOk;
  }
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO && source == m_dwAudioSourceID) {
    m_dwAudioSourceID = 0;
    m_bIsAudioRegisted = false;
    m_dwAudioTimestamp = 0;
    m_dwAudioUpdateTickcount = 0;
    m_bHasAudioUpdated = false;
    MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::UnRegister, nodeID:"
                  << node << ", sourceID:" << source << ", AV_SYNC_MEDIA_TYPE_AUDIO" << " this=" << Self(this));
    return kOk;
  }
  return kFail;
}

// Stores a report without asking whether the side is registered, and takes over the source id that
// comes with it. Video records a new tick on each report, while audio does so only when its time
// stamp moves.
int AVSyncListenEndpoint::SetTimestamp(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media,
                                       std::uint32_t ts) {
  if (node != m_dwNodeID) return kFail;
  const std::uint32_t now = AvSyncNowMs();
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    m_dwVideoTimestamp = ts;
    m_dwVideoSourceID = source;
    m_dwVideoUpdateTickcount = now;
    m_bHasVideoUpdated = true;
    return kOk;
  }
  if (media != AV_SYNC_MEDIA_TYPE_AUDIO) return kFail;
  // Set ahead of the repeat test, so a new source id is taken even when the time stamp is
  // unchanged.
  m_dwAudioSourceID = source;
  // Traced before the fields below change, so both differences are against the previous report.
  // Unsigned subtraction carries them across a wrap: 5 - 4294967291 gives 10.
  if (FrameTrace())
    MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::SetTimestamp,nodeID:"
                  << node << ", m_dwAudioSourceID:" << m_dwAudioSourceID << " m_dwAudioTimestamp:" << m_dwAudioTimestamp
                  << "  m_dwAudioUpdateTickcount:" << m_dwAudioUpdateTickcount
                  << "  timestamp diff:" << static_cast<std::uint32_t>(ts - m_dwAudioTimestamp)
                  << ", tickcount diff:" << static_cast<std::uint32_t>(now - m_dwAudioUpdateTickcount)
                  << " this=" << Self(this));
  // A repeated time stamp keeps the old tick, so a stalled audio clock
  // shows as an old report.
  if (ts == m_dwAudioTimestamp && m_bHasAudioUpdated) return kOk;
  // Time stamp and tick must change together, because audio is projected as time stamp plus the
  // time since the tick. With 1000 stored at tick 5000, a repeat at 5020 changes nothing, and at
  // 5040 audio is projected to 1040.
  m_dwAudioTimestamp = ts;
  m_dwAudioUpdateTickcount = now;
  m_bHasAudioUpdated = true;
  return kOk;
}

// Returns the last reported time plus its refinement, not projected to the present. A wrong node
// or an unknown media type gives 0, which a caller can't tell from a real time stamp of 0.
std::uint32_t AVSyncListenEndpoint::GetTimestamp(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const {
  if (node != m_dwNodeID) return 0;
  // A negative refinement works through unsigned wrap-around: 1000 with a refinement of -40 gives
  // 960.
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) return m_dwVideoTimestamp + static_cast<std::uint32_t>(m_nVideoRefine);
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO) return m_dwAudioTimestamp + static_cast<std::uint32_t>(m_nAudioRefine);
  return 0;
}

// Writes the trace for one decision and changes no state. notes holds two things: a line code
// under kLineMask, naming the band that was chosen, and separate flag bits for the frame rate and
// the statistics.
void AVSyncListenEndpoint::TraceDecided(std::uint32_t notes, std::uint32_t v, std::uint32_t now, std::uint32_t span,
                                        int result) const {
  using namespace avsync_listen;
  // Audio projected to now. With time stamp 1000, refinement -20, tick 5000 and now 5030 this
  // gives 1010.
  const std::uint32_t a =
      m_dwAudioTimestamp + static_cast<std::uint32_t>(m_nAudioRefine) + (now - m_dwAudioUpdateTickcount);
  // Stands ahead of the FrameTrace test, so the frame rate is written even when tracing of single
  // pictures is off. The added 1 keeps the divisor above zero for a span of 0, and it is added in
  // double so it can't wrap. A span of 9999 ms gives 300 / 10 = 30 fps.
  if ((notes & kNoteFrameRate) != 0)
    MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::DecidePlay,nodeID:"
                  << m_dwNodeID << " Playout 300 frames need" << span << "ms, fps"
                  << static_cast<float>(300.0 / ((static_cast<double>(span) + 1) / 1000.0)));
  if (!FrameTrace()) return;
  const unsigned status = static_cast<unsigned>(m_eAudioBufferStatus);
  const std::uint32_t line = notes & kLineMask;
  // A decision may carry the statistics flag without a line code, so this block and the one after
  // it are tested separately.
  if (line != kNoLine) {
    // The band's label and the value after it.
    char label[256];
    // The formatter writes into label, which the trace below reads. The switch has a default and
    // all its cases write text, so label is filled whichever code arrives; a new case has to write
    // something too.
    CCmTextFormator f(label, sizeof label);
    switch (line) {
      case kLineRebuffer:
        f << " audio rebuffer, playout  result(1:play, 2: rebuffer) :" << result;
        break;
      case kLineNoAudio:
        f << " audio doesn't updated m_bHasAudioUpdated: " << static_cast<int>(m_bHasAudioUpdated)
          << " result(1:play, 2: rebuffer) :" << result;
        break;
      case kLineStale:
        f << " audio timestamp deosn't update after 300ms,playout  result(1:play, 2: rebuffer) :" << result;
        break;
      case kLineFarAhead:
        f << " Too ahead video,playout  result(1:play, 2: rebuffer) :" << result;
        break;
      case kLineAheadPlayed:
        f << "  video ahead , play it,audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ): " << status;
        break;
      case kLineAheadHeld:
        f << "  video ahead , buffer it,audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ): " << status;
        break;
      case kLineInStepHeld:
        f << "  in duration but buffer it,audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ): " << status;
        break;
      case kLineInStepNoData:
        f << "  in duration but play it,audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ): " << status
          << ", this frame is ahead of rebuffertimestamp:" << static_cast<std::uint32_t>(now - m_dwRebufferTickcount);
        break;
      case kLineInStep:
        f << "  in duration, play it , audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ):" << status;
        break;
      case kLineLateHeld:
        f << "  buffer it, video timestamp:" << v;
        break;
      case kLineLateWrapped:
        f << " video later, play it,audiostatus(0:Rebuf_NoDATA,1:Play, 2:Rebuffer_WithData ): " << status;
        break;
      default:  // kLineLateBestEffort
        f << "  video later, playout  result(1:play, 2: rebuffer) :" << result;
        break;
    }
    // V-A is printed unsigned, so video behind audio shows as a very large number: V 1000 and A
    // 1040 print 4294967256, which stands for -40.
    MS_INFO_TRACE("[AVSync]  AVSyncListenEndpoint::DecidePlay,nodeID:"
                  << m_dwNodeID << " audiostatus:" << status << " V:" << v << " A:" << a
                  << " V-A:" << static_cast<std::uint32_t>(v - a)
                  << " audio tick diff:" << static_cast<std::uint32_t>(now - m_dwAudioUpdateTickcount)
                  << " rebuffer tick diff:" << static_cast<std::uint32_t>(now - m_dwRebufferTickcount) << label);
  }
  if ((notes & kNoteStatistics) != 0)
    MS_INFO_TRACE("[AVSync]   AVSyncListenEndpoint::DecidePlay, get nodeID:"
                  << m_dwNodeID << ",dwTotalPlayOutCount :" << m_stat.dwTotalPlayOutCount
                  << ", dwBufferredCount:" << m_stat.dwBufferredCount
                  << ", dwPlayinDurationCount:" << m_stat.dwPlayinDurationCount
                  << ", dwPlayDelayedCount:" << m_stat.dwPlayDelayedCount
                  << ", dwPercentageDelayed:" << m_stat.dwPercentageDelayed
                  << ", dwPercentageDuration:" << m_stat.dwPercentageDuration
                  << ", dwPercentageBufferred:" << m_stat.dwPercentageBufferred
                  << ", current frame play status:" << result);
}

// For callers that have no clock reading of their own; the reading is taken inside the call, after
// the reports already stored.
int AVSyncListenEndpoint::DecidePlay(AV_SYNC_MEDIA_TYPE media, std::uint32_t ts) {
  return DecidePlayAt(media, ts, AvSyncNowMs());
}

int AVSyncListenEndpoint::SetAVSyncThreshold(std::uint32_t node, std::uint32_t early, std::uint32_t later,
                                             std::uint32_t abnormal) {
  // Joining the three values with OR tests their top bits in one comparison: if any of them is
  // 0x80000000 or more, so is the result. Accepted values therefore also fit a signed 32-bit
  // integer. The checks come before the first store, so a refused call changes none of the
  // thresholds. One registered side, audio or video, is enough.
  if ((early | later | abnormal) >= 0x80000000u || node != m_dwNodeID || (!m_bIsAudioRegisted && !m_bIsVideoRegisted))
    return kFail;
  m_dwVideoEarly_Threshold = early;
  m_dwVideoLater_Threshold = later;
  m_dwVideoAbnormal_Threshold = abnormal;
  MS_INFO_TRACE("AVSyncListenEndpoint::SetAVSyncThreshold,  VideoEarly_Threshold : "
                << early << ", VideoLater_Threshold:" << later << ", Video_abnormal_Threshold:" << abnormal
                << " this=" << Self(this));
  return kOk;
}

// The return value is the sync mode, not a status, so 0 means strict mode and not success. For
// another node the outputs are set to 0 and the answer is AV_SYNC_MODE_NO_SYNC.
int AVSyncListenEndpoint::GetAVSyncThreshold(std::uint32_t node, std::uint32_t& early, std::uint32_t& later,
                                             std::uint32_t& abnormal) const {
  if (node != m_dwNodeID) {
    early = later = abnormal = 0;
    return AV_SYNC_MODE_NO_SYNC;
  }
  early = m_dwVideoEarly_Threshold;
  later = m_dwVideoLater_Threshold;
  abnormal = m_dwVideoAbnormal_Threshold;
  return static_cast<int>(m_AVSyncMode);
}

// The node id is not looked at, so the mode is set whatever node the caller names.
int AVSyncListenEndpoint::SetAVSyncMode(std::uint32_t, AV_SYNC_MODE mode) {
  m_AVSyncMode = mode;
  return kOk;
}

// The answer says whether audio is playing, not whether the status was stored: both rebuffer
// states are stored and still return kFail. An unknown status leaves the stored one unchanged.
int AVSyncListenEndpoint::SetAVSyncAudioBufferStatus(std::uint32_t node, AudioBufferStatus status) {
  if (node != m_dwNodeID || !m_bIsAudioRegisted) return kFail;
  switch (status) {
    case Rebuffer_WithData:
    case Rebuf_NoDATA:
      m_eAudioBufferStatus = status;
      // Restarted by each rebuffer report, including a repeated one. Play leaves it alone, so
      // later differences count from the last time audio was reported as rebuffering.
      m_dwRebufferTickcount = AvSyncNowMs();
      return kFail;
    case Play:
      m_eAudioBufferStatus = status;
      return kOk;
    default:
      MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::SetAVSyncAudioBufferStatus, unknown status:"
                    << static_cast<unsigned>(status) << " this=" << Self(this));
      return kFail;
  }
}

// value is untyped, and the option decides what is read through it: 32 bits for the mode and the
// refinements, one byte for smooth play, and two 16-bit numbers for the smooth thresholds. The
// caller must pass storage of that size.
int AVSyncListenEndpoint::SetOption(AV_SYNC_OPTION option, void* value, void*) {
  if (value == nullptr) {
    MS_ERROR_TRACE("AVSyncListenEndpoint::SetOption, pOption is NULL" << " this=" << Self(this));
    return kFail;
  }
  switch (option) {
    case AV_SYNC_OPTION_SYNC_MODE: {
      const std::uint32_t mode = *static_cast<const std::uint32_t*>(value);
      // Checked as a raw number before the cast, so m_AVSyncMode can't take a value outside the
      // enum from here. As the number is unsigned, a caller's -1 is refused as well.
      if (mode > AV_SYNC_MODE_NO_SYNC) return kFail;
      m_AVSyncMode = static_cast<AV_SYNC_MODE>(mode);
      return kOk;
    }
    case AV_SYNC_OPTION_LISTEN_AUDIO_REFINE:
      m_nAudioRefine = *static_cast<const std::int32_t*>(value);
      return kOk;
    case AV_SYNC_OPTION_LISTEN_VIDEO_REFINE:
      m_nVideoRefine = *static_cast<const std::int32_t*>(value);
      return kOk;
    case AV_SYNC_OPTION_SMOOTH_PLAY:
      // Takes effect, and still answers as refused.
      m_bSmoothPlay = *static_cast<const unsigned char*>(value) != 0;
      return kFail;
    case AV_SYNC_OPTION_SMOOTH_THRESHOLD: {
      const auto* pair = static_cast<const std::uint16_t*>(value);
      // The pair lies in order, ahead first and later second.
      ulSmoothVideoAheadThreshold = pair[0];
      ulSmoothVideoLaterThreshold = pair[1];
      MS_INFO_TRACE("AVSyncListenEndpoint::SetOption, ulSmoothVideoAheadThreshold:"
                    << ulSmoothVideoAheadThreshold << ", ulSmoothVideoLaterThreshold: " << ulSmoothVideoLaterThreshold
                    << " this=" << Self(this));
      // Both thresholds are already in force at this point; as with smooth play, kFail does not
      // mean they were ignored.
      return kFail;
    }
    default:
      return kFail;
  }
}

// Reading also clears: a successful call returns the counts gathered since the last clearing and
// starts again from zero. A second call with no picture counted in between finds a total of 0 and
// returns kFail.
int AVSyncListenEndpoint::GetListenAVSyncStatistics(std::uint32_t node, tagAVSyncStat& stat) {
  // Cleared first, so the caller gets zeros and not old values when the call fails.
  stat = {};
  const std::uint32_t total = m_stat.dwTotalPlayOutCount;
  // The test for a total of 0 also protects the divisions in Percent. With 50 pictures of which 10
  // were buffered, the buffered share comes out as 20.
  if ((m_bIsAudioRegisted || m_bIsVideoRegisted) && total != 0 && node == m_dwNodeID) {
    stat.dwTotalPlayOutCount = total;
    stat.dwBufferredCount = m_stat.dwBufferredCount;
    stat.dwPlayinDurationCount = m_stat.dwPlayinDurationCount;
    stat.dwPlayDelayedCount = m_stat.dwPlayDelayedCount;
    stat.dwPercentageBufferred = Percent(m_stat.dwBufferredCount, total);
    stat.dwPercentageDuration = Percent(m_stat.dwPlayinDurationCount, total);
    stat.dwPercentageDelayed = Percent(m_stat.dwPlayDelayedCount, total);
    m_stat = {};
    return kOk;
  }
  // The level only decides whether to trace and orders no other data, so a relaxed load is enough.
  // The counts are left as they are on this path.
  if (g_avsynctracelevel.load(std::memory_order_relaxed) >= 500)
    MS_ERROR_TRACE("[AVSync]   AVSyncListenEndpoint::DecidePlay, m_dwNodeID:"
                   << m_dwNodeID << ", nodeID:" << node << ", can be reused:" << CanBeReuse()
                   << ",dwTotalPlayOutCount :" << m_stat.dwTotalPlayOutCount
                   << ", dwBufferredCount:" << m_stat.dwBufferredCount
                   << ", dwPlayinDurationCount:" << m_stat.dwPlayinDurationCount
                   << ", dwPlayDelayedCount:" << m_stat.dwPlayDelayedCount
                   << ", dwPercentageDelayed:" << m_stat.dwPercentageDelayed
                   << ", dwPercentageDuration:" << m_stat.dwPercentageDuration
                   << ", dwPercentageBufferred:" << m_stat.dwPercentageBufferred << " this=" << Self(this));
  return kFail;
}

// This and the next three calls go to helpers that AVSyncSourceEndpoint uses as well, so a change
// to the helpers reaches both classes.
int AVSyncListenEndpoint::SetSourceID(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) {
  return avsync_detail::SetSourceID(*this, node, source, media);
}

std::uint32_t AVSyncListenEndpoint::GetSourceID(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const {
  return avsync_detail::GetSourceID(*this, node, media);
}

int AVSyncListenEndpoint::IsRegister(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const {
  return avsync_detail::IsRegister(*this, node, media);
}

int AVSyncListenEndpoint::CanBeReuse() const { return avsync_detail::CanBeReuse(*this); }

// Returns the endpoint to its constructed state: node id 0, no sources, best effort mode and the
// default thresholds. SetNodeID must run again before Register can accept a nonzero node.
int AVSyncListenEndpoint::Reset() {
  // Saved because the assignment below overwrites all fields; the last video tick is the one value
  // carried over.
  const std::uint32_t videoTick = m_dwVideoUpdateTickcount;
  *this = AVSyncListenEndpoint();
  m_dwVideoUpdateTickcount = videoTick;
  // Starts from the present clock and not from the default 0, so time since the last play counts
  // from the reset.
  m_dwLastPlayTickcount = AvSyncNowMs();
  return kOk;
}

// Time stamps and refinements are printed apart, so the values differ from what GetTimestamp
// returns when a refinement is set.
void AVSyncListenEndpoint::PrintInformation() const {
  MS_INFO_TRACE("[AVSync] AVSyncListenEndpoint::PrintInformation(), m_dwNodeID:"
                << m_dwNodeID << "  m_dwAudioSourceID:" << m_dwAudioSourceID
                << "  m_dwAudioTimestamp:" << m_dwAudioTimestamp << "  m_nAudioRefine:" << m_nAudioRefine
                << "  m_dwAudioUpdateTickcount:" << m_dwAudioUpdateTickcount
                << "  m_bIsAudioRegisted:" << static_cast<int>(m_bIsAudioRegisted)
                << "  m_dwVideoSourceID:" << m_dwVideoSourceID << "  m_dwVideoTimestamp:" << m_dwVideoTimestamp
                << "  m_nVideoRefine:" << m_nVideoRefine << "  m_dwVideoUpdateTickcount:" << m_dwVideoUpdateTickcount
                << "  m_bIsVideoRegisted:" << static_cast<int>(m_bIsVideoRegisted)
                << "  m_AVSyncMode(0: strict, 1: besteffort, 2: no sync):" << static_cast<unsigned>(m_AVSyncMode)
                << "  m_dwVideoEarly_Threshold:" << m_dwVideoEarly_Threshold
                << "  m_dwVideoLater_Threshold:" << m_dwVideoLater_Threshold
                << "  m_dwVideoAbnormal_Threshold:" << m_dwVideoAbnormal_Threshold << " this=" << Self(this));
}
