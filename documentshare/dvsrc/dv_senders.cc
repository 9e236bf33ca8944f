// The document-level senders: the document model's notifications turned
// into PDUs for the session and, while this client records, into records.
// Notifications raised while a received PDU is applied are dropped.
#include <cstring>
#include <memory>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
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

namespace {

// Notification codes.
constexpr unsigned long kNotifyNewDocument = 10013;
constexpr unsigned long kNotifyNewPage = 10014;
constexpr unsigned long kNotifySessionCtrl = 10022;
constexpr unsigned long kNotifyRequestSessionData = 10035;
constexpr unsigned long kNotifyAnimationStep = 10045;
constexpr unsigned long kNotifyAnimContextEvent = 10046;
constexpr unsigned long kNotifyDocumentSettings = 10047;
constexpr unsigned long kNotifySwitchDocument = 10300;
constexpr unsigned long kNotifyClearDocument = 10301;
constexpr unsigned long kNotifyRenameDocument = 10302;
constexpr unsigned long kNotifyReorderDocuments = 10303;
constexpr unsigned long kNotifyAdvancePage = 10304;
constexpr unsigned long kNotifySetPresenter = 10305;
constexpr unsigned long kNotifyCurrentPage = 10001;
constexpr unsigned long kNotifyZoom = 10003;
constexpr unsigned long kNotifyFullScreen = 10007;
constexpr unsigned long kNotifyClearDrawing = 10008;
constexpr unsigned long kNotifyClearAllDrawing = 10009;
constexpr unsigned long kNotifyExitFullScreen = 10021;
constexpr unsigned long kNotifyCurrentPageBack = 10026;
constexpr unsigned long kNotifyClearAllPointers = 10042;
constexpr unsigned long kNotifyObjectDeleted = 10012;
constexpr unsigned long kNotifyObjectCreated = 10010;
constexpr unsigned long kNotifySyncViewport = 10017;
constexpr unsigned long kNotifyNeedSyncViewport = 10310;
// The page view's command that sets the synchronise buttons.
constexpr int kCmdSyncButtons = 10502;
constexpr unsigned long kSyncButtonsPresenter = 0x278B0000;
constexpr unsigned long kSyncButtonsAttendee = 0x278B0001;
constexpr unsigned long kNotifyBeginImport = 10024;
constexpr unsigned long kNotifyEndImport = 10025;
constexpr unsigned long kNotifyAllSlidesStatus = 10360;

// Recording event types.
constexpr int kEventDocSettings = 1;
constexpr int kEventDocName = 2;
constexpr int kEventAnimClassic = 14;
constexpr int kEventAnimContext = 15;
constexpr int kEventAnnotDeleteAll = 7;
constexpr int kEventLaserShow = 9;
constexpr int kEventLaserHide = 10;
constexpr int kEventPointersDeleteAll = 12;
constexpr int kEventAnnotDelete = 8;
constexpr int kEventAnnotNew = 6;
constexpr int kEventPointerNew = 11;
constexpr int kEventPointerDelete = 13;
constexpr int kEventData = 255;
constexpr int kEventPageData = 3;
constexpr int kEventAnnotNewPage = 5;
constexpr int kEventPageNew = 21;
// The page id mark of a switch made by the presenter's own page change.
constexpr unsigned long kOwnPageChange = 0x80000000u;
// -1 lies outside the event byte. SendAndRecord tests for it as an int before narrowing, because
// (unsigned char)(-1) is 255, which is kEventData.
constexpr int kNoRecord = -1;

// Recording flag words.
constexpr unsigned short kFlagHeaderRecorded = 0x0102;
// The union of the header and page flags: 0x0102 | 0x0202 = 0x0302.
constexpr unsigned short kFlagHeaderAndPageRecorded = 0x0302;
constexpr unsigned short kFlagDocumentRecorded = 0x2002;
constexpr unsigned short kFlagPageRecorded = 0x0202;
// Recorder mode bit: every page's data blocks go into the recording.
constexpr unsigned long kModeRecordBlocks = 0x10;
// A whole-page annotation record stays within this many bytes, its
// record header and 4 bytes included.
constexpr unsigned long kAnnotRecordLimit = 16000;

// The creation time a course-material document's header carries.
constexpr tagPDTime kCourseMaterialTime{{0x0C, 0x22, 0x38, 0x4E, 0x0C}, 0x0D80};

// Serialises the PDU's own fields into ar. Senders append any trailing data to the same archive
// afterwards, so every field of the PDU has to be set before this call; a later setter would not
// reach the bytes sent. On false the senders give up without sending.
bool Write(CPDNetworkPDU& pdu, CPDMemArchive& ar) { return pdu.SerializeToArchive(ar, nullptr, 3); }

}  // namespace

// Writes a 32-bit byte count followed by that many bytes of title. With the cipher on, the count
// is that of the enciphered bytes. A count of 0 stands for an empty title and for a refused cipher
// alike, so the field is present in every case and a reader can step over it.
void CDvRemoteView::AppendTitle(CPDArchive& ar, const std::string& utf8) {
  if (utf8.empty()) {
    ar << static_cast<uint32_t>(0);
    return;
  }
  // EncryptData takes a writable buffer, so it is given a copy and the caller's string stays as it
  // was.
  std::string copy = utf8;
  unsigned char* out = nullptr;
  unsigned long length = 0;
  if (!CPDCrypto::IsEnabled()) {
    ar << static_cast<uint32_t>(copy.size());
    ar.Write(reinterpret_cast<const unsigned char*>(copy.data()),
             static_cast<unsigned long>(copy.size()));
  } else if (CPDCrypto::EncryptData(reinterpret_cast<unsigned char*>(copy.data()),
                                    static_cast<unsigned long>(copy.size()), out, length)) {
    ar << static_cast<uint32_t>(length);
    ar.Write(out, length);
    // The cipher allocated this buffer. Its bytes are already in the archive, so it can be given
    // back here.
    CPDCrypto::FreeData(out);
  } else {
    // A refused cipher gives an empty title rather than the plain text.
    ar << static_cast<uint32_t>(0);
  }
}

// Sends a finished archive at priority 2 and then, unless event is kNoRecord, records the same
// bytes under that event. A target of 0 names no single receiver. Senders needing another priority
// call SendPdu and QvxRecord themselves.
void CDvRemoteView::SendAndRecord(CPDMemArchive& ar, unsigned char pduType, unsigned long target,
                                  int event, unsigned long docId, unsigned long pageId) {
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, target, 1);
  // The test must come before the cast to a byte: kNoRecord narrowed would be 255 and the PDU
  // would be recorded as kEventData.
  if (event != kNoRecord) {
    QvxRecord(ar, pduType, static_cast<unsigned char>(event), docId, pageId);
  }
}

// Routes one notification to its sender. What value holds depends on the code: a document id, a
// page position, or the address of a record or of a ready PDU that the sender casts back. A code
// paired with the wrong kind of value would be read as a bad pointer. The result is 0 only while
// the output lock is held; an unknown code still gives 1.
int CDvRemoteView::OnDocNotify(unsigned long code, unsigned long value) {
  // A received change being applied is not sent back.
  if (GetOutputLockCount() > 0) return 0;
  switch (code) {
    case kNotifyNewDocument:
      OnNewDocument(value);
      break;
    case kNotifySessionCtrl:
      OnUpdateSessionCtrlInfo(reinterpret_cast<CDvSessionCtrlContext*>(value));
      break;
    case kNotifyRequestSessionData:
      OnRequestUpdateSessionData(value);
      break;
    case kNotifyAnimationStep:
      OnAnimationAction(value);
      break;
    case kNotifyAnimContextEvent:
      OnAnimEventSend(value);
      break;
    case kNotifyDocumentSettings:
      OnDocumentSettingsSend(value);
      break;
    case kNotifySwitchDocument:
      // The 1 is the tocInfo argument, which the sender passes on to the recorder.
      OnSwitchDocument(value, 1);
      break;
    case kNotifyClearDocument:
      OnClearDocument(value);
      break;
    case kNotifyRenameDocument:
      OnRenameDocument(value);
      break;
    case kNotifyReorderDocuments:
      OnReorderDocument();
      break;
    case kNotifyAdvancePage:
      OnAdvancePage(value);
      break;
    case kNotifySetPresenter:
      OnSetPresenter(value);
      break;
    case kNotifyNewPage:
      OnNewPage(value);
      break;
    case kNotifyCurrentPage:
      OnChangeCurrentPage(value);
      break;
    case kNotifyZoom:
      OnChangeCurrentZoom(value);
      break;
    case kNotifyFullScreen:
      OnFullScreen();
      break;
    case kNotifyClearDrawing:
      OnClearDrawing(value);
      break;
    case kNotifyClearAllDrawing:
      OnClearAllDrawing(value);
      break;
    case kNotifyExitFullScreen:
      OnExitFullScreen();
      break;
    case kNotifyCurrentPageBack:
      OnChangeCurrentPageBack(value);
      break;
    case kNotifyClearAllPointers:
      OnClearAllPointers(value);
      break;
    case kNotifyObjectDeleted:
      OnObjectDelete(value);
      break;
    case kNotifyObjectCreated:
      OnObjectCreate(value);
      break;
    case kNotifySyncViewport:
      OnSyncViewport(value);
      break;
    case kNotifyNeedSyncViewport:
      OnNeedSyncViewport(value);
      break;
    case kNotifyBeginImport:
      OnBeginImportFile(value);
      break;
    case kNotifyEndImport:
      OnEndImportFile(value);
      break;
    case kNotifyAllSlidesStatus:
      OnSendAllSlidesStatus(value);
      break;
    default:
      break;
  }
  return 1;
}

// Announces a document as one archive: the PDU, the document header if there is one, then the
// title. The recorder is told of the document through QVX2OnNewDocument instead of by recording
// this archive, which is why the last call passes kNoRecord.
void CDvRemoteView::OnNewDocument(unsigned long docId) {
  if (m_pArmEngine == nullptr) return;
  CPDDocument* doc = DvGetDocByDocID(docId);
  // An unknown document and one marked hidden are not announced.
  if (doc == nullptr || (doc->GetCourseMaterialData() & kCourseHidden) != 0) return;
  FlushTransactionQueue(3);
  CPDDocumentPDU pdu;
  pdu.SetAction(1);
  pdu.SetDocumentID(docId);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  CDvApp* app = GetApp();
  const int panelist = app != nullptr ? (app->IsOpenByPanelist() ? 1 : 0) : 0;
  unsigned long param = static_cast<unsigned long>(panelist);
  const int type = doc->GetAppType();
  // The parameter packs two values: bit 0 says a panelist opened the document and bits 30 and 31
  // hold the application type. Type 2 opened by a panelist gives 0x80000000 | 1 = 0x80000001. A
  // type outside 0 to 3 would not fit in two bits and leaves them at 0.
  if (type >= 0 && type < 4) param |= static_cast<unsigned long>(type) << 30;
  pdu.SetParam(param);
  // The recorder gets the document first, and the flag saying so is set before Write so that it is
  // part of the bytes sent.
  if (GetQVXRecorder()->IsRecording()) {
    QVX2OnNewDocument(doc, 1);
    pdu.SetQVXFlag(kFlagHeaderRecorded);
  }
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // The document is marked only once its PDU has been written; a failed write leaves it unmarked.
  if (panelist != 0) doc->SetOpenedByPanelist(1);
  PDLog::DebugInfo(L"Set Doc AppType (%d) in OnNewDocument ", type);
  if (CPDDocumentHeader* header = doc->GetPDDocumentHeader()) {
    // The type and the creation time are changed in the document's own header before it is
    // serialised, so the receivers get the new values and the header keeps them.
    header->SetDocAppType(static_cast<uint8_t>(type));
    if ((doc->GetCourseMaterialData() & kCourseMarked) != 0)
      header->SetTimeCreate(kCourseMaterialTime);
    if (CPDCrypto::IsEnabled()) {
      // The header is enciphered with the same flag the PDU carries, so the two agree.
      header->EncryptToArchive(ar, *doc, 1, static_cast<unsigned char>(pdu.GetEncryptionFlag()));
    } else {
      header->SerializeToArchive(ar, *doc, 1);
    }
  }
  AppendTitle(ar, doc->GetTabTitle().toUTF8());
  // The agenda document is announced to the server alone.
  const bool agenda = doc->GetDocManager().IsAgendaDoc(1) && (docId & 0xFFFFu) == 0;
  // The server alone is the target when the document manager reports the agenda document and the
  // low 16 bits of the id are 0; any other document goes out with target 0.
  SendAndRecord(ar, pdu.GetPDUType(), agenda ? GetServerID() : 0, kNoRecord, docId, kNone);
}

// Tells the session that a document is closed. The recorder hears of it through QVX2OnDelDocument
// after the PDU has been sent, and not at all if the write fails.
void CDvRemoteView::OnClearDocument(unsigned long docId) {
  CPDDocumentPDU pdu;
  pdu.SetAction(2);
  pdu.SetDocumentID(docId);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  SendAndRecord(ar, pdu.GetPDUType(), 0, kNoRecord, docId, kNone);
  if (GetQVXRecorder()->IsRecording()) QVX2OnDelDocument(docId);
}

// Tells the session, or the one user being replied to, which document is shown. While this client
// records as presenter, the PDU also says how much of the document the recording already holds and
// which page it is at.
void CDvRemoteView::OnSwitchDocument(unsigned long docId, unsigned char tocInfo) {
  if (m_pArmEngine == nullptr) return;
  CPDDocumentPDU pdu;
  pdu.SetAction(3);
  auto* shown = dynamic_cast<CPDDocument*>(GetWbDoc());
  // The parameter is 1 when the document in the view has the trigger type kNone and 0 otherwise,
  // also when no document is shown. It is read from the shown document, not looked up by docId.
  pdu.SetDocumentID(docId).SetParam(shown != nullptr && shown->GetTriggerType() == kNone ? 1 : 0);
  unsigned short flag = 0;
  // Only a presenter who is recording moves the recorder and fills in the flags; for anyone else
  // the flag stays 0 and no current page id is set.
  if (GetQVXRecorder()->IsRecording() && QVX2IsPresenter()) {
    CPDDocument* doc = QVX2GetDocument(docId);
    const long page = doc != nullptr ? doc->GetCurrentPagePos() : -1;
    QVX2OnSwitchDocument(docId, 1, tocInfo);
    if ((GetQVXRecorder()->GetMode() & CPDQvxRecord::kModeWholeDocuments) == 0) {
      // Outside whole-document mode the flag covers the header and the page alone.
      flag = kFlagHeaderAndPageRecorded;
    } else if (doc == nullptr || doc->IsOpenedByMe()) {
      // In whole-document mode a document this user opened, or one the recorder lookup does not
      // find, is flagged as recorded entire.
      flag = kFlagDocumentRecorded;
    } else {
      // For a document opened by somebody else the flag stays 0 and the recorded state of its
      // pages is passed on by this separate call.
      QVX2SynchoRecdInfoToAll(docId, doc->GetPageCount());
    }
    // Without a document page is -1, which goes out as the largest unsigned value.
    pdu.SetQVXCurPageID(static_cast<unsigned long>(page));
  }
  pdu.SetQVXFlag(flag);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // m_dwReplyToUserID is 0 unless the switch answers a single user.
  SendAndRecord(ar, pdu.GetPDUType(), m_dwReplyToUserID, kNoRecord, docId, kNone);
}

// Sends the new name as bytes behind the PDU, with their count in the PDU's parameter. The name is
// read from the application's item for the document, so the item must carry the new text before
// the notification is raised.
void CDvRemoteView::OnRenameDocument(unsigned long docId) {
  if (m_pArmEngine == nullptr) return;
  CDvApp* app = GetApp();
  std::string text = app != nullptr ? PDUTF16String(app->GetItemTextByData(docId)).toUTF8() : "";
  CPDDocumentPDU pdu;
  pdu.SetAction(4);
  pdu.SetDocumentID(docId);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  unsigned char* enciphered = nullptr;
  unsigned long length = static_cast<unsigned long>(text.size());
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // An empty name skips the cipher and goes out with a count of 0.
  if (CPDCrypto::IsEnabled() && !text.empty() &&
      CPDCrypto::EncryptData(reinterpret_cast<unsigned char*>(text.data()), length, enciphered,
                             length)) {
    bytes = enciphered;
  } else {
    // Sent plain; a refused cipher hands back nothing to free.
    enciphered = nullptr;
    // The cipher call was given length as its output, so the count is taken from the text again to
    // match the plain bytes.
    length = static_cast<unsigned long>(text.size());
  }
  // The count has to be final before Write, as it travels inside the PDU while the bytes follow
  // it.
  pdu.SetParam(length);
  CPDMemArchive ar;
  const bool written = Write(pdu, ar);
  if (written && length != 0) ar.Write(bytes, length);
  // Freed whether or not the write succeeded; by now the bytes have been copied into the archive.
  if (enciphered != nullptr) CPDCrypto::FreeData(enciphered);
  if (written) SendAndRecord(ar, pdu.GetPDUType(), 0, kEventDocName, docId, kNone);
}

// Sends the whole list of document ids in the order the application's items now have, so a
// receiver needs no earlier order to apply it. Without an application the list is empty.
void CDvRemoteView::OnReorderDocument() {
  if (m_pArmEngine == nullptr) return;
  CPDReorderDocPDU pdu;
  if (CDvApp* app = GetApp()) {
    for (unsigned short i = 0; i < app->GetItemCount(); ++i) pdu.AddDocID(app->GetItemData(i));
  }
  CPDMemArchive ar;
  if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), 0, kNoRecord, kNone, kNone);
}

// Starts or stops the timed page advance, as the record's byFlag says: nonzero gives action 1,
// zero gives action 2. While recording, the document itself goes into the recording before the PDU
// that refers to it.
void CDvRemoteView::OnAdvancePage(unsigned long record) {
  if (m_pArmEngine == nullptr || record == 0) return;
  const auto& r = *reinterpret_cast<const tagDvAdvancePage*>(record);
  CPDAdvancePagePDU pdu;
  pdu.SetAction(r.byFlag != 0 ? 1 : 2);
  pdu.SetSpareTime(r.wSpareTime).SetParam(r.dwParam).SetDocID(r.dwDocID);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  const bool recording = GetQVXRecorder()->IsRecording();
  if (recording) {
    if (CPDDocument* doc = QVX2GetDocument(r.dwDocID)) {
      doc->QvxRecordDocument(this, 1);
      // The same split as in OnSwitchDocument: an own document is flagged as recorded entire,
      // while one opened by somebody else gets flag 0 and its recorded state is sent separately.
      if (doc->IsOpenedByMe()) {
        pdu.SetQVXFlag(kFlagDocumentRecorded);
      } else {
        pdu.SetQVXFlag(0);
        QVX2SynchoRecdInfoToAll(r.dwDocID, doc->GetPageCount());
      }
    }
  }
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  SendAndRecord(ar, pdu.GetPDUType(), 0, recording ? kEventData : kNoRecord, r.dwDocID, kNone);
}

// Makes this user the presenter and tells the session; the notification's value is not used. While
// recording, the recording is also brought to the document and page now shown, since the new
// presenter's recorder has to start from there.
void CDvRemoteView::OnSetPresenter(unsigned long) {
  if (m_pArmEngine == nullptr) return;
  const unsigned long self = GetUserId();
  CPDRequestUpdateSessionDataPdu pdu(0);
  pdu.SetParam(self);
  PDLog::DebugInfo(L"New Presenter ID is %x", static_cast<unsigned int>(self));
  // The local presenter id changes before the PDU is written, so it stands even if the write
  // fails.
  SetPresenterID(self);
  CPDMemArchive ar;
  if (Write(pdu, ar)) {
    SendAndRecord(ar, pdu.GetPDUType(), 0, kEventData, kNone, kNone);
    if (GetQVXRecorder()->IsRecording()) {
      if (auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc())) {
        const unsigned long id = doc->GetDocID();
        const unsigned long page = static_cast<unsigned long>(doc->GetCurrentPagePos());
        // Document first, then page: the page position only has a meaning within the document the
        // recorder is on.
        QVX2OnSwitchDocument(id, 1, 0);
        QVX2OnSwitchPage(id, page, 0, 1);
        // Whole-document mode reports the recorded state of all pages, any other mode that of the
        // current page alone.
        if ((GetQVXRecorder()->GetMode() & CPDQvxRecord::kModeWholeDocuments) != 0) {
          QVX2SynchoRecdInfoToAll(id, doc->GetPageCount());
        } else {
          QVX2SynchoOnePageRecdInfoToAll(id, page);
        }
      }
    }
  }
  SetPresentationSettings(1);
}

// Here value is the address of a PDU that is already filled in, not of a plain record. It is
// serialised in place and still belongs to the caller, and the document id for the recording comes
// from the PDU itself.
void CDvRemoteView::OnDocumentSettingsSend(unsigned long value) {
  if (value == 0) return;
  auto& pdu = *reinterpret_cast<CPDDocumentSettingsPDU*>(value);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  SendAndRecord(ar, pdu.GetPDUType(), 0, kEventDocSettings,
                pdu.GetPDDocumentSettingsPDUStru().documentID, kNone);
}

// Copies the step from the record into a new PDU, sends it and, with a server present, records it
// under its document and page.
void CDvRemoteView::OnAnimationAction(unsigned long record) {
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagPDAnimationEventPDU*>(record);
  CPDAnimationEventPDU pdu(r);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // Without a server (id 0) a step is not recorded.
  SendAndRecord(ar, pdu.GetPDUType(), 0, GetServerID() != 0 ? kEventAnimClassic : kNoRecord,
                pdu.GetDocumentID(), pdu.GetPageID());
}

// Like OnDocumentSettingsSend, this takes the address of a finished PDU owned by the caller and
// reads the document and page for the recording from it.
void CDvRemoteView::OnAnimEventSend(unsigned long value) {
  if (value == 0) return;
  auto& pdu = *reinterpret_cast<CPDAnimEventPDU*>(value);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  const tagPDAnimEventPDU* rec = pdu.GetPDAnimEventPDUStru();
  SendAndRecord(ar, pdu.GetPDUType(), 0, kEventAnimContext, rec->documentID, rec->page);
}

// Sends an animation context to the server alone and leaves it out of the recording. context must
// point to a CPDAnimContext, as it is cast back unchecked; length goes into the PDU's fields as
// given and is not compared with the context.
void CDvRemoteView::OnAnimEventSendToServer(unsigned long docID, unsigned long page,
                                            unsigned char type, const void* context,
                                            unsigned long length) {
  CPDAnimEventPDU pdu;
  pdu.SetPDAnimEventPDUStru(tagPDAnimEventPDU{type, static_cast<uint32_t>(page),
                                              static_cast<uint32_t>(docID),
                                              static_cast<uint32_t>(length), 0});
  pdu.SetAnimContext(static_cast<const CPDAnimContext*>(context));
  CPDMemArchive ar;
  if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), GetServerID(), kNoRecord, docID, page);
}

// ---- session status -----------------------------------------------------------------------------

void CDvRemoteView::OnBeginImportFile(unsigned long record) {
  // Tells the session that a file import begins. This notice is sent but not recorded, unlike the
  // one that ends the import.
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagDvBeginImportFile*>(record);
  CPDBeginImportFilePdu pdu;
  pdu.SetFilename(r.pszFileName);
  pdu.SetFileSize(r.dwFileSize);
  pdu.SetDocumentID(r.dwDocID);
  CPDMemArchive ar;
  if (Write(pdu, ar))
    SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
}

void CDvRemoteView::OnEndImportFile(unsigned long record) {
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagDvEndImportFile*>(record);
  CPDEndImportFilePdu pdu;
  pdu.SetPageNumber(r.nPageNumber);
  pdu.SetDocumentID(r.dwDocID);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // The end of an import is sent and recorded at the same priority, 3, which SendAndRecord with
  // its fixed 2 cannot do.
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 3, 0, 1);
  QvxRecord(ar, pdu.GetPDUType(), kEventData, r.dwDocID, kNone, kNone, kNone, nullptr, 0, 3);
}

void CDvRemoteView::OnSendAllSlidesStatus(unsigned long record) {
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagDVSlideStatusPdu*>(record);
  CPDSlideStatusPdu pdu;
  pdu.SetDocID(r.dwDocID);
  pdu.SetSlideCount(r.wSlideCount);
  pdu.SetRecordProperty(r.byRecordProperty);
  pdu.SetRecordCount(r.wRecordCount);
  // The slide list is read only when the count is nonzero, so a record with no entries may leave
  // pSlides unset.
  if (r.wRecordCount != 0) pdu.SetSlideStatus(r.pSlides, r.wRecordCount);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // Sent and recorded at priority 1, so SendAndRecord is not used here.
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 1, 0, 1);
  QvxRecord(ar, pdu.GetPDUType(), kEventData, r.dwDocID, kNone, kNone, kNone, nullptr, 0, 1);
}

// ---- pages, view and pointers -------------------------------------------------------------------

void CDvRemoteView::OnChangeCurrentPage(unsigned long pagePos) {
  if (m_pArmEngine == nullptr) return;
  auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc());
  if (doc == nullptr) return;
  const unsigned long id = doc->GetDocID();
  if (doc->IsOpenedByMe()) SendDocDataFirst(id, pagePos);
  if (CPDWbPage* page = doc->GetCurrentPage()) {
    CPDPagePDU pdu;
    pdu.SetAction(8);
    // The top bit marks the switch as the presenter's own: position 5 goes out as 0x80000005.
    // OnChangeCurrentPageBack sends the bare 5, so a reader of the id has to mask the bit off
    // before using it as a position.
    pdu.SetPageID(kOwnPageChange | pagePos).SetDocumentID(id);
    pdu.SetPageWidth(page->GetPageWidth()).SetPageHeight(page->GetPageHeight());
    const unsigned long trigger = doc->GetTriggerType();
    // A trigger type of kNone goes out as 1, any other as it is. The cast limits the comparison to
    // the low 32 bits, as unsigned long may be wider.
    pdu.SetParam(static_cast<uint32_t>(trigger) == kNone ? 1 : trigger);
    unsigned short flag = 0;
    if (GetQVXRecorder()->IsRecording() && QVX2IsPresenter()) {
      QVX2OnSwitchDocument(id, 1, 0);
      QVX2OnSwitchPage(id, pagePos, 1, 1);
      if ((GetQVXRecorder()->GetMode() & CPDQvxRecord::kModeWholeDocuments) == 0) {
        // The flag follows the same three cases as in OnSwitchDocument: header and page, whole
        // document, or 0 with the state sent separately.
        flag = kFlagHeaderAndPageRecorded;
      } else if (doc->IsOpenedByMe()) {
        flag = kFlagDocumentRecorded;
      } else {
        QVX2SynchoRecdInfoToAll(id, doc->GetPageCount());
      }
    }
    pdu.SetQVXFlag(flag);
    CPDMemArchive ar;
    if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), 0, kNoRecord, id, pagePos);
    // The page shows the animation step it was left at; a printing or
    // thumbnail page and a document being switched to keep theirs.
    if (!page->IsPrintingPage() && !page->IsThumbnailPage() && !doc->IsFromSwitchDoc()) page->RestoreAnimContext();
  }
  // The trigger type serves one page change. It is cleared even when there was no current page to
  // announce, so that it does not leak into the next change.
  doc->SetTriggerType(0);
}

// The page change for a document named by the record, which need not be the one shown. It differs
// from OnChangeCurrentPage in three ways: the page id carries no top-bit mark, the recorder is
// moved to the page without a document switch, and the saved animation step is not restored.
void CDvRemoteView::OnChangeCurrentPageBack(unsigned long record) {
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagPDBackgroundPage*>(record);
  CPDDocument* doc = DvGetDocByDocID(r.dwDocID);
  if (doc == nullptr) return;
  const unsigned long id = doc->GetDocID();
  if (doc->IsOpenedByMe()) SendDocDataFirst(id, r.dwPage);
  if (CPDWbPage* page = doc->GetCurrentPage()) {
    CPDPagePDU pdu;
    pdu.SetAction(8);
    pdu.SetPageID(r.dwPage).SetDocumentID(id);
    pdu.SetPageWidth(page->GetPageWidth()).SetPageHeight(page->GetPageHeight());
    const unsigned long trigger = doc->GetTriggerType();
    pdu.SetParam(static_cast<uint32_t>(trigger) == kNone ? 1 : trigger);
    unsigned short flag = 0;
    if (GetQVXRecorder()->IsRecording() && QVX2IsPresenter()) {
      QVX2OnSwitchPage(id, r.dwPage, 1, 0);
      // This flag is set in every recorder mode; whole-document mode is not told apart here.
      flag = kFlagHeaderAndPageRecorded;
    }
    pdu.SetQVXFlag(flag);
    CPDMemArchive ar;
    if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), 0, kNoRecord, id, r.dwPage);
  }
  doc->SetTriggerType(0);
}

// Sends the zoom of the shown document. value is the address of the page, which gives the page
// number.
void CDvRemoteView::OnChangeCurrentZoom(unsigned long value) {
  auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc());
  const auto* page = reinterpret_cast<const CPDWbPage*>(value);
  if (doc == nullptr || page == nullptr) return;
  // A nonzero fit mode is sent in the zoom field as a float, so mode 2 travels as 2.0. With fit
  // mode 0 the page's own zoom factor is sent, or 0.0 when the page has no zoom context.
  float zoom = static_cast<float>(doc->GetFit());
  if (doc->GetFit() == 0) {
    const CPDZoomContext* context = doc->GetCurrentPageZoomContext(doc->GetCurrentPagePos());
    zoom = context != nullptr ? context->GetZoomFactor() : 0.0f;
  }
  CPDViewingPDU pdu;
  pdu.SetAction(8);
  pdu.SetPageID(page->GetPageNo());
  pdu.SetDocumentID(doc->GetDocID());
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // Two zero integers stand before the zoom, the place where the viewport PDUs carry an origin.
  ar << static_cast<int32_t>(0) << static_cast<int32_t>(0) << zoom;
  SendAndRecord(ar, pdu.GetPDUType(), 0, kEventData, kNone, kNone);
}

namespace {

// The page a full-screen change names: the current page's number, or the
// current position when there is no numbered page.
unsigned long FullScreenPage(CPDDocument& doc) {
  // The cast reads the low 16 bits as signed, so a page number of 0xFFFE becomes -2, the value
  // that means no numbered page. Without it, a number returned as 65534 would miss the test below.
  const long number = static_cast<int16_t>(doc.GetCurrentPageNo());
  return static_cast<unsigned long>(number == -2 ? doc.GetCurrentPagePos() : number);
}

}  // namespace

// Sent only if view-mode notices are switched on and this user presents the shown document; an
// attendee going full screen stays a local matter.
void CDvRemoteView::OnFullScreen() {
  auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc());
  if (m_bNotifyOnViewMode == 0 || doc == nullptr || !doc->IsPresenter()) return;
  CPDViewingPDU pdu;
  pdu.SetAction(1);
  pdu.SetDocumentID(doc->GetDocID());
  pdu.SetPageID(FullScreenPage(*doc));
  CPDMemArchive ar;
  if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), 0, kEventData, kNone, kNone);
}

// The counterpart of OnFullScreen under the same conditions, and with an engine required as well.
void CDvRemoteView::OnExitFullScreen() {
  auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc());
  if (m_bNotifyOnViewMode == 0 || m_pArmEngine == nullptr || doc == nullptr ||
      !doc->IsPresenter()) {
    return;
  }
  CPDViewingPDU pdu;
  pdu.SetAction(2);
  pdu.SetDocumentID(doc->GetDocID());
  pdu.SetPageID(FullScreenPage(*doc));
  CPDMemArchive ar;
  if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), 0, kEventData, kNone, kNone);
}

// Removes the annotations of one page of the shown document; the recording files the event under
// that page.
void CDvRemoteView::OnClearDrawing(unsigned long pageId) {
  CPDDoc* doc = GetWbDoc();
  if (doc == nullptr) return;
  CPDAnnotationPDU pdu;
  pdu.SetAction(3);
  pdu.SetPageID(pageId).SetDocumentID(doc->GetDocID());
  CPDMemArchive ar;
  if (Write(pdu, ar)) {
    SendAndRecord(ar, pdu.GetPDUType(), 0, kEventAnnotDeleteAll, doc->GetDocID(), pageId);
  }
}

// Covers the whole shown document, so the value is ignored, the PDU names no page and the record
// is filed under kNone.
void CDvRemoteView::OnClearAllPointers(unsigned long) {
  CPDDoc* doc = GetWbDoc();
  if (doc == nullptr) return;
  CPDPointerPDU pdu;
  pdu.SetAction(4);
  pdu.SetDocumentID(doc->GetDocID());
  CPDMemArchive ar;
  if (Write(pdu, ar)) {
    SendAndRecord(ar, pdu.GetPDUType(), 0, kEventPointersDeleteAll, doc->GetDocID(), kNone);
  }
}

// Sends and records a newly drawn object. WriteObjectPdu fills the archive and reports the PDU
// type and whether the object is a pointer, which selects the recording event. The record's own
// priority is used for both sending and recording.
void CDvRemoteView::OnObjectCreate(unsigned long record) {
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagNS_OBJCREATE*>(record);
  CPDMemArchive ar;
  unsigned char pduType = 0;
  bool pointer = false;
  if (!WriteObjectPdu(r, ar, pduType, pointer)) return;
  const short priority = static_cast<short>(r.nPriority);
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), priority, 0, 1);
  QvxRecord(ar, pduType, pointer ? kEventPointerNew : kEventAnnotNew, r.dwDocID, r.dwPage, kNone,
            kNone, nullptr, 0, priority);
}

// Announces a deleted object with a pointer PDU or an annotation PDU, by the object's type. The
// object is only read here for its ids, so it must still exist when the notification is raised.
void CDvRemoteView::OnObjectDelete(unsigned long record) {
  if (record == 0) return;
  const auto& r = *reinterpret_cast<const tagNS_OBJDELETE*>(record);
  if (r.pObject == nullptr) return;
  const auto* annotation = dynamic_cast<const CPDAnnotation*>(r.pObject);
  // An object that is not an annotation has no node id and sends 0.
  const unsigned long node = annotation != nullptr ? annotation->GetNodeID() : 0;
  const unsigned long page = static_cast<unsigned long>(r.nPageNo);
  CPDMemArchive ar;
  if (r.pObject->GetObjectType() == CPDPointer::kType) {
    CPDPointerPDU pdu;
    pdu.SetAction(3);
    pdu.SetPointerID(r.pObject->GetObjectID())
        .SetDocumentID(r.dwDocID)
        .SetNodeID(node)
        .SetParam(page);
    if (Write(pdu, ar)) {
      SendAndRecord(ar, pdu.GetPDUType(), 0, kEventPointerDelete, r.dwDocID, page);
    }
    return;
  }
  CPDAnnotationPDU pdu;
  pdu.SetAction(2);
  pdu.SetPageID(page)
      .SetDocumentID(r.dwDocID)
      .SetAnnotationID(r.pObject->GetObjectID())
      .SetNodeID(node);
  if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), 0, kEventAnnotDelete, r.dwDocID, page);
}

// Sends the laser pointer's place on the active document's current page, or its disappearance.
// When show is 0 the given x and y are ignored and (-1, -1) is sent. Without an active document
// both ids are kNone.
void CDvRemoteView::OnSendLaserPointer(int x, int y, int show) {
  if (m_pArmEngine == nullptr) return;
  auto* active = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
  const unsigned long docId = active != nullptr ? active->GetDocID() : kNone;
  const unsigned long page =
      active != nullptr ? static_cast<unsigned long>(active->GetCurrentPagePos()) : kNone;
  CPDLaserPointerPDU pdu;
  pdu.SetAction(show != 0 ? 1 : 3);
  pdu.SetPosition(show != 0 ? tagPDPoint{x, y} : tagPDPoint{-1, -1});
  pdu.SetDocumentID(docId);
  pdu.SetPageID(page);
  pdu.SetParam(0);
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  CPDMemArchive ar;
  if (Write(pdu, ar)) {
    SendAndRecord(ar, pdu.GetPDUType(), 0, show != 0 ? kEventLaserShow : kEventLaserHide, docId,
                  page);
  }
}

// Reports that this user has finished synchronising. The report goes to userId, or to the
// presenter when userId is 0, and names this user in its parameter so that the receiver knows who
// has finished.
void CDvRemoteView::OnSendSyncEnd(unsigned long userId) {
  PDLog::DebugInfo(L"SyncTask OnSendSyncEnd %d", static_cast<int>(userId));
  if (m_pArmEngine == nullptr) return;
  CPDDoc* doc = GetWbDoc();
  auto* document = dynamic_cast<CPDDocument*>(doc);
  CPDViewingPDU pdu;
  pdu.SetAction(10);
  pdu.SetDocumentID(doc != nullptr ? doc->GetDocID() : kNone);
  pdu.SetPageID(document != nullptr ? static_cast<unsigned long>(document->GetCurrentPagePos())
                                    : kNone);
  pdu.SetParam(GetUserId());
  unsigned long to = userId;
  if (to == 0) {
    PDLog::DebugInfo(L"SyncTask OnSendSyncEnd SendPdu GetPresenterID() = %d,GetUserId = %d",
                     static_cast<int>(GetPresenterID()), static_cast<int>(GetUserId()));
    to = GetPresenterID();
  }
  CPDMemArchive ar;
  if (Write(pdu, ar)) SendAndRecord(ar, pdu.GetPDUType(), to, kNoRecord, kNone, kNone);
}

// ---- viewport synchronisation -------------------------------------------------------------------

int CDvRemoteView::BackupCurrentUserIDList() {
  m_pendingSyncUsers.clear();
  const unsigned long self = GetUserId();
  // The users are walked from last to first, so the list holds them in reverse order.
  for (auto it = m_users.rbegin(); it != m_users.rend(); ++it) {
    const CDvUser& user = **it;
    const unsigned long type = user.GetUserType();
    if (user.GetUserID() == self || type == CDvUser::kServer || type == CDvUser::kRecordingUser) {
      continue;
    }
    m_pendingSyncUsers.push_back(static_cast<uint32_t>(user.GetUserID()));
  }
  return static_cast<int>(m_pendingSyncUsers.size());
}

namespace {

// The page's rotation behind a viewport PDU and its values.
void AppendRotation(CPDArchive& ar, CPDDocument* doc, uint32_t page) {
  // The mask keeps the low 16 bits, so an id with the own-change mark such as 0x80000005 looks up
  // page 5.
  const unsigned short degree =
      doc != nullptr ? doc->GetPageRotationDegreeByPageID(page & 0xFFFFu) : 0;
  // The degree is written even when it is 0, so each viewport PDU ends with this field.
  ar << degree;
}

}  // namespace

// Sends the presenter's viewport to the session, or to the one user being replied to. When it goes
// to the session and there are attendees, the view is first put into the synchronising state; the
// animation state and the recorder follow after the PDU.
void CDvRemoteView::OnSyncViewport(unsigned long record) {
  CPDDoc* shown = GetWbDoc();
  if (m_pArmEngine == nullptr || shown == nullptr || record == 0) return;
  const auto& r = *reinterpret_cast<const tagNS_SYNCVIEWPORT*>(record);
  auto* doc = dynamic_cast<CPDDocument*>(shown);
  const unsigned long docId = shown->GetDocID();
  CPDViewingPDU pdu;
  // The action tells the reader which fields follow: fit mode 1 gives 4 with the rotation alone,
  // mode 2 gives 5 with origin and rotation, and any other mode gives 7 with origin, zoom and
  // rotation. A change to the fields written below has to keep to this mapping.
  pdu.SetAction(r.nFitMode == 1 ? 4 : r.nFitMode == 2 ? 5 : 7);
  pdu.SetPageID(r.dwPage);
  pdu.SetDocumentID(docId);
  pdu.SetParam(m_dwReplyToUserID);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  if (r.nFitMode != 1) ar << r.nOrgX << r.nOrgY;
  if (r.nFitMode != 1 && r.nFitMode != 2) ar << static_cast<float>(r.dZoom);
  AppendRotation(ar, doc, r.dwPage);
  CDvApp* app = GetApp();
  // A reply to one user leaves the list of awaited users as it is, since the && stops before it is
  // rebuilt. The buttons and the synchronising state change only when somebody is awaited. All of
  // it happens before the send, so the state is in place when the first answer comes.
  if (m_dwReplyToUserID == 0 && BackupCurrentUserIDList() != 0) {
    if (app != nullptr && app->GetWbView() != nullptr) app->GetWbView()->OnCommand(kCmdSyncButtons, kSyncButtonsPresenter);
    SetSync(true);
    PDLog::DebugInfo(L"SyncTask Disable prestenter sync button ,attendee = %d",
                     static_cast<int>(m_pendingSyncUsers.size()));
    if (app != nullptr) app->NotifyUIZoomState();
  }
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, m_dwReplyToUserID, 1);
  QvxRecord(ar, pdu.GetPDUType(), kEventData, docId, r.dwPage, kNone, kNone, nullptr,
            m_dwReplyToUserID);
  // Synchronised users see the presenter's animation step too.
  auto* active = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
  if (active != nullptr && active->IsPresenter() && active->GetAppType() == 1) {
    active->SendSyncFlageToServer();
    active->SyncCurrentAnimationStausToRemote();
    active->SendSyncCurrentPduToRemote();
    active->SyncCurrentXPAnimationToRemote();
  }
  if (GetQVXRecorder()->IsRecording()) {
    // The recorder is moved after the PDU has been recorded, document before page.
    QVX2OnSwitchDocument(docId, 0, 0);
    QVX2OnSwitchPage(docId, r.dwPage, 0, 0);
    PDLog::DebugInfo(L"CDvRemoteView::OnSyncViewport, doc id=%d, PageId=%d",
                     static_cast<int>(docId), static_cast<int>(r.dwPage));
  }
}

// An attendee's request to synchronise, sent to the presenter alone and not recorded. The buttons
// and the synchronising state are set before it goes out, so they are in place when the answer
// comes.
void CDvRemoteView::OnNeedSyncViewport(unsigned long record) {
  if (m_pArmEngine == nullptr || record == 0) return;
  const auto& r = *reinterpret_cast<const tagNS_SYNCVIEWPORT*>(record);
  CPDDoc* shown = GetWbDoc();
  CPDViewingPDU pdu;
  pdu.SetAction(9);
  pdu.SetDocumentID(shown != nullptr ? shown->GetDocID() : kNone);
  pdu.SetPageID(r.dwPage);
  // The fit mode travels in the parameter. Going through uint32_t keeps a negative mode from being
  // widened: -1 goes out as 0xFFFFFFFF where unsigned long has 64 bits too.
  pdu.SetParam(static_cast<unsigned long>(static_cast<uint32_t>(r.nFitMode)));
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  // The fields depend on the mode: 0 writes origin and zoom, 2 the origin, and any other mode
  // neither. OnSyncViewport differs here, as it treats every mode other than 1 and 2 like 0.
  if (r.nFitMode == 2 || r.nFitMode == 0) ar << r.nOrgX << r.nOrgY;
  if (r.nFitMode == 0) ar << static_cast<float>(r.dZoom);
  AppendRotation(ar, dynamic_cast<CPDDocument*>(shown), r.dwPage);
  CDvApp* app = GetApp();
  if (app != nullptr && app->GetWbView() != nullptr) app->GetWbView()->OnCommand(kCmdSyncButtons, kSyncButtonsAttendee);
  PDLog::DebugInfo(L"SyncTask Disnable attendee sync button ");
  SetSync(true);
  if (app != nullptr) app->NotifyUIZoomState();
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, GetPresenterID(), 1);
}

// ---- new pages ----------------------------------------------------------------------------------

std::string CDvRemoteView::AppendPageHeaderAndTitle(CPDMemArchive& ar, CPDDocument& doc,
                                                    CPDWbPageHeader& header, unsigned long page,
                                                    unsigned char cryptFlag) {
  if (CPDCrypto::IsEnabled()) {
    header.EncryptToArchive(ar, doc, 1, cryptFlag);
  } else {
    header.SerializeToArchive(ar, doc, 1);
  }
  const wchar_t* title = doc.GetPageTitle(static_cast<int>(page));
  const std::string utf8 = title != nullptr ? PDUTF16String(title).toUTF8() : std::string();
  // With slide names off an empty title is written, which keeps the length field in place. The
  // real title is still returned, and OnNewPage decides whether it goes into the recording.
  AppendTitle(ar, doc.GetIsSlideName() != 0 ? utf8 : std::string());
  return utf8;
}

// Uploads the shared object tables a page refers to and notes in the document which entity id
// holds each table. It has to run before OnNewPage writes its table PDU, which looks those ids up.
// A block the upload queued is left to the queue; every other block is deleted here.
void CDvRemoteView::UploadSharingTables(CPDDocument& doc, CPDWbPageHeader& header, bool mark,
                                        unsigned long page) {
  CPDArrayBase<CPDDataBlock*, 16> blocks;
  CPDArrayBase<unsigned int, 16> tableIds;
  doc.GetAllRefSharingObjectTableDataBlocks(blocks, tableIds, &header);
  // With either list empty there is nothing to match up, but blocks that were handed over still
  // have to be deleted.
  if (blocks.GetCount() == 0 || tableIds.GetCount() == 0) {
    for (int i = 0; i < blocks.GetCount(); ++i) delete blocks[i];
    return;
  }
  PDLog::DebugInfo(L"Total Sharing object data block count=%d", blocks.GetCount());
  // A block that has an id before the upload is not queued and stays ours.
  std::vector<bool> hadId(static_cast<size_t>(blocks.GetCount()));
  // The ids must be noted before the upload, which gives new ones; afterwards a block that had one
  // could not be told from a block just queued. The recording mark is set here too, while each
  // block is still at hand.
  for (int i = 0; i < blocks.GetCount(); ++i) {
    if (mark) blocks[i]->SetQVX2RecordFlag(1);
    hadId[static_cast<size_t>(i)] = blocks[i]->GetID() != 0;
  }
  CPDArrayBase<unsigned long, 16> newIds;
  UpdateDataBlocksToRemote(blocks, newIds);
  // The new-id list skips blocks the engine gave no id, so each table
  // takes its own block's id; a table without one gets no item and is
  // uploaded again with the next page that refers to it.
  for (int i = 0; i < tableIds.GetCount(); ++i) {
    // Blocks and table ids correspond by index. A table id beyond the last block gets a null block
    // and so no entity.
    CPDDataBlock* block = i < blocks.GetCount() ? blocks[i] : nullptr;
    const unsigned long entity = block != nullptr ? block->GetID() : 0;
    const auto table = static_cast<uint16_t>(tableIds[i]);
    PDLog::DebugInfo(
        L"Data Transfer, (Send) New Sharing Objects Data Block, PageID=%d, ObjectTableID=%d, "
        L"EntityID=%d",
        static_cast<int>(page), static_cast<int>(table), static_cast<int>(entity));
    if (entity != 0) {
      doc.AddSharingObjectTableDataBlockItem(
          new tagPDSharingObjectTableDataBlockItem{table, static_cast<uint32_t>(entity), 1});
    }
  }
  // Say block 0 came with id 7, block 1 was given id 9 and block 2 got none. Tables 0 and 1 have
  // their items by now, block 1 stays with the queue, and blocks 0 and 2 are deleted. Deleting a
  // queued block would leave the queue with a dangling pointer.
  for (int i = 0; i < blocks.GetCount(); ++i) {
    const bool queued = !hadId[static_cast<size_t>(i)] && blocks[i]->GetID() != 0;
    if (!queued) delete blocks[i];
  }
}

// Writes a page's annotations and then its pointers behind an annotation PDU, enciphered if the
// cipher is on. False means there are no annotations, the page is blank or a step failed. The
// archive may then hold part of a PDU, so the caller must not send it.
bool CDvRemoteView::WriteAnnotPagePdu(CPDDocument& doc, unsigned long page, CPDMemArchive& ar,
                                      unsigned char& pduType) {
  CPDAnnotationPage* annotations = doc.GetAnnotationPage(static_cast<long>(page));
  if (annotations == nullptr) return false;
  // The annotation page is tied to its document before it is asked anything further.
  if (annotations->GetPDDocument() == nullptr) annotations->SetPDDocument(&doc);
  if (annotations->IsBlankPage()) return false;
  const bool pki = CPDCrypto::IsEnabled();
  CPDAnnotationPDU pdu;
  pdu.SetAction(6);
  pdu.SetPageID(page).SetDocumentID(doc.GetDocID());
  pdu.SetEncryption(pki ? 1 : 0);
  if (!Write(pdu, ar)) return false;
  pduType = pdu.GetPDUType();
  if (pki) {
    return annotations->EncryptToArchive(ar, 1) && annotations->EncryptPointersToArchive(ar, 1);
  }
  return annotations->SerializeToArchive(ar, 1) && annotations->SerializePointersToArchive(ar, 1);
}

// Records a page's annotations as a single record if they fit, and otherwise hands the page to
// QVX2OnAnnotPage. The archive has already been sent, so this choice affects the recording alone.
void CDvRemoteView::RecordAnnotPage(CPDDocument& doc, unsigned long page, CPDMemArchive& ar,
                                    unsigned char pduType) {
  CQVXPayLoad probe;
  // The probe payload exists only to ask for the header size. With a header of h bytes, an archive
  // of up to 15996 - h bytes is kept as one record; a total of exactly 16000 still fits.
  const unsigned long size =
      static_cast<unsigned long>(ar.GetArchiveSize()) + probe.GetHdrSize() + 4;
  if (size > kAnnotRecordLimit) {
    QVX2OnAnnotPage(&doc, page);
  } else {
    QvxRecord(ar, pduType, kEventAnnotNewPage, doc.GetDocID(), page);
  }
}

// Uploads one page in the order the receivers need: shared table blocks, the PDU naming them, the
// content block, the page PDU naming that, then the annotations. An entity is thus sent before
// anything that refers to it. Each part is recorded as it goes, if the recorder's mode asks for
// it.
void CDvRemoteView::OnNewPage(unsigned long pageRecord) {
  if (m_pArmEngine == nullptr || pageRecord == 0) return;
  const auto& r = *reinterpret_cast<const tagPDBackgroundPage*>(pageRecord);
  CPDDocument* doc = DvGetDocByDocID(r.dwDocID);
  if (doc == nullptr) return;
  const unsigned long pos = r.dwPage;
  const unsigned long docId = doc->GetDocID();
  // The loaded header belongs to this method and is freed on every return path.
  std::unique_ptr<CPDWbPageHeader> header(doc->LoadPageHeader(static_cast<uint16_t>(pos)));
  if (header == nullptr) return;
  const unsigned short tableCount = header->GetRefSharingObjectTableIDCount();
  PDLog::DebugInfo(
      L"(Send)*** Data Transfer, CDvRemoteView::OnNewPage(...), DocID=%d, PageNo=%d, RefSharing "
      L"object count:%d ***",
      static_cast<int>(docId), static_cast<int>(pos), static_cast<int>(tableCount));
  CPDQvxRecord* recorder = GetQVXRecorder();
  const unsigned long mode = recorder->GetMode();
  // The first page is always recorded whole.
  const bool recordPage = pos == 0 || (mode & CPDQvxRecord::kModeWholeDocuments) != 0;
  // These two choices say nothing of whether a recording is running; that is asked again at each
  // use.
  const bool recordBlocks = pos == 0 || (mode & kModeRecordBlocks) != 0;

  if (tableCount != 0) {
    UploadSharingTables(*doc, *header, recorder->IsRecording() && recordBlocks, pos);
    CPDObjectTablePDU tables;
    tables.SetPageID(pos).SetDocumentID(docId);
    tables.SetObjectTableNum(tableCount);
    PDLog::DebugInfo(L"Data Transfer, (Send) Total Sharing Objects Data Block Count=%d",
                     static_cast<int>(tableCount));
    CPDMemArchive ar;
    if (Write(tables, ar)) {
      // The PDU states tableCount, so exactly that many pairs must follow, even for a table whose
      // upload got no entity.
      for (unsigned short i = 0; i < tableCount; ++i) {
        const unsigned short id = header->GetRefSharingObjectTableIDAt(i);
        const auto entity =
            static_cast<uint32_t>(doc->GetSharingObjectTableDataBlockItemEntityID(id));
        ar << id << entity;
        PDLog::DebugInfo(
            L"##Data Transfer, (Send) All Sharing Objects Data Block, PageID=%d, ObjectTableID = "
            L"%d, EntityID = %d",
            static_cast<int>(pos), static_cast<int>(id), static_cast<int>(entity));
      }
      // The table blocks go out before the PDU that names them.
      Crack(0);
      SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
      // The page's recorded flag is set near the end of this method, so the tables, the page and
      // the annotations of one upload all pass this test, while a page uploaded a second time is
      // not recorded twice.
      if (recordPage && recorder->IsRecording() && !doc->QvxIsPageRecorded(pos)) {
        QvxRecord(ar, tables.GetPDUType(), kEventPageData, docId, pos);
      }
    }
  }

  // A local object offset of -1 marks a page without content of its own. It is announced with
  // action 2 and no entity id follows its title.
  const bool noContent = header->GetLocalObjectOffset() == -1;
  CPDPagePDU pdu;
  pdu.SetAction(noContent ? 2 : 1);
  pdu.SetPageID(pos).SetDocumentID(docId);
  pdu.SetPageWidth(header->GetPageWidth()).SetPageHeight(header->GetPageHeight());
  pdu.SetEncryption(CPDCrypto::IsEnabled() ? 1 : 0);
  if (recorder->IsRecording() && recordPage) pdu.SetQVXFlag(kFlagPageRecorded);
  CPDMemArchive ar;
  if (!Write(pdu, ar)) return;
  const std::string title = AppendPageHeaderAndTitle(
      ar, *doc, *header, pos, static_cast<unsigned char>(pdu.GetEncryptionFlag()));
  const bool withToc = CPDCrypto::IsEnabled() || doc->GetIsSlideName() != 0;

  unsigned long entity = kNone;
  if (noContent) {
    if (tagPDPageOffsetItem* item = doc->GetPageOffsetItem(header->GetPageNo())) {
      // There is nothing to fetch for such a page, so its entry is ready at once, with kNone as
      // the entity.
      item->dwEntityID = kNone;
      item->bReady = 1;
    }
  } else {
    // The block belongs to this method until it is released to SendDataBlock below; until then
    // every way out frees it.
    std::unique_ptr<CPDDataBlock> block(doc->GetPageContentDataBlock(static_cast<long>(pos)));
    PDLog::DebugInfo(
        L"##CDvRemoteView::OnNewPage(PageID=%d) PageContentDataBlockID=%d, Handle=%d, GroupID=%d",
        static_cast<int>(pos), block != nullptr ? static_cast<int>(block->GetID()) : 0,
        block != nullptr ? static_cast<int>(block->GetHandle()) : 0,
        block != nullptr ? static_cast<int>(block->GetGroupID()) : 0);
    // A block with id 0 has not been uploaded yet, so it gets its group and a new entity id here.
    if (block != nullptr && block->GetID() == 0) {
      block->SetGroupID(docId);
      unsigned long id = 0;
      const int result = m_pArmEngine->AllocHandle(&id);
      PDLog::DebugInfo(
          L"##CDvRemoteView::OnNewPage() m_pArmEngine->AllocHandle(), Allocate New Entity ID, "
          L"EntityID=%d, size=%d",
          static_cast<int>(id), static_cast<int>(block->GetSize()));
      if (result != 0 || id == 0) {
        // Announcing the page would name entity 0, which no peer can
        // fetch; it stays unannounced and unrecorded.
        PDLog::DebugError(L"OnNewPage: AllocHandle failed, result=%d", result);
        return;
      }
      // The id and the recording mark have to be on the block before it is handed over, as it is
      // out of reach afterwards.
      block->SetID(id);
      if (recorder->IsRecording() && recordBlocks) block->SetQVX2RecordFlag(1);
      SendDataBlock(block.release());
      PDLog::DebugInfo(
          L"##(Data) Send Data Transfer, Page Content Data Block, PageNo=%d, EntityID=%d",
          static_cast<int>(pos), static_cast<int>(id));
      if (tagPDPageOffsetItem* item = doc->GetPageOffsetItem(static_cast<long>(pos))) {
        PDLog::DebugInfo(L"##(Data) Page Content Data Block, pItem->dwEntityID=%d, dwEntityID=%d",
                         static_cast<int>(item->dwEntityID), static_cast<int>(id));
        // The document's page entry keeps the new id, so the content can later be found by its
        // entity.
        item->dwEntityID = static_cast<uint32_t>(id);
        item->bReady = 1;
      }
      entity = id;
      // The entity id comes last in the archive, behind the PDU, the header and the title.
      ar << static_cast<uint32_t>(id);
    }
  }

  // As with the tables, this comes before the send so that the content block leaves ahead of the
  // page PDU that names it.
  Crack(0);
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
  if (recordPage && recorder->IsRecording()) {
    PDLog::DebugInfo(L"##(Data) Before Record New Page PDU, PageNo=%d, EntityID = %d",
                     static_cast<int>(pos), static_cast<int>(entity));
    if (!doc->QvxIsPageRecorded(pos)) {
      // The title goes into the record only if there is one and either slide names or the cipher
      // are on; otherwise the recorder gets null. The text belongs to the local string and is
      // valid for this call.
      QvxRecord(ar, pdu.GetPDUType(), kEventPageNew, docId, pos, kNone, entity,
                withToc && !title.empty() ? title.c_str() : nullptr);
    }
    PDLog::DebugInfo(L"##(Data) End Record New Page PDU, PageNo=%d, EntityID=%d",
                     static_cast<int>(pos), static_cast<int>(entity));
  }

  // The annotations have an archive and a PDU of their own. A page without any simply skips this
  // step.
  CPDMemArchive annotations;
  unsigned char annotType = 0;
  if (WriteAnnotPagePdu(*doc, pos, annotations, annotType)) {
    SendPdu(annotations.GetBuffer(), static_cast<unsigned long>(annotations.GetArchiveSize()), 2,
            0, 1);
    if (recordPage && recorder->IsRecording() && !doc->QvxIsPageRecorded(pos)) {
      RecordAnnotPage(*doc, pos, annotations, annotType);
    }
  }
  // Set last: done earlier, it would keep the remaining parts of this page out of the recording.
  if (recorder->IsRecording() && recordPage) doc->QvxSetPageRecordedFlag(pos, 1);
  header.reset();

  // After the first page has been announced its data is asked for first, and a recording
  // presenter's recorder is moved to it, as no page change may have been raised for it yet.
  if (pos == 0) {
    SendDocDataFirst(docId, 0);
    if (recorder->IsRecording() && QVX2IsPresenter()) QVX2OnSwitchPage(docId, 0, 0, 0);
  }
}
