/*
 * Sorts the records of a recording into a tree of manager, documents and pages, and replays them
 * into an IQVXDocView so that it shows the state at a given time. Records enter through
 * CPDPduMgr::AddPduIntp and sink to the document, page or object node they name, while the manager
 * keeps ownership and the levels below hold bare pointers. Synchronize and Jump then take a time
 * down the same tree, and readiness and blocking travel back up it. The dirty flag of a record is
 * the shared state: nonzero means it has still to be played, so whoever clears a page in the view
 * must mark its records again. Searches stop at the first match or the first later record, so
 * records have to be added in time order.
 */
#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"

#include <exception>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/dvsrc/qvx_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

enum : unsigned char { kEventPageRotate = 11, kEventPageDel = 22 };
enum : unsigned char { kPduTypeNodeCommand = 34, kPduTypeHmfForQvx = 80 };

// Null does nothing, so a page or document known only by its id, with no creation record, can be
// passed through here without a test.
void Play(CPDPduIntp* record, IQVXDocView& view) {
  if (record == nullptr) return;
  CPDPduTarget target(view);
  record->Interpret(&target);
}

// The event type alone does not decide: the same number may mean something else under another PDU
// type, so both are compared.
bool IsNodeInfo(const CPDPduIntp& r) {
  const unsigned char e = r.GetEventType();
  return r.GetType() == kPduTypeHmfForQvx &&
         (e == QVX_EVENTTYPE_UF_NODE_FILEIDS || e == QVX_EVENTTYPE_UF_NODE_FILEINFO ||
          e == QVX_EVENTTYPE_UF_NODE_SHAREINFO);
}

// The records give ids and times as unsigned long, which is 64 bits wide on some platforms; the
// tree stores and compares them as 32 bits.
uint32_t U32(unsigned long v) { return static_cast<uint32_t>(v); }

enum : unsigned char { kViewFullScreen = 1, kViewExitFullScreen = 2, kViewFit = 4, kViewFitWidth = 5,
                       kViewViewport = 7 };

// A recorded view PDU and the values behind it.
struct ViewRecord {
  // Action 0 matches none of the actions above and stands for no view action. The other defaults
  // hold for actions that carry no values, so a plain fit leaves x and y at 0 and zoom at 1.
  unsigned char action = 0;
  uint32_t docId = kPDNoID;
  int32_t x = 0, y = 0;
  float zoom = 1;
};

// False when the bytes do not read as a view PDU with the values its
// action carries.
bool ReadView(CPDPduIntp& record, ViewRecord& out) {
  CPDMemArchive ar;
  CPDViewingPDU pdu;
  // The values lie behind the PDU in the same archive, so the PDU must be read first to leave the
  // archive at their start.
  if (!record.GetPduData(ar) || !pdu.SerializeFromArchive(ar)) return false;
  out.action = pdu.GetAction();
  out.docId = U32(pdu.GetDocumentID());
  if (out.action == kViewFitWidth || out.action == kViewViewport) {
    // Two 32-bit coordinates take 8 bytes and the zoom 4 more. A viewport record with 11 bytes
    // left is refused here, before anything is read from it.
    if (ar.GetReadableSize() < (out.action == kViewViewport ? 12 : 8)) return false;
    ar >> out.x >> out.y;
    if (out.action == kViewViewport) ar >> out.zoom;
  }
  return !ar.HasReadError();
}

// A record that cannot be read gives 0, which is no screen action, so it is filed with the
// document's view records and not with the full-screen ones.
unsigned char ViewAction(CPDPduIntp& record) {
  ViewRecord v;
  return ReadView(record, v) ? v.action : 0;
}

bool IsScreenAction(unsigned char action) { return action == kViewFullScreen || action == kViewExitFullScreen; }

// Plays a full-screen PDU made afresh for this document and page.
void PlayView(const ViewRecord& v, uint32_t page, IQVXDocView& view) {
  // The PDU is written out and read back through an interpreter so that it takes the same path as
  // a recorded one, but with the caller's document and page in place of the recorded ids.
  CPDViewingPDU pdu;
  pdu.SetAction(v.action);
  pdu.SetPageID(page);
  pdu.SetDocumentID(v.docId);
  CPDMemArchive ar;
  if (!pdu.SerializeToArchive(ar, nullptr, 3)) return;
  CPDViewingFullScreenPduIntp replay;
  if (!replay.CopyPduData(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()))) return;
  Play(&replay, view);
}

// The last of the records at or before t (null when none), whether any of
// them was shown, and each marked as shown or not by whether it is in
// force at t.
CPDPduIntp* InForceAt(uint32_t t, const std::vector<CPDPduIntp*>& records, bool& shown) {
  CPDPduIntp* last = nullptr;
  shown = false;
  for (CPDPduIntp* r : records) {
    // Read before SetDirty below overwrites it: shown tells what the previous pass left behind,
    // which is how a caller learns that something has to be undone.
    if (r->GetDirty() == 0) shown = true;
    // There is no break at the first later record, because those need their mark too. With records
    // at 10, 20 and 30 and t = 25, the one at 20 is returned, 10 and 20 are marked 0 and 30 is
    // marked 1.
    const bool before = U32(r->GetTime()) <= t;
    if (before) last = r;
    r->SetDirty(before ? 0 : 1);
  }
  return last;
}

}  // namespace

// Appends to ids without clearing it. The count is the one the table declares and can exceed the
// ids added: a table that declares 3 entries but holds bytes for 2 gives count 3, two new ids and
// true. On false neither output has changed.
bool PDReadShareTable(CPDPduIntp& record, unsigned& count, std::vector<unsigned long>& ids) {
  CPDMemArchive ar;
  if (!record.GetPduData(ar)) return false;
  CPDObjectTablePDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return false;
  count = pdu.GetObjectTableNum();
  for (unsigned n = count; n > 0; --n) {
    uint16_t skipped = 0;
    uint32_t id = 0;
    // The 16-bit value in front of each id is read only to move past it.
    ar >> skipped >> id;
    if (ar.HasReadError()) break;
    ids.push_back(id);
  }
  return true;
}

// The result is dropped on purpose: a table that cannot be read simply adds no ids.
void PDAppendShareTableIDs(CPDPduIntp& record, std::vector<unsigned long>& ids) {
  unsigned count = 0;
  PDReadShareTable(record, count, ids);
}

// ---- Pages ----

CPDPduPage::CPDPduPage(CPDPduDoc& doc, uint32_t pageId) : m_nPageID(pageId), m_nDocID(doc.GetID()), m_rDoc(doc) {}

// The record is dereferenced here, so it must not be null, and it has to outlive the page, which
// keeps the pointer without owning it.
CPDPduPage::CPDPduPage(CPDPduDoc& doc, CPDPduIntp* record)
    : m_nPageID(U32(record->GetPageID())), m_nDocID(U32(record->GetDocID())), m_pNewPagePdu(record), m_rDoc(doc) {}

// The nodes were made with a reference to this page, so they go first, while its members are still
// whole. Clearing m_vecPdus drops pointers only; the manager deletes the records.
CPDPduPage::~CPDPduPage() {
  m_mapNodes.clear();
  m_vecPdus.clear();
  m_nPageID = kPDNoID;
  m_nDocID = kPDNoID;
}

// A page first met through one of its other records has no creation record yet and counts as being
// as old as its document.
uint32_t CPDPduPage::GetCreateTime() const {
  return m_pNewPagePdu != nullptr ? U32(m_pNewPagePdu->GetTime()) : m_rDoc.GetCreateTime();
}

// The first record wins. A later one is ignored but still answered with true; only null gives
// false.
bool CPDPduPage::SetNewPagePdu(CPDPduIntp* record) {
  if (record == nullptr) return false;
  if (m_pNewPagePdu == nullptr) m_pNewPagePdu = record;
  return true;
}

// Marks the page's own records as still to be played. Records that were handed to an object node
// are not in this list and are left to the node.
bool CPDPduPage::OnInitPage() {
  for (CPDPduIntp* r : m_vecPdus) r->SetDirty(1);
  return true;
}

// Makes the page in the view if its time has come and it is not there. A new page shows nothing
// yet, so its records are marked again; without that, those already played would be missing from
// it.
bool CPDPduPage::CreatePage(uint32_t t, IQVXDocView& view) {
  if (t >= GetCreateTime() && !view.QVX_IsPageExist(m_nDocID, static_cast<int>(m_nPageID))) {
    Play(m_pNewPagePdu, view);
    OnInitPage();
  }
  return true;
}

bool CPDPduPage::Initialize(IQVXDocView& view) {
  m_nLastPlayTime = 0;
  OnInitPage();
  for (auto& [id, node] : m_mapNodes) node->Initialize(view);
  return true;
}

// Unlike Initialize, this also wipes the animations and annotations from the view, so that what is
// shown agrees with records that are all marked as unplayed.
bool CPDPduPage::Unitialize(IQVXDocView& view) {
  m_nLastPlayTime = 0;
  OnInitPage();
  view.QVX_ClearAllAnimatingItems(m_nDocID, static_cast<int>(m_nPageID));
  view.QVX_ClearAllAnnotations(m_nDocID, static_cast<int>(m_nPageID));
  for (auto& [id, node] : m_mapNodes) node->Unitialize(view);
  return true;
}

bool CPDPduPage::Pause(uint32_t t, IQVXDocView& view) {
  for (auto& [id, node] : m_mapNodes) node->Pause(t, view);
  return true;
}

bool CPDPduPage::Resume(uint32_t t, IQVXDocView& view) {
  for (auto& [id, node] : m_mapNodes) node->Resume(t, view);
  return true;
}

// Plays in list order whatever is due and still marked. It undoes nothing: to go back in time the
// caller must first clear the page and mark its records, as Synchronize and Replay do.
bool CPDPduPage::PlayUpTo(uint32_t t, IQVXDocView& view) {
  for (CPDPduIntp* r : m_vecPdus) {
    const uint32_t at = U32(r->GetTime());
    // This test also keeps t - at below from wrapping around. An animation step recorded at 4000
    // and reached at t = 4600 is dated 600 back, and the date has to be set before the step plays.
    if (at > t || !r->GetDirty()) continue;
    // The page's animation steps play as of their own times.
    if (r->GetType() == PD_PDU_TYPE_ANIMEVENT) view.QVX_DateAnimEvent(m_nDocID, t - at);
    Play(r, view);
  }
  return true;
}

// With pageFlag the page is made the current one and played; without it, it is played only if it
// is current already. Either way the page is created in the view once t has reached its creation
// time.
bool CPDPduPage::Synchronize(uint32_t t, IQVXDocView& view, bool pageFlag) {
  const int page = static_cast<int>(m_nPageID);
  if (t < GetCreateTime()) {
    m_nLastPlayTime = t;
    return true;
  }
  if (!view.QVX_IsPageExist(m_nDocID, page)) {
    Play(m_pNewPagePdu, view);
    OnInitPage();
  }
  if (pageFlag && view.QVX_GetCurrentPagePos(m_nDocID) != page) view.QVX_ChangeCurrentPage(m_nDocID, page, 0);
  // Going back cannot be done record by record, so the page is wiped and rebuilt: from 9000 to
  // 4000, everything is cleared and marked, and PlayUpTo plays again what lies at or before 4000.
  // This stands before the test for a hidden page so that such a page is rewound too.
  if (t < m_nLastPlayTime) {
    view.QVX_ClearAllAnimatingItems(m_nDocID, page);
    view.QVX_ClearAllAnnotations(m_nDocID, page);
    OnInitPage();
  }
  if (!pageFlag && view.QVX_GetCurrentPagePos(m_nDocID) != page) {
    // A page that is not shown is not replayed.
    m_nLastPlayTime = t;
    return true;
  }
  // Records skipped while the page was hidden are still marked, so they are caught up here in one
  // go when it is shown again.
  PlayUpTo(t, view);
  for (auto& [id, node] : m_mapNodes) node->Synchronize(t, view, pageFlag);
  m_nLastPlayTime = t;
  return true;
}

// The common body of Jump and JumpEx. With ex the nodes get JumpEx, and page 0 may be replayed
// even before its creation time, which CPDPduDoc::Jump needs for a document that has not turned a
// page yet.
bool CPDPduPage::Replay(uint32_t t, IQVXDocView& view, bool ex) {
  const int page = static_cast<int>(m_nPageID);
  // A repeated jump to the time last played returns before the view or the nodes are touched.
  if (t == m_nLastPlayTime) return true;
  if (t < GetCreateTime() && (!ex || m_nPageID != 0)) {
    m_nLastPlayTime = t;
    return true;
  }
  if (!view.QVX_IsPageExist(m_nDocID, page)) {
    Play(m_pNewPagePdu, view);
    OnInitPage();
  }
  if (view.QVX_GetCurrentPagePos(m_nDocID) != page) {
    // The page comes back: its objects establish readiness anew.
    for (auto& [id, node] : m_mapNodes) node->OnActive(t, view);
    view.QVX_ChangeCurrentPage(m_nDocID, page, 0);
  }
  if (t < m_nLastPlayTime) {
    view.QVX_ClearAllAnimatingItems(m_nDocID, page);
    view.QVX_ClearAllAnnotations(m_nDocID, page);
    OnInitPage();
  }
  PlayUpTo(t, view);
  for (auto& [id, node] : m_mapNodes) {
    if (ex) {
      node->JumpEx(t, view);
    } else {
      node->Jump(t, view);
    }
  }
  m_nLastPlayTime = t;
  return true;
}

bool CPDPduPage::Jump(uint32_t t, IQVXDocView& view) { return Replay(t, view, false); }

bool CPDPduPage::JumpEx(uint32_t t, IQVXDocView& view) { return Replay(t, view, true); }

// True means the record was taken note of, not that it was kept: types not listed here are passed
// over. That loses no memory, since the manager owns the record in either case.
bool CPDPduPage::AddPduIntp(CPDPduIntp* record) {
  if (record == nullptr) return false;
  switch (record->GetType()) {
    case kPduTypeHmfForQvx:
    case kPduTypeNodeCommand:
      // A record of no object, or one its node refuses, plays with the page.
      if (U32(record->GetObjectID()) == kPDNoID ||
          !GetHMFObject(record->GetFlag(), U32(record->GetObjectID()))->AddPduIntp(record))
        m_vecPdus.push_back(record);
      break;
    case PD_PDU_TYPE_ANNOTATION:
    case PD_PDU_TYPE_POINTER:
    case PD_PDU_TYPE_LASERPOINTER:
    case PD_PDU_TYPE_ANIMATIONEVENT:
    case PD_PDU_TYPE_ANIMEVENT:
    case PD_PDU_TYPE_OBJECTTABLE: m_vecPdus.push_back(record); break;
    case PD_PDU_TYPE_PAGE:
      // Of the page events only a rotation changes how the page looks; creation and turns are
      // handled by the document.
      if (record->GetEventType() == kEventPageRotate) m_vecPdus.push_back(record);
      break;
    default: break;
  }
  return true;
}

bool CPDPduPage::OnBlock(uint32_t objectId) { return m_rDoc.OnBlock(m_nPageID, objectId); }

uint32_t CPDPduPage::MeetingTime() { return m_rDoc.MeetingTime(); }

// One object being ready is not enough, as the block covers the whole page. With two objects, the
// first announcement finds the second one not ready and leaves the block; the second announcement
// lifts it.
bool CPDPduPage::OnHmfObjectReady(uint32_t) {
  for (auto& [id, node] : m_mapNodes)
    if (!node->IsReady()) return true;  // the block stays
  return m_rDoc.OnUnBlock();
}

// Finds the node or makes it on first use. The flag counts only when the node is made, so the
// first record of an object settles its kind, and the node receives the creation time the page has
// at that moment.
CPDPduHmfObj* CPDPduPage::GetHMFObject(unsigned char flag, uint32_t objectId) {
  std::unique_ptr<CPDPduHmfObj>& node = m_mapNodes[objectId];
  if (!node) node = PDMakeHmfNode(flag, *this, objectId, GetCreateTime());
  return node.get();
}

// Uses find rather than the index operator, which would insert an empty slot that the loops over
// m_mapNodes would then dereference.
CPDPduHmfBase* CPDPduPage::GetNodeByPath(uint32_t objectId) {
  auto it = m_mapNodes.find(objectId);
  return it != m_mapNodes.end() ? it->second.get() : nullptr;
}

// An object the page does not know counts as ready, so that nobody waits for an announcement that
// cannot come from a node.
bool CPDPduPage::IsHMFObjectReady(uint32_t objectId) {
  auto it = m_mapNodes.find(objectId);
  return it == m_mapNodes.end() || it->second->IsReady();
}

bool CPDPduPage::IsActive(uint32_t, IQVXDocView& view) {
  return view.QVX_GetActiveDocID() == m_nDocID && view.QVX_IsPageExist(m_nDocID, static_cast<int>(m_nPageID)) &&
         view.QVX_GetActivePageID(m_nDocID) == static_cast<int>(m_nPageID);
}

// The ids of the page itself do not depend on the time range; only the nodes receive it.
bool CPDPduPage::PreRequestShareData(uint32_t from, uint32_t to, std::vector<unsigned long>& ids) {
  if (m_pNewPagePdu != nullptr) AppendOwnShareData(ids);
  for (auto& [id, node] : m_mapNodes) node->PreRequestShareData(from, to, ids);
  return true;
}

// Dereferences m_pNewPagePdu without a test, so callers must check it first.
void CPDPduPage::AppendOwnShareData(std::vector<unsigned long>& ids) {
  for (CPDPduIntp* r : m_vecPdus) {
    if (r->GetType() != PD_PDU_TYPE_OBJECTTABLE) continue;
    // Remembers where the new ids start, since ids may already hold those of other pages and only
    // the new ones are to be logged.
    const size_t from = ids.size();
    PDAppendShareTableIDs(*r, ids);
    for (size_t i = from; i < ids.size(); ++i)
      PDLog::TraceInfo(L"(Qvx2) CPDPduPage::PreRequestShareData id = %d of sharetable, doc(%d) page(%d)\n",
                       U32(ids[i]), m_nDocID, m_nPageID);
  }
  // The creation record carries the id of the page's own data in its extra parameter, with kPDNoID
  // meaning there is none.
  const uint32_t own = U32(m_pNewPagePdu->GetExParam1());
  if (own != kPDNoID) {
    ids.push_back(own);
    PDLog::TraceInfo(L"(Qvx2) CPDPduPage::PreRequestShareData id = %d of doc(%d) page(%d)\n", own, m_nDocID,
                     m_nPageID);
  }
}

// The id of the page's data is added even when the object is unknown, so ids can have grown
// although the result is false.
bool CPDPduPage::GetHMFObjectDataIDs(uint32_t objectId, std::vector<unsigned long>& ids) {
  if (m_pNewPagePdu != nullptr && U32(m_pNewPagePdu->GetExParam1()) != kPDNoID)
    ids.push_back(m_pNewPagePdu->GetExParam1());
  auto it = m_mapNodes.find(objectId);
  return it != m_mapNodes.end() && it->second->PreRequestShareData(0, kPDNoID, ids);
}

// The time of the last record in the list that is marked as played, or the creation time when none
// is.
uint32_t CPDPduPage::GetLastPlayTime() const {
  for (auto it = m_vecPdus.rbegin(); it != m_vecPdus.rend(); ++it)
    if ((*it)->GetDirty() == 0) return U32((*it)->GetTime());
  return GetCreateTime();
}

// ---- Documents ----

CPDPduDoc::CPDPduDoc(CPDPduMgr& mgr, CPDPduIntp* record)
    : m_nDocID(U32(record->GetDocID())), m_pNewDocPdu(record), m_rMgr(mgr) {}

CPDPduDoc::CPDPduDoc(CPDPduMgr& mgr, uint32_t docId) : m_nDocID(docId), m_rMgr(mgr) {}

CPDPduDoc::~CPDPduDoc() = default;
CPDQvxInfoDoc::~CPDQvxInfoDoc() = default;
CPDQvxQuickstarDoc::~CPDQvxQuickstarDoc() = default;

// A document known only by its id yields 0, so the checks of t against the creation time do not
// hold it back.
uint32_t CPDPduDoc::GetCreateTime() const { return m_pNewDocPdu != nullptr ? U32(m_pNewDocPdu->GetTime()) : 0; }

CPDPduPage* CPDPduDoc::FindPage(uint32_t pageId) {
  for (auto& p : m_vecPages)
    if (p->GetID() == pageId) return p.get();
  return nullptr;
}

// Searches from the end for the last turn at or before t. With turns to page 2 at 1000 and to page
// 3 at 5000, t = 4000 gives 2, and t = 500 gives kPDNoID, which callers must tell apart from a
// real page.
uint32_t CPDPduDoc::FindKeyPage(uint32_t t) {
  for (auto it = m_vecPagePdus.rbegin(); it != m_vecPagePdus.rend(); ++it)
    if (U32((*it)->GetTime()) <= t && (*it)->GetEventType() == QVX_EVENTTYPE_PD_PAGE_SWITCH)
      return U32((*it)->GetPageID());
  return kPDNoID;
}

CPDPduPage* CPDPduDoc::CreatePduPage(CPDPduIntp* record) {
  if (record == nullptr) return nullptr;
  // The page may exist already because one of its records came before its creation record. It then
  // adopts the record, but only if that is a true creation event.
  if (CPDPduPage* page = FindPage(U32(record->GetPageID()))) {
    if (record->GetType() == PD_PDU_TYPE_PAGE && record->GetEventType() == QVX_EVENTTYPE_PD_PAGE_NEW)
      page->SetNewPagePdu(record);
    return page;
  }
  m_vecPages.push_back(std::make_unique<CPDPduPage>(*this, record));
  return m_vecPages.back().get();
}

CPDPduPage* CPDPduDoc::CreatePduPage(uint32_t pageId) {
  if (CPDPduPage* page = FindPage(pageId)) return page;
  m_vecPages.push_back(std::make_unique<CPDPduPage>(*this, pageId));
  return m_vecPages.back().get();
}

bool CPDPduDoc::SetNewDocPdu(CPDPduIntp* record) {
  if (record == nullptr) return false;
  if (m_pNewDocPdu == nullptr) m_pNewDocPdu = record;
  return true;
}

// Sorts by type first and by page second. Page records are all kept here because FindKeyPage and
// ReplayLastTurn search them; object tables without a page belong to the document as a whole.
bool CPDPduDoc::AddPduIntp(CPDPduIntp* record) {
  if (record == nullptr) return false;
  const uint32_t pageId = U32(record->GetPageID());
  if (record->GetType() == PD_PDU_TYPE_PAGE) {
    if (record->GetEventType() == QVX_EVENTTYPE_PD_PAGE_NEW) CreatePduPage(record);
    m_vecPagePdus.push_back(record);
    if (record->GetEventType() == kEventPageRotate) {
      // Looks the page up without creating it, and after the creation branch above, so a rotation
      // reaches a page only if that page is known by now.
      if (CPDPduPage* page = FindPage(pageId)) page->AddPduIntp(record);
    }
  } else if (record->GetType() == PD_PDU_TYPE_OBJECTTABLE && pageId == kPDNoID) {
    m_vecObjTables.push_back(record);
  } else if (record->GetType() == PD_PDU_TYPE_VIEW) {
    if (!IsScreenAction(ViewAction(*record))) m_vecViewPdus.push_back(record);
  } else if (pageId != kPDNoID) {
    CPDPduPage* page = FindPage(pageId);
    if (page == nullptr) {
      PDLog::DebugInfo(
          L"(Qvx2) CPDPduDoc::AddPduIntp, one pdu of page is prior to new page pdu, PageID=%d,DocID=%d,Type=%d,"
          L"EventType=%d\n",
          pageId, m_nDocID, record->GetType(), record->GetEventType());
      // The page is made from its id alone and gets its creation record later through
      // CreatePduPage, if one arrives.
      page = CreatePduPage(pageId);
    }
    page->AddPduIntp(record);
  }
  return true;
}

bool CPDPduDoc::Initialize(IQVXDocView& view) {
  for (auto& p : m_vecPages) p->Initialize(view);
  return true;
}

bool CPDPduDoc::Unitialize(IQVXDocView& view) {
  for (auto& p : m_vecPages) p->Unitialize(view);
  return true;
}

bool CPDPduDoc::Pause(uint32_t t, IQVXDocView& view) {
  for (auto& p : m_vecPages) p->Pause(t, view);
  return true;
}

bool CPDPduDoc::Resume(uint32_t t, IQVXDocView& view) {
  for (auto& p : m_vecPages) p->Resume(t, view);
  return true;
}

// Builds the document anew in the view. Initialize comes first because a new document shows none
// of its records, so its pages must forget what was played; the tables follow the document record,
// which has to create the document they belong to.
void CPDPduDoc::Recreate(IQVXDocView& view) {
  Initialize(view);
  Play(m_pNewDocPdu, view);
  view.QVX_SetZoom(m_nDocID, 1);
  for (CPDPduIntp* table : m_vecObjTables) Play(table, view);
}

bool CPDPduDoc::Jump(uint32_t t, IQVXDocView& view) {
  if (t < GetCreateTime()) return true;
  if (!view.QVX_IsDocExist(m_nDocID)) Recreate(view);
  if (view.QVX_GetActiveDocID() != m_nDocID) view.QVX_SwitchDocument(m_nDocID, 0);
  // Brings the pages that exist by t to their creation time, which puts them into the view and
  // rewinds the current one. Coming from 9000 to t = 4000 with a page created at 1000, the page is
  // set back to 1000 here and the jump below plays it forward to 4000.
  for (auto& p : m_vecPages)
    if (p->GetCreateTime() <= t) p->Synchronize(p->GetCreateTime(), view, false);
  const uint32_t key = FindKeyPage(t);
  bool done = true;
  // Before the first turn the document shows page 0, and JumpEx lets that page play even if its
  // creation record is later than t.
  if (key == kPDNoID) {
    if (CPDPduPage* first = FindPage(0)) done = first->JumpEx(t, view);
  } else if (CPDPduPage* page = FindPage(key)) {
    done = page->Jump(t, view);
  }
  // On the page shown at t: a page change resets the viewport's origin.
  RestoreView(t, view);
  return done;
}

// Rebuilds the last turn at or before t so that its animation can run on. With turns to page 1 at
// 2000 and page 2 at 6000, t = 6500 replays page 1 as of 6000, holds it, then replays page 2 as of
// 6500; with now = 6700 the turn is dated 700 back.
bool CPDPduDoc::ReplayLastTurn(uint32_t t, uint32_t now, IQVXDocView& view) {
  const CPDPduIntp* turn = nullptr;
  // Before its first turn a document shows its first page.
  uint32_t left = 0;
  for (auto it = m_vecPagePdus.rbegin(); it != m_vecPagePdus.rend(); ++it) {
    if ((*it)->GetEventType() != QVX_EVENTTYPE_PD_PAGE_SWITCH || U32((*it)->GetTime()) > t) continue;
    if (turn != nullptr) {
      left = U32((*it)->GetPageID());
      break;
    }
    turn = *it;
  }
  if (turn == nullptr) return false;
  const uint32_t at = U32(turn->GetTime());
  const uint32_t shown = U32(turn->GetPageID());
  CPDPduPage* from = FindPage(left);
  CPDPduPage* to = FindPage(shown);
  // Both pages must be known and differ, and the view must already show the target page of this
  // document. Otherwise nothing has been touched yet and the caller gets false.
  if (from == nullptr || to == nullptr || from == to || view.QVX_GetActiveDocID() != m_nDocID ||
      view.QVX_GetCurrentPagePos(m_nDocID) != static_cast<int>(shown))
    return false;
  from->Rewind();
  from->Jump(at, view);
  // The turn comes from the page left as it stood then.
  view.QVX_HoldPageForTurn(m_nDocID);
  to->Rewind();
  to->Jump(t, view);
  // A now that lies before the turn gives 0 instead of wrapping around to a huge age.
  view.QVX_DatePageTurn(m_nDocID, now > at ? now - at : 0);
  return true;
}

bool CPDPduDoc::RestoreView(uint32_t t, IQVXDocView& view) {
  if (view.QVX_GetActiveDocID() != m_nDocID) return false;
  const int page = view.QVX_GetCurrentPagePos(m_nDocID);
  if (page < 0) return false;
  bool shown = false;
  CPDPduIntp* last = InForceAt(t, m_vecViewPdus, shown);
  // No view record is in force at t. The view is reset only if one had been shown before, which is
  // the case after jumping back past the first of them; otherwise it is left alone.
  if (last == nullptr) return shown && view.QVX_ResetView(m_nDocID);
  ViewRecord v;
  if (!ReadView(*last, v)) return false;
  // Straight to the viewer: a replayed PDU would be answered, and the
  // answer would wake the player in the middle of the jump.
  const int fit = v.action == kViewFit ? 1 : v.action == kViewFitWidth ? 2 : 0;
  // The fit code is 1 for the whole page and 2 for its width; with 0 the position and zoom count.
  return view.QVX_ShowView(m_nDocID, fit, v.x, v.y, v.zoom);
}

bool CPDPduDoc::Synchronize(uint32_t t, IQVXDocView& view, bool switchFlag, bool pageFlag) {
  if (t < GetCreateTime()) return true;
  if (view.QVX_IsDocExist(m_nDocID)) {
    uint32_t key = kPDNoID;
    uint32_t earliest = kPDNoID;
    // Walking backwards leaves the first turn of the recording in earliest if none lies at or
    // before t. With turns to page 4 at 3000 and page 5 at 7000, t = 1000 makes page 4 the current
    // one.
    for (auto it = m_vecPagePdus.rbegin(); it != m_vecPagePdus.rend(); ++it) {
      if ((*it)->GetEventType() != QVX_EVENTTYPE_PD_PAGE_SWITCH) continue;
      earliest = U32((*it)->GetPageID());
      if (U32((*it)->GetTime()) <= t) {
        key = earliest;
        break;
      }
    }
    if (key == kPDNoID) key = earliest;
    // Created before the page change below, which needs its target to exist in the view.
    for (auto& p : m_vecPages)
      if (p->GetCreateTime() <= t) p->CreatePage(t, view);
    if (view.QVX_GetCurrentPagePos(m_nDocID) != static_cast<int>(key))
      view.QVX_ChangeCurrentPage(m_nDocID, static_cast<int>(key), 0);
  } else {
    Recreate(view);
    for (auto& p : m_vecPages)
      if (p->GetCreateTime() <= t) p->CreatePage(t, view);
  }
  if (switchFlag && view.QVX_GetActiveDocID() != m_nDocID) view.QVX_SwitchDocument(m_nDocID, 0);
  // Searched again without the fallback used above: before the first turn a page may be made
  // current, but none is played.
  const uint32_t key = FindKeyPage(t);
  if (key == kPDNoID) return true;
  CPDPduPage* page = FindPage(key);
  return page != nullptr ? page->Synchronize(t, view, pageFlag) : true;
}

// The time range is ignored, because the document's tables are needed however small a part of it
// is played.
bool CPDPduDoc::PreRequestShareData(uint32_t, uint32_t, std::vector<unsigned long>& ids) {
  for (CPDPduIntp* table : m_vecObjTables) {
    const size_t from = ids.size();
    PDAppendShareTableIDs(*table, ids);
    for (size_t i = from; i < ids.size(); ++i)
      PDLog::TraceInfo(L"(Qvx2) CPDPduDoc::PreRequestShareData id = %d of sharetable,doc(%d)\n", U32(ids[i]),
                       m_nDocID);
  }
  return true;
}

CPDPduHmfBase* CPDPduDoc::GetNodeByPath(uint32_t pageId, uint32_t objectId) {
  CPDPduPage* page = FindPage(pageId);
  return page != nullptr ? page->GetNodeByPath(objectId) : nullptr;
}

bool CPDPduDoc::GetHMFObjectDataIDs(uint32_t pageId, uint32_t objectId, std::vector<unsigned long>& ids) {
  CPDPduPage* page = FindPage(pageId);
  return page != nullptr && page->GetHMFObjectDataIDs(objectId, ids);
}

// An unknown page counts as ready, for the same reason as an unknown object on a page.
bool CPDPduDoc::IsHMFObjectReady(uint32_t pageId, uint32_t objectId) {
  CPDPduPage* page = FindPage(pageId);
  return page == nullptr || page->IsHMFObjectReady(objectId);
}

// A block climbs from node to page to document to manager, with each level adding its own id, so
// the manager receives the full path.
bool CPDPduDoc::OnBlock(uint32_t pageId, uint32_t objectId) { return m_rMgr.OnBlock(m_nDocID, pageId, objectId); }

bool CPDPduDoc::OnUnBlock() { return m_rMgr.OnUnBlock(); }

uint32_t CPDPduDoc::MeetingTime() { return m_rMgr.MeetingTime(); }

// Differs from the base class in that it neither recreates a missing document nor restores a view,
// and without a turn at or before t it plays no page.
bool CPDQvxInfoDoc::Jump(uint32_t t, IQVXDocView& view) {
  if (t < GetCreateTime()) return true;
  if (view.QVX_GetActiveDocID() != m_nDocID) view.QVX_SwitchDocument(m_nDocID, 0);
  for (auto& p : m_vecPages)
    if (p->GetCreateTime() <= t) p->Synchronize(p->GetCreateTime(), view, false);
  const uint32_t key = FindKeyPage(t);
  CPDPduPage* page = key == kPDNoID ? nullptr : FindPage(key);
  return page != nullptr ? page->Jump(t, view) : true;
}

bool CPDQvxInfoDoc::Synchronize(uint32_t t, IQVXDocView& view, bool switchFlag, bool pageFlag) {
  if (t < GetCreateTime()) return true;
  if (switchFlag && view.QVX_GetActiveDocID() != m_nDocID) view.QVX_SwitchDocument(m_nDocID, 0);
  const uint32_t key = FindKeyPage(t);
  CPDPduPage* page = key == kPDNoID ? nullptr : FindPage(key);
  return page != nullptr ? page->Synchronize(t, view, pageFlag) : true;
}

// ---- Manager ----

bool CPDPduMgr::AddPduIntp(CPDPduIntp* record) {
  // An accepted record belongs to the manager until ClearAll deletes it. It goes into exactly one
  // of the two owning lists below, so the same pointer must not be added twice; the other lists
  // only refer to it.
  if (record == nullptr) return false;
  // Node information records are not played by the tick; they reach their
  // nodes through the tree below and are owned here.
  if (IsNodeInfo(*record)) {
    m_vecNodeInfoPdus.push_back(record);
  } else {
    m_vecPdus.push_back(record);
  }
  const unsigned char type = record->GetType();
  // Full screen is the viewer's, whatever document the record names.
  if (type == PD_PDU_TYPE_VIEW && IsScreenAction(ViewAction(*record))) {
    m_vecScreenPdus.push_back(record);
    return true;
  }
  // Document and page records share one list in the order they came, which is what
  // PreRequestShareData and FindKeyPdu walk through.
  if (type == PD_PDU_TYPE_DOCUMENT) {
    m_vecDocPdus.push_back(record);
    m_vecKeyPdus.push_back(record);
  } else if (type == PD_PDU_TYPE_PAGE) {
    m_vecKeyPdus.push_back(record);
  }
  if (type == PD_PDU_TYPE_DOCUMENT) {
    // Only a creation event makes a document here. The other document events stay in m_vecDocPdus,
    // where FindKeyDoc looks for switches and ClearDocs for creations.
    if (record->GetEventType() == QVX_EVENTTYPE_PD_DOC_NEW) CreatePduDoc(record);
  } else if (U32(record->GetDocID()) != kPDNoID) {
    CreatePduDoc(U32(record->GetDocID()))->AddPduIntp(record);
  }
  return true;
}

CPDPduDoc* CPDPduMgr::FindDoc(uint32_t docId) {
  if (docId == kPDNoID) return nullptr;
  for (auto& d : m_vecDocs)
    if (d->GetID() == docId) return d.get();
  return nullptr;
}

CPDPduDoc* CPDPduMgr::CreatePduDoc(CPDPduIntp* record) {
  if (record == nullptr) return nullptr;
  const uint32_t id = U32(record->GetDocID());
  // The document may have been made from its id by an earlier record; it then takes this one as
  // its creation record unless it has one.
  if (CPDPduDoc* doc = FindDoc(id)) {
    doc->SetNewDocPdu(record);
    return doc;
  }
  if (id == kPDInfoDoc) {
    m_vecDocs.push_back(std::make_unique<CPDQvxInfoDoc>(*this, record));
  } else if (id == kPDQuickStartDoc) {
    m_vecDocs.push_back(std::make_unique<CPDQvxQuickstarDoc>(*this, record));
  } else {
    m_vecDocs.push_back(std::make_unique<CPDPduDoc>(*this, record));
  }
  return m_vecDocs.back().get();
}

// Must not be called with kPDNoID: FindDoc does not find that id, so every call would add another
// document. AddPduIntp tests for it beforehand.
CPDPduDoc* CPDPduMgr::CreatePduDoc(uint32_t docId) {
  if (CPDPduDoc* doc = FindDoc(docId)) return doc;
  m_vecDocs.push_back(std::make_unique<CPDPduDoc>(*this, docId));
  return m_vecDocs.back().get();
}

uint32_t CPDPduMgr::FindKeyDoc(uint32_t t) {
  for (auto it = m_vecDocPdus.rbegin(); it != m_vecDocPdus.rend(); ++it)
    if (U32((*it)->GetTime()) <= t && (*it)->GetEventType() == QVX_EVENTTYPE_PD_DOC_SWITCH)
      return U32((*it)->GetDocID());
  return kPDNoID;
}

CPDPduHmfBase* CPDPduMgr::GetNodeByPath(uint32_t docId, uint32_t pageId, uint32_t objectId) {
  CPDPduDoc* doc = FindDoc(docId);
  return doc != nullptr ? doc->GetNodeByPath(pageId, objectId) : nullptr;
}

bool CPDPduMgr::GetHMFObjectDataIDs(uint32_t docId, uint32_t pageId, uint32_t objectId,
                                    std::vector<unsigned long>& ids) {
  CPDPduDoc* doc = FindDoc(docId);
  return doc != nullptr && doc->GetHMFObjectDataIDs(pageId, objectId, ids);
}

// Collects the ids of the data needed to play from start up to, but not including, end. For 5000
// to 10000 with document 7 and its page 2 shown since 1000 and a turn to page 3 at 6000, the
// record at 6000 first adds what document 7 and page 2 need, then page 3. Ids are appended and not
// made unique.
bool CPDPduMgr::PreRequestShareData(uint32_t start, uint32_t end, std::vector<unsigned long>& ids) {
  try {
    uint32_t docBefore = kPDNoID, pageBefore = kPDNoID, docAtEnd = kPDNoID, keyPage = kPDNoID;
    bool windowSeen = false, startHandled = false;
    for (CPDPduIntp* r : m_vecKeyPdus) {
      if (r == nullptr) continue;
      const uint32_t t = U32(r->GetTime());
      const unsigned char event = r->GetEventType();
      // Before the window only the document and page in force are tracked; nothing is collected
      // yet.
      if (t < start) {
        if (event == QVX_EVENTTYPE_PD_DOC_SWITCH) docBefore = U32(r->GetDocID());
        if (event == QVX_EVENTTYPE_PD_PAGE_SWITCH && U32(r->GetDocID()) == docBefore) pageBefore = U32(r->GetPageID());
      } else if (!startHandled) {
        // First what the view shows at the start.
        if (CPDPduDoc* doc = FindDoc(docBefore)) {
          doc->PreRequestShareData(0, start, ids);
          const uint32_t page = pageBefore != kPDNoID ? pageBefore : doc->FindKeyPage(start);
          if (CPDPduPage* p = page != kPDNoID ? doc->FindPage(page) : nullptr) p->PreRequestShareData(0, start, ids);
        }
        startHandled = true;
      }
      // Followed up to end, including the time before the window, so that a window without any key
      // record still knows its document.
      if (t < end && event == QVX_EVENTTYPE_PD_DOC_SWITCH) docAtEnd = U32(r->GetDocID());
      if (start <= t && t < end) {
        windowSeen = true;
        if (CPDPduDoc* doc = FindDoc(docAtEnd)) {
          keyPage = doc->FindKeyPage(t);
          if (docBefore != docAtEnd) doc->PreRequestShareData(start, end, ids);
          // Asks again only when the document or page has changed since the last key record.
          if (pageBefore != keyPage || docBefore != docAtEnd) {
            if (CPDPduPage* p = doc->FindPage(keyPage == kPDNoID ? 0 : keyPage)) {
              p->PreRequestShareData(start, end, ids);
            } else if (pageBefore == kPDNoID) {
              if (CPDPduPage* first = doc->FindPage(0)) first->PreRequestShareData(start, end, ids);
            }
          }
          docBefore = docAtEnd;
          pageBefore = keyPage;
        }
      }
    }
    // No document or page record falls into the window, so one document and one page cover all of
    // it.
    if (!windowSeen) {
      if (CPDPduDoc* doc = FindDoc(docAtEnd)) {
        doc->PreRequestShareData(start, end, ids);
        const uint32_t page = doc->FindKeyPage(end);
        if (CPDPduPage* p = page != kPDNoID ? doc->FindPage(page) : nullptr) p->PreRequestShareData(start, end, ids);
      }
    }
    return true;
  } catch (...) {
    // Any exception, such as running out of memory while ids grows, ends in false; ids added until
    // then remain.
    return false;
  }
}

bool CPDPduMgr::OnDataIndication(const unsigned char* bytes, unsigned long length, short priority,
                                 uint32_t channel, IQVXDocView& view) {
  if (bytes == nullptr || length == 0) return false;
  CPDUReceiver rx(bytes, length);
  if (!rx.bValidPdu()) return false;
  // Document, page and object: a shorter path names no node.
  CPDNodePath& path = rx.GetPath();
  if (path.GetSize() < 3) return false;
  // Every Pop consumes one id, so the order document, page, object is fixed. The node is only
  // looked up: data for an unknown object gives false and creates nothing.
  const uint32_t doc = U32(path.Pop());
  const uint32_t page = U32(path.Pop());
  const uint32_t object = U32(path.Pop());
  CPDPduHmfBase* node = GetNodeByPath(doc, page, object);
  return node != nullptr && node->OnDataIndication(rx.GetCmdType(), rx.GetArchive(), priority, channel, view);
}

bool CPDPduMgr::Initialize(IQVXDocView& view) {
  for (auto& d : m_vecDocs) d->Initialize(view);
  return true;
}

bool CPDPduMgr::Unitialize(IQVXDocView& view) {
  for (auto& d : m_vecDocs) d->Unitialize(view);
  return true;
}

bool CPDPduMgr::Pause(uint32_t t, IQVXDocView& view) {
  for (auto& d : m_vecDocs) d->Pause(t, view);
  return true;
}

bool CPDPduMgr::Resume(uint32_t t, IQVXDocView& view) {
  for (auto& d : m_vecDocs) d->Resume(t, view);
  return true;
}

bool CPDPduMgr::OnCaptureCmd(unsigned char capture) {
  m_nCapture = capture;
  for (auto& d : m_vecDocs) d->OnCaptureCmd(capture);
  return true;
}

// Node information records are kept in another list and do not count here, so a recording holding
// nothing else reports 0.
uint32_t CPDPduMgr::GetFirstPduTime() const {
  return m_vecPdus.empty() || m_vecPdus.front() == nullptr ? 0 : U32(m_vecPdus.front()->GetTime());
}

uint32_t CPDPduMgr::GetLastPduTime() const {
  return m_vecPdus.empty() || m_vecPdus.back() == nullptr ? 0 : U32(m_vecPdus.back()->GetTime());
}

// The cursor survives between calls, so each record is announced once as time moves on. The node
// is told the current t, not the time of its record, and a record whose node does not exist is
// simply stepped over.
void CPDPduMgr::PlayNodeInfo(uint32_t t, IQVXDocView& view) {
  for (; m_nNodeInfoCursor < m_vecNodeInfoPdus.size(); ++m_nNodeInfoCursor) {
    const CPDPduIntp& r = *m_vecNodeInfoPdus[m_nNodeInfoCursor];
    if (U32(r.GetTime()) > t) break;
    if (CPDPduHmfBase* node = GetNodeByPath(U32(r.GetDocID()), U32(r.GetPageID()), U32(r.GetObjectID())))
      node->OnNodeInfoDue(t, view);
  }
}

// Tells whether PlayNodeInfo at the same t would move its cursor.
bool CPDPduMgr::HasNodeInfoDueBy(uint32_t t) const {
  return m_nNodeInfoCursor < m_vecNodeInfoPdus.size() && U32(m_vecNodeInfoPdus[m_nNodeInfoCursor]->GetTime()) <= t;
}

bool CPDPduMgr::ClearAll() {
  m_nNodeInfoCursor = 0;
  // The documents go first, since they, their pages and their nodes point at records that are
  // deleted next. Only the two owning lists are deleted from; the remaining ones hold the same
  // pointers and are just emptied.
  m_vecDocs.clear();
  for (CPDPduIntp* r : m_vecPdus) delete r;
  for (CPDPduIntp* r : m_vecNodeInfoPdus) delete r;
  m_vecPdus.clear();
  m_vecNodeInfoPdus.clear();
  m_vecDocPdus.clear();
  m_vecKeyPdus.clear();
  m_vecScreenPdus.clear();
  return true;
}

bool CPDPduMgr::RestoreScreen(uint32_t t, IQVXDocView& view) {
  // In the document shown now: the record's own would be switched to.
  const uint32_t docId = U32(view.QVX_GetActiveDocID());
  if (docId == kPDNoID) return false;
  bool shown = false;
  CPDPduIntp* last = InForceAt(t, m_vecScreenPdus, shown);
  // If no record is in force and none was shown before, full screen was not touched and stays as
  // it is. If one was shown, the jump went back past the first of them, and an exit is played in
  // its stead.
  if (last == nullptr && !shown) return false;
  ViewRecord v;
  if (last == nullptr) {
    v.action = kViewExitFullScreen;
  } else if (!ReadView(*last, v)) {
    return false;
  }
  v.docId = docId;
  const int page = view.QVX_GetCurrentPagePos(docId);
  // A document without a current page reports a negative position, and page 0 is named instead.
  PlayView(v, page < 0 ? 0 : U32(page), view);
  return true;
}

// Returns an index into the key list, or its size when no record lies at or before t. With times
// 0, 1000 and 4000, t = 2000 gives 1.
size_t CPDPduMgr::FindKeyPdu(uint32_t t) const {
  size_t found = m_vecKeyPdus.size();
  for (size_t i = 0; i < m_vecKeyPdus.size(); ++i) {
    if (U32(m_vecKeyPdus[i]->GetTime()) > t) break;
    found = i;
  }
  return found;
}

// Like the search above but only among records of one type. The index still refers to the whole
// key list, and a level other than document or page finds nothing.
size_t CPDPduMgr::FindKeyPdu(uint32_t t, E_KEY_PDU_LEVEL level) const {
  const unsigned char type = level == kKeyDocument ? PD_PDU_TYPE_DOCUMENT : level == kKeyPage ? PD_PDU_TYPE_PAGE : 0;
  size_t found = m_vecKeyPdus.size();
  if (type == 0) return found;
  for (size_t i = 0; i < m_vecKeyPdus.size(); ++i) {
    if (m_vecKeyPdus[i]->GetType() != type) continue;
    if (U32(m_vecKeyPdus[i]->GetTime()) > t) break;
    found = i;
  }
  return found;
}

// Closes the documents that do not exist yet at t. One created exactly at t stays open, as do
// document 0, the quick start document and the info document, whatever their times. A closed
// document is reset so that its pages play from the start when it comes back.
bool CPDPduMgr::ClearDocs(IQVXDocView& view, uint32_t t) {
  for (CPDPduIntp* r : m_vecDocPdus) {
    const uint32_t id = U32(r->GetDocID());
    if (r->GetEventType() != QVX_EVENTTYPE_PD_DOC_NEW || U32(r->GetTime()) <= t || id == 0 ||
        id == kPDQuickStartDoc || id == kPDInfoDoc)
      continue;
    view.QVX_CloseDocument(id);
    r->SetDirty(0);
    if (CPDPduDoc* doc = FindDoc(id)) doc->Unitialize(view);
  }
  return true;
}
