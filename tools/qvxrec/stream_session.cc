/*
 * Plays the host's side of a media-streaming session: UI messages come in through OnUiMessage, and
 * records inside them go on to Message and, for queries, to Query. Queries are answered at once in
 * the caller's own record, while joins and channel changes go through Post, which queues them on
 * the main loop. The joined flag turns true, and a channel reaches join success, only when the
 * queued task runs, just before the viewer is told.
 */
#include "tools/qvxrec/stream_session.h"

#include <cstring>
#include <utility>

#include "embedded/embedstream/common/svs_records.h"
#include "platform/base/run_loop.h"

namespace qvxrec {
namespace {

// The viewer's UI messages of the session.
constexpr unsigned int kUiStart = 1816;
constexpr unsigned int kUiStop = 1817;
constexpr unsigned int kUiMessage = 1818;

// The host's messages to the viewer: session messages (joined = 0) and
// media-stream messages (channel status = 4).
constexpr unsigned long kSessionMessage = 0;
constexpr unsigned long kJoined = 0;
constexpr unsigned long kMediaStreamMessage = 2;
constexpr unsigned long kChannelStatus = 4;
constexpr uint32_t kCreateConfirm = 0;
constexpr uint32_t kJoinSuccess = 2;

// A query's answer: 0 taken, anything else failed.
constexpr int kQueryAnswered = 0;
constexpr int kQueryFailed = 1;

}  // namespace

StreamSession::StreamSession(Deliver deliver) : deliver_(std::move(deliver)), alive_(std::make_shared<bool>(true)) {}

StreamSession::~StreamSession() = default;

void StreamSession::OnUiMessage(unsigned int id, long value1, long value2, void*, void* result) {
  switch (id) {
    case kUiStart:
      // The session joins once the host has started it, after the call.
      if (!joined_) Post(kSessionMessage, kJoined, {});
      break;
    case kUiStop:
      joined_ = false;
      sources_.clear();
      break;
    case kUiMessage: {
      const int answer = Message(static_cast<unsigned long>(value1), reinterpret_cast<void*>(value2));
      if (result != nullptr) *static_cast<int*>(result) = answer;
      break;
    }
    default:
      break;
  }
}

// The result's sense depends on the command: a query gives 0 for answered and 1 for failed, while
// the other commands give 1 for taken. A null record gives 0 whatever the command.
int StreamSession::Message(unsigned long command, void* record) {
  if (record == nullptr) return 0;
  switch (command) {
    case MM_MEDIASTREAMING_QUERY:
      return Query(static_cast<tagQuery*>(record)->words);
    case MM_MEDIASTREAMING_REGISTER: {
      tagMSRegister r;
      std::memcpy(&r, record, sizeof r);
      // Registering an id again reuses its entry, overwriting the old values and setting the
      // status back to create confirm.
      Source& s = sources_[r.dwSourceID];
      s.duration = r.dwDuration;
      s.content = r.dwMediaContent;
      s.channel_status = kCreateConfirm;
      // The channel is made, then joined: two messages, in this order.
      Post(kMediaStreamMessage, kChannelStatus, {r.dwSessionID, r.dwSourceID, 0, kCreateConfirm});
      Post(kMediaStreamMessage, kChannelStatus, {r.dwSessionID, r.dwSourceID, 0, kJoinSuccess});
      return 1;
    }
    case MM_MEDIASTREAMING_UNREGISTER: {
      tagMSUnRegister r;
      std::memcpy(&r, record, sizeof r);
      sources_.erase(r.dwSourceID);
      return 1;
    }
    default:
      // Play states, formats, renders, volumes: taken.
      return 1;
  }
}

// Answers in place: words[2] selects the query and the result goes into the words after it. For a
// channel query words[3] holds the source id and words[4] receives the status, so source 7 reads 0
// after its register and 2 once the second queued message has run.
int StreamSession::Query(int32_t* words) {
  switch (words[2]) {
    case kSvsQuerySessionState:
      // Here 0 means joined.
      words[3] = joined_ ? 0 : 1;
      return kQueryAnswered;
    case kSvsQueryChannelState: {
      auto it = sources_.find(static_cast<uint32_t>(words[3]));
      if (it == sources_.end()) return kQueryFailed;
      words[4] = static_cast<int32_t>(it->second.channel_status);
      return kQueryAnswered;
    }
    case kSvsQueryPlayPermission:
      // The presenter's session lets its sources play.
      words[3] = 1;
      return kQueryAnswered;
    default:
      return kQueryFailed;
  }
}

void StreamSession::Post(unsigned long message, unsigned long param, std::vector<uint32_t> record) {
  // The task holds only a weak reference, so it can tell that the session is gone before it
  // touches any member through this.
  std::weak_ptr<bool> alive = alive_;
  platform::RunLoop::Main().PostTask([this, alive, message, param, record = std::move(record)]() mutable {
    if (alive.expired()) return;
    if (message == kSessionMessage && param == kJoined) {
      // Two starts before the loop runs queue two joins; the second stops here, so the viewer
      // hears of one.
      if (joined_) return;
      joined_ = true;
    }
    if (message == kMediaStreamMessage && param == kChannelStatus && record.size() == 4) {
      auto it = sources_.find(record[1]);
      if (it == sources_.end()) return;  // unregistered meanwhile
      it->second.channel_status = record[3];
    }
    // The record belongs to the task, so the pointer is good only during this call.
    deliver_(message, param, record.empty() ? nullptr : record.data(), nullptr);
  });
}

}  // namespace qvxrec
