// What recorded playback asks of the document viewer. The viewer
// application object implements it; playback holds it and never deletes
// it. Virtual slots in this order.
#pragma once

class CPDMemArchive;
class IArmNodeController;

class IQVXDocView {
 public:
  virtual ~IQVXDocView() {}
  virtual bool QVX_OnInitArm(IArmNodeController* engine) = 0;
  // The bytes are borrowed for the call; answers the dispatcher's result.
  virtual int QVX_OnDataIndication(unsigned short priority, unsigned char* bytes, unsigned long length,
                                   unsigned long sender) = 0;
  virtual bool QVX_IsDocExist(unsigned long docId) = 0;
  virtual bool QVX_IsPageExist(unsigned long docId, int page) = 0;
  virtual bool QVX_IsPageReady(unsigned long docId, int page) = 0;
  virtual bool QVX_IsHMFObjectExist(unsigned long docId, unsigned long pageId, unsigned long objectId) = 0;
  virtual bool QVX_SwitchDocument(unsigned long docId, unsigned char flag) = 0;
  virtual bool QVX_ChangeCurrentPage(unsigned long docId, int page, unsigned char flag) = 0;
  virtual unsigned long QVX_GetActiveDocID() = 0;
  virtual int QVX_GetCurrentPagePos(unsigned long docId) = 0;
  virtual bool QVX_ClearAllAnimatingItems(unsigned long docId, int page) = 0;
  virtual bool QVX_ClearAllAnnotations(unsigned long docId, int page) = 0;
  virtual bool QVX_ClearAllDocuments() = 0;
  virtual bool QVX_CloseDocument(unsigned long docId) = 0;
  virtual bool QVX_SetZoom(unsigned long docId, int fitMode) = 0;
  virtual void* QVX_GetNodeByPath(void* path) = 0;
  virtual int QVX_GetActivePageID(unsigned long docId) = 0;
  virtual int QVX_EnableQuickStar(unsigned char enable) = 0;
  virtual int QVX_GenPDU(CPDMemArchive& out, unsigned char* bytes, unsigned long length, unsigned short* param,
                         unsigned long type) = 0;
  // How many object records of the document's pages read so far were
  // dropped as unreadable.
  virtual unsigned long QVX_UnreadObjects(unsigned long docId) {
    (void)docId;
    return 0;
  }
  // The document's last page turn, still to be shown, happened agoMs of
  // play time ago: its transition counts from then.
  virtual bool QVX_DatePageTurn(unsigned long docId, unsigned long agoMs) {
    (void)docId;
    (void)agoMs;
    return false;
  }
  // The next animation event played was sent agoMs of play time ago: the
  // page plays it as of then.
  virtual bool QVX_DateAnimEvent(unsigned long docId, unsigned long agoMs) {
    (void)docId;
    (void)agoMs;
    return false;
  }
  // The document's page shown now is pictured as the page the next turn
  // leaves.
  virtual bool QVX_HoldPageForTurn(unsigned long docId) {
    (void)docId;
    return false;
  }
  // The document, when it is the active one, is shown again in the fit it
  // was received with, from the top left of its page.
  virtual bool QVX_ResetView(unsigned long docId) {
    (void)docId;
    return false;
  }
  // The active document shown as a received view PDU shows it, without
  // the answer the PDU would be given: fit mode 1 the whole page, 2 the
  // page's width from the origin, 0 the viewport at the zoom from the
  // origin (twips).
  virtual bool QVX_ShowView(unsigned long docId, int fitMode, long orgX, long orgY, double zoom) {
    (void)docId;
    (void)fitMode;
    (void)orgX;
    (void)orgY;
    (void)zoom;
    return false;
  }
};
