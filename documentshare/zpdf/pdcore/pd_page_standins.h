// Stand-ins for what the page uses of neighbours that are not written yet:
// the session view's playback flag. Each keeps exactly what the page's
// bookkeeping, record reading and lists need, and is replaced by the real
// class when its component is written. PDPageRegisterStandins() registers
// the time line, the sequence and the shape group with the object
// factory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdmac/pd_view.h"
#include "documentshare/zpdf/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"

class CPDWbPage;
class CPDDocument;

// The conference data view as the page sees it: a document view of type 4
// that says whether the session is replayed from a recording.
// It also stands in for the session recorder's two states and for the
// conference engine's shared-data requests, which it records.
class CDvRemoteView : public CPDView {
 public:
  CDvRemoteView() { SetViewType(4); }
  bool QvxGetPlayingMode() const { return m_bPlaying; }
  void SetPlayingMode(bool on) { m_bPlaying = on; }
  bool IsRecording() const { return m_bRecording; }
  void SetRecording(bool on) { m_bRecording = on; }

  // What was asked of the conference engine, in order: (kind, id).
  enum Request { kCancelAll, kClearAll, kCancel, kClear, kFetchFirst };
  long CancelAllRequestSharedDatas(unsigned long docID) { return Note(kCancelAll, docID); }
  long ClearAllCommSharedData(unsigned long docID) { return Note(kClearAll, docID); }
  void CancelRequestSharedData(unsigned long entity) { Note(kCancel, entity); }
  void ClearCommSharedData(unsigned long entity) { Note(kClear, entity); }
  // Asks for a page's data ahead of the rest (recorded as the page number).
  void RequestDocDataFirst(unsigned long docID, unsigned long page) {
    (void)docID;
    Note(kFetchFirst, page);
  }
  const std::vector<std::pair<Request, unsigned long>>& GetRequests() const { return m_requests; }
  void SetRosterState(long state) { m_nRosterState = state; }
  long GetRosterState() const { return m_nRosterState; }

  // The session services the document calls, each recorded as it came.
  unsigned long GetNodeID() const { return m_dwNodeID; }
  void SetNodeID(unsigned long id) { m_dwNodeID = id; }
  unsigned long GetUserId() const { return m_dwUserID; }
  void SetUserId(unsigned long id) { m_dwUserID = id; }
  // The node whose events the attendees follow; 0 while none presents.
  unsigned long GetPresenterID() const { return m_dwPresenterID; }
  void SetPresenterID(unsigned long id) { m_dwPresenterID = id; }
  bool IsShowAnimation() const { return m_bShowAnimation; }
  void SetShowAnimation(bool on) { m_bShowAnimation = on; }
  struct SentPdu {
    std::vector<unsigned char> bytes;
    int priority;
    unsigned long target;
    int flag;
  };
  void SendPdu(const unsigned char* bytes, unsigned long size, int priority, unsigned long target, int flag) {
    m_sent.push_back({std::vector<unsigned char>(bytes, bytes + size), priority, target, flag});
  }
  const std::vector<SentPdu>& GetSentPdus() const { return m_sent; }
  // (document id, page, degree, previous degree).
  void OnPageRotation(unsigned long docID, unsigned long page, unsigned long degree, unsigned long previous) {
    m_rotations.push_back({docID, page, degree, previous});
  }
  const std::vector<std::vector<unsigned long>>& GetRotations() const { return m_rotations; }
  // (document id, page, event type, length, whether a context came).
  void OnAnimEventSendToServer(unsigned long docID, unsigned long page, unsigned char type,
                               const void* context, unsigned long length) {
    m_serverEvents.push_back({docID, page, type, length, context != nullptr ? 1ul : 0ul});
  }
  const std::vector<std::vector<unsigned long>>& GetServerEvents() const { return m_serverEvents; }
  // While recording, writes the header or a page into the recording once
  // and marks it recorded (pd_document_anim.cc). What was written, in
  // order: (document id, page), page -1 for the header.
  bool QVX2OnNewDocument(CPDDocument* doc, unsigned char flag);
  bool QVX2OnNewPage(CPDDocument* doc, unsigned long page, unsigned char flag);
  const std::vector<std::pair<unsigned long, long>>& GetRecorded() const { return m_recorded; }

 private:
  long Note(Request kind, unsigned long id) {
    m_requests.emplace_back(kind, id);
    return 0;
  }

  bool m_bPlaying = false;
  bool m_bRecording = false;
  long m_nRosterState = -1;
  std::vector<std::pair<Request, unsigned long>> m_requests;
  unsigned long m_dwNodeID = 0;
  unsigned long m_dwUserID = 0;
  unsigned long m_dwPresenterID = 0;
  bool m_bShowAnimation = true;
  std::vector<SentPdu> m_sent;
  std::vector<std::vector<unsigned long>> m_rotations;
  std::vector<std::vector<unsigned long>> m_serverEvents;
  std::vector<std::pair<unsigned long, long>> m_recorded;
};

// The page view as the document sees it (view type 1): it is told of
// deleted objects and of animation-context events, and records both.
class CDvWbView : public CPDView {
 public:
  CDvWbView() { SetViewType(1); }
  virtual void OnObjectDelete(void* record) {
    (void)record;
    ++m_nDeletes;
  }
  // (page, event type, length, whether a context came).
  virtual void OnAnimEventReceive(unsigned long page, unsigned char type, const void* context,
                                  unsigned long length) {
    m_animEvents.push_back({page, type, length, context != nullptr ? 1ul : 0ul});
  }
  int GetDeleteCount() const { return m_nDeletes; }
  const std::vector<std::vector<unsigned long>>& GetAnimEvents() const { return m_animEvents; }

  // Timer requests are recorded only: the page container's repeating
  // timer delivers the ticks. The handle given back is the one set (1
  // unless a test chooses).
  unsigned long CreateTimer(unsigned long id, unsigned long periodMs, void* callback) {
    (void)callback;
    m_timers.push_back({id, periodMs});
    return m_nTimerHandle;
  }
  void DeleteTimer(unsigned long handle) { m_deletedTimers.push_back(handle); }
  void SetTimerHandle(unsigned long handle) { m_nTimerHandle = handle; }
  const std::vector<std::pair<unsigned long, unsigned long>>& GetTimerRequests() const { return m_timers; }
  const std::vector<unsigned long>& GetDeletedTimers() const { return m_deletedTimers; }

 private:
  int m_nDeletes = 0;
  std::vector<std::vector<unsigned long>> m_animEvents;
  unsigned long m_nTimerHandle = 1;
  std::vector<std::pair<unsigned long, unsigned long>> m_timers;
  std::vector<unsigned long> m_deletedTimers;
};

// Registers the time line, the sequence and the shape group with
// the factory.
void PDPageRegisterStandins();
