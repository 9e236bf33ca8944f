// The media-streaming session the meeting's host runs for the presenter's
// streamed-movie objects, as the recording tool plays that host: the
// viewer's UI messages of the session come in here, and the answers go
// back to the viewer as the host's media-streaming messages, which the
// viewer spreads to its objects.
//
// A start joins the session; queries are answered from what the session
// holds (joined or not, a source's channel, play allowed); a register
// opens the source's channel (create confirm, then join success) and keeps
// the duration and content it names. Answers the host gives later are
// delivered on the main loop, never from inside the object's own call.
// Media samples are taken and dropped: the streamed pictures reach the
// recording on their own channel.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qvxrec {

class StreamSession {
 public:
  // The viewer's receiver of the host's messages: (message, param, record,
  // second record).
  using Deliver = std::function<void(unsigned long, unsigned long, void*, void*)>;

  // What a source registered, and its channel's status.
  struct Source {
    uint32_t duration = 0;  // as the register record gives it: whole seconds
    uint32_t content = 0;
    uint32_t channel_status = 0;
  };

  explicit StreamSession(Deliver deliver);
  ~StreamSession();
  StreamSession(const StreamSession&) = delete;
  StreamSession& operator=(const StreamSession&) = delete;

  // One UI message of the viewer, with the callback's arguments; other
  // messages are left alone.
  void OnUiMessage(unsigned int id, long value1, long value2, void* data, void* result);

  bool joined() const { return joined_; }
  // The registered sources by source id.
  const std::map<uint32_t, Source>& sources() const { return sources_; }

 private:
  // The answer to a session message (*result).
  int Message(unsigned long command, void* record);
  int Query(int32_t* words);
  // Host messages, in order, on the main loop.
  void Post(unsigned long message, unsigned long param, std::vector<uint32_t> record);

  Deliver deliver_;
  bool joined_ = false;
  std::map<uint32_t, Source> sources_;
  // Gone with the session: deliveries still queued then are dropped.
  std::shared_ptr<bool> alive_;
};

}  // namespace qvxrec
