// The time-driven player of recorded document sharing: owns the PDU tree,
// and on a repeating 20 ms timer plays the records that have come due up
// to the play time the host announced, one step of recorded time per tick
// (20 ms, 40 ms while more than 3 s behind). A tick that finds nothing to
// play stops the timer; a play time that makes a record due starts it
// again, so idle steps cost no wake. PDUs the live code sends
// during playback are looped back on the next tick; node commands whose
// object is not in the view yet wait in a pending list.
//
// Main thread only. A tick that starts while a tick of any player runs
// further up the same call stack is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_player_seam.h"
#include "outside/tndbase/tnd_timer.h"
#include "platform/base/run_loop.h"

class CPDQvxApp;
class CPDPduIntp;
class IQVXDocView;

// The process-wide nesting counter of ticks.
class CQVXAntiReenter {
 public:
  CQVXAntiReenter() { ++m_uEnterTimes; }
  ~CQVXAntiReenter() { --m_uEnterTimes; }
  CQVXAntiReenter(const CQVXAntiReenter&) = delete;
  CQVXAntiReenter& operator=(const CQVXAntiReenter&) = delete;
  bool IsReenter() const { return m_uEnterTimes > 1; }
  // Back to no tick running (a test that ended inside one).
  static void ResetForTesting() { m_uEnterTimes = 0; }
  static uint32_t m_uEnterTimes;
};

class CPDQvxPlayer;

// One looped-back PDU: its own copy of the bytes.
class CPduEntry {
 public:
  CPduEntry(const unsigned char* bytes, unsigned long length, short priority, uint32_t channel);
  bool operator()(CPDQvxPlayer& player);
  uint32_t GetLength() const { return m_nLength; }

 private:
  std::unique_ptr<unsigned char[]> m_pData;
  uint32_t m_nLength = 0;
  short m_nPriority;
  uint32_t m_nChannel;
};

class CPDQvxPlayer : public IPDQvxPlayer, public IPDPduMgrOwner {
 public:
  explicit CPDQvxPlayer(CPDQvxApp& owner);
  ~CPDQvxPlayer() override;
  CPDQvxPlayer(const CPDQvxPlayer&) = delete;
  CPDQvxPlayer& operator=(const CPDQvxPlayer&) = delete;

  bool Initialize(IQVXDocView& view) override;
  virtual bool Unitialize();
  bool HandlePlayCmd(unsigned long command, unsigned long time) override;
  bool Play(unsigned long time) override;
  bool Jump(unsigned long time) override;
  bool Pause(unsigned long time) override;
  bool PauseEx(unsigned long time) override;
  bool Resume(unsigned long time) override;
  bool ResumeEx(unsigned long time) override;
  bool ResumeEx1(unsigned long time) override;
  bool Stop(unsigned long time) override;
  bool Clear() override;
  // The last page turn before the jump is shown again as a straight play
  // showed it, now that the pages can be drawn.
  bool OnJumpReady(unsigned long time) override;
  bool PauseObjects(unsigned long time) override;

  int GetRealStatus() override { return static_cast<int>(m_nState); }
  bool AddPduIntp(std::unique_ptr<CPDPduIntp> intp) override;
  bool PreRequestShareData(unsigned long startTime, unsigned long endTime, std::vector<unsigned long>& ids) override;
  bool GetHMFObjectDataIDs(unsigned long docId, unsigned long pageId, unsigned long objectId,
                           std::vector<unsigned long>& ids) override;
  int OnReceivePdu(const unsigned char* data, unsigned long length, short priority, unsigned long channelId) override;
  bool OnDataIndication(const unsigned char* data, unsigned long length, short priority, uint32_t channel);
  bool Block(unsigned long docId, unsigned long pageId, unsigned long objectId) override;
  bool UnBlock() override;
  uint32_t MeetingTime() override;
  uint32_t GetFirstPduTime() const { return m_oPduMgr.GetFirstPduTime(); }
  uint32_t GetLastPduTime() const { return m_oPduMgr.GetLastPduTime(); }
  bool OnCaptureCmd(unsigned char capture) { return m_oPduMgr.OnCaptureCmd(capture); }
  bool Synchronize(uint32_t t, uint32_t docId, IQVXDocView& view, bool switchFlag, bool pageFlag);
  CPDPduMgr* GetPduMgr() { return &m_oPduMgr; }

  // The tick (the timer calls it every 20 ms).
  void OnTimer();
  int32_t GetLastPlayTime() const { return m_nLastPlayTime; }
  uint32_t GetTargetTime() const { return m_nTargetTime; }
  uint32_t GetStep() const { return m_nStep; }
  bool IsPaused() const { return m_bPaused; }
  size_t GetQueuedCount() const { return m_queue.size(); }
  size_t GetPendingCount() const { return m_vecPending.size(); }
  // Whether the play timer runs (it stops while there is nothing to play).
  bool IsTimerRunning() const { return m_oTimer.IsRunning(); }

 private:
  void WakeTimer();
  // Whether a tick with play time t would play a record or node
  // information.
  bool HasDueBy(uint32_t t) const;
  class CPlayTimer : public TNDTimer {
   public:
    explicit CPlayTimer(CPDQvxPlayer& player) : m_rPlayer(player) {}
    ~CPlayTimer() override {
      if (IsRunning()) Stop();
    }
    bool Run() { return Start(20, kRepeat); }

   protected:
    void Notify() override { m_rPlayer.OnTimer(); }

   private:
    CPDQvxPlayer& m_rPlayer;
  };

  void Reset();
  void ResetCursor();
  // Plays the node information and the records due by `due` not played
  // yet, as far as step ms of recorded time from the first of them; false
  // when a record before the cursor lies beyond `due` (nothing to play).
  bool PlayDueBy(uint32_t due, uint32_t step, bool* played);
  // True when the record was dealt with and is not to be interpreted.
  bool Synchronize(CPDPduIntp* record, IQVXDocView& view);
  bool RestorePageDegree(uint32_t t);
  // A shared document whose new-document record (with the document's
  // bytes) has played, straight or brought back by a jump, and that the
  // view does not hold: it did not load, and the channel cannot play on.
  void CheckDocumentLoaded(const CPDPduIntp* record);
  // The channel fails once an object record of the record's document was
  // dropped as unreadable.
  void CheckObjectsRead(const CPDPduIntp* record);

  // The play time of now, from the last time set and when it was set.
  uint32_t PlayTimeNow() const;

  bool m_bPaused = false;
  uint32_t m_nState = 0;
  uint32_t m_nTargetTime = 0;
  // When the target time was set (the main run loop's clock).
  platform::Duration m_targetSetAt{0};
  // A jump waits for its data to show its last page turn again.
  bool m_bTurnAfterJump = false;
  int32_t m_nLastPlayTime = -1;
  uint32_t m_nStep = 20;
  // Every record before the cursor has a time not after the last played
  // one, so a tick starts there; the largest of their times keeps the
  // walk's stop on a record beyond the target.
  size_t m_nCursor = 0;
  uint32_t m_nCursorMax = 0;
  CPDPduMgr m_oPduMgr;
  CPlayTimer m_oTimer;
  IQVXDocView* m_pView = nullptr;
  CPDQvxApp& m_rOwner;
  // Of each document, how many of its unread objects were told.
  std::map<uint32_t, unsigned long> m_mapUnreadTold;
  std::deque<std::unique_ptr<CPduEntry>> m_queue;
  std::vector<CPDPduIntp*> m_vecPending;
};
