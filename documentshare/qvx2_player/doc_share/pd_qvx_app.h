// The document channel's playback adapter: the host's record sink and play
// control, the viewer's play sink, and the conference engine of the live
// document-sharing code while a recording plays.
//
// It routes the host's records (channel 6: index, roster, raw, sync and
// cache records; channel 99: the cache index and cache records), turns
// index records into interpreters for the player, asks the host for the
// shared blocks a time window needs, keeps them in the shared-data store
// and hands each to the sink that waits for it, and tells the host when
// the channel must wait for data and when it is ready again.
//
// Main thread only; nothing is locked. No exception leaves a call the host,
// the viewer or the live code makes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "documentshare/dvsrc/dv_arm_base.h"
#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/qvx_play_sink.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_cache.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_player_seam.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "platform/base/run_loop.h"

class CPDPduIntp;
class CPSESendInitPDU;

// Where one cached block lies, and the sink waiting for it.
struct CPDCacheMapItem {
  CPDCacheMapItem() = default;
  CPDCacheMapItem(uint32_t fileId, uint32_t offset) : m_nFileID(fileId), m_nOffset(offset) {}
  uint32_t m_nFileID = 0;
  uint32_t m_nOffset = 0;
  // 0: to the end of the file.
  uint32_t m_nSize = 0;
  IArmSharedDataSink* m_pSink = nullptr;
};

// One collected cache-index entry and the file id of its index block.
struct CQVXCacheIndexItem {
  uint32_t m_nFileID = 0;
  CQVXCacheIndexRecord m_oRecord;
};

// A view or render notice record of an embedded stream object: 32-bit
// words, except the sixth, which points to the render-mode record. It only
// travels between our own components, so that field is pointer-sized.
struct tagQVXMediaStreamingMsg {
  uint32_t m_dwWord1 = 0;
  uint32_t m_dwSourceID = 0;  // second word
  uint32_t m_dwWord3 = 0;
  uint32_t m_dwMessage = 0;   // fourth: render message, or render data length
  union {
    uint32_t m_dwValue = 0;   // fifth: the update's kind
    uintptr_t m_hView;        // ... or, in a render set, the view handle (pointer wide)
  };
  const void* m_pData = nullptr;
};
// The information of a view-control notice (command 20): the view handle
// (or the render data length) and the source id. Views are pointers here,
// so the first field is pointer wide (16 bytes in all, zero padded).
struct tagQVXViewControlInfo {
  uintptr_t value = 0;
  uint32_t sourceId = 0;
};
// What the sixth word of a render-mode update points to.
struct tagQVXRenderModeRecord {
  uint32_t m_dwWord1 = 0;
  uint32_t m_dwMode = 0;
};

class CPDQvxApp : public IQVXPlayCCCtl, public IQVXCCPSESink, public IQVXPlaySink, public CArmNodeControllerBase {
 public:
  enum : uint32_t { kStateIdle = 0, kStatePlaying = 1, kStatePaused = 2, kStateStopped = 4, kStateJumping = 5 };
  enum : uint32_t { kDocChannel = 6, kCacheChannel = 99 };
  // The host's end-of-skip marker (sub id).
  static constexpr uint32_t kEndOfSkip = 2002;
  static constexpr uint32_t kNoRequestId = 0xFFFFFFFFu;
  // Entries per data request.
  static constexpr size_t kMaxRequestEntries = 255;

  using PlayerFactory = std::function<std::unique_ptr<IPDQvxPlayer>(CPDQvxApp& owner)>;

  // Without a factory the player is the time-driven player; without a file
  // the store makes a private temporary file of its own.
  explicit CPDQvxApp(const PlayerFactory& player = nullptr, IPDCacheFile* cacheFile = nullptr);
  ~CPDQvxApp() override;
  CPDQvxApp(const CPDQvxApp&) = delete;
  CPDQvxApp& operator=(const CPDQvxApp&) = delete;

  // Play control.
  int HandlePlayCmd(uint32_t command, uint32_t playTime) override;
  int HandleCtlInfo(uint32_t controlId, uintptr_t controlParam, uint32_t infoSize,
                    const unsigned char* info) override;

  // Wiring: false when outSink is null (nothing written) or outCtl is null
  // (only *outSink written).
  bool Initialize(uint32_t channel, IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink, IQVXCCPSESink** outSink,
                  IQVXPlayCCCtl** outCtl);
  bool Clear();

  // Record sink.
  int NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t startTime, uint32_t endTime,
                        int download) override;
  int OnDataIndication(uint32_t channel, uint32_t subId, uint32_t kind, uint32_t length,
                       const unsigned char* data) override;
  int SetCurPlayTime(uint32_t playTime) override;

  // Play sink.
  bool AttachDocView(IQVXDocView& view) override;
  bool CBNotify(PDCallbackType type, PDCallbackCommand command, void* value, void* record) override;

  // Calls of the player.
  bool OnNotifyInfo(bool infoOnly);
  bool Block(unsigned long docId, unsigned long pageId, unsigned long objectId);
  bool UnBlock();
  // The play time the host told last, moved on by the run loop's clock
  // while the play runs: records come only at their times, the clock
  // between them.
  uint32_t MeetingTime() const;
  IPDQvxPlayer& GetPlayer() { return *m_pPlayer; }

  // Requests: true when at least one request went out.
  bool RequestShareDataToServer(uint32_t requestId, uint32_t channel, uint32_t startTime, uint32_t endTime,
                                const std::vector<unsigned long>& ids, int download);
  uint32_t AllocRequestId(uint32_t requestId);

  // Parser callbacks (owner of the interpreter from the call on).
  unsigned long ParserIndexCallBack(CPDPduIntp* intp, long param);
  // The debug trace line of one index item.
  static void TraceIndexItem(CPDPduIntp& item);
  unsigned long ParserCacheIndexCallBack(CQVXCacheIndexRecord& record, long fileId);
  bool OnCacheIndexDataEnd();

  bool OnSkipWait();
  bool OnSkipReady();
  bool OnSyncWait();
  bool OnSyncReady();

  // Conference engine: what playback serves. Every other operation keeps
  // the base's default: it answers 0 and writes nothing.
  // Loops the PDU back into the player's queue.
  int ApeSendData(unsigned long apeHandle, unsigned long channelId, short priority, unsigned char* data,
                  unsigned long length, int, unsigned long) override;
  // Serves the block from the store or fetches it; -1 for a null sink.
  int ApeRequestSharedData(unsigned long apeHandle, unsigned long entityId, IArmSharedDataSink* sink) override;
  // Serves the block to its waiting sink first; -1 when it was requested
  // for a window and nobody waits for it.
  int ApeRequestSharedDataFirst(unsigned long apeHandle, unsigned long entityId) override;
  // No cipher in playback: both fail and hand back nothing.
  int Encrypt(unsigned long, unsigned long, unsigned char*, unsigned long* outLength, unsigned char** outBytes,
              int) override;
  int Decrypt(unsigned long, unsigned long, unsigned char*, unsigned long* outLength, unsigned char** outBytes,
              int) override;
  // No certificate is ever verified in playback.
  int VerifyUserCertificate(unsigned long, unsigned char*, unsigned long) override { return -1; }

  // State, for the host's policy and for tests.
  uint32_t GetState() const { return m_nState; }
  uint32_t GetLastPlayCmd() const { return m_nLastPlayCmd; }
  uint32_t GetPlayTime() const { return m_nPlayTime; }
  uint32_t GetNextRequestTime() const { return m_nNextRequestTime; }
  uint32_t GetIndexCount() const { return m_nIndexCount; }
  uint32_t GetUserStartTime() const { return m_nUserStartTime; }
  uint32_t GetUserEndTime() const { return m_nUserEndTime; }
  bool IsSkipWait() const { return m_bSkipWait; }
  bool IsBlocked() const { return m_bBlocked; }
  bool IsHeld() const { return m_bHeld; }
  const std::multimap<uint32_t, CPDCacheMapItem>& GetCacheMap() const { return m_mapCache; }
  const std::set<uint32_t>& GetSkipSet() const { return m_setSkip; }
  const std::set<uint32_t>& GetPendingSet() const { return m_setPending; }
  const std::set<uint32_t>& GetDownloadSet() const { return m_setDownload; }
  CPDShareDataMgr& GetShareDataMgr() { return m_oShareData; }

  // The channel cannot play on (a QVX_PD_FAIL_* code; the first one is
  // kept): the document view says why, and every later record, data need
  // and play command is answered with the code, which fails the channel at
  // the host. The other channels play on.
  void ChannelFailed(uint32_t code);
  uint32_t GetFailure() const { return m_nFailure; }
  // What the document lost without the channel failing (a QVX_PD_FAIL_*
  // code's words): told to the host as a record left out, and it plays on.
  void RecordLost(uint32_t code);

 private:
  // The clock stands or runs on from the meeting's time now.
  void RebaseMeetingTime();
  int OnIndexDataReady(uint32_t subId, uint32_t length, const unsigned char* data);
  int OnCacheIndexDataReady(uint32_t subId, uint32_t length, const unsigned char* data);
  int OnCacheIndexBlock(const CPSESendInitPDU& block);
  int OnUserDataReady(uint32_t subId, uint32_t length, const unsigned char* data);
  int OnRawDataReady(uint32_t subId, uint32_t length, const unsigned char* data);
  int OnSyncIndication(uint32_t subId, uint32_t length, const unsigned char* data);
  int OnCacheDataReady(uint32_t subId, uint32_t length, const unsigned char* data);
  bool Resume(uint32_t playTime);
  // Hands the block to its waiting sink, once: the sinks are cleared before
  // the call, so a sink that asks again from inside its delivery is served
  // as a new request.
  void Deliver(uint32_t id, CPDDataBlock& block, IArmSharedDataSink* sink);
  void ClearSinks(uint32_t id);
  void SendEmptyAnswer(uint32_t requestId, uint32_t startTime, uint32_t endTime);
  void NotifyHost(uint32_t commandId, uint32_t param, uint32_t infoSize, const void* info);

  uint32_t m_nIndexCount = 0;
  uint32_t m_nState = kStateIdle;
  uint32_t m_nLastPlayCmd = 0;
  uint32_t m_nUserStartTime = 0;
  uint32_t m_nUserEndTime = 0;
  uint32_t m_nPlayTime = 0;
  // The host's play time, when (on the run loop's clock) it was told, and
  // whether the host's clock was running then.
  uint32_t m_nToldTime = 0;
  platform::Duration m_toldAt{};
  bool m_bToldRuns = false;
  uint32_t m_nNextRequestTime = 0;
  IQVXPlayCCSink* m_pHostSink = nullptr;
  IQVXCCPSECtl* m_pHostCtl = nullptr;
  CPDShareDataMgr m_oShareData;
  std::multimap<uint32_t, CPDCacheMapItem> m_mapCache;
  std::vector<CQVXCacheIndexItem> m_vecCacheIndex;
  std::set<uint32_t> m_setSkip;
  std::set<uint32_t> m_setPending;
  std::set<uint32_t> m_setDownload;
  std::unique_ptr<IPDQvxPlayer> m_pPlayer;
  bool m_bSkipWait = false;
  bool m_bBlocked = false;
  // The host played on after the document began to wait for an object (a
  // jump's handover does not wait for it): the meeting's time runs.
  bool m_bRunsThroughBlock = false;
  bool m_bHeld = false;
  uint32_t m_nFailure = 0;
};
