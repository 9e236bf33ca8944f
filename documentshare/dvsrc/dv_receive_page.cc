// Received page, object-table and import PDUs: pages appended (their
// header and title now, their content as a shared-data block later),
// switched and rotated; the sharing-object tables pages refer to; the begin
// and end of a file import. A page PDU whose trailing data is cut short is
// refused before the document changes.
#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_page_record.h"
#include "documentshare/dvsrc/dv_pdu_text.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"

namespace {

constexpr unsigned long kMarkedSwitch = 0x80000000u;
constexpr unsigned long kNoEntity = 0xFFFFFFFF;
// Titles of this many bytes or more are not taken.
constexpr uint32_t kMaxPageTitle = 10000;
constexpr int kMsgDocumentChanged = 18;
constexpr unsigned long kNotifyNewPage = 10014;
constexpr unsigned long kNotifyPageSaved = 10043;
// Course-material flag: the server's blank pages count.
constexpr unsigned long kCourseCountsServerPages = 4;
constexpr uint8_t kTransitionHidden = 0x10;

// What follows an append's PDU record, read whole before it is applied.
struct AppendTail {
  std::unique_ptr<CPDWbPageHeader> header;
  bool hasTitle = false;
  PDUTF16String title;
  unsigned long entity = kNoEntity;
};

// False when the header does not read or the title is cut short.
bool ReadAppendTail(CPDMemArchive& ar, CPDDocument& doc, const CPDPagePDU& pdu, bool content,
                    AppendTail& tail) {
  tail.header = std::make_unique<CPDWbPageHeader>();
  const bool read = CPDCrypto::IsEnabled()
                        ? tail.header->DecryptFromArchive(
                              ar, doc, 1, static_cast<unsigned char>(pdu.GetEncryptionFlag()))
                        : tail.header->SerializeFromArchive(ar, doc, 1);
  if (!read) {
    PDLog::DebugInfo(content ? L"Read page header error or page header data error when receive "
                               L"PD_PAGEPDU_ACTION_APPEND"
                             : L"Read page header error or page header data error when receive "
                               L"PD_PAGEPDU_ACTION_APPENDBLANK");
    return false;
  }
  if (ar.GetReadableSize() < 4) return false;
  uint32_t size = 0;
  ar >> size;
  PDLog::DebugInfo(L"Warning ,Read page title size = %d", static_cast<int>(size));
  if (size > 0 && size < kMaxPageTitle) {
    // A title cut short refuses the append; one that does not decipher is
    // only left out.
    if (static_cast<long>(size) > ar.GetReadableSize()) return false;
    tail.hasTitle = DvReadPduText(ar, size, tail.title);
  }
  if (content && ar.GetReadableSize() >= 4) {
    uint32_t entity = 0;
    ar >> entity;
    tail.entity = entity;
  }
  return true;
}

}  // namespace

int CDvRemoteView::OnPagePdu(CPDMemArchive& ar, unsigned long senderId) {
  CPDPagePDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID());
  if (doc == nullptr) return 0;
  PDLog::DebugInfo(L"RecPDU:PD_PDU_TYPE_PAGE Action= %d, dwPageID = %d",
                   static_cast<int>(pdu.GetAction()), static_cast<int>(pdu.GetPageID()));
  const bool fromServer = IsFromServer(senderId);
  switch (pdu.GetAction()) {
    case 1:
      return OnAppendPageReceive(*doc, pdu, ar, fromServer, true);
    case 2:
      return OnAppendPageReceive(*doc, pdu, ar, fromServer, false);
    case 8:
      OnSwitchPageReceive(*doc, pdu, fromServer);
      break;
    case 11:
      OnRotatePageReceive(*doc, pdu);
      break;
    default:
      break;
  }
  return 0;
}

void CDvRemoteView::OnSwitchPageReceive(CPDDocument& doc, CPDPagePDU& pdu, bool fromServer) {
  CDvApp* app = GetApp();
  if (app == nullptr) return;
  const unsigned long id = pdu.GetDocumentID();
  const bool marked = (pdu.GetPageID() & kMarkedSwitch) != 0;
  const unsigned long page = pdu.GetPageID() & ~kMarkedSwitch;
  const tagDvDocPageRecord record{static_cast<uint32_t>(id), static_cast<uint16_t>(page), 0};
  app->NotifyChangeDocPage(0, &record);
  bool follow = false;
  if (CDvApp::CPDAdvancePageDlg* dialog = app->GetAdvancePageDlg()) {
    const int type = app->GetAdvanceType();
    if (type == 0) {
      follow = true;
    } else if (type == 1) {
      follow = dialog->GetAttendeeAdvance() == 0 || app->GetAdvanceDoc() != &doc;
    }
  }
  if (marked && follow && CDvApp::GetActiveDoc().document != &doc && doc.IsEnableDoc() &&
      doc.GetDocManager().IsVisible()) {
    app->SetCurrentDocumentByDocID(id);
    app->SwitchDocument(id, 0);
    app->SetCurrentDocumentByDocID(id);
    app->SendUiMessage(kMsgDocumentChanged, static_cast<long>(id), 0, nullptr);
  }
  if (CDvApp::GetActiveDoc().document == &doc) {
    const unsigned long count = doc.GetPageCount();
    const long current = doc.GetCurrentPagePos();
    const long target = page < count ? static_cast<long>(page)
                        : count > 0  ? static_cast<long>(count) - 1
                                     : 0;
    if (target != current) doc.SetLastViewedSlideIndex(static_cast<int>(current));
    doc.ChangeCurrentPage(static_cast<int>(target), marked ? 0 : 1);
    // The page played is the one shown, never one past the document.
    if (!fromServer && pdu.GetParam() != 1 && m_bReceivedView == 0) doc.HandleAnimatingStep(target);
    if (!marked) {
      doc.ClearAnimationContext();
      app->StartAutoAnimation(&doc, 0, 1);
    }
  } else {
    doc.ChangeCurrentPageInBackground(page & 0xFFFFu);
  }
  QVX2SynchoFlag(&doc, pdu);
}

int CDvRemoteView::OnAppendPageReceive(CPDDocument& doc, CPDPagePDU& pdu, CPDMemArchive& ar,
                                       bool fromServer, bool content) {
  CDvApp* app = GetApp();
  const unsigned long id = pdu.GetDocumentID();
  if (content && pdu.GetPageID() == 0) doc.GetLargeObjectInfo();
  if (content && app != nullptr && app->IsPreDownloadDoc(id)) return 0;
  // Page numbers are 16-bit everywhere in the document.
  if (pdu.GetPageID() > 0xFFFF) return 0;
  const auto page = static_cast<unsigned short>(pdu.GetPageID());
  AppendTail tail;
  if (!ReadAppendTail(ar, doc, pdu, content, tail)) return -1;
  CPDWbPageHeader& header = *tail.header;
  if (!content) header.SetNextPageOffset(-1);
  if (doc.IsPresentation()) {
    const bool hidden = (header.GetPageTransition().byFlags & kTransitionHidden) != 0;
    doc.SetDestSlideStatus(page, hidden ? 0 : 1);
  }
  if (tail.hasTitle) {
    doc.AddPageTitle(page, tail.title.c_str());
    doc.SetIsSlideName(1);
  }
  const unsigned long entity = content ? tail.entity : 0;
  if (content) {
    PDLog::DebugInfo(
        L"(Data) New Page PDU Received, Page Content Data Block, PageNo=%d, EntityID=%d",
        static_cast<int>(page), static_cast<int>(entity));
  }
  // A page the document holds already is the same page again: playback
  // replays a page's append until its content has arrived.
  const bool known = doc.GetPageOffsetItem(page) != nullptr;
  const bool counts =
      !known && (!fromServer || (!content && (doc.GetCourseMaterialData() & kCourseCountsServerPages) != 0));
  if (counts) doc.SetPageCount(doc.GetPageCount() + 1);
  const tagUPDRect16 frame = header.GetPageFrame();
  CPDWbPageHeader* kept = tail.header.get();
  if (!doc.IsPageDataBlockExist(page, entity)) {
    if (tagPDPageOffsetItem* item = doc.AddPageOffsetItem(page)) {
      // The item owns the header from here on; its content has not arrived.
      item->pPageHeader = tail.header.release();
      item->dwEntityID = static_cast<uint32_t>(entity);
      item->rcFrame = frame;
      if (content) {
        PDLog::DebugInfo(L"Data Transfer, (Receive) Page Content, DocID=%d, PageNo=%d, EntityID=%d",
                         static_cast<int>(id), static_cast<int>(page), static_cast<int>(entity));
      }
    }
  }
  QVX2SynchoFlag(&doc, pdu);
  if (fromServer) doc.QvxSetPageCapturedFlag(page, 0);
  doc.AddAnnotationPage(new CPDAnnotationPage(&doc, page));
  tagPDBackgroundPage record{static_cast<uint32_t>(id), static_cast<uint32_t>(pdu.GetPageID())};
  if (content) {
    // Without an id there is nothing the engine could fetch.
    if (entity != kNoEntity && entity != 0) {
      auto block = std::make_unique<CPDDataBlock>();
      if (block->GetHandle() == 0) {
        PDLog::DebugInfo(L"Prepare request data, PageNo=%d, dwEntityID=%d", static_cast<int>(page),
                         static_cast<int>(entity));
        block->SetID(entity);
        RequestDataBlock(block.release());
        if (!QvxGetPlayingMode()) Crack(0);
      }
    }
    doc.NotifyViews(this, kNotifyNewPage, reinterpret_cast<unsigned long>(&record));
    return 0;
  }
  doc.NotifyViews(this, kNotifyNewPage, reinterpret_cast<unsigned long>(&record));
  // The blank page goes into the page file through the importing page. It
  // borrows the header its offset item owns; a header no item took (the
  // page was there already) is the page's own, because a failed save
  // keeps the page as the importing page after this returns.
  auto* blank = new CPDWbPage(&doc);
  doc.SetImportingPage(blank);
  blank->SetModifiedFlag(1);
  if (tail.header != nullptr) {
    blank->SetPDPageHeader(tail.header.release(), 1);
  } else {
    blank->SetPDPageHeader(kept, 0);
  }
  doc.SaveImportingPage();
  doc.NotifyViews(nullptr, kNotifyPageSaved, 0);
  doc.GetRuntimeFont().FFSetupFont();
  doc.GetRuntimeFont().DeletePfr();
  return 0;
}

void CDvRemoteView::OnRotatePageReceive(CPDDocument& doc, CPDPagePDU& pdu) {
  const unsigned long page = pdu.GetPageID();
  // A page outside the document has no rotation to keep or undo.
  if (page >= doc.GetPageCount()) return;
  unsigned short previous = 0;
  CPDWbPage* current = doc.GetCurrentPage();
  if (static_cast<int16_t>(doc.GetCurrentPageNo()) == static_cast<long>(page) &&
      current != nullptr && current->GetPDPageHeader() != nullptr) {
    previous = current->GetPDPageHeader()->GetDocumentRotationDegree();
  } else if (std::unique_ptr<CPDWbPageHeader> loaded{doc.LoadPageHeader(static_cast<long>(page))}) {
    previous = loaded->GetDocumentRotationDegree();
  }
  doc.PushPageRotationToUndoStack(static_cast<int>(page), previous);
  doc.SetPageRotationDegreeByPageID(static_cast<unsigned short>(page),
                                    static_cast<unsigned short>(pdu.GetParam()));
}

int CDvRemoteView::OnObjectTablePdu(CPDMemArchive& ar) {
  CPDObjectTablePDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID());
  if (doc == nullptr) return 0;
  const unsigned short count = pdu.GetObjectTableNum();
  PDLog::DebugInfo(L"Data Transfer, (Receive) Total ObjectTable Number = %d",
                   static_cast<int>(count));
  // Every entry must be there before any is taken.
  if (static_cast<long>(count) * 6 > ar.GetReadableSize()) return -1;
  CPDArrayBase<CPDDataBlock*, 16> blocks;
  for (unsigned short i = 0; i < count; ++i) {
    uint16_t table = 0;
    uint32_t entity = 0;
    ar >> table >> entity;
    PDLog::DebugInfo(
        L"Data Transfer, (Receive) All Sharing Objects, DocID = %08x, ObjectTableID = %04x, "
        L"EntityID = %08x",
        static_cast<unsigned int>(doc->GetDocID()), static_cast<unsigned int>(table),
        static_cast<unsigned int>(entity));
    if (doc->IsSharingObjectTableDataBlockExist(table, entity)) continue;
    doc->AddSharingObjectTableDataBlockItem(
        new tagPDSharingObjectTableDataBlockItem{table, entity, 0});
    PDLog::DebugInfo(
        L"Data Transfer, (Receive) New Sharing Objects, DocID = %08x, ObjectTableID = %04x, "
        L"EntityID = %08x",
        static_cast<unsigned int>(doc->GetDocID()), static_cast<unsigned int>(table),
        static_cast<unsigned int>(entity));
    auto* block = new CPDDataBlock();
    block->SetID(entity);
    blocks.Add(block, 0);
  }
  if (blocks.GetCount() > 0) {
    RequestDataBlocksFromRemote(blocks);
    // A block with memory already is not queued and stays ours.
    for (int i = 0; i < blocks.GetCount(); ++i) {
      if (blocks[i]->GetHandle() != 0) delete blocks[i];
    }
    Crack(0);
  }
  return 0;
}

int CDvRemoteView::OnBeginImportPdu(CPDMemArchive& ar) {
  CPDBeginImportFilePdu pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  if (CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID())) doc->SetImportingStatus(1);
  return 0;
}

int CDvRemoteView::OnEndImportPdu(CPDMemArchive& ar) {
  CPDEndImportFilePdu pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID());
  if (doc == nullptr) return 0;
  // The header's page count came from outside; page numbers are 16-bit.
  const CPDDocumentHeader* header = doc->GetPDDocumentHeader();
  const unsigned long count = header != nullptr ? header->GetPageCount() : 0;
  for (unsigned long i = 0; i < count && i <= 0xFFFF; ++i) {
    if (doc->GetPageOffsetItem(static_cast<long>(i)) == nullptr) {
      RequestPageDataFromServer(static_cast<unsigned short>(i), doc->GetDocID(), GetUserId());
    }
  }
  doc->SetImportingStatus(0);
  return 0;
}

void CDvRemoteView::RequestPageDataFromServer(unsigned short pageNo, unsigned long documentId,
                                              unsigned long userId) {
  CPDPagePDU pdu;
  pdu.SetAction(9);
  pdu.SetPageID(pageNo).SetDocumentID(documentId).SetParam(userId);
  CPDMemArchive ar;
  if (!pdu.SerializeToArchive(ar, nullptr, 3)) return;
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, GetServerID(), 1);
}
