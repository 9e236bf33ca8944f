/*
 * Gives the audio and video that one node sends a common time line, and passes notices between the
 * two streams. A report from either stream through SetTimestamp becomes the base that GetTimestamp
 * projects from for both. Register and UnRegister tell the streams' sinks whether the other stream
 * is there, and SetSourceInfo hands a notice from one side to the other side's sink. The last
 * active id from video is kept as a copy, so an audio sink that registers later still gets it.
 * Sinks are called directly from inside these methods and are not owned; the active id copy is.
 */
#include "mediasession/app/NewClientSession/AVSyncSourceEndpoint.h"

#include "mediasession/app/NewClientSession/avsync_clock.h"
#include "mediasession/app/NewClientSession/avsync_endpoint_media.h"

#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"

namespace {

constexpr int kOk = 0;
constexpr int kFail = static_cast<int>(CM_RESULT_FAILURE);

const void* Self(const void* p) { return p; }

}  // namespace

// The active id copy is the only object freed here. Sinks belong to their callers. Deleting a null
// pointer does nothing, so an endpoint that never received an id needs no test.
AVSyncSourceEndpoint::~AVSyncSourceEndpoint() { delete m_pNotifyActiveID; }

// The same clock that SetTimestamp and GetTimestamp read.
std::uint32_t AVSyncSourceEndpoint::GetCurrentMs() { return AvSyncNowMs(); }

// Stores the source and sink for one side. Once both sides are registered, whichever came second,
// each sink that is set hears that the other stream is present. Registering a side again replaces
// its sink and sends the notices again.
int AVSyncSourceEndpoint::Register(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media,
                                   IAVSyncSourceSink* sink) {
  if (node != m_dwNodeID) {
    MS_ERROR_TRACE("[AVSync] AVSyncSourceEndpoint::Register,nodeID:"
                   << node << ", m_dwNodeID != nodeID m_dwNodeID:" << m_dwNodeID << " , nodeID:" << node
                   << ", sessionType:" << static_cast<unsigned>(media) << ", pSink:" << Self(sink)
                   << " this=" << Self(this));
    return kFail;
  }
  // Handed to the sinks by address and gone when Register returns, so a sink must read the value
  // during the call and not keep the pointer.
  bool present = true;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    m_dwVideoSourceID = source;
    m_pVideoSourceSink = sink;
    m_bIsVideoRegisted = true;
    MS_INFO_TRACE("[AVSync] AVSyncSourceEndpoint::Register, nodeID:"
                  << node << ", sourceID:" << source << ", m_pVideoSourceSink:" << Self(sink)
                  << ", AV_SYNC_MEDIA_TYPE_VIDEO" << ", m_bIsAudioRegisted:" << static_cast<int>(m_bIsAudioRegisted)
                  << ", m_pAudioSourceSink:" << Self(m_pAudioSourceSink)
                  << ", m_pNotifyActiveID:" << Self(m_pNotifyActiveID) << " this=" << Self(this));
    // The fields of the new side are set before this point, so a sink that queries the endpoint
    // from its callback sees both sides registered. With video alone there is nobody to tell, and
    // the notices wait for audio to register.
    if (m_bIsAudioRegisted) {
      // A side may register without a sink; it still counts as present for the other one.
      if (m_pVideoSourceSink)
        m_pVideoSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_VIDEO,
                                           AV_SYNC_NOTIFY_AUDIO_PRESENCE, &present, nullptr);
      if (m_pAudioSourceSink)
        m_pAudioSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_AUDIO,
                                           AV_SYNC_NOTIFY_VIDEO_PRESENCE, &present, nullptr);
    }
    return kOk;
  }
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO) {
    m_dwAudioSourceID = source;
    m_pAudioSourceSink = sink;
    m_bIsAudioRegisted = true;
    MS_INFO_TRACE("[AVSync] AVSyncSourceEndpoint::Register, nodeID:"
                  << node << ", sourceID:" << source << ", m_pAudioSourceSink:" << Self(sink)
                  << ", AV_SYNC_MEDIA_TYPE_AUDIO" << ", m_bIsVideoRegisted:" << static_cast<int>(m_bIsVideoRegisted)
                  << ", m_pVideoSourceSink:" << Self(m_pVideoSourceSink)
                  << ", m_pNotifyActiveID:" << Self(m_pNotifyActiveID) << " this=" << Self(this));
    if (m_bIsVideoRegisted) {
      if (m_pAudioSourceSink) {
        m_pAudioSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_AUDIO,
                                           AV_SYNC_NOTIFY_VIDEO_PRESENCE, &present, nullptr);
        // SetSourceInfo passes an active id only to the audio sink set at that moment, so one that
        // arrives later gets the stored id here. The pointer is null if video has not set an id
        // yet, and the sink must accept that. It points at the endpoint's own copy, which Reset
        // and the destructor free.
        m_pAudioSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_AUDIO,
                                           AV_SYNC_NOTIFY_ACTIVE_ID, m_pNotifyActiveID, nullptr);
      }
      if (m_pVideoSourceSink)
        m_pVideoSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_VIDEO,
                                           AV_SYNC_NOTIFY_AUDIO_PRESENCE, &present, nullptr);
    }
    return kOk;
  }
  return kFail;
}

// media alone picks the side to clear, and source only goes into the trace. The active id is kept,
// so audio that registers again while video is there receives it once more.
int AVSyncSourceEndpoint::UnRegister(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) {
  MS_INFO_TRACE("[AVSync] AVSyncSourceEndpoint::UnRegister, nodeID:"
                << node << ", sourceID:" << source << ",sessionType:" << static_cast<unsigned>(media)
                << " this=" << Self(this));
  if (node != m_dwNodeID) return kFail;
  bool absent = false;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    m_dwVideoSourceID = 0;
    m_pVideoSourceSink = nullptr;
    // Only this stream's own time stamp is cleared. The base that GetTimestamp uses stays, so the
    // time line of the remaining stream runs on without a jump.
    m_dwVideoTimestamp = 0;
    m_bIsVideoRegisted = false;
    MS_INFO_TRACE("[AVSync] AVSyncSourceEndpoint::UnRegister, nodeID:"
                  << node << ", sourceID:" << source << ", AV_SYNC_MEDIA_TYPE_VIDEO" << " this=" << Self(this));
    // The side that leaves has already lost its sink and gets no notice; only the other one is
    // told, and only if it is registered. The flag passed is a local, valid during the call alone.
    if (m_pAudioSourceSink && m_bIsAudioRegisted)
      m_pAudioSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_AUDIO,
                                         AV_SYNC_NOTIFY_VIDEO_PRESENCE, &absent, nullptr);
    return kOk;
  }
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO) {
    m_dwAudioSourceID = 0;
    m_pAudioSourceSink = nullptr;
    m_dwAudioTimestamp = 0;
    m_bIsAudioRegisted = false;
    MS_INFO_TRACE("[AVSync] AVSyncSourceEndpoint::UnRegister, nodeID:"
                  << node << ", sourceID:" << source << ", AV_SYNC_MEDIA_TYPE_AUDIO" << " this=" << Self(this));
    if (m_pVideoSourceSink && m_bIsVideoRegisted)
      m_pVideoSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_VIDEO,
                                         AV_SYNC_NOTIFY_AUDIO_PRESENCE, &absent, nullptr);
    return kOk;
  }
  return kFail;
}

// Either stream may set the base, and the latest report wins. If audio reports 1000 at tick 5000
// and video reports 1010 at tick 5008, both streams are then projected from 1010 and 5008.
int AVSyncSourceEndpoint::SetTimestamp(std::uint32_t node, std::uint32_t, AV_SYNC_MEDIA_TYPE media,
                                       std::uint32_t ts) {
  if (node != m_dwNodeID) return kFail;
  const std::uint32_t now = AvSyncNowMs();
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    m_dwVideoTimestamp = ts;
  } else if (media == AV_SYNC_MEDIA_TYPE_AUDIO) {
    m_dwAudioTimestamp = ts;
  } else {
    m_dwBaseTickcont = now;
    return kFail;
  }
  // Time stamp and tick are one pair: GetTimestamp adds the time passed since the tick to the time
  // stamp, so a change to one without the other would shift both streams.
  m_dwBaseTimetamp = ts;
  m_dwBaseTickcont = now;
  return kOk;
}

// Projects the shared base to the present in milliseconds. The result wraps where a 32-bit count
// of 90 ticks per millisecond would: 47721858 comes back unchanged, while 47721859 * 90 overflows
// to 14 and gives 0. Below that point multiplying and dividing by 90 cancel out. An unknown media
// type or another node returns 0. A video call also records its answer, so it changes state even
// though it is a getter.
std::uint32_t AVSyncSourceEndpoint::GetTimestamp(std::uint32_t node, std::uint32_t, AV_SYNC_MEDIA_TYPE media) {
  if (node != m_dwNodeID) {
    MS_ERROR_TRACE("[AVSync]  AVSyncSourceEndpoint::SetSourceInfo, nodeID" << node << " m_dwNodeID:" << m_dwNodeID
                                                                             << " this=" << Self(this));
    return 0;
  }
  std::int32_t refine = 0;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    refine = m_nVideoRefine;
  } else if (media == AV_SYNC_MEDIA_TYPE_AUDIO) {
    refine = m_nAudioRefine;
  } else {
    MS_ERROR_TRACE("[AVSync]  AVSyncSourceEndpoint::GetTimestamp, unknow type:" << static_cast<unsigned>(media)
                                                                                  << " this=" << Self(this));
    return 0;
  }
  // Base plus elapsed time plus the stream's own refinement. With base 1000 at tick 5000, clock
  // 5040 and refinement -10 this gives 1030. The arithmetic is unsigned, so a negative refinement
  // and a wrapped clock both come out right.
  const std::uint32_t t = m_dwBaseTimetamp + AvSyncNowMs() - m_dwBaseTickcont + static_cast<std::uint32_t>(refine);
  // The wrap of a 32-bit 90 kHz clock.
  std::uint32_t r = static_cast<std::uint32_t>(t * 90u) / 90u;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) {
    // Two video calls within one millisecond would get the same number. The second is moved on by
    // 1, for example 1000 and then 1001, so a video answer always differs from the one just before
    // it. Audio calls skip this and leave m_dwPreviousTimestamp alone.
    if (r == m_dwPreviousTimestamp) {
      const std::uint32_t previous = m_dwPreviousTimestamp;
      r = r + 1;
      if (g_avsynctracelevel.load(std::memory_order_relaxed) >= 1000)
        MS_ERROR_TRACE("[AVSync]  AVSyncSourceEndpoint::GetTimestamp, m_dwPreviousTimestamp:"
                       << previous << ", uTimestamp:" << r << " this=" << Self(this));
    }
    // Stores the answer as returned, after any step of 1, because the next call must be compared
    // with what the caller was really given.
    m_dwPreviousTimestamp = r;
  }
  return r;
}

// Passes a notice from one stream to the other's sink; only video to audio and audio to video are
// routed. All paths return kFail, even after the sink was called, so the result says nothing about
// delivery.
int AVSyncSourceEndpoint::SetSourceInfo(std::uint32_t node, std::uint32_t, AV_SYNC_MEDIA_TYPE from,
                                        AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) {
  if (node != m_dwNodeID) return kFail;
  if (from == AV_SYNC_MEDIA_TYPE_VIDEO) {
    if (to != AV_SYNC_MEDIA_TYPE_AUDIO) {
      MS_ERROR_TRACE("[AVSync]  AVSyncSourceEndpoint::SetSourceInfo, rong toSessionType:"
                     << static_cast<unsigned>(to) << " From is" << 1 << " this=" << Self(this));
      return kFail;
    }
    // The id is copied because info belongs to the caller. With a null info nothing is stored, but
    // the notice below still goes out.
    if (type == AV_SYNC_NOTIFY_ACTIVE_ID && info != nullptr) {
      const bool first = m_pNotifyActiveID == nullptr;
      // Allocated for the first id and overwritten in place afterwards, so the pointer that
      // Register gave an audio sink stays valid and shows the newest id until Reset.
      if (first) m_pNotifyActiveID = new AVSyncActiveID{0, 0};
      *m_pNotifyActiveID = *static_cast<const AVSyncActiveID*>(info);
      if (first)
        MS_INFO_TRACE("[AVSync]  AVSyncSourceEndpoint::SetSourceInfo, video set m_pNotifyActiveID dwNodeID:"
                      << m_pNotifyActiveID->dwNodeID << ",dwSourceID: " << m_pNotifyActiveID->dwSourceID
                      << " this=" << Self(this));
    }
    // With no audio sink an active id is still kept for Register to deliver, while notices of
    // other types are dropped.
    if (m_pAudioSourceSink)
      m_pAudioSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_MEDIA_TYPE_AUDIO, type, info, reserved);
    return kFail;
  }
  if (from == AV_SYNC_MEDIA_TYPE_AUDIO) {
    if (to != AV_SYNC_MEDIA_TYPE_VIDEO) return kFail;
    // Nothing is stored in this direction, so a notice without a video sink is traced and lost.
    if (m_pVideoSourceSink)
      m_pVideoSourceSink->OnAVSyncNotify(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, type, info, reserved);
    else
      MS_ERROR_TRACE("[AVSync]  AVSyncSourceEndpoint::SetSourceInfo, m_pVideoSourceSink:"
                     << Self(m_pVideoSourceSink) << " this=" << Self(this));
    return kFail;
  }
  MS_ERROR_TRACE("[AVSync]  AVSyncSourceEndpoint::SetSourceInfo, unknow type:" << static_cast<unsigned>(from)
                                                                                << " this=" << Self(this));
  return kFail;
}

// value must point at a signed 32-bit number of milliseconds for both options. No node id is
// involved. The refinement takes effect at the next GetTimestamp, as it is added there and not to
// the stored base.
int AVSyncSourceEndpoint::SetOption(AV_SYNC_OPTION option, void* value, void*) {
  if (value == nullptr) {
    MS_ERROR_TRACE("AVSyncSourceEndpoint::SetOption, pOption is null" << " this=" << Self(this));
    return kFail;
  }
  if (option == AV_SYNC_OPTION_SOURCE_AUDIO_REFINE) {
    m_nAudioRefine = *static_cast<const std::int32_t*>(value);
    return kOk;
  }
  if (option == AV_SYNC_OPTION_SOURCE_VIDEO_REFINE) {
    m_nVideoRefine = *static_cast<const std::int32_t*>(value);
    return kOk;
  }
  return kFail;
}

// The registration and source id queries here share their helpers with AVSyncListenEndpoint.
int AVSyncSourceEndpoint::IsRegister(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const {
  return avsync_detail::IsRegister(*this, node, media);
}

int AVSyncSourceEndpoint::CanBeReuse() const { return avsync_detail::CanBeReuse(*this); }

int AVSyncSourceEndpoint::SetSourceID(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) {
  return avsync_detail::SetSourceID(*this, node, source, media);
}

std::uint32_t AVSyncSourceEndpoint::GetSourceID(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const {
  return avsync_detail::GetSourceID(*this, node, media);
}

// Replaces the sink of a side whose source id matches and sends no presence notice; Register does
// that. A null sink is accepted: it stops the notices while the side stays registered.
int AVSyncSourceEndpoint::SetSourceSink(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media,
                                        IAVSyncSourceSink* sink) {
  if (node != m_dwNodeID) return kFail;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO && source == m_dwVideoSourceID) {
    m_pVideoSourceSink = sink;
    return kOk;
  }
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO && source == m_dwAudioSourceID) {
    m_pAudioSourceSink = sink;
    return kOk;
  }
  return kFail;
}

// The pointer is lent, not handed over. Null can mean a wrong node, a source id that doesn't
// match, or a side that has no sink.
IAVSyncSourceSink* AVSyncSourceEndpoint::GetSourceSink(std::uint32_t node, std::uint32_t source,
                                                       AV_SYNC_MEDIA_TYPE media) const {
  if (node != m_dwNodeID) return nullptr;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO && source == m_dwVideoSourceID) return m_pVideoSourceSink;
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO && source == m_dwAudioSourceID) return m_pAudioSourceSink;
  return nullptr;
}

// Clears the fields one by one, so a new member has to be added here by hand. Sinks are dropped
// without a notice that the streams are gone; UnRegister is the call that tells the other side.
int AVSyncSourceEndpoint::Reset() {
  delete m_pNotifyActiveID;
  // Without this the destructor or a second Reset would free the same id again, and SetSourceInfo
  // would write into freed memory.
  m_pNotifyActiveID = nullptr;
  // From here on calls are checked against node 0, so the endpoint needs its node id set again
  // before it can serve another node.
  m_dwNodeID = 0;
  m_pAudioSourceSink = nullptr;
  m_dwAudioSourceID = 0;
  m_dwAudioTimestamp = 0;
  m_nAudioRefine = 0;
  m_bIsAudioRegisted = false;
  m_pVideoSourceSink = nullptr;
  m_dwVideoSourceID = 0;
  m_dwVideoTimestamp = 0;
  m_nVideoRefine = 0;
  m_bIsVideoRegisted = false;
  // With time stamp and tick both 0, GetTimestamp returns the clock reading itself, within its
  // wrap, until the next SetTimestamp gives a real base.
  m_dwBaseTimetamp = 0;
  m_dwBaseTickcont = 0;
  m_dwPreviousTimestamp = 0;
  return kOk;
}

// Prints the stored base and not a projected time, and leaves GetTimestamp uncalled, so tracing
// doesn't disturb m_dwPreviousTimestamp.
void AVSyncSourceEndpoint::PrintInformation() const {
  MS_INFO_TRACE("[AVSync] AVSyncSourceEndpoint::PrintInformation(), m_dwNodeID:"
                << m_dwNodeID << "  m_pAudioSourceSink:" << Self(m_pAudioSourceSink)
                << "  m_pVideoSourceSink:" << Self(m_pVideoSourceSink) << "  m_dwAudioSourceID:" << m_dwAudioSourceID
                << "  m_dwAudioTimestamp:" << m_dwAudioTimestamp << "  m_nAudioRefine:" << m_nAudioRefine
                << "  m_bIsAudioRegisted:" << static_cast<int>(m_bIsAudioRegisted)
                << "  m_dwVideoSourceID:" << m_dwVideoSourceID << "  m_dwVideoTimestamp:" << m_dwVideoTimestamp
                << "  m_nVideoRefine:" << m_nVideoRefine << "  m_bIsVideoRegisted:"
                << static_cast<int>(m_bIsVideoRegisted) << "  m_dwBaseTimetamp:" << m_dwBaseTimetamp
                << "  m_dwBaseTickcont:" << m_dwBaseTickcont << " this=" << Self(this));
}
