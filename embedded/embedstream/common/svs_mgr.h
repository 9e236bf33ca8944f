// The stream object's link to the host's media-streaming session: every
// request becomes a fixed record that goes to the container's message
// router (from the object, module 0, to the session, module 1, type 0), or
// waits in a queue until the streaming state lets it out. It keeps the
// stream's session and source ids, the channel type and the state, and
// reports each state change to the stream player.
//
// Main thread, but for SendMediaSampleData (the movie framework's deliver
// threads) and the accessors; a recursive lock guards router, ids, state
// and queue and is held while the router runs, since the host may call
// back into the object during a message.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "embedded/embedstream/common/svs_records.h"

class CAVPlayer;

// A queued record; owns what it points to.
struct SvsQueuedRecord {
  virtual ~SvsQueuedRecord() = default;
  virtual void* data() = 0;
};

struct tagMediaStreamingCommand {
  MM_MEDIASTREAMING_COMMAND command;
  std::unique_ptr<SvsQueuedRecord> record;
};

class SVSMgr {
 public:
  SVSMgr() = default;
  SVSMgr(const SVSMgr&) = delete;
  SVSMgr& operator=(const SVSMgr&) = delete;

  // Stores the router (null disables everything) and asks the host for
  // the session id and the source id: type 107 for a new object, else 100.
  void SetMsgRouter(IHMFMsgRouter* router, bool new_object);
  bool StartStreamingVideoSession();
  bool StopStreamingVideoSession();
  void stopAdvancePage();

  bool RegisterStreamingVideoSharing(uint32_t duration, MM_MEDIASTREAMING_MEDIACONTENENT content);
  bool UnRegisterStreamingVideoSharing();
  bool UpdatePlayerStatus(uint32_t status, int32_t position, uint32_t extra);
  // A queued record keeps a copy of the block; sent at once, the host sees
  // the caller's block for the call.
  bool SetSourceMediaFormat(uint32_t media_type, const void* format, uint32_t length);
  bool SendMediaSampleData(tagMSDataStructure* sample);
  bool SetRender(void* render_view, uint32_t render_type);
  bool UpdateRenderMsg(uint32_t kind, void* data, uint32_t value);
  bool UpdateMuteStatus(MM_MEDIASTREAMING_MUTESTATUS mute);
  bool UpdateVolume(uint16_t level);
  // True when the router answered non-zero.
  bool QueryState(tagQuery* query);

  void SetChannelType(MM_MEDIASTREAMING_CHANNLE_TYPE type);
  bool IsSourceChannel() const;
  SvsState GetSVSState() const;
  CAVPlayer* player() const;
  void setPlayer(CAVPlayer* player);
  void SetSVSState(SvsState state);
  void ExecuteMSCommand(MM_MEDIASTREAMING_COMMAND command);
  void ExecuteAllMsCommand();
  void removeAllActiveStatusFromBuffer();

  uint32_t sessionId() const;
  uint32_t sourceId() const;
  bool registered() const;
  uint32_t duration() const;
  size_t queuedCount() const;

 private:
  template <typename R>
  bool SendOrQueue(MM_MEDIASTREAMING_COMMAND command, const R& record, bool now, int* answer = nullptr);
  int Route(MM_MEDIASTREAMING_COMMAND command, void* record);
  void CheckMainThread(const char* operation) const;
  SvsIds Ids() const { return {session_id_, source_id_}; }

  mutable std::recursive_mutex lock_;
  IHMFMsgRouter* router_ = nullptr;
  bool registered_ = false;
  MM_MEDIASTREAMING_CHANNLE_TYPE channel_type_ = MM_MEDIASTREAMING_SOURCE;
  uint32_t duration_ = 0xFFFFFFFF;
  MM_MEDIASTREAMING_MEDIACONTENENT content_ = 0;
  uint32_t session_id_ = 0;
  uint32_t source_id_ = 0;
  SvsState state_ = SVS_IDLE;
  std::deque<tagMediaStreamingCommand> queue_;
  CAVPlayer* player_ = nullptr;
  void* last_render_view_ = nullptr;
};
