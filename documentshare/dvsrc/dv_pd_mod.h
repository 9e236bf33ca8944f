// The module facade: the one object through which the plug-in's UI bridge
// drives the document viewer. It owns the viewer application, builds it
// from the start record, binds the conference data view to its engine
// and forwards the UI's requests, converting the UI's UTF-8 strings to the
// viewer's wide strings and back. Main thread only.
//
// Beside it, the tab-title stack: titles the UI sets for documents before
// the module exists, applied when such a document is added to the viewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_palette.h"
#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "platform/gfx/context.h"

class IArmNodeController;

// The module start record, filled by the UI bridge (pointer fields are
// pointer-sized).
struct tagPDData {
  void* pHostSink;              // kept by the bridge
  void* pParentView;            // used by the bridge
  IArmNodeController* pEngine;  // null in recorded playback
  uint16_t wConfHandle;
  uint32_t dwSessionHandle;
  uint32_t dwNodeID;
  const char* pszNodeName;       // UTF-8
  const char* pszServerAddress;  // UTF-8
  uint32_t dwReserved;
  uint8_t bHost;
  uint8_t bPresenter;
  int32_t nMeetingType;  // handed over later through SetMeetingType
  uint32_t dwPointerType;  // its low 16 bits are the pointer colour index
};

// 0 previous, 1 next.
enum MACPDStep : int32_t { kPDStepPrevious = 0, kPDStepNext = 1 };

class CPDMod {
 public:
  // The caller owns the facade.
  static CPDMod* CreatePDModInstance(tagPDData& data, CDvApp::Callback callback);
  CPDMod(tagPDData& data, CDvApp::Callback callback);
  virtual ~CPDMod() = default;
  CPDMod(const CPDMod&) = delete;
  CPDMod& operator=(const CPDMod&) = delete;

  CDvApp& GetApp() { return m_oApp; }
  int QVX2_Initialize(void* playSink);

  // ---- roles and settings -------------------------------------------------
  int SetHost(bool on);
  int SetPresenter(bool on);
  bool IsPresenter() const;
  int SetMeetingType(int type);

  // ---- documents -------------------------------------------------------------
  unsigned short GetDocCount() const;
  // 0 when there is no such document.
  unsigned long GetDocIDByIndex(int index) const;
  // Empty when there is no such document.
  std::string GetDocTitle(int docID) const;
  CPDDocument* GetDocByDocID(unsigned long docID) const;

  // ---- tags ----------------------------------------------------------------------
  int SetTagValue(unsigned int type, const char* name, const char* value);
  // Writes at most size bytes of the value as UTF-8 into out, always
  // terminated (nothing for size 0); an unset tag gives an empty string. 1.
  int GetTagValue(unsigned int type, const char* name, char* out, size_t size);

  // ---- navigation and views ------------------------------------------------------------
  // Step 1 is the down-arrow key on the page view, 0 the up-arrow key;
  // anything else does nothing and gives 0. The document is not used.
  int Goto(int docID, MACPDStep step);
  // 0 asks for a clockwise turn (1), anything else for the other way (0).
  int DocumentRotate(int direction);
  // The page canvas's paint: the page view draws its page into context.
  void WbCanvasPaint(platform::gfx::Context* context, Rect rect);
  // The thumbnail canvas's paint, then the refresh of both views.
  void WbSortCanvasPaint(platform::gfx::Context* context, LongRect rect);
  int OnWbViewKeyDown(unsigned short key);
  int OnWbViewMouseDown(int x, int y, unsigned int modifiers);
  int OnWbViewMouseUp(int x, int y, unsigned int modifiers);
  int OnWbViewMouseMoved(int x, int y);
  int OnWbViewOnTimer();

 private:
  CDvApp m_oApp;
};

// Titles kept for documents not yet added: items (text, document id, 1)
// in the order they came, owned by the stack until applied.
extern CPDArrayBase<CItem*, 16> g_aTabRenameStack;
// Keeps a UTF-8 title for the document; an earlier one for it stays too.
void RestoreDocTabTitle(int docID, const char* title);
// Deletes every kept title (tests).
void ClearTabRenameStack();
