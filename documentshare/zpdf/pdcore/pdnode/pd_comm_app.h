// What the comm object and the embedded objects' nodes need of the viewer
// application: its context and the answers a node asks of it. The viewer
// links its answers with CPDComm::SetApp. The engine, the recorder and the
// session users are the conference data view's (pd_comm_view.h).
#pragma once

#include <cstdint>

// The viewer's application context: what kind of documents it shows and
// how, and the session role and mode the comm layer reads.
class CDvAppContext {
 public:
  virtual ~CDvAppContext() = default;
  int GetAppType() const { return m_nAppType; }
  void SetAppType(int type);
  int GetFitToWindow() const { return m_nFitToWindow; }
  void SetFitToWindow(int fit) { m_nFitToWindow = fit; }
  void SetPresenter(int on) { m_bPresent = on; }
  int IsPresenter() const { return m_bPresent; }
  int GetOnlineWorkMode() const { return m_nOnlineWorkMode; }
  void SetOnlineWorkMode(int mode) { m_nOnlineWorkMode = mode; }
  int GetMeetingType() const { return m_nMeetingType; }
  void SetMeetingType(int type) { m_nMeetingType = type; }
  int GetUpdateSessionCtrlInfo() const { return m_nUpdateSessionCtrlInfo; }
  void SetUpdateSessionCtrlInfo(int on) { m_nUpdateSessionCtrlInfo = on; }

  // 1 presentation, 2 document, 3 whiteboard, 4 streamed media.
  int m_nAppType = 1;
  // 0 none, 1 whole page, 2 page width.
  int m_nFitToWindow = 0;
  int m_bPresent = 0;
  int m_nOnlineWorkMode = 1;
  int m_nMeetingType = 0;
  int m_nUpdateSessionCtrlInfo = 1;
  int m_nReserved = 0;
};

// The page view's client rectangle, in the viewer's 16-bit form.
struct CDvViewRect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

class CPDCommApp {
 public:
  virtual ~CPDCommApp() = default;
  // Lives as long as the application.
  virtual CDvAppContext* GetAppContext() = 0;
  virtual bool GetHost() = 0;
  // False when no document is active.
  virtual bool GetActiveDocID(unsigned long& id) = 0;

  // What an embedded object's node asks of the viewer: the page canvas
  // (null without a page view), whether embedded objects are shown at all,
  // the zoom report of a page with a stream object, shared-content
  // centring with the page view's origin, and a view's client rectangle.
  virtual void* GetValidWbHWnd() = 0;
  virtual bool IsSupportHMF() = 0;
  virtual void NotifyUIZoomState() = 0;
  virtual bool IsSupportShareContentCentered() = 0;
  virtual void GetPageOrigin(double& x, double& y) = 0;
  virtual CDvViewRect GetClientRect(void* window) = 0;
  // The media answers of the UI bridge, by extension with its dot: not 0
  // when the movie framework cannot play it, true when the type is
  // filtered out here, and the missing-media-component alert.
  virtual int GetSupportMediaFormat(const char* ext) = 0;
  virtual bool IsNeedFilterMediaFormat(const char* ext) = 0;
  virtual void ShowWMAAlert(int kind) = 0;
};
