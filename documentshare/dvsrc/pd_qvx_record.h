// The recorder of a live session's document events: while the conference
// service records, every payload record the conference data view's hooks
// build is written into the recording through the view's conference engine
// (a Config(-200, {APE handle, 40}) marker, then ApeSendData); a shared-data
// block is announced the same way (marker 128) before the view sends it.
// It writes the starting state of the active document when recording
// begins, and it tells the module whether it replays a recording.
//
// Main thread only, no lock. The view and the application are borrowed.
// The embedded-object runtime reaches it as its CPDCommRecorder. SendPdu
// and SendData are virtual also so that a test can see what the hooks hand
// over without an engine.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_view.h"

class CDvApp;
class CDvRemoteView;
class CQVXPayLoad;

class CPDQvxRecord : public CPDCommRecorder {
 public:
  // Mode bits: 0x01 the starting state records the whole active document
  // (else its current page); 0x20 shared-data configuration is refused.
  static constexpr unsigned long kModeWholeDocuments = 0x01;
  static constexpr unsigned long kModeNoShareConfig = 0x20;
  static constexpr unsigned long kDefaultMode = 0x11;
  // Config code and the words that mark a payload record and a block.
  static constexpr short kConfigRecord = -200;
  static constexpr uint32_t kMarkPayload = 40;
  static constexpr uint32_t kMarkSharedData = 128;
  // The meeting session kind of a breakout session, which is not recorded.
  static constexpr int kBreakoutSession = 1;

  CPDQvxRecord() = default;
  virtual ~CPDQvxRecord() = default;
  CPDQvxRecord(const CPDQvxRecord&) = delete;
  CPDQvxRecord& operator=(const CPDQvxRecord&) = delete;

  // ---- recording state -----------------------------------------------------
  // Recording stays off without a view or an application.
  void StartRecording(unsigned long conferenceId, CDvRemoteView* view, CDvApp* app);
  CPDQvxRecord* StopRecording(unsigned long conferenceId, CDvRemoteView* view, CDvApp* app);
  CPDQvxRecord* PauseRecording(unsigned long conferenceId, CDvRemoteView* view, CDvApp* app);
  // Writes the starting state; also called when the view's session connects.
  bool OnStartRecord(unsigned long conferenceId, CDvRemoteView* view, CDvApp* app);

  // ---- records ---------------------------------------------------------------
  // RecordPdu's answer: false when the record was dropped.
  virtual bool SendPdu(CQVXPayLoad& payload, short priority, unsigned long target);
  bool RecordPdu(CQVXPayLoad& payload, short priority, unsigned long target);
  // A node command's copy as a payload with those fields, through SendPdu.
  bool RecordNodeCommand(const CPDCommRecord& record, short priority,
                         unsigned long target) override;
  // Announces a shared-data block to the engine; true.
  bool SendData(unsigned long entityId, unsigned long handle) override;
  bool ConfigShareData(unsigned long entityId);

  // ---- fields ----------------------------------------------------------------
  CPDQvxRecord* SetQvxPlayingMode(unsigned char on);
  bool IsPlayMode() const override { return m_bQvxPlayingMode != 0; }
  bool IsRecording() const override { return m_bIsRecording != 0; }
  bool IsPaused() const { return m_bIsPaused != 0; }
  unsigned long GetMode() const { return m_dwMode; }
  void SetPause(unsigned char on) { m_bIsPaused = on != 0 ? 1 : 0; }
  CPDQvxRecord* SetStartDocID(unsigned long id) {
    m_dwStartDocID = static_cast<uint32_t>(id);
    return this;
  }
  unsigned long GetStartDocID() const { return m_dwStartDocID; }
  unsigned long GetConferenceID() const { return m_nConferenceID; }
  CDvRemoteView* GetRemoteView() const { return m_pRemoteView; }

 protected:
  uint32_t m_dwStartDocID = 0xFFFFFFFF;
  uint32_t m_dwMode = kDefaultMode;
  CDvRemoteView* m_pRemoteView = nullptr;
  uint8_t m_bQvxPlayingMode = 0;
  uint8_t m_bIsRecording = 0;
  uint8_t m_bIsPaused = 0;
  uint32_t m_nConferenceID = 0xFFFFFFFF;
};
