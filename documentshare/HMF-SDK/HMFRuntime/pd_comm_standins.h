// Stand-ins for what the comm object, the data transport and the transfer
// pool need of the conference engine, the recorder, the conference data
// view and the viewer application, until those are written. Each holds
// only the values and calls the runtime reads; the engine's calls answer
// as the playback adapter does (0, nothing written) unless a subclass
// overrides them.
#pragma once

#include <cstdint>
#include <vector>

// ---- engine interfaces ---------------------------------------------------------------

struct NameHandle;

class IArmSharedDataSink {
 public:
  virtual int SharedDataReceived(unsigned long session, unsigned long globalId,
                                 unsigned long memHandle, short result) = 0;
  virtual int SharedDataReceivedEx(unsigned long, unsigned long, unsigned long, unsigned long,
                                   unsigned long, unsigned long, unsigned long, unsigned long,
                                   short) {
    return 0;
  }

 protected:
  ~IArmSharedDataSink() = default;
};

class IArmAllocHandleSink {
 public:
  virtual int AllocHandleConfirm(unsigned long handle, unsigned long count, short result,
                                 unsigned long firstId) = 0;
  virtual int AllocNameHandleConfirm(unsigned long, unsigned long, NameHandle*, short,
                                     unsigned long) {
    return 0;
  }

 protected:
  ~IArmAllocHandleSink() = default;
};

// The conference engine, reduced to the calls the runtime makes.
class IArmNodeController {
 public:
  virtual ~IArmNodeController() = default;
  // 0 taken (copied during the call).
  virtual int ApeSendData(unsigned long, unsigned long, short, unsigned char*, unsigned long, int,
                          unsigned long) {
    return 0;
  }
  virtual int AllocHandle(unsigned long*) { return 0; }
  virtual int AllocHandle(unsigned long, unsigned long, IArmAllocHandleSink*) { return 0; }
  virtual int FreeHandle(unsigned long) { return 0; }
  virtual int ApeSendSharedData(unsigned long, unsigned long, unsigned long, unsigned long) {
    return 0;
  }
  virtual int ApeGetSendingSharedDataCount(unsigned long, int*) { return 0; }
  virtual int ApeDeleteSharedData(unsigned long, unsigned long) { return 0; }
  virtual int ApeRequestSharedData(unsigned long, unsigned long, IArmSharedDataSink* sink) {
    return sink == nullptr ? -1 : 0;
  }
  virtual int ApeRequestSharedDataFirst(unsigned long, unsigned long) { return 0; }
  virtual int ApeCancelRequestSharedData(unsigned long, unsigned long) { return 0; }
  virtual int ApeTokenGrab(unsigned long, unsigned short) { return 0; }
  virtual int ApeTokenGiveRequest(unsigned long, unsigned short, unsigned long) { return 0; }
  virtual int ApeTokenGiveResponse(unsigned long, unsigned short, short) { return 0; }
  virtual int ApeTokenPlease(unsigned long, unsigned short) { return 0; }
  virtual int ApeTokenRelease(unsigned long, unsigned short) { return 0; }
  virtual int ApeTokenTest(unsigned long, unsigned short) { return 0; }
};

// ---- recorder --------------------------------------------------------------------------

// One recording record: event type, PDU type, flags, five numbers (all
// 0xFFFFFFFF to begin with) and the PDU bytes, borrowed.
struct CQVXPayLoad {
  unsigned char m_nEventType = 0;
  unsigned char m_nType = 0;
  unsigned char m_nFlag = 0;
  uint32_t m_nDocID = 0xFFFFFFFFu;
  uint32_t m_nPageID = 0xFFFFFFFFu;
  uint32_t m_nObjID = 0xFFFFFFFFu;
  uint32_t m_nParam0 = 0xFFFFFFFFu;
  uint32_t m_nParam1 = 0xFFFFFFFFu;
  const unsigned char* m_pData = nullptr;
  unsigned long m_dwSize = 0;
  void Attach(const unsigned char* data, unsigned long size, int) {
    m_pData = data;
    m_dwSize = size;
  }
};

class CPDQvxRecord {
 public:
  virtual ~CPDQvxRecord() = default;
  virtual bool IsRecording() { return m_bRecording; }
  virtual bool IsPlayMode() { return m_bPlayMode; }
  virtual int SendPdu(CQVXPayLoad&, short, unsigned long) { return 1; }
  virtual int SendData(unsigned long, unsigned long) { return 1; }

  bool m_bRecording = false;
  bool m_bPlayMode = false;
};

// ---- session view and application ----------------------------------------------------
// What the runtime reads of the conference data view (CPDCommView) and of
// the viewer application (CPDCommApp); the two take their place when they
// are written.

struct CDvArmContext {
  unsigned long m_dwUserID = 0;
  unsigned long m_dwChannelID = 0;
  unsigned long m_dwApeHandle = 0;  // the entity handle of the engine calls
};

struct CDvAppContext {
  int m_nOnlineWorkMode = 0;
  int m_bPresent = 0;
};

// One entry of the session's channel user list (0 user id: empty entry).
struct CDvUserEntry {
  unsigned long m_dwUserID = 0;
  unsigned long m_dwNodeID = 0;
};

class CPDCommView {
 public:
  IArmNodeController* GetArmEngine() const { return m_pEngine; }
  CDvArmContext* GetArmContext() { return &m_oArmContext; }
  int GetConnectionStatus() const { return m_nConnection; }
  CPDQvxRecord* GetQVXRecorder() const { return m_pRecorder; }
  bool QvxGetPlayingMode() const { return m_pRecorder != nullptr && m_pRecorder->IsPlayMode(); }
  unsigned long GetPresenterID() const { return m_dwPresenterID; }
  unsigned long GetServerID() const { return m_dwServerID; }

  IArmNodeController* m_pEngine = nullptr;
  CDvArmContext m_oArmContext;
  int m_nConnection = 0;
  CPDQvxRecord* m_pRecorder = nullptr;
  unsigned long m_dwPresenterID = 0;
  unsigned long m_dwServerID = 0;
  std::vector<CDvUserEntry> m_users;  // the channel user list
  long m_nServerPos = -1;             // the server's entry in it, -1 when unknown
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
  CDvAppContext* GetAppContext() { return &m_oContext; }
  bool GetHost() const { return m_bHost; }

  // What an embedded object's node asks of the viewer: the page canvas
  // (null without a page view), whether embedded objects are shown at all,
  // the zoom report of a page with a stream object, shared-content
  // centring with the page view's origin, and a view's client rectangle.
  virtual void* GetValidWbHWnd() { return m_pWbHWnd; }
  virtual bool IsSupportHMF() { return m_bSupportHMF; }
  virtual void NotifyUIZoomState() {}
  virtual bool IsSupportShareContentCentered() { return m_bContentCentered; }
  virtual void GetPageOrigin(double& x, double& y) {
    x = m_dPageOriginX;
    y = m_dPageOriginY;
  }
  virtual CDvViewRect GetClientRect(void* /*window*/) { return m_oClientRect; }
  // The media answers of the UI bridge, by extension with its dot: not 0
  // when the movie framework cannot play it, true when the type is
  // filtered out here, and the missing-media-component alert.
  virtual int GetSupportMediaFormat(const char* /*ext*/) { return 0; }
  virtual bool IsNeedFilterMediaFormat(const char* /*ext*/) { return false; }
  virtual void ShowWMAAlert(int /*kind*/) {}

  CDvAppContext m_oContext;
  bool m_bHost = false;
  bool m_bHasActiveDoc = false;
  unsigned long m_dwActiveDocID = 0;
  void* m_pWbHWnd = nullptr;
  bool m_bSupportHMF = true;
  bool m_bContentCentered = false;
  double m_dPageOriginX = 0;
  double m_dPageOriginY = 0;
  CDvViewRect m_oClientRect;
};
