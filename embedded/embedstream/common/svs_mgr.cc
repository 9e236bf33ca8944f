/*
 * Turns calls about a shared video stream into command records for the host's message router, and
 * queues those that the session state does not allow yet. SetSVSState drives the flow: it releases
 * single queued commands as the state advances, the whole queue on registration, and then tells
 * the player. Registration, player status, format and render commands can wait in the queue; the
 * others are sent at once or refused. One recursive lock guards the fields and stays held during
 * calls to router and player, so these may call back on the same thread.
 */
#include "embedded/embedstream/common/svs_mgr.h"

#include <vector>

#include "embedded/embedstream/common/svs_trace.h"
#include "embedded/embedstream/player/av_player.h"

namespace {

// Keeps a queued record alive after the call that built it has returned. The copy is shallow: a
// block that the record points to still belongs to the caller, which is why formats have a type of
// their own.
template <typename R>
struct HeldRecord : SvsQueuedRecord {
  explicit HeldRecord(const R& r) : record(r) {}
  void* data() override { return &record; }
  R record;
};

// A format record with its own copy of the block.
struct HeldFormat : SvsQueuedRecord {
  HeldFormat(const tagMSMediaFormat& r, const void* block, uint32_t length)
      : record(r), bytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + length) {
    // Set in the body, once bytes is filled. The queue holds this object through a unique_ptr, so
    // moving an entry does not move the object and the pointer stays good; a copy of the object
    // would still point into the original's bytes.
    record.pFormat = bytes.data();
  }
  void* data() override { return &record; }
  tagMSMediaFormat record;
  std::vector<uint8_t> bytes;
};

}  // namespace

using embedstream::OnMainThread;

// Only warns: the calling operation carries on from whatever thread it is on.
void SVSMgr::CheckMainThread(const char* operation) const {
  if (!OnMainThread()) SVS_WARN("SVSMgr::%s, should in mainThread", operation);
}

// Does not test router_, so each caller has to do so first.
int SVSMgr::Route(MM_MEDIASTREAMING_COMMAND command, void* record) {
  return router_->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_STREAMING, 0, command, record, nullptr);
}

// The return value is true on both paths and says only that the command was taken. The router's
// own result goes to answer, which may be null; a queued command reports 1 there, since nobody has
// answered yet.
template <typename R>
bool SVSMgr::SendOrQueue(MM_MEDIASTREAMING_COMMAND command, const R& record, bool now, int* answer) {
  if (now) {
    // The router takes a non-const pointer, so it gets a copy and the caller's record stays as it
    // was.
    R copy = record;
    const int r = Route(command, &copy);
    if (answer) *answer = r;
    return true;
  }
  queue_.push_back({command, std::make_unique<HeldRecord<R>>(record)});
  if (answer) *answer = 1;
  return true;
}

// A null router detaches the manager and leaves the ids as they were. Setting a router does not
// send what is already queued; that waits for the next fitting state change.
void SVSMgr::SetMsgRouter(IHMFMsgRouter* router, bool new_object) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("SetMsgRouter");
  router_ = router;
  if (!router_) return;
  // The host writes its ids as unsigned longs.
  unsigned long session = session_id_, source = source_id_;
  // The current ids go in as starting values and stay in force if the host writes nothing. Passing
  // the addresses of the 32-bit fields would let a wider unsigned long overwrite their neighbours.
  router_->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, new_object ? 107 : 100, 0, &session, &source);
  session_id_ = uint32_t(session);
  source_id_ = uint32_t(source);
}

bool SVSMgr::StartStreamingVideoSession() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return router_ && router_->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_STREAMING, 101, 0, nullptr, nullptr) != 0;
}

bool SVSMgr::StopStreamingVideoSession() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return router_ && router_->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_STREAMING, 102, 0, nullptr, nullptr) != 0;
}

void SVSMgr::stopAdvancePage() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (router_) router_->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_STREAMING, 110, 0, nullptr, nullptr);
}

bool SVSMgr::RegisterStreamingVideoSharing(uint32_t duration, MM_MEDIASTREAMING_MEDIACONTENENT content) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("RegisterStreamingVideoSharing");
  duration_ = duration;
  content_ = content;
  if (!router_) return false;
  // A listener may register once its channel is pending, any other type once its media is open.
  // Earlier calls are queued and count as success; a source's command then goes out when
  // SetSVSState gets SVS_MEDIA_OPENED.
  const bool now = channel_type_ == MM_MEDIASTREAMING_LISTENER ? state_ == SVS_REGISTERCHANNEL_PENDING
                                                               : state_ == SVS_MEDIA_OPENED;
  int answer = 0;
  SendOrQueue(MM_MEDIASTREAMING_REGISTER, RegisterWriter(channel_type_, duration, content).Write(Ids()), now,
              &answer);
  return answer != 0;
}

// Leaves registered_ alone: only a later SetSVSState clears it.
bool SVSMgr::UnRegisterStreamingVideoSharing() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("UnRegisterStreamingVideoSharing");
  if (!registered_ || !router_) return false;
  return SendOrQueue(MM_MEDIASTREAMING_UNREGISTER, UnRegisterWriter(channel_type_).Write(Ids()), true);
}

bool SVSMgr::UpdatePlayerStatus(uint32_t status, int32_t position, uint32_t extra) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("UpdatePlayerStatus");
  if (!router_) return false;
  // An inactive status goes out in any state, so it can overtake older statuses still in the
  // queue. Queued statuses are appended, not merged.
  const bool now = state_ == SVS_REGISTERCHANNEL_PENDING || state_ == SVS_REGISTERED ||
                   status == MM_MEDIASTREAMING_PD_INACTIVE;
  return SendOrQueue(MM_MEDIASTREAMING_PLAYERSTATUS,
                     PlayerStatusWriter(channel_type_, status, position, extra).Write(Ids()), now);
}

bool SVSMgr::SetSourceMediaFormat(uint32_t media_type, const void* format, uint32_t length) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("SetSourceMediaFormat");
  if (!router_ || channel_type_ != MM_MEDIASTREAMING_SOURCE) return false;
  const tagMSMediaFormat record = MediaFormatWriter(media_type, format, length).Write(Ids());
  if (state_ == SVS_REGISTERED) return SendOrQueue(MM_MEDIASTREAMING_MEDIAFORMAT, record, true);
  if (!format && length) return false;
  // The format may wait until SVS_REGISTERED, long after the caller has released its block, so the
  // block is copied. A null block is queued with length 0.
  queue_.push_back({MM_MEDIASTREAMING_MEDIAFORMAT, std::make_unique<HeldFormat>(record, format, format ? length : 0)});
  return true;
}

// Samples are never queued: before registration they are refused. The ids are written into the
// caller's own structure, and true means handed over, whatever the router answered.
bool SVSMgr::SendMediaSampleData(tagMSDataStructure* sample) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (!sample || !registered_ || !router_) return false;
  sample->dwSessionID = session_id_;
  sample->dwSourceID = source_id_;
  Route(MM_MEDIASTREAMING_MEDIADATA, sample);
  return true;
}

bool SVSMgr::SetRender(void* render_view, uint32_t render_type) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("SetRender");
  if (!router_ || channel_type_ != MM_MEDIASTREAMING_LISTENER) return false;
  if (render_view && render_view == last_render_view_) {
    SVS_WARN("Already have send out the render");
    return true;
  }
  // Remembered even if the command is only queued, so repeating a waiting view does not queue it
  // twice. A null view is never taken for a repeat and clears the memory, after which the earlier
  // view can be sent again.
  last_render_view_ = render_view;
  const bool now = state_ == SVS_REGISTERCHANNEL_PENDING || state_ == SVS_REGISTERED ||
                   render_type == MM_MEDIASTREAMING_RENDER_REMOVED;
  return SendOrQueue(MM_MEDIASTREAMING_RENDER, RenderWriter(render_view, render_type).Write(Ids()), now);
}

// Refused, not queued, before registration, as are mute and volume below.
bool SVSMgr::UpdateRenderMsg(uint32_t kind, void* data, uint32_t value) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("UpdateRenderMsg");
  if (!registered_ || !router_ || channel_type_ != MM_MEDIASTREAMING_LISTENER) return false;
  return SendOrQueue(MM_MEDIASTREAMING_RENDERMSG, RenderMsgWriter(kind, data, value).Write(Ids()), true);
}

bool SVSMgr::UpdateMuteStatus(MM_MEDIASTREAMING_MUTESTATUS mute) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("UpdateMuteStatus");
  if (!registered_ || !router_ || channel_type_ != MM_MEDIASTREAMING_LISTENER) return false;
  return SendOrQueue(MM_MEDIASTREAMING_MUTE, MuteStatusWriter(channel_type_, mute).Write(Ids()), true);
}

bool SVSMgr::UpdateVolume(uint16_t level) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("UpdateVolume");
  if (!registered_ || !router_ || channel_type_ != MM_MEDIASTREAMING_LISTENER) return false;
  return SendOrQueue(MM_MEDIASTREAMING_VOLUME, VolumeWriter(channel_type_, level).Write(Ids()), true);
}

// Needs a router but no registration. The caller's structure is passed itself, with its first word
// overwritten by the session id.
bool SVSMgr::QueryState(tagQuery* query) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("QueryState");
  if (!router_ || !query) return false;
  query->words[0] = int32_t(session_id_);
  return Route(MM_MEDIASTREAMING_QUERY, query) != 0;
}

// Does not look at the queue again; the new type counts from the next state change or call.
void SVSMgr::SetChannelType(MM_MEDIASTREAMING_CHANNLE_TYPE type) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  channel_type_ = type;
}

bool SVSMgr::IsSourceChannel() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return channel_type_ == MM_MEDIASTREAMING_SOURCE;
}

SvsState SVSMgr::GetSVSState() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return state_;
}

CAVPlayer* SVSMgr::player() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return player_;
}

void SVSMgr::setPlayer(CAVPlayer* player) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  player_ = player;
  // A player that joins late is told the current state at once, as it would otherwise hear nothing
  // until the next change. The manager does not own it.
  if (player_) player_->onSVSStateChanged(state_);
}

void SVSMgr::SetSVSState(SvsState state) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  CheckMainThread("SetSVSState");
  // Stored before anything is sent, so calls coming back from the router already see the new
  // state.
  state_ = state;
  const bool listener = channel_type_ == MM_MEDIASTREAMING_LISTENER;
  if ((listener && state == SVS_SESSION_JOINED) || (!listener && state == SVS_MEDIA_OPENED))
    ExecuteMSCommand(MM_MEDIASTREAMING_REGISTER);
  if (listener && state == SVS_REGISTERCHANNEL_PENDING) {
    // Catches a registration queued after the session was joined; if none is waiting, this does
    // nothing. Registration goes first, then the oldest status and the render command.
    ExecuteMSCommand(MM_MEDIASTREAMING_REGISTER);
    ExecuteMSCommand(MM_MEDIASTREAMING_PLAYERSTATUS);
    ExecuteMSCommand(MM_MEDIASTREAMING_RENDER);
  }
  // The host may answer a command sent above with a state change of its
  // own; then that newer state holds, and it was reported already.
  if (state_ != state) return;
  if (state == SVS_REGISTERED) {
    // Example: a listener turns pending, and the router answers the registration with
    // SVS_REGISTERED. The inner call empties the queue, sets registered_ and tells the player; the
    // outer one then finds no status or render to send, sees the changed state and returns, so it
    // does not clear registered_ again. The flag is set after the flush, so calls that need it are
    // still refused while the queue empties.
    ExecuteAllMsCommand();
    if (state_ != state) return;
    registered_ = true;
  } else {
    registered_ = false;
  }
  if (player_) player_->onSVSStateChanged(state);
}

// Sends just the oldest entry of this kind and does nothing if there is none. Without a router the
// entry is dropped.
void SVSMgr::ExecuteMSCommand(MM_MEDIASTREAMING_COMMAND command) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->command != command) continue;
    // Out of the queue before the router runs: a call back into the
    // manager sees the queue as it will be.
    tagMediaStreamingCommand entry = std::move(*it);
    queue_.erase(it);
    if (router_) Route(entry.command, entry.record->data());
    // The loop must not go on: erase has invalidated the iterator, and the router may have changed
    // the queue.
    return;
  }
}

void SVSMgr::ExecuteAllMsCommand() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Tests the queue anew each round, so commands that a callback adds meanwhile are sent too, in
  // order of arrival.
  while (!queue_.empty()) {
    tagMediaStreamingCommand entry = std::move(queue_.front());
    queue_.pop_front();
    if (router_) Route(entry.command, entry.record->data());
  }
}

void SVSMgr::removeAllActiveStatusFromBuffer() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->command == MM_MEDIASTREAMING_PLAYERSTATUS) {
      // The cast relies on entries with this command holding a tagMSPlayerStatus, so whatever
      // queues one must use that record.
      const auto* r = static_cast<const tagMSPlayerStatus*>(it->record->data());
      if (r->dwStatus == MM_MEDIASTREAMING_PD_ACTIVE || r->dwStatus == MM_MEDIASTREAMING_PD_INACTIVE) {
        // erase returns the next entry, so the step at the loop's end is skipped; otherwise the
        // entry after a removed one would go unchecked.
        it = queue_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

uint32_t SVSMgr::sessionId() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return session_id_;
}
uint32_t SVSMgr::sourceId() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return source_id_;
}
bool SVSMgr::registered() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return registered_;
}
// The value last given to RegisterStreamingVideoSharing, even if that call failed for lack of a
// router.
uint32_t SVSMgr::duration() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return duration_;
}
size_t SVSMgr::queuedCount() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return queue_.size();
}
