// The viewer's snapshots of the shown page for the service, the drawing
// contexts it hands the page view, the pages and the animations, and the
// queue of objects whose deletion waits until no drawing can still use them.
#include <cstdio>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/process_clock.h"
#include "platform/gfx/bitmap_context.h"

namespace gfx = platform::gfx;

namespace {

constexpr int kSnapshotMessage = 1019;
constexpr uint32_t kMediaPageFlag = 0x80000000u;

// A view of another type gives null, and the drawing functions below turn that into a quiet
// refusal.
CDvWbView* PageView(CPDView* view) {
  if (view == nullptr || view->GetViewType() != 1) return nullptr;
  return dynamic_cast<CDvWbView*>(view);
}

// The buffer cleared, grounded and covered with the picture; the picture
// is placed upright, as the page view drew it.
unsigned long Compose(gfx::BitmapContext& buffer, const gfx::RetainedImage& picture, bool newerDesign) {
  const gfx::Rect all(0, 0, buffer.width(), buffer.height());
  buffer.Save();
  // The buffer is reused between snapshots, so the last picture is wiped first; the opaque ground
  // then shows wherever the new picture is transparent.
  buffer.SetBlendMode(gfx::BlendMode::kClear);
  buffer.FillRect(all);
  buffer.SetBlendMode(gfx::BlendMode::kNormal);
  // Components run from 0 to 1, so 4 / 255.0 is about 0.016: a near-black ground in one design and
  // white in the other.
  buffer.SetFillColor(newerDesign ? gfx::Color{0, 4 / 255.0, 4 / 255.0, 1} : gfx::Color::White());
  buffer.FillRect(all);
  buffer.DrawImage(all, picture);
  buffer.Restore();
  // The handle is a new image that the caller must delete.
  return PDNewImageHandle(buffer.Snapshot());
}

}  // namespace

// Capture may be switched on for someone who is not presenting; nothing is due until both hold.
bool CDvApp::ShouldSendSnapshot() const { return m_nCaptureFlag != 0 && IsPresenter(); }

// Takes over the image: every path deletes it, including the early returns. Zero means no image
// was supplied, and the shared page buffer is used instead.
void CDvApp::SendPDSnapshot(unsigned long image) {
  CDvWbView* view = GetWbView();
  if (view == nullptr) {
    if (image != 0) DeleteGCObject(image);
    return;
  }
  // Made on first use at the canvas size; later snapshots draw into the same buffer.
  if (view->GetSnapShotBuffer() == nullptr) {
    int width = 0, height = 0;
    GetWbCanvasFrameSize(width, height);
    view->CreateSnapShotBuffer(width, height, 1);
  }
  gfx::BitmapContext* buffer = view->GetSnapShotBuffer();
  if (buffer == nullptr || buffer->width() == 0 || buffer->height() == 0) {
    std::fputs("CDvApp::SendPDSnapshot,width or height is 0\n", stdout);
    if (image != 0) DeleteGCObject(image);
    return;
  }
  unsigned long composed = 0;
  if (image != 0) {
    if (const gfx::RetainedImage* picture = PDImageOf(image)) composed = Compose(*buffer, *picture, IsRovanta());
    DeleteGCObject(image);
  } else if (gfx::BitmapContext* page = CDvWbView::GetGworldBuffer()) {
    composed = Compose(*buffer, page->Snapshot(), IsRovanta());
  }

  // The action set by CaptureSnapshot travels with the record. Without an active document the id
  // stays 0xFFFFFFFF and the title null.
  DvSnapshotRecord snapshot{nullptr, 0, 0, 0, static_cast<uint32_t>(m_nCaptureAction)};
  DvSnapshotDocRecord document{0xFFFFFFFFu, nullptr};
  if (auto* doc = dynamic_cast<CPDDocument*>(GetActiveDoc().document)) {
    document.docId = static_cast<uint32_t>(doc->GetDocID());
    snapshot.title = doc->GetTabTitle().c_str();
    if (CPDWbPage* page = doc->GetCurrentPage()) {
      snapshot.pageNo = page->GetPageNo();
      if (page->HasLargeObject() || page->HasHMFEmbeddedObject()) {
        PDLog::TraceInfo(L"Has media object");
        // The flag is set whether or not a picture exists; the blank one below is made only when
        // composing gave none.
        snapshot.flags |= kMediaPageFlag;
        if (composed == 0) {
          // The service still wants a picture for a page whose content it
          // cannot be shown: a blank one.
          gfx::BitmapContext blank(16, 16);
          composed = PDNewImageHandle(blank.Snapshot());
        }
      }
    }
  }
  snapshot.image = composed;
  PDLog::TraceInfo(L"FLV PD_CB_VIEW_SNAPSHOT, hBmp=0x%x,nPageNo= %d", static_cast<unsigned>(composed),
                   static_cast<int>(snapshot.pageNo));
  // Both records are on this stack and the image is deleted below, so the receiver must be done
  // with them when this call returns.
  SendUiMessage(kSnapshotMessage, reinterpret_cast<long>(&snapshot), reinterpret_cast<long>(&document), nullptr);
  PDLog::TraceInfo(L"Finished sending the pd snapshot to service");
  // Cleared only after sending, so the action is reported once and later snapshots carry
  // kCaptureNone.
  m_nCaptureAction = kCaptureNone;
  if (composed != 0) DeleteGCObject(composed);
}

// Switching on while presenting sets the action to kCaptureChange, sends at once from the page
// buffer, and so ends at kCaptureNone. Switching off, or on without presenting, leaves kCaptureSet
// for the next snapshot to report.
int CDvApp::CaptureSnapshot(int on) {
  PDLog::TraceInfo(L"********Set Capture Flag %d******", on);
  m_nCaptureFlag = on;
  m_nCaptureAction = kCaptureSet;
  if (on != 0) {
    if (IsPresenter()) {
      m_nCaptureAction = kCaptureChange;
      SendPDSnapshot(0);
    }
    // The repaint sends the next snapshot when presenting.
    if (CDvWbView* view = GetWbView()) view->InvalidateClient();
  }
  PDLog::TraceInfo(L"********End Set Capture Flag******");
  return 0;
}

// ---- drawing contexts ------------------------------------------------------------

GraphicContext* CDvApp::CreateGC(CPDView* view) {
  CDvWbView* page = PageView(view);
  return page != nullptr ? page->CreateViewDC() : nullptr;
}

GraphicContext** CDvApp::PrepareGC(CPDView*, GraphicContext** slot) { return slot; }

// Deletes the context but leaves the old pointer in the slot, so the caller must not use it again.
void CDvApp::ReleaseGC(CPDView*, GraphicContext** slot) {
  if (slot != nullptr) delete *slot;
}

GraphicContext* CDvApp::CreateMemoryGC(CPDView* view) {
  if (view == nullptr) return nullptr;
  // The size used for a view that is not the page view; the page view replaces it with its focus
  // page.
  Rect rect{0, 0, 300, 300};
  if (CDvWbView* page = PageView(view)) page->GetFocusPageRect(&rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Checked before the casts below, where a negative size would become a huge unsigned one.
  if (width <= 0 || height <= 0) return nullptr;
  gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, static_cast<unsigned long>(width), static_cast<unsigned long>(height));
  if (bitmap == nullptr) return nullptr;
  auto* gc = new GraphicContext(bitmap, PDFloatRect{0, 0, static_cast<float>(width), static_cast<float>(height)}, 1);
  gc->SetMapMode(GraphicContext::kMapPixels);
  return gc;
}

unsigned long CDvApp::CreateSnapShot(CPDView* view) {
  CDvWbView* page = PageView(view);
  return page != nullptr ? page->CreateSnapShot() : 0;
}

void CDvApp::DrawAnnotation(CPDView* view, GraphicContext** gc) {
  CDvWbView* page = PageView(view);
  if (page != nullptr && gc != nullptr && *gc != nullptr) page->DrawAnnotation(gc);
}

int CDvApp::PaintOutsidePageBackground(CPDView* view, GraphicContext** slot) {
  CDvWbView* page = PageView(view);
  if (page == nullptr || slot == nullptr) return 0;
  page->PaintOutsidePageBackground(slot);
  return 1;
}

// ---- deferred deletion -------------------------------------------------------------

bool CDvApp::AddToGCQueue(CPDObject* object, uint8_t kind) {
  // A null object is refused. Entries are stamped with the same clock that CleanGCQueue reads, so
  // their ages can be compared.
  if (object == nullptr) return false;
  m_gcQueue.push_back({object, kind, platform::ProcessClock().Now()});
  return true;
}

bool CDvApp::AddToGCQueue(CPDWbPage* page) { return AddToGCQueue(page, kGCDeletePage); }

CDvApp::GarbageQueue::~GarbageQueue() {
  // When the queue itself goes, waiting pages are deleted whatever their age; entries of other
  // kinds leave their object alone.
  for (const Garbage& entry : *this) {
    if (entry.object != nullptr && entry.kind == kGCDeletePage) delete entry.object;
  }
}

// The age is in seconds and the limit itself counts as old enough: with 5, a page queued 3 seconds
// ago stays and one queued 5 seconds ago is deleted. Zero deletes every queued page.
void CDvApp::CleanGCQueue(unsigned long maxAge) {
  const platform::Duration now = platform::ProcessClock().Now();
  const platform::Duration limit = std::chrono::seconds(maxAge);
  // A destructor may queue again; work on the entries taken out.
  std::vector<Garbage> pending(m_gcQueue.begin(), m_gcQueue.end());
  // Emptied before any deletion, so whatever a destructor queues lands in a clean list and is not
  // mixed with the entries being worked on.
  m_gcQueue.clear();
  std::vector<Garbage> kept;
  for (const Garbage& entry : pending) {
    if (entry.object == nullptr) {
      kept.push_back(entry);
      continue;
    }
    switch (entry.kind) {
      case kGCDeletePage:
        if (now - entry.queued < limit) {
          kept.push_back(entry);
        } else {
          delete entry.object;
        }
        break;
      // The entry leaves the queue and its object is not deleted; an unknown kind ends the same
      // way after a warning.
      case kGCDropEntry:
        break;
      default:
        PDLog::DebugWarn(L"<GC>: unknown type %d", entry.kind);
        break;
    }
  }
  // Entries queued during the deletions are added behind the survivors; without this the
  // assignment below would lose them.
  kept.insert(kept.end(), m_gcQueue.begin(), m_gcQueue.end());
  m_gcQueue.assign(kept.begin(), kept.end());
}
