// Stand-in for the session recorder until the recording side is written:
// it keeps its mode and pause flag and notes every start, stop and
// session-start call, so the view's recording control can be checked.
#pragma once

#include <utility>
#include <vector>

class CDvRemoteView;
class CPDObject;

class CPDQvxRecord {
 public:
  enum Call { kStartRecording, kStopRecording, kOnStartRecord };
  struct Entry {
    Call call;
    unsigned long conferenceId;
    CDvRemoteView* view;
    CPDObject* target;
  };

  bool IsPlayMode() const { return m_bPlayMode; }
  void SetPlayMode(bool on) { m_bPlayMode = on; }
  bool IsRecording() const { return m_bRecording; }
  bool IsPause() const { return m_bPause; }
  void SetPause(bool on) { m_bPause = on; }

  void StartRecording(unsigned long conferenceId, CDvRemoteView* view, CPDObject* target) {
    m_bRecording = true;
    m_calls.push_back({kStartRecording, conferenceId, view, target});
  }
  void StopRecording(unsigned long conferenceId, CDvRemoteView* view, CPDObject* target) {
    m_bRecording = false;
    m_calls.push_back({kStopRecording, conferenceId, view, target});
  }
  void OnStartRecord(unsigned long conferenceId, CDvRemoteView* view, CPDObject* target) {
    m_calls.push_back({kOnStartRecord, conferenceId, view, target});
  }
  const std::vector<Entry>& GetCalls() const { return m_calls; }
  // Records a shared-data block (entity id, memory handle); 1.
  int SendData(unsigned long id, unsigned long handle) {
    m_recordedBlocks.push_back({id, handle});
    return 1;
  }
  const std::vector<std::pair<unsigned long, unsigned long>>& GetRecordedBlocks() const {
    return m_recordedBlocks;
  }
  void SetRecording(bool on) { m_bRecording = on; }
  // The document that was current when recording started.
  void SetStartDocID(unsigned long id) { m_dwStartDocID = id; }
  unsigned long GetStartDocID() const { return m_dwStartDocID; }

 private:
  bool m_bPlayMode = false;
  bool m_bRecording = false;
  bool m_bPause = false;
  unsigned long m_dwStartDocID = 0;
  std::vector<std::pair<unsigned long, unsigned long>> m_recordedBlocks;
  std::vector<Entry> m_calls;
};
