// What the comm object and the nodes' data transport need of the conference
// data view and of its recorder: the engine, the connection and roles, the
// channel user list, the session context's numbers, and the recorder's
// state and writes. The viewer's conference data view and the session
// recorder implement them; the view links itself with CPDComm::SetRemoteView.
#pragma once

#include <cstddef>
#include <cstdint>

class IArmNodeController;
class CDvArmContext;

// One recorded copy of a node-command PDU: the payload record's fields and
// the PDU bytes, borrowed for the call.
struct CPDCommRecord {
  uint8_t eventType = 0;
  uint8_t pduType = 0;
  uint8_t flag = 0;
  uint32_t docId = 0xFFFFFFFF;
  uint32_t pageId = 0xFFFFFFFF;
  uint32_t objId = 0xFFFFFFFF;
  uint32_t param1 = 0xFFFFFFFF;
  uint32_t param2 = 0xFFFFFFFF;
  const unsigned char* data = nullptr;
  unsigned long size = 0;
};

class CPDCommRecorder {
 public:
  virtual bool IsRecording() const = 0;
  virtual bool IsPlayMode() const = 0;
  // Writes the record into the recording; false when it was dropped.
  virtual bool RecordNodeCommand(const CPDCommRecord& record, short priority, unsigned long target) = 0;
  // Announces a shared-data block before it is sent; true.
  virtual bool SendData(unsigned long entityId, unsigned long handle) = 0;

 protected:
  ~CPDCommRecorder() = default;
};

class CPDCommView {
 public:
  // The session context, lives as long as the view.
  virtual CDvArmContext* GetArmContext() = 0;
  // Null while no engine is attached.
  virtual IArmNodeController* GetArmEngine() const = 0;
  // Null when the view has no recorder.
  virtual CPDCommRecorder* GetQVXRecorder() const = 0;
  virtual int GetConnectionStatus() const = 0;
  virtual unsigned long GetPresenterID() const = 0;
  virtual unsigned long GetServerID() const = 0;

  // The channel user list, the server's entry included: its length, the
  // server's index in it (-1 unknown), and an entry's user and node ids.
  virtual size_t GetChannelUserCount() const = 0;
  virtual long GetServerIndexInUserList() const = 0;
  virtual unsigned long GetChannelUserID(size_t index) const = 0;
  virtual unsigned long GetChannelUserNodeID(size_t index) const = 0;

  // The session context's numbers: this user, the channel, and the handle
  // of the application entity every engine call names.
  virtual unsigned long GetUserId() const = 0;
  virtual unsigned long GetChannelID() const = 0;
  virtual unsigned long GetApeHandle() const = 0;

 protected:
  ~CPDCommView() = default;
};
