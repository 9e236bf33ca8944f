// Shared-data blocks: page contents and sharing-object tables travel as
// engine entities; PDUs carry only their ids. The view queues blocks for
// sending and requesting, pumps them to the engine after the transactions,
// moves one page's entities to the front of the engine's order, and offers
// every block that arrives to the documents.
#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

// ---- queueing -------------------------------------------------------------------------------

int CDvRemoteView::QueueBlock(BlockQueueKind kind, CPDDataBlock* block) {
  // A queued block belongs to the queue from here on, which deletes it when it is sent, dropped or
  // flushed. On 0 nothing was taken and the block is still the caller's.
  if (block == nullptr) return 0;
  m_blockQueues[kind].emplace_back(block);
  // In playback the engine answers from the recording: a request waits for
  // the next pass of the loop rather than a whole tick, so a page shown
  // after a jump gets its content at once.
  if ((kind == kRequestBlocks || kind == kRequestBlocksFirst) && QvxGetPlayingMode()) FireAtNextPass();
  return 1;
}

int CDvRemoteView::SendDataBlock(CPDDataBlock* block) { return QueueBlock(kSendBlocks, block); }

int CDvRemoteView::SendDataBlockFirst(CPDDataBlock* block) {
  // Refused blocks never enter the queue, so ownership stays with the caller just as it does for
  // null.
  if (block == nullptr || !block->IsUniversal()) return 0;
  return QueueBlock(kSendBlocksFirst, block);
}

int CDvRemoteView::RequestDataBlock(CPDDataBlock* block) {
  return QueueBlock(kRequestBlocks, block);
}

int CDvRemoteView::RequestDataBlockFirst(CPDDataBlock* block) {
  return QueueBlock(kRequestBlocksFirst, block);
}

int CDvRemoteView::QueueMissingBlocks(BlockQueueKind kind, CPDArrayBase<CPDDataBlock*, 16>& blocks) {
  for (int i = 0; i < blocks.GetCount(); ++i) {
    // A nonzero handle means the block's data is already here, so it is not asked for again. Such
    // blocks and null entries are passed over and stay with the caller.
    if (CPDDataBlock* b = blocks[i]; b != nullptr && b->GetHandle() == 0) QueueBlock(kind, b);
  }
  return 0;
}

int CDvRemoteView::RequestDataBlocksFromRemote(CPDArrayBase<CPDDataBlock*, 16>& blocks) {
  return QueueMissingBlocks(kRequestBlocks, blocks);
}

int CDvRemoteView::RequestDataBlocksFromRemoteFirst(CPDArrayBase<CPDDataBlock*, 16>& blocks) {
  return QueueMissingBlocks(kRequestBlocksFirst, blocks);
}

int CDvRemoteView::UpdateDataBlocksToRemote(CPDArrayBase<CPDDataBlock*, 16>& blocks,
                                            CPDArrayBase<unsigned long, 16>& newIds) {
  for (int i = 0; i < blocks.GetCount(); ++i) {
    CPDDataBlock* b = blocks[i];
    // A block that already has an id was announced before; skipping it lets the same array be
    // passed again without a second id or a second send.
    if (b == nullptr || b->GetID() != 0) continue;
    unsigned long id = 0;
    // Without an engine the result is set to 1, so the block takes the failure path below: it
    // keeps id 0 and a later call can pick it up.
    const int result = m_pArmEngine != nullptr ? m_pArmEngine->AllocHandle(&id) : 1;
    if (result != 0 || id == 0) {
      PDLog::DebugError(L"AllocHandle failed, result=%d", result);
      continue;
    }
    // The id has to be set before the block is queued, because the pump reads it from the block
    // when it sends.
    b->SetID(id);
    newIds.Add(id, 0);
    SendDataBlock(b);
  }
  return 0;
}

int CDvRemoteView::FlushAllDataBlockQueues() {
  // Clearing destroys the waiting blocks. One that PumpBlocks is handing to the engine at that
  // moment is outside its queue and survives the call.
  for (BlockQueue& q : m_blockQueues) q.clear();
  return 0;
}

// ---- engine calls -----------------------------------------------------------------------------

int CDvRemoteView::SendSharedData(unsigned long id, unsigned long handle, unsigned long groupId,
                                  unsigned char record) {
  // 1 counts as a failure in PumpBlocks, which puts the block back, so sends queued before an
  // engine is set wait for it instead of being lost.
  if (m_pArmEngine == nullptr) return 1;
  if (record != 0 && m_pRecorder->IsRecording()) m_pRecorder->SendData(id, handle);
  return m_pArmEngine->ApeSendSharedData(m_oArmContext.GetApeHandle(), id, handle, groupId);
}

int CDvRemoteView::EngineFirst(int (IArmNodeController::*call)(unsigned long, unsigned long),
                               const wchar_t* name, unsigned long id) {
  if (m_pArmEngine == nullptr) return 1;
  // The engine's own answer is logged and not returned. The pump therefore sees 0 and drops the
  // block once the engine has been asked; a missing engine alone gives 1 and keeps the block
  // queued.
  const int result = (m_pArmEngine->*call)(m_oArmContext.GetApeHandle(), id);
  PDLog::DebugInfo(L"%ls id=%d, nRet=%d", name, static_cast<int>(id), result);
  return 0;
}

int CDvRemoteView::SendSharedDataFirst(unsigned long id) {
  return EngineFirst(&IArmNodeController::ApeSendSharedDataFirst, L"SendSharedDataFirst", id);
}

int CDvRemoteView::RequestSharedData(unsigned long id) {
  if (m_pArmEngine == nullptr) return 1;
  // The view hands itself over as the sink for the answer. That answer may come back before this
  // call returns, so callers must expect the queues and documents to have changed.
  const int result = m_pArmEngine->ApeRequestSharedData(m_oArmContext.GetApeHandle(), id,
                                                        static_cast<IArmSharedDataSink*>(this));
  if (result == 0) {
    PDLog::DebugInfo(L"(Data) Data Transfer, Request succeeded id=%d, nRet=%d", static_cast<int>(id),
                     result);
  } else {
    PDLog::DebugInfo(L"(Data) Data Transfer, Request already sent id=%d, nRet=%d",
                     static_cast<int>(id), result);
  }
  return result;
}

int CDvRemoteView::RequestSharedDataFirst(unsigned long id) {
  return EngineFirst(&IArmNodeController::ApeRequestSharedDataFirst, L"RequestSharedDataFirst", id);
}

int CDvRemoteView::CancelRequestSharedData(unsigned long id) {
  if (m_pArmEngine == nullptr) return 1;
  m_pArmEngine->ApeCancelRequestSharedData(m_oArmContext.GetApeHandle(), id);
  return 0;
}

void CDvRemoteView::ClearCommSharedData(unsigned long id) {
  // Deleting needs a live connection as well as an engine, unlike the send and request calls
  // above, which test the engine alone.
  if (m_pArmEngine == nullptr || m_bConnection == 0) return;
  if (const int result = m_pArmEngine->ApeDeleteSharedData(m_oArmContext.GetApeHandle(), id)) {
    PDLog::DebugInfo(L"ApeDeleteSharedData id=%d failed, nRet=%d", static_cast<int>(id), result);
  }
}

int CDvRemoteView::CancelAllRequestSharedDatas(unsigned long documentId) {
  if (m_pArmEngine == nullptr || m_bConnection == 0) return 1;
  return m_pArmEngine->ApeCancelAllRequestSharedDatas(m_oArmContext.GetApeHandle(), documentId);
}

int CDvRemoteView::ClearAllCommSharedData(unsigned long documentId) {
  if (m_pArmEngine == nullptr || m_bConnection == 0) return 1;
  return m_pArmEngine->ApeDeleteAllSharedData(m_oArmContext.GetApeHandle(), documentId);
}

void CDvRemoteView::ClearCommSharedData() {
  if (m_pArmEngine == nullptr || m_bConnection == 0) return;
  // Document id 0 is passed where the overload for one document passes that document's id.
  m_pArmEngine->ApeDeleteAllSharedData(m_oArmContext.GetApeHandle(), 0);
}

void CDvRemoteView::CancelAllRequestsForSharedData() {
  if (m_pArmEngine == nullptr || m_bConnection == 0) return;
  m_pArmEngine->ApeCancelAllRequestSharedDatas(m_oArmContext.GetApeHandle(), 0);
}

int CDvRemoteView::SharedDataReceived(unsigned long /*apeHandle*/, unsigned long entityId,
                                      unsigned long dataHandle, short result) {
  // A failed transfer is logged and offered to no document. The return value is 0 on both paths,
  // so it does not tell whether a document took the data.
  if (result != 0) {
    if (result == kMemoryManagerError) PDLog::DebugError(L"Tandor memory manager error, infufficient!");
    PDLog::DebugError(L"++++++++FUNOUT: SharedDataReceived()");
    return 0;
  }
  DvOfferSharedDataBlock(entityId, dataHandle);
  return 0;
}

bool CDvRemoteView::DvOfferSharedDataBlock(unsigned long entityId, unsigned long dataHandle) {
  CDvApp* app = GetApp();
  if (app == nullptr) return false;
  const unsigned short count = app->GetDocumentCount();
  for (unsigned short i = 0; i < count; ++i) {
    CPDDocument* doc = app->GetDocumentAt(i);
    // The first document that accepts the entity ends the walk; later documents are not asked.
    // False means that no open document knew the id.
    if (doc != nullptr && doc->UpdateSharedDataBlock(entityId, dataHandle)) return true;
  }
  return false;
}

// ---- one page first ---------------------------------------------------------------------------

namespace {

// The page's number when it lies inside the document; -1 otherwise.
long PageInside(CPDDocument& doc, unsigned long page) {
  // The page is read as a signed 16-bit number, so 0xFFFF becomes -1 and is refused before the
  // comparison with the page count, where a negative value would turn into a huge unsigned one.
  const int16_t number = static_cast<int16_t>(page);
  if (number < 0 || static_cast<unsigned long>(number) >= doc.GetPageCount()) return -1;
  return number;
}

// Page and document id are narrowed exactly as Remember stores them. Page 0xFFFFFFFF, for
// instance, is stored as 65535 and compared as 65535, so a repeated call is still recognised;
// change both functions together.
bool SamePage(const CDvRemoteView::tagDvSharedDataInfo& last, unsigned long docID,
              unsigned long page) {
  return last.dwDocID == static_cast<uint32_t>(docID) &&
         last.nPage == static_cast<int32_t>(static_cast<uint16_t>(page));
}

void Remember(CDvRemoteView::tagDvSharedDataInfo& last, unsigned long docID, unsigned long page) {
  last.dwDocID = static_cast<uint32_t>(docID);
  last.nPage = static_cast<uint16_t>(page);
}

// The entity ids of the sharing-object tables a header refers to, last
// reference first, whose blocks are (received) or are not yet (!received) there.
void CollectTables(CPDDocument& doc, const CPDWbPageHeader& header, bool received,
                   std::vector<unsigned long>& ids) {
  // The test comes before the decrement, so a count of 3 visits 2, 1 and 0, and a count of 0 ends
  // at once without the unsigned index wrapping inside the body.
  for (unsigned short i = header.GetRefSharingObjectTableIDCount(); i-- > 0;) {
    const tagPDSharingObjectTableDataBlockItem* item =
        doc.GetSharingObjectTableDataBlockItem(header.GetRefSharingObjectTableIDAt(i));
    // An entity id of 0 means there is nothing the engine could be asked about, so such a table is
    // left out whatever its ready flag says.
    if (item == nullptr || (item->bReady != 0) != received || item->dwEntityID == 0) continue;
    ids.push_back(item->dwEntityID);
  }
}

}  // namespace

int CDvRemoteView::SendDocDataFirst(unsigned long docID, unsigned long page) {
  if (SamePage(m_oSendFirst, docID, page)) return 1;
  CPDDocument* doc = DvGetDocByDocID(docID);
  if (doc == nullptr) return 0;
  const long number = PageInside(*doc, page);
  if (number < 0) return 0;
  // The pair is remembered after the document and page have been checked. A call that came before
  // the document was open therefore does not make a later call for the same page return early.
  Remember(m_oSendFirst, docID, page);
  const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(number);
  if (item == nullptr) return 0;
  std::vector<unsigned long> ids;
  // The page's own entity goes ahead of its tables in the list, and it is listed only when its
  // content is ready here, since there is nothing to send otherwise.
  if (item->bReady != 0 && item->dwEntityID != 0) ids.push_back(item->dwEntityID);
  CPDWbPage* current = doc->GetCurrentPage();
  // The current page already has its header in memory. For another page a header is loaded, owned
  // by the unique_ptr and freed after its ids are copied out.
  if (current != nullptr && doc->GetCurrentPageNo() == number) {
    if (const CPDWbPageHeader* header = current->GetPDPageHeader()) {
      CollectTables(*doc, *header, true, ids);
    }
  } else if (std::unique_ptr<CPDWbPageHeader> loaded{doc->LoadPageHeader(number)}) {
    CollectTables(*doc, *loaded, true, ids);
  }
  for (unsigned long id : ids) SendSharedDataFirst(id);
  return 1;
}

int CDvRemoteView::RequestDocDataFirst(unsigned long docID, unsigned long page) {
  if (SamePage(m_oRequestFirst, docID, page)) return 1;
  Remember(m_oRequestFirst, docID, page);
  CPDDocument* doc = DvGetDocByDocID(docID);
  if (doc == nullptr) return 0;
  const long number = PageInside(*doc, page);
  if (number < 0) return 0;
  const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(number);
  if (item == nullptr) return 0;
  std::vector<unsigned long> ids;
  // The reverse of the sending side: what is not ready yet is wanted. Tables are looked up through
  // the header the offset item already holds, and no header is loaded for this.
  if (item->bReady == 0 && item->dwEntityID != 0) ids.push_back(item->dwEntityID);
  if (item->pPageHeader != nullptr) CollectTables(*doc, *item->pPageHeader, false, ids);
  for (unsigned long id : ids) RequestSharedDataFirst(id);
  return 1;
}

// ---- the pump's block part --------------------------------------------------------------------

bool CDvRemoteView::PumpBlocks() {
  // Indexed by the queue kind, so the texts must stay in the order of the BlockQueueKind values.
  static const wchar_t* const kInvalid[] = {L"Send invalid data block", L"Send invalid data block first",
                                            L"Request invalid data block",
                                            L"Request invalid data block first"};
  for (int k = kSendBlocks; k <= kRequestBlocksFirst; ++k) {
    BlockQueue& queue = m_blockQueues[k];
    while (!queue.empty()) {
      // Out of the queue while the engine has it: a callback may flush.
      std::unique_ptr<CPDDataBlock> block = std::move(queue.front());
      queue.pop_front();
      const bool sending = k == kSendBlocks || k == kSendBlocksFirst;
      // State is checked now and not when queueing, because it can change while the block waits: a
      // requested block whose handle has since arrived is dropped here and not fetched twice.
      const bool valid = sending ? block->IsUniversal() : block->GetID() != 0 && block->GetHandle() == 0;
      if (!valid) {
        PDLog::DebugInfo(kInvalid[k]);
        continue;
      }
      int result = 0;
      switch (k) {
        case kSendBlocks:
          result = SendSharedData(block->GetID(), block->GetHandle(), block->GetGroupID(),
                                  block->GetQVX2RecordFlag());
          break;
        case kSendBlocksFirst: result = SendSharedDataFirst(block->GetID()); break;
        case kRequestBlocks: result = RequestSharedData(block->GetID()); break;
        default: result = RequestSharedDataFirst(block->GetID()); break;
      }
      if (result != 0) {
        PDLog::DebugError(sending ? L"Send failed" : L"Request failed");
        // The block returns to the head so the order holds, and the pump stops for this pass. With
        // A, B, C queued and B refused, A is gone, B and C remain, and the later queues are not
        // touched.
        queue.push_front(std::move(block));
        return false;
      }
    }
  }
  return true;
}

void CDvRemoteView::PumpPlaybackRequests() {
  for (int k : {kRequestBlocks, kRequestBlocksFirst}) {
    BlockQueue& queue = m_blockQueues[k];
    size_t i = 0;
    while (i < queue.size()) {
      CPDDataBlock* block = queue[i].get();
      // Unlike PumpBlocks, this walk leaves an entry that cannot be requested in its queue and
      // steps over it.
      if (block->GetID() == 0 || block->GetHandle() != 0) {
        ++i;
        continue;
      }
      // The answer can arrive inside the request; the entry stays queued
      // until the request is accepted.
      const unsigned long id = block->GetID();
      const int result = k == kRequestBlocks ? RequestSharedData(id) : RequestSharedDataFirst(id);
      // A refusal does not hold up the entries behind it; the refused one stays where it is for
      // another try.
      if (result != 0) {
        ++i;
        continue;
      }
      // The answer may have flushed or changed the queue, so the entry is erased only if the same
      // block still sits at this position.
      if (i < queue.size() && queue[i].get() == block) queue.erase(queue.begin() + static_cast<long>(i));
      // With A refused and B accepted, B is erased and A is asked once more. The walk ends after a
      // stretch to the end of the queue in which no request was accepted.
      i = 0;  // the walk starts again at the head
    }
  }
}
