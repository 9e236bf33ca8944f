// The meeting end of the viewer as the document tests see it: a remote
// view (view type 4) with no engine, every session call the documents make
// noted in order instead of sent. While recording it writes a document's
// header or page "into the recording" once and marks it recorded.
#pragma once

#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

class RemoteViewLog : public CPDView, public PDRemoteEndpoint {
 public:
  RemoteViewLog() { SetViewType(4); }
  virtual ~RemoteViewLog() = default;

  void SetPlayingMode(bool on) { m_bPlaying = on; }
  void SetRecording(bool on) { m_bRecording = on; }
  void SetNodeID(unsigned long id) { m_dwNodeID = id; }
  void SetUserId(unsigned long id) { m_dwUserID = id; }
  void SetPresenterID(unsigned long id) { m_dwPresenterID = id; }
  void SetShowAnimation(bool on) { m_bShowAnimation = on; }

  bool QvxGetPlayingMode() const override { return m_bPlaying; }
  bool IsRecording() const override { return m_bRecording; }
  bool IsShowAnimation() const override { return m_bShowAnimation; }
  unsigned long GetUserId() const override { return m_dwUserID; }
  unsigned long GetNodeID() const override { return m_dwNodeID; }
  unsigned long GetPresenterID() const override { return m_dwPresenterID; }
  void OnNewDocument(unsigned long) override {}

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
  bool m_bPlaying = false, m_bRecording = false, m_bShowAnimation = true;
  unsigned long m_dwUserID = 0, m_dwNodeID = 0, m_dwPresenterID = 0;
};
