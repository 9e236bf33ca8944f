/*
 * Routes numbered component messages to the user interface. PDComponentCallBack first offers each
 * message to PDAdvanceHandleEvent; ids claimed by NeedsUI then go through DispatchUI to the UI
 * manager, and the rest go to the bundle, the media sink or, by default, the Forward pair. The id
 * decides what the values and pointers mean and whether an answer is written to data, data2 or
 * result. Without a UI manager its messages are dropped and their answer slots stay as the caller
 * left them, so callers should set them beforehand.
 */
#include "documentshare/dvsrc/pd_component_callback.h"

#include <cstdint>
#include <cstring>

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_mgr_sink.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_ui_mgr.h"

namespace {

// PDComponentCallBack fills this by position. The four pointers have the same type, so fields put
// in another order would still compile and send answers to the wrong slot.
struct Args {
  unsigned int id;
  long value1, value2;
  void* data;
  void* data2;
  void* result;
  void* data4;
};

// T must have the exact size of the caller's variable, as the slot carries no type. A null slot
// means that no answer is wanted.
template <typename T>
void Put(void* slot, T value) {
  if (slot) *static_cast<T*>(slot) = value;
}
void PutByte(void* slot, bool value) { Put<uint8_t>(slot, value ? 1 : 0); }
// Cut to 32 bits, so that a 32-bit slot is not overrun where long has 64.
void PutInt(void* slot, long value) { Put<int32_t>(slot, static_cast<int32_t>(value)); }

// The announcement comes before the notification itself. Only data travels on; data2, result and
// data4 do not.
void Forward(CPDBundle* b, const Args& a) {
  b->OnWillUINotify(a.id, a.value1, a.value2, a.data);
  b->OnUINotify(a.id, a.value1, a.value2, a.data);
}

// Leaving full screen: back to normal view when thumbnails are no longer
// offered, else the quick-start check for the current document.
void LeaveFullScreen(CPDBundle* b, CPDUIMgr* ui) {
  // Full screen is left first, so that the mode read below is the one in force afterwards.
  ui->PDExitFullScreen();
  MACPDViewMode mode = kPDViewNormal;
  ui->GetViewMode(&mode);
  // Starts as true, so without a module thumbnail view counts as offered and is kept.
  bool thumbnails = true;
  CPDMod* mod = b->GetPDMod();
  if (mod) mod->GetMenuCapbility(15, &thumbnails);
  if (mode == kPDViewThumbnail && !thumbnails) {
    ui->PDChangeNormalView();
    if (mod) mod->NotifyUIViewState();
  } else {
    b->PDUpdateQSAfterSwitch(mod ? mod->GetCurrentDocID() : 0);
  }
}

// Messages 6001 to 6095 that need the UI manager. False when the id is not
// one of them.
bool DispatchUI(CPDBundle* b, CPDUIMgr* ui, const Args& a) {
  // Each case casts data to the type its id implies, so sender and case must agree on it. The
  // return value only tells whether the id has a case, not whether the call succeeded.
  switch (a.id) {
    case 6001: ui->PDViewRefresh(); return true;
    case 6002: ui->GetWbViewRect(static_cast<Rect*>(a.data)); return true;
    case 6003: ui->GetWbViewOrigin(static_cast<Point*>(a.data)); return true;
    case 6004: ui->SetWbCanvasFrame(static_cast<const Rect*>(a.data)); return true;
    case 6005: ui->GetWbCanvasFrameSize(static_cast<tagSIZE*>(a.data)); return true;
    case 6007: ui->WbViewScrollPointTo(static_cast<const Point*>(a.data)); return true;
    case 6010: PutByte(a.data, ui->IsThumbnail()); return true;
    case 6011: ui->GetWbSortViewRect(static_cast<Rect*>(a.data)); return true;
    case 6012: ui->SetWbSortCanvasFrame(static_cast<const tagMacPDRect*>(a.data)); return true;
    case 6013: ui->PDSortViewRefresh(); return true;
    case 6014: {
      // The locked canvas's context goes back in data2 when asked for: the
      // engine draws through it until the unlock.
      const bool locked = ui->WbViewLockFocus();
      // The caller has to look at this byte first: data2 is written only when the lock succeeded.
      PutByte(a.data, locked);
      if (locked) Put<platform::gfx::Context*>(a.data2, ui->CurrentDrawingTarget());
      return true;
    }
    case 6015: ui->WbViewUnLockFocus(); return true;
    case 6016: ui->OnResetSpareTime(a.value1); return true;
    case 6017: ui->DrawLaserPointer(static_cast<int>(a.value1), static_cast<int>(a.value2)); return true;
    case 6018: PutInt(a.data, ui->GetCurrentToolType()); return true;
    case 6019: ui->SortViewScrollPointTo(static_cast<const tagMacPDPoint*>(a.data)); return true;
    case 6020:
      // Without a file record in data the panel is not opened and the answer is 0.
      PutInt(a.result, a.data ? ui->GetFileFromSavePanel(static_cast<int>(a.value1),
                                                         *static_cast<tagPDSaveFile*>(a.data),
                                                         static_cast<const char*>(a.data2))
                              : 0);
      return true;
    case 6021: ui->ShowAlert(a.data); return true;
    case 6022: PutInt(a.result, ui->ShowWarningWindow(a.data)); return true;
    case 6024: Put<CPdCanvasView*>(a.data, ui->GetWbCanvas()); return true;
    case 6025: ui->CloseAdvancePageDlg(); return true;
    case 6026: ui->ResetCurrentTool(); return true;
    case 6027: PutByte(a.data, ui->isSortVisible()); return true;
    case 6028: ui->PDChangeFullScreenView(); return true;
    case 6029: LeaveFullScreen(b, ui); return true;
    case 6030:
      PutInt(a.result, ui->GetFileWithPath(a.data, static_cast<const char*>(a.data2),
                                           static_cast<const char*>(a.data4), false));
      return true;
    case 6032: PutInt(a.result, ui->ShowWarningWindowforSave(a.data)); return true;
    case 6033: ui->ShowAlertforSave(a.data); return true;
    case 6034: ui->EnableAdvancePageDlg(); return true;
    case 6035: ui->setCursor(static_cast<int>(a.value1)); return true;
    case 6036: ui->ResetTextTool(); return true;
    // Here data2 carries a number in pointer form, not an address to read from.
    case 6040: ui->ShowAlertWithModalSessionType(a.data, reinterpret_cast<uintptr_t>(a.data2)); return true;
    case 6043:
      PutInt(a.result, ui->GetLocalizedTabTitle(static_cast<const wchar_t**>(a.data), a.data2));
      return true;
    case 6081: ui->ShowLoadingIndicator(a.value1 != 0); return true;
    case 6082: ui->SetIndeterminate(a.value1 != 0); return true;
    case 6083: ui->SetMaxValue(static_cast<double>(a.value1)); return true;
    // The step is read as a float through data, since value1 holds whole numbers only.
    case 6084: if (a.data) ui->IncrementBy(static_cast<double>(*static_cast<const float*>(a.data))); return true;
    case 6089: PutByte(a.data, ui->WbSortViewLockFocus()); return true;
    case 6090: ui->WbSortViewUnLockFocus(); return true;
    case 6091: ui->RestoreCurrentTool(); return true;
    case 6092: PutInt(a.result, ui->DefaultReplaceFile(static_cast<const char*>(a.data))); return true;
    case 6093: PutInt(a.result, ui->printToPDF(static_cast<const wchar_t*>(a.data))); return true;
    case 6094: PutInt(a.result, ui->getExcleSheetCount()); return true;
    case 6095: PutByte(a.result, ui->isPDFFile(static_cast<const wchar_t*>(a.data))); return true;
    default: return false;
  }
}

// Must agree with the cases of DispatchUI: an id claimed here without a case there is silently
// dropped, and a case there for an id refused here is never reached. For example, 6026 is claimed,
// while 6050 lies in the excluded range 6044 to 6079 and ends in Forward. Ids 6085 to 6087 are
// refused although they use the UI manager; the callback tests for it itself.
bool NeedsUI(unsigned int id) {
  switch (id) {
    case 6006: case 6008: case 6009: case 6023: case 6031: case 6037: case 6038: case 6039:
    case 6041: case 6042: case 6080: case 6085: case 6086: case 6087: case 6088:
      return false;
    default:
      return id >= 6001 && id <= 6095 && !(id >= 6044 && id <= 6079);
  }
}

}  // namespace

void PDComponentCallBack(unsigned int id, long value1, long value2, void* data, void* data2, void* result,
                         void* data4) {
  CPDBundle* b = CPDBundle::GetInstance();
  CPDUIMgr* ui = b->GetPDUIMgr();
  const Args a{id, value1, value2, data, data2, result, data4};
  // Runs for every id, before any handling and whether or not a UI manager exists.
  b->PDAdvanceHandleEvent(id, value1, value2, data);

  if (NeedsUI(id)) {
    if (ui) DispatchUI(b, ui, a);
  } else {
    switch (id) {
      case 6006: case 6008: case 6009: case 6023: Forward(b, a); break;
      case 6031: b->PostDeferredUninitialize(); break;
      // This message and the next are renumbered to 1508 and 1509. Their values are replaced by
      // zeros, and no OnWillUINotify goes ahead of them.
      case 6037: b->OnUINotify(1508, 0, 0, data); break;
      case 6038: b->OnUINotify(1509, 0, 0, data); break;
      case 6039: b->CheckCacheFile(); break;
      case 6041: b->SaveASDocumentForPDF(static_cast<int>(value1), static_cast<const char*>(data)); break;
      case 6042: b->SaveAllDocumentForPDF(static_cast<const char*>(data)); break;
      case 6080: PutInt(result, b->ImportDocument(static_cast<const char*>(data), 1)); break;
      case 6085:
        // The image is made on the heap and no pointer to it is kept here, so it is the receiver's
        // to delete.
        if (ui && data) *static_cast<platform::gfx::Image**>(data) = new platform::gfx::Image(ui->GetWbCanvasViewImage());
        break;
      case 6086:
        // Opens a lock on the cache image that message 6087 ends.
        if (ui && data && data2)
          *static_cast<platform::gfx::Context**>(data) = ui->WbCacheImgLock(static_cast<const GraphicContext*>(data2));
        break;
      case 6087:
        if (ui && data && data2) {
          // An empty image is answered as null; otherwise the receiver gets a heap object that it
          // must delete.
          platform::gfx::RetainedImage image = ui->WbCacheImgUnLock(static_cast<const GraphicContext*>(data2));
          *static_cast<platform::gfx::RetainedImage**>(data) =
              image.empty() ? nullptr : new platform::gfx::RetainedImage(std::move(image));
        }
        break;
      // Listed so that it does not fall to the default and get forwarded.
      case 6088: break;
      case 1017:
        if (value2) {
          // value2 is the address of a record: 32 bits at offset 0, 16 bits at 4 and 32 bits at 8,
          // with bytes 6 and 7 skipped. Copying the bytes puts no demand on the record's
          // alignment.
          const auto* rec = reinterpret_cast<const uint8_t*>(value2);
          int32_t first, third;
          int16_t second;
          std::memcpy(&first, rec, 4);
          std::memcpy(&second, rec + 4, 2);
          std::memcpy(&third, rec + 8, 4);
          b->OnDownloadInfo(static_cast<int32_t>(value1), first, second, third);
        }
        break;
      case 1019: b->OnSendSnapshot(reinterpret_cast<void*>(value1), reinterpret_cast<void*>(value2)); break;
      case 1502: {
        // The text's address travels as a long. Being static, it stays valid even if the receiver
        // keeps it after the call.
        static const char kOpened[] = "QuickStartOpened";
        b->OnQsAction(reinterpret_cast<long>(kOpened), 1);
        break;
      }
      case 1503: b->OnQsAction(value1, value2); break;
      case 1505: {
        static const char kClosed[] = "QuickStartClosed";
        b->OnQsAction(reinterpret_cast<long>(kClosed), 1);
        break;
      }
      case 1506: if (ui) ui->showTip(reinterpret_cast<const char*>(value1)); break;
      case 1507: if (ui) ui->hideTip(); break;
      case 1540: b->disalbeSkipDraw(); break;
      case 1541: b->SkipDrawUntilReplayed(); break;
      case 1816: if (auto* s = b->GetPDMgrSink()) s->OnMediaStreaming1816(value1, value2); break;
      case 1817: if (auto* s = b->GetPDMgrSink()) s->OnMediaStreaming1817(value1, value2); break;
      case 1820: if (auto* s = b->GetPDMgrSink()) s->OnMediaStreaming1820(value1, value2); break;
      case 1818:
        // The sink is asked only when there is a slot for its answer; without a sink the slot
        // stays unchanged.
        if (auto* s = b->GetPDMgrSink(); s && result) PutInt(result, s->QueryMediaStreaming1818(value1, value2, data));
        break;
      case 1819:
        if (auto* s = b->GetPDMgrSink(); s && result) PutInt(result, s->QueryMediaStreaming1819(value1, value2, nullptr));
        break;
      default: Forward(b, a); break;
    }
  }

  // Comes after the dispatch, so that the drawing tools' display is updated from the state these
  // messages leave behind.
  if (id == 6026 || id == 6091 || id == 1007 || id == 1008) b->OnUpdateDrawTooUI();
}
