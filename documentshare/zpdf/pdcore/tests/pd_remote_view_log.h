// The conference data view as the document tests see it: no engine, and
// every session call the documents make noted in order instead of sent.
// While recording it writes a document's header or page "into the
// recording" once and marks it recorded.
#pragma once

#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/tests/dv_keeping_recorder.h"
#include "documentshare/zpdf/pdcore/pd_document.h"

class RemoteViewLog : public CDvRemoteView {
 public:
  RemoteViewLog() : CDvRemoteView(App()) { SetQVXRecorder(&m_oKeeper); }
  ~RemoteViewLog() { SetQVXRecorder(nullptr); }

  void SetPlayingMode(bool on) { m_oKeeper.SetPlayMode(on); }
  void SetRecording(bool on) { m_oKeeper.SetRecording(on); }
  KeepingRecorder& Keeper() { return m_oKeeper; }
  void SetNodeID(unsigned long id) { GetArmContext()->SetNodeID(id); }
  void SetShowAnimation(bool on) { SetPresentationSettings(on ? 1 : 0); }

  // What was asked of the engine, in order: (kind, id).
  enum Request { kCancelAll, kClearAll, kCancel, kClear, kFetchFirst };
  int CancelAllRequestSharedDatas(unsigned long docID) override { return Note(kCancelAll, docID); }
  int ClearAllCommSharedData(unsigned long docID) override { return Note(kClearAll, docID); }
  int CancelRequestSharedData(unsigned long entity) override { return Note(kCancel, entity); }
  void ClearCommSharedData(unsigned long entity) override { Note(kClear, entity); }
  // Noted as the page number.
  int RequestDocDataFirst(unsigned long /*docID*/, unsigned long page) override {
    return Note(kFetchFirst, page);
  }
  const std::vector<std::pair<Request, unsigned long>>& GetRequests() const { return m_requests; }

  // Notifications reach the view as before the senders existed: unsent.
  int OnDocNotify(unsigned long code, unsigned long value) override {
    return CPDView::OnDocNotify(code, value);
  }

  int SetRosterState(long state) override {
    m_nRosterState = state;
    return 0;
  }
  long GetRosterState() const { return m_nRosterState; }

  struct SentPdu {
    std::vector<unsigned char> bytes;
    int priority;
    unsigned long target;
    int flag;
  };
  using CDvRemoteView::SendPdu;
  int SendPdu(unsigned char* bytes, unsigned long size, short priority, unsigned long target,
              unsigned char flag) override {
    m_sent.push_back({std::vector<unsigned char>(bytes, bytes + size), priority, target, flag});
    return 1;
  }
  const std::vector<SentPdu>& GetSentPdus() const { return m_sent; }

  // (document id, page, degree, previous degree).
  void OnPageRotation(unsigned long docID, unsigned long page, unsigned long degree,
                      unsigned long previous) override {
    m_rotations.push_back({docID, page, degree, previous});
  }
  const std::vector<std::vector<unsigned long>>& GetRotations() const { return m_rotations; }
  // (document id, page, event type, length, whether a context came).
  void OnAnimEventSendToServer(unsigned long docID, unsigned long page, unsigned char type,
                               const void* context, unsigned long length) override {
    m_serverEvents.push_back({docID, page, type, length, context != nullptr ? 1ul : 0ul});
  }
  const std::vector<std::vector<unsigned long>>& GetServerEvents() const { return m_serverEvents; }

  // What was written, in order: (document id, page), page -1 for the header.
  bool QVX2OnNewDocument(CPDDocument* doc, unsigned char /*flag*/) override {
    if (!IsRecording() || doc == nullptr || doc->QvxIsDocHeaderRecorded()) return true;
    m_recorded.emplace_back(doc->GetDocID(), -1);
    doc->QvxSetDocHeaderRecordedFlag(1);
    return true;
  }
  bool QVX2OnNewPage(CPDDocument* doc, unsigned long page, unsigned char /*flag*/) override {
    if (!IsRecording() || doc == nullptr) return false;
    if (doc->QvxIsPageRecorded(page)) return true;
    m_recorded.emplace_back(doc->GetDocID(), static_cast<long>(page));
    doc->QvxSetPageRecordedFlag(page, 1);
    return true;
  }
  const std::vector<std::pair<unsigned long, long>>& GetRecorded() const { return m_recorded; }

 private:
  static CDvApp& App() {
    static CDvApp app;
    return app;
  }
  int Note(Request kind, unsigned long id) {
    m_requests.emplace_back(kind, id);
    return 0;
  }

  long m_nRosterState = -1;
  std::vector<std::pair<Request, unsigned long>> m_requests;
  std::vector<SentPdu> m_sent;
  std::vector<std::vector<unsigned long>> m_rotations;
  std::vector<std::vector<unsigned long>> m_serverEvents;
  std::vector<std::pair<unsigned long, long>> m_recorded;
  KeepingRecorder m_oKeeper;
};
