// Stand-in for the session recorder until the recording side is written:
// it keeps its mode and pause flag, notes every start, stop and
// session-start call, and keeps a copy of each payload and block it is
// handed, so the view's and the embedded objects' recording can be
// checked. Tests derive from it to see the calls as they come.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_qvx_base.h"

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
  // A payload as it was handed over: its fields and a copy of its bytes
  // (the payload only borrows them for the call).
  struct KeptPayload {
    uint8_t eventType;
    uint8_t type;
    uint8_t flag;
    uint32_t docId, pageId, objId, param1, param2;
    std::string toc;
    std::vector<unsigned char> bytes;
    short priority;
    unsigned long target;
  };

  virtual ~CPDQvxRecord() = default;

  bool IsPlayMode() const { return m_bPlayMode; }
  void SetPlayMode(bool on) { m_bPlayMode = on; }
  bool IsRecording() const { return m_bRecording && !m_bPause; }
  // While paused the recorder is not recording.
  bool IsPaused() const { return m_bPause; }
  void SetPause(bool on) { m_bPause = on; }
  // Mode bits: 1 whole documents (else current pages only), 0x10 every
  // page's data blocks, 0x20 shared-data configuration refused.
  static constexpr unsigned long kModeWholeDocuments = 0x01;
  static constexpr unsigned long kModeNoShareConfig = 0x20;
  unsigned long GetMode() const { return m_dwMode; }
  void SetMode(unsigned long mode) { m_dwMode = mode; }
  // Offers an entity for the recording; 0 while mode bit 0x20 is set.
  int ConfigShareData(unsigned long entityId) {
    if ((m_dwMode & kModeNoShareConfig) != 0) return 0;
    m_configured.push_back(entityId);
    return 1;
  }
  const std::vector<unsigned long>& GetConfiguredShareData() const { return m_configured; }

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
  // Records one PDU; 1.
  virtual int SendPdu(CQVXPayLoad& payload, short priority, unsigned long target) {
    const unsigned char* data = payload.m_oData.GetMem();
    const unsigned long size = payload.m_oData.GetSize();
    m_payloads.push_back({payload.m_nEventType, payload.m_nType, payload.m_nFlag,
                          payload.m_nDocID, payload.m_nPageID, payload.m_nObjID,
                          payload.m_nParam1, payload.m_nParam2, payload.m_strToc.c_str(),
                          data != nullptr ? std::vector<unsigned char>(data, data + size)
                                          : std::vector<unsigned char>(),
                          priority, target});
    return 1;
  }
  const std::vector<KeptPayload>& GetRecordedPayloads() const { return m_payloads; }
  // Records a shared-data block (entity id, memory handle); 1.
  virtual int SendData(unsigned long id, unsigned long handle) {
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
  unsigned long m_dwMode = 17;
  std::vector<unsigned long> m_configured;
  unsigned long m_dwStartDocID = 0;
  std::vector<std::pair<unsigned long, unsigned long>> m_recordedBlocks;
  std::vector<KeptPayload> m_payloads;
  std::vector<Entry> m_calls;
};
