/*
 * Routes audio/video sync calls to the endpoints of one node. Registration fills the listen or the
 * source table through one shared routine that reuses idle endpoints; later calls walk that table
 * and hand the work to endpoints whose node id matches, so a node has to register before stamps,
 * thresholds or statistics can reach it. Stamp and play calls on the listen side first try a
 * one-entry memory of the last lookup, a raw pointer into the table that is dropped whenever the
 * table or its ids may change. The common clock lives in a separate endpoint outside both tables.
 */
#include "mediasession/app/NewClientSession/MmAVSyncController.h"

#include <mutex>

#include "mediasession/app/NewClientSession/avsync_clock.h"
#include "mediasession/app/NewClientSession/avsync_listen_decision.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"

// Read without the lock and with relaxed order, since it decides only how much is traced and
// guards no other data. At 500 or above the tables are dumped after changes.
std::atomic<std::int32_t> g_avsynctracelevel{0};

// Points at the static object inside Instance() and owns nothing; the destructor sets it back to
// null.
std::atomic<CMmAVSyncController*> CMmAVSyncController::s_pInstance{nullptr};

namespace {

constexpr int kOk = 0;
constexpr int kFail = static_cast<int>(CM_RESULT_FAILURE);
// Node id of the common clock's endpoint. The id set on the endpoint and the one
// GetCommonTimestamp asks by have to be the same.
constexpr std::uint32_t kCommonNode = 0xFFFFFFFFu;

using Guard = std::lock_guard<ms::LightRecursiveLock>;

const void* Self(const void* p) { return p; }

int TraceLevel() { return g_avsynctracelevel.load(std::memory_order_relaxed); }

// The words of one table in the registration traces.
struct TableWords {
  const char* name;         // "RegisterListen" or "RegisterSource"
  const char* counter;      // ", m_dwAVsyncListenEndpointCount:"
  const char* after;        // the line before the table dump
  bool traceFoundNode;      // only the listen table traces a found node
};

constexpr TableWords kListenWords{"RegisterListen", ", m_dwAVsyncListenEndpointCount:",
                                  "CMmAVSyncController::RegisterListen, after register listen", true};
constexpr TableWords kSourceWords{"RegisterSource", ", m_dwAVsyncSoureEndpointCount:",
                                  "CMmAVSyncController::RegisterSource, after register source", false};

// Registration over one table: the node's own endpoint if it has one;
// otherwise the idle endpoint with the largest key, reset and taken over;
// otherwise a new one under the next key. Idle endpoints met on the way are
// reset.
template <class Endpoint, class RegisterFn>
int RegisterInTable(std::map<std::uint32_t, std::unique_ptr<Endpoint>>& table, std::uint32_t& counter,
                    std::uint32_t node, const TableWords& words, const void* self, RegisterFn registerFn) {
  bool found = false;
  int result = kFail;
  Endpoint* reusable = nullptr;
  // The walk does not stop at a match, so idle endpoints behind it are reset as well. Keys rise
  // through the map, so the last idle one seen wins: with idle keys 0 and 2 and node 7 at key 1,
  // registering node 7 resets 0 and 2 and returns the result from 1, while registering node 9
  // takes over key 2.
  for (auto& [key, e] : table) {
    if (e->GetNodeID() == node) {
      found = true;
      if (words.traceFoundNode)
        MS_INFO_TRACE("[AVSync]   CMmAVSyncController::" << words.name << ", find node(" << e->GetNodeID()
                                                          << ") for nodeid:" << node << words.counter << counter
                                                          << " this=" << self);
      result = registerFn(*e);
    }
    // Tested after registerFn, so an endpoint that has just registered is judged by its new state,
    // and one that is still idle after the attempt is reset too.
    if (e->CanBeReuse() == kOk) {
      e->Reset();
      reusable = e.get();
    }
  }
  // A node that was found returns its own result here, even a failure, and does not get a second
  // endpoint. The dump below is skipped for it.
  if (found) return result;
  if (reusable != nullptr) {
    MS_INFO_TRACE("[AVSync]   CMmAVSyncController::" << words.name << ", find a re-usable node("
                                                      << reusable->GetNodeID() << ") for nodeid:" << node
                                                      << words.counter << counter << " this=" << self);
    // The walk has already reset this endpoint. It keeps its old key and the counter does not
    // move; on kFail it is reset once more instead of leaving a failed registration in the table.
    reusable->SetNodeID(node);
    result = registerFn(*reusable);
    if (result == kFail) reusable->Reset();
  } else {
    // The new endpoint belongs to this local pointer until registration succeeds, so a failure
    // destroys it and leaves table and counter as they were. On success the counter is the key and
    // then moves on: the first endpoint gets key 0 and the counter becomes 1. Entries are not
    // erased one by one, so the counter also equals the table's size and no key is handed out
    // twice until both are cleared.
    auto e = std::make_unique<Endpoint>();
    e->SetNodeID(node);
    result = registerFn(*e);
    if (result != kOk) return result;
    table.emplace(counter, std::move(e));
    ++counter;
    MS_INFO_TRACE("[AVSync]   CMmAVSyncController::" << words.name << ", create a  node for nodeid:" << node
                                                      << words.counter << counter << " this=" << self);
  }
  if (TraceLevel() >= 500) {
    MS_INFO_TRACE(words.after);
    for (const auto& [key, e] : table) e->PrintInformation();
  }
  return result;
}

}  // namespace

// ---- lifecycle -------------------------------------------------------------

struct CMmAVSyncControllerHolder {
  // The controller's constructor and destructor are private; this struct is its friend, which is
  // what lets a function static create and destroy it.
  CMmAVSyncController controller;
};

// The usual path is one acquire load. Threads that arrive before the pointer is set reach the
// function static, whose construction the language runs once, and get the same object; the
// exchange lets one of them publish it and write the trace.
CMmAVSyncController* CMmAVSyncController::Instance() {
  if (CMmAVSyncController* p = s_pInstance.load(std::memory_order_acquire)) return p;
  // Made once, destroyed at process exit.
  static CMmAVSyncControllerHolder holder;
  CMmAVSyncController* expected = nullptr;
  if (s_pInstance.compare_exchange_strong(expected, &holder.controller, std::memory_order_acq_rel))
    MS_INFO_TRACE("[AVSync]  create a CMmAVSyncController instance, s_pInstance: " << Self(&holder.controller));
  return &holder.controller;
}

IMmAVSyncController* IMmAVSyncController::CreateInstance() { return CMmAVSyncController::Instance(); }

// The conversion to the interface comes before the one to void*, because the class has two bases
// and a void* keeps no type by which a later cast could adjust the address. A null out gives
// kFail.
int MmGetAVSyncController(void** out) {
  if (out == nullptr) return kFail;
  // Seen through its primary interface, as callers cast it.
  IMmAVSyncController* c = CMmAVSyncController::Instance();
  *out = c;
  return c != nullptr ? kOk : kFail;
}

CMmAVSyncController::CMmAVSyncController() {
  m_CommonEndpoint.SetNodeID(kCommonNode);
  MS_INFO_TRACE("[AVSync]  CMmAVSyncController::CMmAVSyncController, end" << " this=" << Self(this));
}

CMmAVSyncController::~CMmAVSyncController() {
  ClearAllMaps();
  s_pInstance.store(nullptr, std::memory_order_release);
  MS_INFO_TRACE("[AVSync]  CMmAVSyncController::~CMmAVSyncController, end" << " this=" << Self(this));
}

// The lookup memory points into m_ListenMap, so it is dropped under the same hold of the lock that
// destroys the endpoints; otherwise the next FindListen could return a freed one. Both counters
// restart, so the next registration gets key 0 again. The common endpoint is left alone.
void CMmAVSyncController::ClearAllMaps() {
  MS_INFO_TRACE("[AVSync]  CMmAVSyncController::~ClearAllMaps, begin" << " this=" << Self(this));
  Guard g(m_Lock);
  m_ListenMap.clear();
  ForgetListenLookup();
  m_SourceMap.clear();
  m_dwAVsyncListenEndpointCount = 0;
  m_dwAVsyncSoureEndpointCount = 0;
  MS_INFO_TRACE("[AVSync]  CMmAVSyncController::~ClearAllMaps, end" << " this=" << Self(this));
}

// ClearAllMaps does not touch the common clock, so that is reset here under a second hold of the
// lock. The node id is set after Reset, which leaves the endpoint with the id GetCommonTimestamp
// asks by.
void CMmAVSyncController::ResetForTesting() {
  CMmAVSyncController* c = Instance();
  c->ClearAllMaps();
  Guard g(c->m_Lock);
  c->m_CommonEndpoint.Reset();
  c->m_CommonEndpoint.SetNodeID(kCommonNode);
  g_avsynctracelevel.store(0, std::memory_order_relaxed);
}

// ---- common clock ------------------------------------------------------------

int CMmAVSyncController::SetCommonTimeStamp(unsigned long ts) {
  Guard g(m_Lock);
  // Stamps are 32 bits wide, so a 64-bit argument keeps its low half: 4294967301 becomes 5. The
  // value is stored as the video stamp, because GetCommonTimestamp asks for video, and as the base
  // that goes with the tick taken here; the three have to change together.
  const auto t = static_cast<std::uint32_t>(ts);
  m_CommonEndpoint.m_dwVideoTimestamp = t;
  m_CommonEndpoint.m_dwBaseTimetamp = t;
  m_CommonEndpoint.m_dwBaseTickcont = AvSyncNowMs();
  return kOk;
}

unsigned long CMmAVSyncController::GetCommonTimestamp() {
  Guard g(m_Lock);
  return m_CommonEndpoint.GetTimestamp(kCommonNode, 0, AV_SYNC_MEDIA_TYPE_VIDEO);
}

// ---- listen side ------------------------------------------------------------------

AVSyncListenEndpoint* CMmAVSyncController::FindListen(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType,
                                                      unsigned long id) {
  // The remembered endpoint serves only when media, id type and id are all the same; media counts
  // because an endpoint has one source id for video and another for audio. A miss is not
  // remembered, so an unregistered id walks the table on every call.
  const auto want = static_cast<std::uint32_t>(id);
  const ListenLookup& last = m_lastListen;
  if (last.endpoint != nullptr && last.id == want && last.idType == idType && last.media == media)
    return last.endpoint;
  return WalkListen(media, idType, want);
}

AVSyncListenEndpoint* CMmAVSyncController::WalkListen(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType,
                                                      std::uint32_t want) {
  for (auto& [key, e] : m_ListenMap) {
    // For a source id, any media other than video is compared with the audio source. For a node
    // id, media plays no part in the match.
    if (idType == AV_SYNC_ID_TYPE_SOURCE) {
      const std::uint32_t source =
          media == AV_SYNC_MEDIA_TYPE_VIDEO ? e->m_dwVideoSourceID : e->m_dwAudioSourceID;
      if (source != want) continue;
    } else if (idType == AV_SYNC_ID_TYPE_NODE) {
      if (e->m_dwNodeID != want) continue;
    } else {
      return nullptr;
    }
    // The first match in key order wins and replaces the memory. When nothing matches the earlier
    // entry stays, since it still describes the table.
    m_lastListen = ListenLookup{media, idType, want, e.get()};
    return e.get();
  }
  return nullptr;
}

int CMmAVSyncController::SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                                          unsigned long ts) {
  Guard g(m_Lock);
  // Other media types are refused before the lookup, because WalkListen would treat them as audio.
  if (media != AV_SYNC_MEDIA_TYPE_AUDIO && media != AV_SYNC_MEDIA_TYPE_VIDEO) return kFail;
  AVSyncListenEndpoint* e = FindListen(media, idType, id);
  if (e == nullptr) return kFail;
  // The endpoint's source id stays what it was (the id it was found by, or
  // its own), so the remembered lookup holds.
  const std::uint32_t source = idType == AV_SYNC_ID_TYPE_SOURCE ? static_cast<std::uint32_t>(id)
                                                                : e->GetSourceID(e->m_dwNodeID, media);
  return e->SetTimestamp(e->m_dwNodeID, source, media, static_cast<std::uint32_t>(ts));
}

int CMmAVSyncController::GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                                          AV_SYNC_MEDIA_TYPE want, unsigned long& ts) {
  Guard g(m_Lock);
  if (media != AV_SYNC_MEDIA_TYPE_AUDIO && media != AV_SYNC_MEDIA_TYPE_VIDEO) return kFail;
  AVSyncListenEndpoint* e = FindListen(media, idType, id);
  if (e == nullptr) return kFail;
  // media picks the endpoint and want picks the stamp, so a caller can find an endpoint by its
  // video source and read its audio stamp. The refine is signed and added modulo 2^32: a stamp of
  // 9000 with a refine of -300 gives 8700. Any other want yields 0 with kOk, whereas the failures
  // above leave ts unchanged.
  if (want == AV_SYNC_MEDIA_TYPE_VIDEO)
    ts = e->m_dwVideoTimestamp + static_cast<std::uint32_t>(e->m_nVideoRefine);
  else if (want == AV_SYNC_MEDIA_TYPE_AUDIO)
    ts = e->m_dwAudioTimestamp + static_cast<std::uint32_t>(e->m_nAudioRefine);
  else
    ts = 0;
  return kOk;
}

int CMmAVSyncController::DecidePlay(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                                    unsigned long ts) {
  // The clock is read before the lock is taken: read inside, its latency
  // lengthened every hold of the lock (the lock's atomic operations wait for
  // it), about a third of what a decision cost beyond the lock itself. A
  // reading older than a tick the endpoint holds (another call got in while
  // this one waited) is taken again under the lock, so the decision never
  // measures from a time before one already recorded.
  const std::uint32_t early = AvSyncNowMs();
  Guard g(m_Lock);
  // Only video is decided; a missing registration never stops a picture.
  if (media != AV_SYNC_MEDIA_TYPE_VIDEO) return 1;
  AVSyncListenEndpoint* e = FindListen(media, idType, id);
  if (e == nullptr) return 1;
  // For example, this call reads 1000 and waits while another thread records tick 1004 on the
  // endpoint; HoldsTickAfter(1000) then causes a fresh reading. Without such a wait the early
  // reading is used and the clock is read once.
  std::uint32_t now = early;
  if (e->HoldsTickAfter(early)) [[unlikely]]
    now = AvSyncNowMs();
  return e->DecidePlayAt(AV_SYNC_MEDIA_TYPE_VIDEO, static_cast<std::uint32_t>(ts), now);
}

int CMmAVSyncController::RegisterListen(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) {
  Guard g(m_Lock);
  // Registering may change ids or reset endpoints, so a remembered match could be wrong
  // afterwards; it is dropped before the table is touched.
  ForgetListenLookup();
  return RegisterInTable(m_ListenMap, m_dwAVsyncListenEndpointCount, node, kListenWords, this,
                         [&](AVSyncListenEndpoint& e) { return e.Register(node, source, media); });
}

int CMmAVSyncController::UnregisterListen(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) {
  Guard g(m_Lock);
  ForgetListenLookup();
  int result = kFail;
  // The endpoint is told to unregister but stays in the table under its key, where a later
  // RegisterInTable can take it over once CanBeReuse allows it. An unknown node leaves kFail.
  for (auto& [key, e] : m_ListenMap)
    if (e->m_dwNodeID == node) result = e->UnRegister(node, source, media);
  if (TraceLevel() >= 500) {
    MS_INFO_TRACE("CMmAVSyncController::UnregisterListen, after unregister listen");
    for (const auto& [key, e] : m_ListenMap) e->PrintInformation();
  }
  return result;
}

int CMmAVSyncController::SetAVSyncThreshold(unsigned int node, unsigned int early, unsigned int later,
                                            unsigned int abnormal) {
  Guard g(m_Lock);
  int result = kFail;
  // Thresholds reach only endpoints already in the table; nothing is kept for a node that
  // registers later.
  for (auto& [key, e] : m_ListenMap)
    if (e->m_dwNodeID == node) result = e->SetAVSyncThreshold(node, early, later, abnormal);
  return result;
}

int CMmAVSyncController::SetAVSyncAudioBufferStatus(unsigned int node, AudioBufferStatus status) {
  Guard g(m_Lock);
  int result = kFail;
  for (auto& [key, e] : m_ListenMap)
    if (e->m_dwNodeID == node) result = e->SetAVSyncAudioBufferStatus(node, status);
  return result;
}

int CMmAVSyncController::SetListenInfo(unsigned int, unsigned int, AV_SYNC_MEDIA_TYPE, AV_SYNC_MEDIA_TYPE,
                                       AV_SYNC_NOTIFY_TYPE, void*, void*) {
  // Every argument is accepted and ignored, so kOk does not mean that anything was stored.
  return kOk;
}

int CMmAVSyncController::GetListenInfo(unsigned int, unsigned int, AV_SYNC_MEDIA_TYPE, AV_SYNC_NOTIFY_TYPE, void*,
                                       void*) {
  return kOk;
}

namespace {

void TraceStat(const char* head, std::uint32_t node, const tagAVSyncStat& s) {
  MS_INFO_TRACE(head << node << ",dwTotalPlayOutCount :" << s.dwTotalPlayOutCount
                     << ", dwBufferredCount:" << s.dwBufferredCount
                     << ", dwPlayinDurationCount:" << s.dwPlayinDurationCount
                     << ", dwPlayDelayedCount:" << s.dwPlayDelayedCount
                     << ", dwPercentageDelayed:" << s.dwPercentageDelayed
                     << ", dwPercentageDuration:" << s.dwPercentageDuration
                     << ", dwPercentageBufferred:" << s.dwPercentageBufferred);
}

}  // namespace

int CMmAVSyncController::GetListenMaxDelayPercentage() {
  Guard g(m_Lock);
  tagAVSyncStat stat = {};
  // -1 means that no endpoint gave statistics, and it lets a delay of 0 percent count as a result.
  // The comparison below is strict, so delays of 5, 12 and 12 give 12 with the node of the first
  // 12.
  std::int32_t max = -1;
  std::uint32_t maxNode = 0;
  for (auto& [key, e] : m_ListenMap) {
    if (e->GetListenAVSyncStatistics(e->m_dwNodeID, stat) != kOk) continue;
    if (static_cast<std::int32_t>(stat.dwPercentageDelayed) > max) {
      max = static_cast<std::int32_t>(stat.dwPercentageDelayed);
      maxNode = e->m_dwNodeID;
    }
    if (TraceLevel() >= 500)
      TraceStat("[AVSync]  CMmAVSyncController::GetListenMaxDelayPercentage, nodeID:", maxNode, stat);
  }
  if (TraceLevel() >= 500)
    MS_INFO_TRACE("[AVSync]  CMmAVSyncController::GetListenMaxDelayPercentage, max delay percentage:"
                  << max << ", nodeID " << maxNode);
  return max;
}

int CMmAVSyncController::GetListenAVSyncStatistics(unsigned int node, tagAVSyncStat& stat) {
  Guard g(m_Lock);
  int result = kFail;
  // For an unknown node stat is not touched and kFail is returned.
  for (auto& [key, e] : m_ListenMap)
    if (e->m_dwNodeID == node) result = e->GetListenAVSyncStatistics(node, stat);
  return result;
}

int CMmAVSyncController::SetOption(unsigned int node, AV_SYNC_OPTION option, void* value, void* reserved) {
  Guard g(m_Lock);
  // The option decides the table: sync mode, smoothing and the listen refines go to the node's
  // listen endpoints, the source refines to its source endpoints. The trace level belongs to the
  // process, so node is ignored for it.
  switch (option) {
    case AV_SYNC_OPTION_SYNC_MODE:
    case AV_SYNC_OPTION_LISTEN_AUDIO_REFINE:
    case AV_SYNC_OPTION_LISTEN_VIDEO_REFINE:
    case AV_SYNC_OPTION_SMOOTH_PLAY:
    case AV_SYNC_OPTION_SMOOTH_THRESHOLD: {
      int result = kFail;
      for (auto& [key, e] : m_ListenMap)
        if (e->m_dwNodeID == node) result = e->SetOption(option, value, reserved);
      return result;
    }
    case AV_SYNC_OPTION_SOURCE_AUDIO_REFINE:
    case AV_SYNC_OPTION_SOURCE_VIDEO_REFINE: {
      int result = kFail;
      for (auto& [key, e] : m_SourceMap)
        if (e->m_dwNodeID == node) result = e->SetOption(option, value, reserved);
      return result;
    }
    case AV_SYNC_OPTION_TRACE_LEVEL:
      if (value != nullptr) {
        // value has to point to 32 bits. They are read as unsigned and stored as signed, so 500
        // turns the dumps on, while 0x80000000 or more becomes negative and leaves them off.
        g_avsynctracelevel.store(static_cast<std::int32_t>(*static_cast<const std::uint32_t*>(value)),
                                 std::memory_order_relaxed);
        MS_INFO_TRACE("[AVSync]   CMmAVSyncController::SetOption,AV_SYNC_OPTION_TRACE_LEVEL,g_avsynctracelevel:"
                      << TraceLevel());
      } else {
        MS_ERROR_TRACE("[AVSync]   CMmAVSyncController::SetOption,AV_SYNC_OPTION_TRACE_LEVEL,pOption is NULL "
                       << " this=" << Self(this));
      }
      return kFail;
    default:
      return kFail;
  }
}

void CMmAVSyncController::PrintAllEndPointInfo() {
  // Traces at any trace level. The lock is held throughout, so the count and both lists describe
  // the same moment.
  Guard g(m_Lock);
  MS_INFO_TRACE("[AVSync]  CMMAVSyncController::PrintAllEndPointInfo" << " this=" << Self(this));
  MS_INFO_TRACE("[AVSync]  Total source Endpoints:" << static_cast<unsigned long>(m_SourceMap.size()));
  for (const auto& [key, e] : m_SourceMap) e->PrintInformation();
  for (const auto& [key, e] : m_ListenMap) e->PrintInformation();
}

// ---- source side ------------------------------------------------------------------

int CMmAVSyncController::RegisterSource(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media,
                                        IAVSyncSourceSink* sink) {
  // Source lookups are not remembered, so unlike RegisterListen there is nothing to forget here.
  Guard g(m_Lock);
  return RegisterInTable(m_SourceMap, m_dwAVsyncSoureEndpointCount, node, kSourceWords, this,
                         [&](AVSyncSourceEndpoint& e) { return e.Register(node, source, media, sink); });
}

int CMmAVSyncController::UnRegisterSource(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) {
  Guard g(m_Lock);
  int result = kFail;
  for (auto& [key, e] : m_SourceMap)
    if (e->m_dwNodeID == node) result = e->UnRegister(node, source, media);
  if (TraceLevel() >= 500) {
    MS_INFO_TRACE("CMmAVSyncController::UnRegisterSource, after unregister source");
    for (const auto& [key, e] : m_SourceMap) e->PrintInformation();
  }
  return result;
}

unsigned int CMmAVSyncController::GetSourceTimeStamp(unsigned int node, unsigned int, AV_SYNC_MEDIA_TYPE media) {
  Guard g(m_Lock);
  // An unknown node gives 0, the same as a stamp of 0; GetSourceInfo tells the two apart by its
  // result.
  unsigned int ts = 0;
  for (auto& [key, e] : m_SourceMap)
    if (e->m_dwNodeID == node) ts = e->GetTimestamp(node, 0, media);
  return ts;
}

int CMmAVSyncController::SetSourceInfo(unsigned int node, unsigned int, AV_SYNC_MEDIA_TYPE from,
                                       AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) {
  Guard g(m_Lock);
  // An active id is handed to the node's source endpoints, which deal with it themselves; a
  // timestamp is written straight into the endpoint's fields further down.
  if (type == AV_SYNC_NOTIFY_ACTIVE_ID) {
    for (auto& [key, e] : m_SourceMap)
      if (e->m_dwNodeID == node && info != nullptr) e->SetSourceInfo(node, 0, from, to, type, info, reserved);
    return kFail;
  }
  if (type != AV_SYNC_NOTIFY_TIMESTAMP) return kFail;
  int result = kFail;
  for (auto& [key, e] : m_SourceMap) {
    if (e->m_dwNodeID != node || info == nullptr) continue;
    // info has to point to 32 bits. Audio and video share one base, so whichever stamp was set
    // last becomes the base that belongs to the tick taken below.
    const std::uint32_t t = *static_cast<const std::uint32_t*>(info);
    if (from == AV_SYNC_MEDIA_TYPE_VIDEO) {
      e->m_dwVideoTimestamp = t;
      e->m_dwBaseTimetamp = t;
      result = kOk;
    } else if (from == AV_SYNC_MEDIA_TYPE_AUDIO) {
      e->m_dwAudioTimestamp = t;
      e->m_dwBaseTimetamp = t;
      result = kOk;
    } else {
      result = kFail;
    }
    e->m_dwBaseTickcont = AvSyncNowMs();
  }
  return result;
}

int CMmAVSyncController::GetSourceInfo(unsigned int node, unsigned int, AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE,
                                       AV_SYNC_NOTIFY_TYPE type, void*& info, void*) {
  Guard g(m_Lock);
  if (type != AV_SYNC_NOTIFY_TIMESTAMP) return kFail;
  int result = kFail;
  for (auto& [key, e] : m_SourceMap) {
    if (e->m_dwNodeID != node) continue;
    // The pointer itself is not changed; the stamp is written through it. With a null info the
    // call still returns kOk for a known node, so it can also serve to ask whether the node is
    // registered.
    if (info != nullptr) *static_cast<std::uint32_t*>(info) = e->GetTimestamp(node, 0, from);
    result = kOk;
  }
  return result;
}
