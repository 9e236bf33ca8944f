// The recording hooks: what the presenter's client writes into a
// recording besides what it sends (zoom, cleared drawings, page rotations,
// the recorded-state notices), the rotations kept while the recording is
// paused, and the received recording flag words.
#include <memory>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// Recording event types.
constexpr unsigned char kEventAnnotDeleteAll = 7;
constexpr unsigned char kEventDocDelete = 19;
constexpr unsigned char kEventDocSwitch = 20;
constexpr unsigned char kEventPageSwitch = 23;
constexpr unsigned char kEventWhiteboardClose = 32;
constexpr unsigned char kEventWhiteboardSwitch = 33;
// The Ex events mark the same steps recorded without contents info: the hooks choose them when
// tocInfo is 0 or IsFilterQsAndInfo holds for the document. A switch has one Ex event for
// whiteboards and other documents alike, while a new document has two.
constexpr unsigned char kEventDocSwitchEx = 129;
constexpr unsigned char kEventPageSwitchEx = 131;
constexpr unsigned char kEventWhiteboard = 16;
constexpr unsigned char kEventLoadPresentation = 17;
constexpr unsigned char kEventDocNew = 18;
constexpr unsigned char kEventDocNewEx = 128;
constexpr unsigned char kEventWhiteboardEx = 159;
constexpr unsigned char kEventAnnotNew = 6;
constexpr unsigned char kEventPointerNew = 11;
constexpr unsigned char kEventData = 255;
constexpr unsigned char kEventPageData = 3;
constexpr unsigned char kEventPageNew = 21;
constexpr unsigned char kEventPageNewEx = 130;
// The application type of a presentation.
constexpr int kPresentation = 1;
// The application type of a whiteboard document.
constexpr int kWhiteboard = 3;
// Page PDU action of a rotation; its records carry it as their event type.
constexpr unsigned char kActionRotate = 11;
// Recording flag words of the notices.
constexpr unsigned long kFlagHeaderAndPages = 0x1102;
constexpr unsigned long kFlagHeaderAndPage = 0x0302;

// Serialises a PDU into ar; false when it cannot be written.
bool Write(CPDNetworkPDU& pdu, CPDMemArchive& ar) { return pdu.SerializeToArchive(ar, nullptr, 3); }

std::string Utf8(const PDUTF16String& text) { return text.toUTF8(); }

// A page's table-of-contents text: its title, or " page N" (N counted
// from 1) when it has none or only blanks.
std::string PageToc(const CPDDocument& doc, unsigned long page) {
  const wchar_t* title = doc.GetPageTitle(static_cast<int>(page));
  // Stays true for an empty title too, since the loop then never runs. Only the space character
  // counts as blank, so a title of one tab is kept. Page 4 with a title of two spaces gives " page
  // 5".
  bool blank = true;
  for (const wchar_t* c = title; c != nullptr && *c != 0; ++c) {
    if (*c != L' ') blank = false;
  }
  if (title == nullptr || blank) return " page " + std::to_string(page + 1);
  return Utf8(PDUTF16String(title));
}

}  // namespace

// Wraps the bytes already serialised in ar in one payload and hands it to the recorder. The result
// is false both when nothing is being recorded and when the recorder refuses the payload. The
// hooks below ignore it, so a refused record shows only in the log and does not stop the hook that
// made it.
bool CDvRemoteView::QvxRecord(CPDMemArchive& ar, unsigned char pduType, unsigned char eventType,
                              unsigned long docId, unsigned long pageId, unsigned long objId,
                              unsigned long param1, const char* toc, unsigned long target,
                              short priority) {
  CPDQvxRecord* recorder = GetQVXRecorder();
  if (!recorder->IsRecording()) return false;
  CQVXPayLoad payload;
  payload.m_nEventType = eventType;
  payload.m_nType = pduType;
  payload.m_nDocID = static_cast<uint32_t>(docId);
  payload.m_nPageID = static_cast<uint32_t>(pageId);
  payload.m_nObjID = static_cast<uint32_t>(objId);
  payload.m_nParam1 = static_cast<uint32_t>(param1);
  if (toc != nullptr) payload.m_strToc += toc;
  payload.m_oData.Attach(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 0);
  if (!recorder->SendPdu(payload, priority, target)) {
    // The recorder's own line says why; this one says what was lost.
    PDLog::DebugError(L"(Qvx2) CDvRemoteView::QvxRecord, record dropped, type=%d, event=%d, "
                      L"doc=%d, page=%d, size=%d",
                      static_cast<int>(pduType), static_cast<int>(eventType),
                      static_cast<int>(docId), static_cast<int>(pageId),
                      static_cast<int>(ar.GetArchiveSize()));
    return false;
  }
  return true;
}

// The view's own document is tried first and needs no app; other ids are looked up through the
// app. The result can be null, for example for a document already closed, so callers test it
// before use.
CPDDocument* CDvRemoteView::QVX2GetDocument(unsigned long docId) {
  auto* own = dynamic_cast<CPDDocument*>(GetWbDoc());
  if (own != nullptr && own->GetDocID() == docId) return own;
  CDvApp* app = GetApp();
  return app != nullptr ? app->GetDocByDocID(docId) : nullptr;
}

// The app's answer counts whenever there is an app. The view's document is asked only without one,
// and a missing document or one of another class gives 0.
int CDvRemoteView::QVX2IsPresenter() {
  if (CDvApp* app = GetApp()) return app->IsPresenter() ? 1 : 0;
  auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc());
  return doc != nullptr && doc->IsPresenter() ? 1 : 0;
}

// ---- recording flag words -----------------------------------------------------------------------

int CDvRemoteView::QVX2SynchoFlag(CPDDocument* doc, unsigned long flag, unsigned long page,
                                  unsigned long first, unsigned long end) {
  if (doc == nullptr) return 0;
  // Only the low 16 bits decide whether there is anything to mark: a flag of 0x00010000 returns
  // here with 1 and leaves the document untouched. The result 0 is kept for a null document.
  if ((flag & 0xFFFFu) == 0) return 1;
  // The document walks only the pages it has: a page or range beyond them
  // (an end of 0xFFFFFFFF, an end below first) marks nothing more.
  doc->QvxApplyRecordFlagWord(flag, page, first, end);
  return 1;
}

int CDvRemoteView::QVX2SynchoFlag(CPDDocument* doc, CPDDocumentPDU& pdu) {
  return QVX2SynchoFlag(doc, pdu.GetQVXFlag(), pdu.GetQVXCurPageID(), 0, 0);
}

int CDvRemoteView::QVX2SynchoFlag(CPDDocument* doc, CPDPagePDU& pdu) {
  // The top bit of the page id is not part of the page number and is masked off: 0x80000003 marks
  // page 3. The range 0 to 0 adds no pages to that one.
  return QVX2SynchoFlag(doc, pdu.GetQVXFlag(), pdu.GetPageID() & 0x7FFFFFFFu, 0, 0);
}

// Tells the session which recorded state a document has reached. It goes out through SendPdu and
// does not pass the recorder. The result is 1 even when the notice cannot be written, in which
// case nothing is sent.
int CDvRemoteView::QVX2SynchoRecdInfoToAll(unsigned long docId, unsigned long pageCount) {
  CPDQvxInfo info;
  info.SetType(CPDQvxInfo::kDocumentState);
  info.SetDocID(docId);
  info.SetFlag(kFlagHeaderAndPages);
  info.SetParam0(0);
  info.SetParam1(pageCount);
  CPDMemArchive ar;
  if (Write(info, ar))
    SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
  return 1;
}

// The one-page form of the notice above: the page is named by its id, and both params stay 0
// instead of carrying a page count.
int CDvRemoteView::QVX2SynchoOnePageRecdInfoToAll(unsigned long docId, unsigned long page) {
  CPDQvxInfo info;
  info.SetType(CPDQvxInfo::kPageState);
  info.SetDocID(docId);
  info.SetPageID(page);
  info.SetFlag(kFlagHeaderAndPage);
  info.SetParam0(0);
  info.SetParam1(0);
  CPDMemArchive ar;
  if (Write(info, ar))
    SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
  return 1;
}

// ---- plain records ------------------------------------------------------------------------------

int CDvRemoteView::QVX2OnChangeCurrentZoom(float& zoom) {
  CPDViewingPDU pdu;
  pdu.SetAction(8);
  pdu.SetPageID(kNone);
  pdu.SetDocumentID(kNone);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return 1;
  // The body follows the serialised PDU: two 32-bit zeros, then the zoom. A reader has to take
  // them in this order. Document and page are kNone because the zoom is recorded for the view and
  // not for one page.
  ar << static_cast<int32_t>(0) << static_cast<int32_t>(0) << zoom;
  QvxRecord(ar, pdu.GetPDUType(), kEventData, kNone, kNone);
  return 1;
}

// Writes one delete-all record per page, so a document of three pages gives records for pages 0, 1
// and 2. A PDU that cannot be written ends the loop with 0, and the records made for earlier pages
// stay in the recording.
int CDvRemoteView::QVX2OnClearDrawing(CPDDocument* doc) {
  if (doc == nullptr) return 1;
  if (!GetQVXRecorder()->IsRecording()) return 0;
  const unsigned long pages = doc->GetPageCount();
  for (unsigned long page = 0; page < pages; ++page) {
    CPDAnnotationPDU pdu;
    pdu.SetAction(3);
    pdu.SetPageID(page).SetDocumentID(doc->GetDocID());
    CPDMemArchive ar;
    if (!Write(pdu, ar)) return 0;
    QvxRecord(ar, pdu.GetPDUType(), kEventAnnotDeleteAll, doc->GetDocID(), page);
  }
  return 1;
}

// ---- documents and pages -----------------------------------------------------------------------

bool CDvRemoteView::QVX2OnNewDocument(CPDDocument* doc, unsigned char tocInfo) {
  if (doc == nullptr) return false;
  // The recorded flag makes repeated calls harmless: once the header is marked, the hook returns
  // true without a second record. True therefore means that nothing more is to be done, not that a
  // record was just written.
  if (!GetQVXRecorder()->IsRecording() || doc->QvxIsDocHeaderRecorded()) return true;
  const unsigned long id = doc->GetDocID();
  int type = doc->GetAppType();
  CPDDocumentPDU pdu;
  pdu.SetAction(1);
  // The application type sits in the top two bits of the param: a presentation (1) gives
  // 0x40000000, a whiteboard (3) gives 0xC0000000.
  pdu.SetDocumentID(id).SetParam(static_cast<unsigned long>(type & 3) << 30);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return true;
  const std::string title = Utf8(doc->GetTabTitle());
  if (CPDDocumentHeader* header = doc->GetPDDocumentHeader()) {
    PDLog::DebugWarn(
        L"In CDvRemoteView::QVX2OnNewDocument, pDocHeader->GetOriginalDocVersion() = %d.",
        static_cast<int>(header->GetOriginalDocVersion()));
    // From here the header's type decides the contents text and the event. The PDU is already in
    // the archive and keeps the type the document itself reported.
    type = header->GetDocAppType();
    if (CPDCrypto::IsEnabled()) {
      header->EncryptToArchive(ar, *doc, 1, static_cast<unsigned char>(pdu.GetEncryptionFlag()));
    } else {
      header->SerializeToArchive(ar, *doc, 1);
    }
    // The title must come after the header, whether that was written plain or enciphered, because
    // the archive is read back in the order it was written.
    CDvRemoteView::AppendTitle(ar, title);
    // The recorded length stays 0; the document shows a default title.
    if (title.empty()) doc->SetTabTitle(L"Document");
  }
  std::string toc;
  if (type == kWhiteboard) {
    toc = std::to_string(id);
  } else {
    // Only a document whose low 16 id bits are 0 gets the prefix, and only while the manager
    // reports an agenda: id 0x00050000 with the title "Plan" gives "Agenda:Plan", id 0x00050001
    // gives "Plan".
    if (doc->GetDocManager().IsAgendaDoc(1) && (id & 0xFFFFu) == 0) toc = "Agenda:";
    toc += title.empty() ? "Document" : title;
  }
  unsigned char event;
  if (tocInfo != 0 && !IsFilterQsAndInfo(id)) {
    event = type == kWhiteboard     ? kEventWhiteboard
            : type == kPresentation ? kEventLoadPresentation
                                    : kEventDocNew;
  } else {
    event = type == kWhiteboard ? kEventWhiteboardEx : kEventDocNewEx;
  }
  QvxRecord(ar, pdu.GetPDUType(), event, id, kNone, kNone, kNone, toc.c_str());
  // Later calls for this document now stop at the check near the top. The flag is not reached when
  // the PDU could not be written, so a later call tries again.
  doc->QvxSetDocHeaderRecordedFlag(1);
  return true;
}

int CDvRemoteView::QVX2OnDelDocument(unsigned long docId) {
  if (!GetQVXRecorder()->IsRecording()) return 1;
  CPDDocumentPDU pdu;
  pdu.SetAction(2);
  pdu.SetDocumentID(docId);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return 1;
  // The default also covers a document that can no longer be found: its removal is still recorded,
  // but without contents text, and a whiteboard then gets this general event too.
  unsigned char event = kEventDocDelete;
  std::string toc;
  if (CPDDocument* doc = QVX2GetDocument(docId)) {
    if (doc->GetAppType() == kWhiteboard) {
      toc = std::to_string(docId);
      event = kEventWhiteboardClose;
    } else {
      toc = Utf8(doc->GetTabTitle());
    }
  }
  QvxRecord(ar, pdu.GetPDUType(), event, docId, kNone, kNone, kNone,
            toc.empty() ? nullptr : toc.c_str());
  return 1;
}

int CDvRemoteView::QVX2OnSwitchDocument(unsigned long docId, unsigned char recordDoc,
                                        unsigned char tocInfo) {
  PDLog::DebugInfo(
      L"In CDvRemoteView::QVX2OnSwitchDocument, nDocID=%d, bRecordDoc=%d, bTocInfo=%d.",
      static_cast<int>(docId), static_cast<int>(recordDoc), static_cast<int>(tocInfo));
  if (!GetQVXRecorder()->IsRecording()) return 1;
  CPDDocument* doc = QVX2GetDocument(docId);
  // The document's header goes in before the switch record, so the recording knows the document by
  // the time it is told to show it. The pages follow after the switch.
  if (recordDoc != 0 && doc != nullptr) doc->QvxRecordDocHeader(docId, this, tocInfo);
  CPDDocumentPDU pdu;
  pdu.SetAction(3);
  pdu.SetDocumentID(docId).SetParam(1);
  CPDMemArchive ar;
  if (Write(pdu, ar)) {
    const bool whiteboard = doc != nullptr && doc->GetAppType() == kWhiteboard;
    const bool toc = tocInfo != 0 && !IsFilterQsAndInfo(docId);
    // Contents info is settled first: without it the Ex event is used even for a whiteboard. With
    // it, the application type picks between the two switch events.
    const unsigned char event = !toc         ? kEventDocSwitchEx
                                : whiteboard ? kEventWhiteboardSwitch
                                             : kEventDocSwitch;
    std::string text;
    if (doc != nullptr) {
      if (whiteboard) {
        text = std::to_string(docId);
      } else if (docId == kQuickStartDocID) {
        text = " Information";
      } else {
        text = Utf8(doc->GetTabTitle());
      }
    }
    // The reply user goes along as the target of the record; the other hooks here leave the target
    // at its default or pass 0.
    QvxRecord(ar, pdu.GetPDUType(), event, docId, kNone, kNone, kNone,
              text.empty() ? nullptr : text.c_str(), m_dwReplyToUserID);
  }
  if (recordDoc != 0 && doc != nullptr) {
    // In whole-documents mode no page is named. Otherwise only the current page position is handed
    // over, and the cast to unsigned long keeps that argument apart from tocInfo in the choice of
    // overload.
    if ((GetQVXRecorder()->GetMode() & CPDQvxRecord::kModeWholeDocuments) != 0) {
      doc->QvxRecordDocument(this, tocInfo);
    } else {
      doc->QvxRecordDocument(this, static_cast<unsigned long>(doc->GetCurrentPagePos()), tocInfo);
    }
  }
  return 1;
}

int CDvRemoteView::QVX2OnSwitchPage(unsigned long docId, unsigned long page,
                                    unsigned char recordDoc, unsigned char tocInfo) {
  if (!GetQVXRecorder()->IsRecording()) return 0;
  CPDDocument* doc = QVX2GetDocument(docId);
  // The page's content is recorded before the switch to it, unlike a document switch, where the
  // pages come after the switch record.
  if (recordDoc != 0 && doc != nullptr) doc->QvxRecordDocument(this, page, tocInfo);
  CPDPagePDU pdu;
  pdu.SetAction(8);
  pdu.SetPageID(page).SetDocumentID(docId).SetParam(1);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return 1;
  const unsigned char event =
      tocInfo != 0 && !IsFilterQsAndInfo(docId) ? kEventPageSwitch : kEventPageSwitchEx;
  std::string text;
  // A document without a tab title gets no page text at all, not even the " page N" that PageToc
  // would make up.
  if (doc != nullptr && !doc->GetTabTitle().toUTF8().empty()) text = PageToc(*doc, page);
  QvxRecord(ar, pdu.GetPDUType(), event, docId, page, kNone, kNone,
            text.empty() ? nullptr : text.c_str());
  return 1;
}

// Records a page in a fixed order: the shared object tables it refers to, the page PDU with
// header, title and entity id, then its annotations. True also means that the page was recorded
// before. False means that a precondition, the page header or the page PDU was missing, and the
// page then stays unmarked so that a later call can record it.
bool CDvRemoteView::QVX2OnNewPage(CPDDocument* doc, unsigned long page, unsigned char tocInfo) {
  CPDQvxRecord* recorder = GetQVXRecorder();
  if (m_pArmEngine == nullptr || doc == nullptr || !recorder->IsRecording()) return false;
  const unsigned long docId = doc->GetDocID();
  PDLog::DebugInfo(L"##CDvRemoteView::QVX2OnNewPage, DocID=%d, PageNo=%d ***",
                   static_cast<int>(docId), static_cast<int>(page));
  if (doc->QvxIsPageRecorded(page)) return true;
  // A loaded header is ours; the offset item's stays the document's.
  std::unique_ptr<CPDWbPageHeader> loaded(doc->LoadPageHeader(static_cast<long>(page)));
  // The freshly loaded header is preferred; the offset item's header serves only when loading
  // gives none. Deleting the latter here would free memory the document still uses, so only the
  // loaded one sits in the unique_ptr.
  CPDWbPageHeader* header = loaded.get();
  tagPDPageOffsetItem* item = doc->GetPageOffsetItem(static_cast<long>(page));
  if (header == nullptr && item != nullptr) header = item->pPageHeader;
  if (header == nullptr) return false;
  const bool configure = (recorder->GetMode() & CPDQvxRecord::kModeNoShareConfig) != 0;

  const unsigned short tableCount = header->GetRefSharingObjectTableIDCount();
  if (tableCount != 0) {
    // One absent table is enough to start the upload for the whole page. It also turns
    // ConfigShareData off for all of the page's tables, including those that were already present.
    bool missing = false;
    for (unsigned short i = 0; i < tableCount; ++i) {
      if (doc->GetSharingObjectTableDataBlockItem(header->GetRefSharingObjectTableIDAt(i)) ==
          nullptr) {
        missing = true;
      }
    }
    if (missing) UploadSharingTables(*doc, *header, true, page);
    const bool config = !missing && configure;
    PDLog::DebugInfo(L"##CDvRemoteView::QVX2OnNewPage, DocID=%d, PageNo=%d, bConfig=%d",
                     static_cast<int>(docId), static_cast<int>(page), config ? 1 : 0);
    CPDObjectTablePDU tables;
    tables.SetPageID(page).SetDocumentID(docId);
    tables.SetObjectTableNum(tableCount);
    CPDMemArchive ar;
    if (Write(tables, ar)) {
      for (unsigned short i = 0; i < tableCount; ++i) {
        const unsigned short id = header->GetRefSharingObjectTableIDAt(i);
        const tagPDSharingObjectTableDataBlockItem* table =
            doc->GetSharingObjectTableDataBlockItem(id);
        if (table == nullptr) continue;
        // Each entry is a pair, the 16-bit table id and then its entity id, in the order of the
        // header's list.
        ar << id << table->dwEntityID;
        if (config) recorder->ConfigShareData(table->dwEntityID);
        PDLog::DebugInfo(
            L"##CDvRemoteView::QVX2OnNewPage, send share object of the page id=%d, EntityID=%d\n",
            static_cast<int>(page), static_cast<int>(table->dwEntityID));
      }
      if (missing) Crack(0);
      QvxRecord(ar, tables.GetPDUType(), kEventPageData, docId, page);
    }
  }

  // An offset of -1 marks a page without local content. It gets action 2 and no entity id after
  // the title. With action 1 an id always follows, and it is 0 when no data block could be named,
  // so the action tells a reader whether to expect one.
  const bool noContent = header->GetLocalObjectOffset() == -1;
  CPDPagePDU pdu;
  pdu.SetAction(noContent ? 2 : 1);
  pdu.SetPageID(page).SetDocumentID(docId);
  pdu.SetPageWidth(header->GetPageWidth()).SetPageHeight(header->GetPageHeight());
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return false;
  const std::string title = AppendPageHeaderAndTitle(
      ar, *doc, *header, page, static_cast<unsigned char>(pdu.GetEncryptionFlag()));
  // Under the cipher the page title is left out of the contents text, which QvxRecord adds to the
  // payload as it stands. The title inside the archive is not affected.
  const bool withToc = !CPDCrypto::IsEnabled() && doc->GetIsSlideName() != 0;

  unsigned long entity = 0;
  if (noContent) {
    if (item != nullptr) {
      item->dwEntityID = 0;
      item->bReady = 1;
    }
  } else if (item != nullptr && item->dwEntityID != 0) {
    // The content was uploaded before, so the record only refers to its id and no second block is
    // made.
    entity = item->dwEntityID;
    ar << static_cast<uint32_t>(entity);
    if (configure) recorder->ConfigShareData(entity);
    PDLog::DebugInfo(L"CDvRemoteView::QVX2OnNewPage() pItem=%x, pItem->dwEntityID=%d",
                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(item)),
                     static_cast<int>(entity));
  } else {
    PDLog::DebugInfo(L"CDvRemoteView::QVX2OnNewPage() pItem=NULL or pItem->dwEntityID==0");
    std::unique_ptr<CPDDataBlock> block(doc->GetPageContentDataBlock(static_cast<long>(page)));
    unsigned long id = 0;
    if (block != nullptr) {
      block->SetGroupID(docId);
      block->SetQVX2RecordFlag(1);
      const int result = m_pArmEngine->AllocHandle(&id);
      // Without an id the block cannot be uploaded: the record names no
      // entity, as for a page without a block.
      if (result != 0 || id == 0) {
        PDLog::DebugError(L"QVX2OnNewPage: AllocHandle failed, result=%d", result);
        id = 0;
      }
    }
    if (id != 0) {
      // The id must be set before the block is handed over: release() gives up ownership, and
      // block is null afterwards.
      block->SetID(id);
      SendDataBlock(block.release());
      if (item != nullptr) {
        // Keeping the id lets the next recording of this page take the branch above and reuse the
        // block instead of allocating another handle.
        item->dwEntityID = static_cast<uint32_t>(id);
        item->bReady = 1;
      }
    }
    entity = id;
    ar << static_cast<uint32_t>(id);
    if (id != 0) Crack(0);
  }
  PDLog::DebugInfo(
      L"CDvRemoteView::QVX2OnNewPage(), send New page PDU id. DocID=%d, PageID=%d, EntityID=%d\n",
      static_cast<int>(docId), static_cast<int>(page), static_cast<int>(entity));
  const unsigned char event =
      tocInfo != 0 && !IsFilterQsAndInfo(docId) ? kEventPageNew : kEventPageNewEx;
  // The entity id travels twice, in the archive and as the payload's param1. For a page without
  // content or without a block the param is 0.
  QvxRecord(ar, pdu.GetPDUType(), event, docId, page, kNone, entity,
            withToc && !title.empty() ? title.c_str() : nullptr);

  CPDMemArchive annotations;
  unsigned char annotType = 0;
  // A false result only means that no annotation record is made; the page still counts as
  // recorded.
  if (WriteAnnotPagePdu(*doc, page, annotations, annotType)) {
    RecordAnnotPage(*doc, page, annotations, annotType);
  }
  // Set last, so each early return above leaves the page open for another attempt.
  doc->QvxSetPageRecordedFlag(page, 1);
  return true;
}

// ---- annotation objects -------------------------------------------------------------------------

bool CDvRemoteView::WriteObjectPdu(const tagNS_OBJCREATE& objCreate, CPDMemArchive& ar,
                                   unsigned char& pduType, bool& pointer) {
  // Puts the PDU into ar first and the object's own data behind it. When the object part fails, ar
  // already holds the PDU, so after false the caller must drop the archive and not send or record
  // it.
  CPDIDObject* object = objCreate.pObject;
  if (object == nullptr) return false;
  auto* annotation = dynamic_cast<CPDAnnotation*>(object);
  const unsigned long node = annotation != nullptr ? annotation->GetNodeID() : 0;
  pointer = object->GetObjectType() == CPDPointer::kType;
  const bool pki = CPDCrypto::IsEnabled();
  if (pointer) {
    CPDPointerPDU pdu;
    pdu.SetAction(1);
    // A pointer PDU is given the page as its param, whereas the annotation PDU below has it set as
    // its page id. The node id is 0 for an object that is not a CPDAnnotation.
    pdu.SetPointerID(object->GetObjectID())
        .SetDocumentID(objCreate.dwDocID)
        .SetNodeID(node)
        .SetParam(objCreate.dwPage);
    pdu.SetEncryption(pki ? 1 : 0);
    if (!Write(pdu, ar)) return false;
    pduType = pdu.GetPDUType();
  } else {
    CPDAnnotationPDU pdu;
    pdu.SetAction(1);
    pdu.SetPageID(objCreate.dwPage)
        .SetDocumentID(objCreate.dwDocID)
        .SetAnnotationID(object->GetObjectID())
        .SetNodeID(node);
    pdu.SetEncryption(pki ? 1 : 0);
    if (!Write(pdu, ar)) return false;
    pduType = pdu.GetPDUType();
  }
  if (pki && annotation != nullptr) {
    // A refused cipher leaves nothing to send or record.
    try {
      // A refusal arrives as a thrown int, and only that is turned into false; an exception of
      // another type passes on to the caller.
      annotation->EncryptToArchive(ar, 1);
    } catch (int) {
      return false;
    }
    return true;
  }
  return object->SerializeToArchive(ar, 1);
}

int CDvRemoteView::QVX2RecordAnnotObject(tagNS_OBJCREATE& objCreate) {
  CPDMemArchive ar;
  unsigned char pduType = 0;
  bool pointer = false;
  if (!WriteObjectPdu(objCreate, ar, pduType, pointer)) return 0;
  PDLog::DebugError(L"QVX2RecordAnnotObject size=%d", static_cast<int>(ar.GetArchiveSize()));
  // The event has to match the PDU kind that WriteObjectPdu chose, which is why it reports pointer
  // back. The object's priority is narrowed to a short for the recorder.
  QvxRecord(ar, pduType, pointer ? kEventPointerNew : kEventAnnotNew, objCreate.dwDocID,
            objCreate.dwPage, kNone, kNone, nullptr, 0, static_cast<short>(objCreate.nPriority));
  return 1;
}

int CDvRemoteView::QVX2OnAnnotPage(CPDDocument* doc, unsigned long page) {
  if (doc == nullptr) return 0;
  CPDAnnotationPage* annotations = doc->GetAnnotationPage(static_cast<long>(page));
  if (annotations == nullptr || annotations->IsBlankPage()) return 0;
  // Missing links to the document are filled in before the objects are serialised, here for the
  // page and below for each table. Links that are already set stay as they are.
  if (annotations->GetPDDocument() == nullptr) annotations->SetPDDocument(doc);
  for (unsigned short t = 0; t < annotations->GetAnnotationTableCount(); ++t) {
    CPDObjectTable* table = annotations->GetAnnotationTableAt(t);
    if (table == nullptr) continue;
    if (table->GetDocument() == nullptr) table->SetDocument(doc);
    for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
      tagPDObjectTableItem* item = table->GetItemAt(i);
      // An item may exist without its object; it is passed over and leaves no record. The final
      // result stays 1 even if some objects could not be written.
      if (item == nullptr || item->pObject == nullptr) continue;
      PDLog::DebugError(L"QVX2OnAnnotPage item %d", static_cast<int>(i));
      tagNS_OBJCREATE record{static_cast<uint32_t>(page), 2, item->pObject,
                             static_cast<uint32_t>(doc->GetDocID())};
      QVX2RecordAnnotObject(record);
    }
  }
  return 1;
}

// ---- page rotations -----------------------------------------------------------------------------

void CDvRemoteView::OnPageRotation(unsigned long docID, unsigned long page, unsigned long degree,
                                   unsigned long second) {
  if (m_pArmEngine == nullptr) return;
  CPDPagePDU pdu;
  pdu.SetAction(kActionRotate);
  pdu.SetPageID(page).SetDocumentID(docID).SetParam(degree);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  CPDQvxRecord* recorder = GetQVXRecorder();
  // Three cases: while recording, the rotation is written at once; while paused, it is kept for
  // QVX2StartRecord; otherwise it leaves no trace in a recording. The PDU is sent to the session
  // in all three.
  if (recorder->IsRecording()) {
    QvxRecord(ar, pdu.GetPDUType(), kActionRotate, docID, page, degree, second);
  } else if (recorder->IsPaused()) {
    // One kept rotation per page: the latest degree, the earliest second value.
    tagPDCachedPDUItem item{PD_PDU_TYPE_PAGE,
                            kActionRotate,
                            static_cast<uint32_t>(docID),
                            static_cast<uint16_t>(page),
                            static_cast<uint16_t>(degree),
                            static_cast<uint16_t>(second),
                            {0, 0, 0}};
    // The match looks at document, page, PDU type and action but not at the values. With page 2
    // turned to 90 and second 1, then to 180 and second 3, one item remains, holding 180 and 1.
    auto kept = m_oCachedPDUs.GetItem(item);
    if (kept != m_oCachedPDUs.end()) {
      // Read before the erase, which invalidates kept.
      item.wValue2 = kept->wValue2;
      m_oCachedPDUs.erase(kept);
    }
    // The replaced item goes to the end of the list, so the kept rotations stand in the order of
    // each page's latest turn.
    m_oCachedPDUs.Add(item);
  }
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
}

// Rebuilds the page PDU from a kept item and records it with the same fields as a live rotation:
// the degree as object id and the second value as param1. It is not sent to the session again,
// since OnPageRotation did that when the page was turned.
int CDvRemoteView::QVX2RecordPDU(tagPDCachedPDUItem& item) {
  CPDPagePDU pdu;
  pdu.SetAction(static_cast<unsigned char>(item.wAction));
  pdu.SetPageID(item.wPageID).SetDocumentID(item.dwDocID).SetParam(item.wValue1);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return 0;
  QvxRecord(ar, pdu.GetPDUType(), static_cast<unsigned char>(item.wAction), item.dwDocID,
            item.wPageID, item.wValue1, item.wValue2);
  return 1;
}

int CDvRemoteView::QVX2StartRecord() {
  if (!QVX2IsPresenter() || !GetQVXRecorder()->IsRecording()) return 1;
  CDvApp* app = GetApp();
  if (app == nullptr) return 1;
  const unsigned short count = app->GetDocumentCount();
  for (unsigned short i = 0; i < count; ++i) {
    CPDDocument* doc = app->GetDocumentAt(i);
    // Items of a filtered document are not replayed and stay in the list as long as the app still
    // knows that document.
    if (doc == nullptr || IsFilterQsAndInfo(doc->GetDocID())) continue;
    const unsigned long id = doc->GetDocID();
    // Replay follows the app's document order and, within a document, the order of the list. With
    // A1, B1, A2 kept and A listed before B, the recording gets A1, A2, B1.
    for (auto it = m_oCachedPDUs.begin(); it != m_oCachedPDUs.end();) {
      // A document closed during the pause has nothing left to rotate, so its items are dropped by
      // whichever pass meets them first.
      if (app->GetDocByDocID(it->dwDocID) == nullptr) {
        it = m_oCachedPDUs.erase(it);
      } else if (it->dwDocID == id) {
        QVX2RecordPDU(*it);
        // erase gives the position of the next item; advancing as well would skip it, and using
        // the old iterator would be invalid. The item is recorded before this because the record
        // is built from it by reference.
        it = m_oCachedPDUs.erase(it);
      } else {
        ++it;
      }
    }
  }
  return 1;
}
