// Stand-ins for what the page uses of neighbours that are not written yet:
// the shape group and the session view's playback flag. Each keeps exactly what the page's bookkeeping, record reading and
// lists need, and is replaced by the real class when its component is
// written.
//
// The shape group stand-in is a record of its own type code (80) so that
// page records holding it can be read and written; PDPageRegisterStandins()
// registers it, the time line and the sequence stand-in with the object
// factory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdmac/pd_view.h"
#include "documentshare/zpdf/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"

class CPDWbPage;
class CPDDocument;

// Shape group (type 80): the fields the page's lists, sort and hit test
// read. Record body: u16 z-order, u32 animation order, u8 flags (bit 0 has
// build settings, bit 1 hidden), then the normal bound (four i32).
class CPDShapeGroup : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 80;
  enum : uint8_t { kHasBuild = 0x01, kHidden = 0x02 };

  CPDShapeGroup() { SetObjectType(kType); }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  unsigned long GetSerializeSize() override { return 8 + kBodySize; }
  int Compare(CPDObject* other) override;

  unsigned short GetZOrder() const { return m_wZOrder; }
  void SetZOrder(unsigned short z) { m_wZOrder = z; }
  bool HasAnimationSettings() const { return (m_byFlags & kHasBuild) != 0; }
  unsigned long GetAnimationOrder() const { return HasAnimationSettings() ? m_dwAnimationOrder : 0; }
  void SetAnimation(bool on, unsigned long order) {
    m_byFlags = on ? m_byFlags | kHasBuild : m_byFlags & ~kHasBuild;
    m_dwAnimationOrder = static_cast<uint32_t>(order);
  }
  bool IsVisible() const { return (m_byFlags & kHidden) == 0; }
  void SetHidden(bool on) { m_byFlags = on ? m_byFlags | kHidden : m_byFlags & ~kHidden; }
  void GetNormalBoundRect(tagPDRect* rect) const {
    if (rect != nullptr) *rect = m_rcBound;
  }
  void SetNormalBoundRect(const tagPDRect& rect) { m_rcBound = rect; }

  // Build state.
  void ResetAnimating(CPDWbPage*) {
    m_byStep = 0;
    m_bAnimatingOver = false;
    m_bDisabled = false;
  }
  void DisableAnimating() {
    m_bAnimatingOver = true;
    m_bDisabled = true;
  }
  bool IsAnimatingOver() const { return m_bAnimatingOver; }
  // How many build steps the group has; brought to the last at once.
  unsigned long GetAnimationStepCount() const { return m_dwStepCount; }
  void SetAnimationStepCount(unsigned long n) { m_dwStepCount = static_cast<uint32_t>(n); }
  void ShowAll() { m_bAnimatingOver = true; }
  bool IsAnimatingDisabled() const { return m_bDisabled; }
  void DeleteAllShapeItems() {}

 private:
  static constexpr unsigned long kBodySize = 2 + 4 + 1 + 16;
  bool ReadBody(CPDArchive& ar);
  void WriteBody(CPDArchive& ar);

  uint16_t m_wZOrder = 0;
  uint32_t m_dwAnimationOrder = 0;
  uint8_t m_byFlags = 0;
  tagPDRect m_rcBound{};
  uint8_t m_byStep = 0;
  uint32_t m_dwStepCount = 1;
  bool m_bAnimatingOver = false;
  bool m_bDisabled = false;
};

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

 private:
  int m_nDeletes = 0;
  std::vector<std::vector<unsigned long>> m_animEvents;
};

// Registers the time line, the sequence and shape group stand-ins with the
// factory.
void PDPageRegisterStandins();
