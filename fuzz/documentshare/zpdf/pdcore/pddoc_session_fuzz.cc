// One document driven by the PDUs a session delivers: page changes,
// viewports and zooms, slide status, build steps, animation contexts and
// recording information. After every PDU the current and focus pages must
// lie inside the document.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_fuzz_support.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_session_fuzz.h"

namespace {

// Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0. NaN, infinities
// and negative values can come out as well, and callers pass them on unfiltered.
float FloatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The low two bits of the parameter choose the entry point, so a parameter of 6 takes case 2, the
// background change.
void ApplyPage(CPDDocument& doc, const CPDPagePDU& pdu) {
  switch (pdu.GetParam() & 3) {
    case 0:
      doc.HandleChangeCurrentCmd(10151, pdu.GetPageID());
      break;
    case 1:
      // The remainder keeps the command within 10105 to 10108; action 6 gives 10107.
      doc.HandleChangeFocusCmd(10105 + pdu.GetAction() % 4, pdu.GetPageID());
      break;
    case 2:
      doc.ChangeCurrentPageInBackground(pdu.GetPageID());
      break;
    default:
      doc.QvxApplyRecordFlagWord(pdu.GetQVXFlag(), pdu.GetPageID(), 0, 0);
      doc.HandleAnimatingStep(static_cast<long>(pdu.GetPageID()));
      break;
  }
}

void ApplyView(CPDDocument& doc, const CPDViewingPDU& pdu) {
  const double zoom = FloatOf(static_cast<uint32_t>(pdu.GetParam()));
  // Only the low 16 bits become the page, while the viewport call below also gets the full field:
  // 0x20005 gives page 5 and a third argument of 0x20005.
  const long page = static_cast<long>(pdu.GetPageID() & 0xFFFF);
  switch (pdu.GetAction() % 4) {
    case 0:
      doc.SynchronizeViewport(page, static_cast<long>(pdu.GetDocumentID()), static_cast<long>(pdu.GetPageID()), zoom);
      break;
    case 1:
      doc.ChangeCurrentPageZoom(page, zoom);
      break;
    case 2:
      doc.ChangeFocusPageZoom(page, zoom);
      break;
    default:
      // The low bit of the document id picks one of two commands, 10111 or 10112.
      doc.HandleChangeFocusZoomCmd(page, 10111 + (pdu.GetDocumentID() & 1));
      break;
  }
  const double z = doc.GetDocZoomFactor();
  // Whatever zoom came in, the document's own factor must stay within 0.25 to 4.0. The finite test
  // is needed because NaN makes both comparisons false and would slip through.
  if (!std::isfinite(z) || z < 0.25 || z > 4.0) std::abort();
}

// Hide-all is tested first, so it wins if a PDU claims both; the single records count only when
// neither is set.
void ApplySlideStatus(CPDDocument& doc, const CPDSlideStatusPdu& pdu) {
  if (pdu.IsHideAllSlides()) {
    doc.SetAllSlideToHide(pdu.GetSlideCount());
  } else if (pdu.IsActiveAllSlides()) {
    doc.SetAllSlideToActive(pdu.GetSlideCount());
  } else {
    // Without records the count is passed as 0, so a null pointer never travels with a nonzero
    // count.
    doc.SetSlideStatus(pdu.GetSlideCount(), pdu.GetSlideRecords(), pdu.GetSlideRecords() != nullptr ? pdu.GetRecordCount() : 0,
                       pdu.IsHideSlide() ? 0 : 1);
  }
}

void ApplyAnimationStep(CPDDocument& doc, const CPDAnimationEventPDU& pdu) {
  const unsigned long page = pdu.GetPageID();
  const unsigned char action = pdu.GetAction();
  if (action == 13) {
    if (pdu.GetParam1() == 13) {
      // The status is saved while the animating items are still there; clearing first would leave
      // nothing to save.
      doc.SaveCurrentPageAnimatingStatus(page);
      doc.ClearAllAnimatingItem();
    } else if (!doc.IsUsedAnimationSetp(page)) {
      doc.HandleAnimatingStep(static_cast<long>(page));
    }
  } else if (action == 12) {
    // A first parameter of 12 is a marker: it is passed on as 10 with a last argument of 0.
    // Another value, say 5, goes through as 5 with a last argument of 1.
    const bool marker = pdu.GetParam1() == 12;
    doc.HandleAnimationPDU(page, pdu.GetShapeGroupID(), static_cast<long>(pdu.GetParam() & 0xFF),
                           static_cast<unsigned char>(marker ? 10 : pdu.GetParam1()), 1, marker ? 0 : 1);
  } else {
    // The parameter is taken as signed 32 bits, so 0xFFFFFFFF arrives as -1. Actions 10 and 11
    // pass 0 as the last argument, the others 1.
    doc.SetAnimatingItem(page, pdu.GetShapeGroupID(), static_cast<int32_t>(pdu.GetParam()), action, 0,
                         action == 10 || action == 11 ? 0 : 1);
  }
}

void ApplyRecordingInfo(CPDDocument& doc, RemoteViewLog& remote, const CPDQvxInfo& pdu) {
  // A PDU for another document is dropped before it changes anything.
  if (pdu.GetDocID() != pddocsessionfuzz::kDocID) return;
  doc.QvxApplyRecordFlagWord(pdu.GetFlag(), pdu.GetPageID(), pdu.GetParam0(), pdu.GetParam1());
  // Bit 0 sets the recording state before bits 1 to 3 act on it. Type 0x0B turns recording on,
  // records the document and sends the sync calls, but skips the single-page recording.
  remote.SetRecording((pdu.GetType() & 1) != 0);
  if (pdu.GetType() & 2) doc.QvxRecordDocument(&remote, 0);
  if (pdu.GetType() & 4) doc.QvxRecordDocument(&remote, pdu.GetPageID(), 0);
  if (pdu.GetType() & 8) {
    doc.SendSyncFlageToServer();
    doc.SyncCurrentAnimationStausToRemote();
    doc.SendSyncCurrentPduToRemote();
    doc.SyncCurrentXPAnimationToRemote();
  }
}

// A position of -1 is allowed beside the real pages: with 3 pages the range is -1 to 2, and with
// none only -1 passes.
void CheckPositions(CPDDocument& doc) {
  // The count is made signed because -1 compared with an unsigned count would turn into a huge
  // number and fail.
  const long count = static_cast<long>(doc.GetPageCount());
  const long current = doc.GetCurrentPagePos();
  const long focus = doc.GetFocusPagePos();
  if (current < -1 || current >= count || focus < -1 || focus >= count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  pddocfuzz::Setup();
  // The session context is shared by the whole process, so it is reset before and after each input
  // to keep one run from colouring the next.
  CDvSessionCtrlContext::ResetForTesting();
  // Both views are declared outside the document's block, so they outlive the document that holds
  // their addresses.
  CDvWbView view;
  RemoteViewLog remote;
  {
    CPDDocument doc;
    doc.SetDocID(pddocsessionfuzz::kDocID);
    // The low five bits give 1 to 32 pages, never none.
    doc.SetPageCount((data[0] & 0x1F) + 1u);
    // Only even positions get an offset item, so the PDUs also meet pages without one: of 5 pages,
    // 0, 2 and 4 have it.
    for (unsigned short p = 0; p < doc.GetPageCount(); p += 2) doc.AddPageOffsetItem(p);
    doc.OnSetAppType((data[0] & 0x20) != 0 ? 1 : 2);
    doc.SetPresenter((data[0] & 0x40) != 0 ? 1 : 0);
    // This bit works the other way round: set, it turns synchronizing off. A first byte of 0
    // therefore means one page, app type 2, no presenter, synchronizing on.
    doc.SetSynchronizeFlag((data[0] & 0x80) != 0 ? 0 : 1);
    doc.AddView(&view);
    doc.AddView(&remote);
    CPDMemArchive in(const_cast<unsigned char*>(data + 1), static_cast<unsigned long>(size - 1), 0);
    while (in.Tell() < in.GetArchiveSize()) {
      const long start = in.Tell();
      std::unique_ptr<CPDNetworkPDU> pdu = PDReadPDU(in);
      // Ends the run when a read consumed nothing, which would otherwise repeat for ever. A null
      // PDU that did consume bytes matches none of the casts below and the loop goes on.
      if (in.Tell() <= start) break;
      if (auto* page = dynamic_cast<CPDPagePDU*>(pdu.get())) {
        ApplyPage(doc, *page);
      } else if (auto* viewing = dynamic_cast<CPDViewingPDU*>(pdu.get())) {
        ApplyView(doc, *viewing);
      } else if (auto* status = dynamic_cast<CPDSlideStatusPdu*>(pdu.get())) {
        ApplySlideStatus(doc, *status);
      } else if (auto* step = dynamic_cast<CPDAnimationEventPDU*>(pdu.get())) {
        ApplyAnimationStep(doc, *step);
      } else if (auto* event = dynamic_cast<CPDAnimEventPDU*>(pdu.get())) {
        const tagPDAnimEventPDU* r = event->GetPDAnimEventPDUStru();
        doc.OnAnimEventReceive(r->page, r->eventType, event->GetAnimContext(), r->length, r->reserved & 1);
      } else if (auto* info = dynamic_cast<CPDQvxInfo*>(pdu.get())) {
        ApplyRecordingInfo(doc, remote, *info);
      }
      // Runs for PDUs that no branch handled as well, so a bad position is caught at the PDU after
      // which it first shows.
      CheckPositions(doc);
    }
    // The views are taken out while the document and both views are still alive.
    doc.RemoveView(&remote);
    doc.RemoveView(&view);
  }
  CDvSessionCtrlContext::ResetForTesting();
  return 0;
}
