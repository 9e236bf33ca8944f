/*
 * Passes the UI bridge's calls on to the viewer application that the facade holds by value,
 * converting strings on the way. The constructor sets the application up from the start record and
 * then initializes the remote view, so later calls find it ready. Painting lends the caller's
 * context to a view, and page pictures hand a bitmap over to the caller. The tab-title stack is
 * global rather than part of the facade: RestoreDocTabTitle fills it and RenameTabtitlefromStack
 * takes one title out for a given document.
 */
#include "documentshare/dvsrc/dv_pd_mod.h"

#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_text.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

CPDArrayBase<CItem*, 16> g_aTabRenameStack;

namespace {

// Null becomes an empty string, so callers that must tell null from empty test for it themselves.
std::wstring Wide(const char* utf8) { return utf8 != nullptr ? PDUTF16String(utf8, 1) : std::wstring(); }


// A function-local static is built on first use, so a factory can be set even during static
// initialization.
CPDMod::Factory& FactorySlot() {
  static CPDMod::Factory factory;
  return factory;
}

}  // namespace

CPDMod* CPDMod::CreatePDModInstance(tagPDData& data, CDvApp::Callback callback) {
  if (FactorySlot()) return FactorySlot()(data, callback);
  return new CPDMod(data, callback);
}

void CPDMod::SetFactoryForTesting(Factory factory) { FactorySlot() = std::move(factory); }

// The engine is set before Initialize runs, because Initialize behaves differently without one.
// The name stays in a local since both the application and the remote view are given it.
CPDMod::CPDMod(tagPDData& data, CDvApp::Callback callback) {
  m_oApp.InstallPageServices();
  m_oApp.SetCallback(callback);
  CDvRemoteView* remote = m_oApp.GetRemoteView();
  remote->SetArmEngine(data.pEngine);
  const std::wstring name = Wide(data.pszNodeName);
  m_oApp.SetNodeName(name);
  m_oApp.SetPresenter(data.bPresenter != 0);
  m_oApp.SetHost(data.bHost != 0);
  // Only the low half is kept: 0x10003 selects index 3.
  m_oApp.GetWbView()->SetCurPointerType(static_cast<uint16_t>(data.dwPointerType & 0xFFFF));
  const std::wstring server = Wide(data.pszServerAddress);
  // Without an engine (recorded playback) this only keeps the context.
  remote->Initialize(server.c_str(), data.wConfHandle, data.dwSessionHandle, data.dwNodeID, name.c_str(), nullptr);
}

int CPDMod::QVX2_Initialize(void* playSink) {
  m_oApp.QVX2_Initialize(playSink);
  return 1;
}

int CPDMod::SetHost(bool on) {
  m_oApp.SetHost(on);
  return 0;
}

int CPDMod::SetPresenter(bool on) {
  m_oApp.SetPresenter(on);
  return 0;
}

bool CPDMod::IsPresenter() const { return m_oApp.GetPresenter(); }

int CPDMod::SetMeetingType(int type) {
  m_oApp.SetMeetingType(type);
  return 0;
}

unsigned short CPDMod::GetDocCount() const { return m_oApp.GetDocumentCount(); }

unsigned long CPDMod::GetDocIDByIndex(int index) const {
  // Checked before the cast to 16 bits, where 65536 would turn into 0 and answer with the first
  // document's id.
  if (index < 0 || index > 0xFFFF) return 0;
  CPDDocument* doc = m_oApp.GetDocumentAt(static_cast<unsigned short>(index));
  return doc != nullptr ? doc->GetDocID() : 0;
}

std::string CPDMod::GetDocTitle(int docID) const {
  CPDDocument* doc = m_oApp.GetDocByDocID(static_cast<unsigned long>(docID));
  return doc != nullptr ? doc->GetTabTitle().toUTF8() : std::string();
}

CPDDocument* CPDMod::GetDocByDocID(unsigned long docID) const { return m_oApp.GetDocByDocID(docID); }

int CPDMod::SetTagValue(unsigned int type, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return 0;
  return m_oApp.SetTagValue(type, Wide(name).c_str(), Wide(value).c_str());
}

int CPDMod::GetTagValue(unsigned int type, const char* name, char* out, size_t size) {
  if (out == nullptr || size == 0) return 1;
  // Zero-filled, so a tag that leaves the buffer untouched reads back as an empty string.
  std::vector<wchar_t> wide(1024, L'\0');
  m_oApp.GetTagValue(type, Wide(name).c_str(), wide.data(), wide.size());
  std::string utf8 = PDUTF16String(wide.data()).toUTF8();
  // Cut at the caller's size, never inside a character.
  const size_t n = DvUtf8CutLength(utf8, size - 1);
  std::memcpy(out, utf8.data(), n);
  out[n] = '\0';
  return 1;
}

int CPDMod::Goto(int docID, MACPDStep step) {
  (void)docID;
  // 40 and 38 are the down and up arrow key codes; the result is that of the page view's key
  // handler.
  if (step == kPDStepNext) return m_oApp.OnWbViewKeyDown(40);
  if (step == kPDStepPrevious) return m_oApp.OnWbViewKeyDown(38);
  return 0;
}

int CPDMod::DocumentRotate(int direction) {
  m_oApp.SetDocumentRotate(direction == 0 ? 1 : 0);
  return 0;
}

// OnPaint takes neither context nor rectangle, so both must be set on the view before it is
// called.
void CPDMod::WbCanvasPaint(platform::gfx::Context* context, Rect rect) {
  CDvWbView* view = m_oApp.GetWbView();
  view->SetScreenPtr(context);
  view->SetClientRect(rect);
  view->OnPaint(1);
  // The context is the canvas's for this paint only; frames between paints
  // go through the focus lock.
  view->SetScreenPtr(nullptr);
}

void CPDMod::WbSortCanvasPaint(platform::gfx::Context* context, LongRect rect) {
  CDvWbSortView* sort = m_oApp.GetSortView();
  sort->SetScreenPtr(context);
  sort->SetActualRect(rect);
  sort->OnPaint();
  m_oApp.SetFocusToTativeFrame();
}

int CPDMod::OnWbViewKeyDown(unsigned short key) { return m_oApp.OnWbViewKeyDown(key); }
int CPDMod::OnWbViewMouseDown(int x, int y, unsigned int m) { return m_oApp.OnWbViewMouseDown(x, y, m); }
int CPDMod::OnWbViewMouseUp(int x, int y, unsigned int m) { return m_oApp.OnWbViewMouseUp(x, y, m); }
int CPDMod::OnWbViewMouseMoved(int x, int y) { return m_oApp.OnWbViewMouseMoved(x, y); }
int CPDMod::OnWbViewOnTimer() { return m_oApp.OnWbViewOnTimer(); }

// Null is passed on as null instead of an empty string. The converted texts live only until the
// call returns.
int CPDMod::SetGroupTags(signed char kind, const char* name, const char* value) {
  return m_oApp.SetGroupTags(kind, name != nullptr ? Wide(name).c_str() : nullptr,
                             value != nullptr ? Wide(value).c_str() : nullptr);
}

unsigned long CPDMod::GetTagValueLength(unsigned int type, const char* name) {
  return m_oApp.GetTagValueLength(type, Wide(name).c_str());
}

int CPDMod::ShareWebContent(const char* address, int kind) {
  m_oApp.ShareWebContent(Wide(address).c_str(), kind);
  return 0;
}

int CPDMod::OpenFile(const char* path, int fileType, bool flag) {
  // One document opens at a time; a request made meanwhile is dropped with 0, not queued.
  // ImportSnapShot comes through here too.
  if (m_oApp.GetOpeningDocStatus() != 0) return 0;
  const std::wstring wide = Wide(path);
  return m_oApp.OpenDocument(wide.c_str(), nullptr, nullptr, 1, flag ? 2 : 0, 0, fileType);
}

platform::gfx::BitmapContext* CPDMod::CreateDocAsCG(int docID, const char* path, int page, int width, int height,
                                                    const char* imageType, int* rotation) {
  // Cleared first, so the caller reads 0 degrees even when null is returned.
  if (rotation != nullptr) *rotation = 0;
  // This wrapper is deleted on return. It has to give up its bitmap before that, or the caller
  // would receive a pointer to a freed one.
  std::unique_ptr<GraphicContext> gc(m_oApp.CreateDocAsCG(docID, path, page, width, height, imageType, rotation));
  if (gc == nullptr) return nullptr;
  // The caller takes the bitmap the viewer drew into.
  gc->SetOwnsBitmap(0);
  return static_cast<platform::gfx::BitmapContext*>(gc->GetCurrentGC());
}

void RestoreDocTabTitle(int docID, const char* title) {
  auto* item = new CItem(PDUTF16String(title != nullptr ? title : "", 1), static_cast<unsigned long>(docID), 1);
  // Add answers 0 when the item was not stored; nothing else points to it then, so it is deleted
  // here.
  if (g_aTabRenameStack.Add(item, 0) == 0) delete item;
}

void ClearTabRenameStack() {
  while (g_aTabRenameStack.GetCount() > 0) {
    // The stack holds plain pointers, so the item is deleted before its slot is removed.
    delete g_aTabRenameStack[0];
    g_aTabRenameStack.RemoveAt(0);
  }
}

// Applies the oldest title kept for the document and drops it; a later one stays. With "A" then
// "B" kept for document 7, the first call sets "A" and the next sets "B".
void CDvApp::RenameTabtitlefromStack(CPDDocument& doc) {
  for (int i = 0; i < g_aTabRenameStack.GetCount(); ++i) {
    CItem* item = g_aTabRenameStack[i];
    if (item == nullptr || item->GetData() != doc.GetDocID()) continue;
    doc.SetTabTitle(item->GetText().c_str());
    delete item;
    // Removing shifts the later items down one place, which does no harm because the loop ends
    // here.
    g_aTabRenameStack.RemoveAt(i);
    return;
  }
}
