// IQVXCCMgr: the channel manager every text channel bundle carries. It is
// the plug-in side of the channel contract: it copies each record of its
// channel, sorts raw and cached data and the events of the event list into
// one time-ordered list, keeps the roster, and on a 200 ms timer of the
// main run loop hands the list to the channel's ParseMessage. Play commands
// and the play time go to the channel's UI control. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/tndbase/tnd_ptr_arr.h"
#include "outside/tndbase/tnd_string.h"
#include "outside/tndbase/tnd_timer.h"
#include "player/channels/common/qvx_items.h"
#include "player/channels/common/qvx_user.h"

class IQVXCCMgr : public IQVXCCPSESink, public IQVXPlayCCCtl {
 public:
  // A copied record, or a queued payload.
  class CTempPdu {
   public:
    CTempPdu(uint32_t first, uint32_t kind, uint32_t subCode, std::span<const uint8_t> bytes);
    virtual const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    virtual ~CTempPdu() = default;
    uint32_t GetDataLen() const { return static_cast<uint32_t>(m_data.size()); }
    std::span<const uint8_t> Bytes() const { return m_data; }
    // Both do nothing for null bytes or length 0.
    void SetData(const uint8_t* bytes, uint32_t length);
    void AddData(const uint8_t* bytes, uint32_t length);

    uint32_t m_dwFirst;  // channel id on arrival, the record's lead word once queued
    uint32_t m_dwKind;
    uint32_t m_dwSubCode;
    uint32_t m_dwTimeStamp = 0;
    uint16_t m_wFlags = 0;

   private:
    std::vector<uint8_t> m_data;
  };

  // One entry of the time-ordered list.
  class MergedData {
   public:
    enum : uint32_t { kRaw = 1, kEvent = 2, kCache = 3 };
    virtual ~MergedData() = default;
    // Frees the object, zeroes every field, mark 1.
    void Clear();
    CTempPdu* GetPdu() const { return m_pPdu.get(); }
    BaseItem* GetItem() const { return m_pItem.get(); }
    // Hands the event item over (to the UI control, say).
    BaseItem* ReleaseItem() { return m_pItem.release(); }

    uint32_t m_dwKind = 0;
    uint32_t m_dwTimeStamp = 0;
    std::unique_ptr<CTempPdu> m_pPdu;    // kinds 1 and 3
    std::unique_ptr<BaseItem> m_pItem;   // kind 2
    uint32_t m_dwParam1 = 0;
    uint32_t m_dwParam2 = 0;
    uint32_t m_dwParam3 = 0;
    uint8_t m_bParam = 0;
    uint16_t m_wMark = 1;
  };

  // Entries kept in time order: by time stamp, an event before raw and
  // cache entries of the same time, otherwise in arrival order. Add()
  // appends; the order is settled lazily, before anyone reads the list
  // (GetAt, GetMergedData, a parse pass), so out-of-order arrivals cost one
  // sort and merge per pass, not a scan per record.
  class arrMergedData : public TNDPtrArrOf<MergedData> {
   public:
    void Add(MergedData* entry);
    MergedData* GetAt(int index);
    void EnsureOrdered();
   private:
    size_t m_nOrdered = 0;
  };
  class arrUserPdu : public TNDPtrArrOf<CPSESendUserPDU> {};
  class arrUserInfor : public TNDPtrArrOf<CQvxUser> {};

  class CQvxCcTimer : public TNDTimer {
   public:
    explicit CQvxCcTimer(IQVXCCMgr* mgr) : m_pMgr(mgr) {}
   protected:
    void Notify() override { m_pMgr->OnTimer(); }
   private:
    IQVXCCMgr* m_pMgr;
  };

  // Record intake, the event list, the roster and the parse pass.
  class CPduHandler {
   public:
    explicit CPduHandler(IQVXCCMgr* mgr) : m_pMgr(mgr) {}
    virtual ~CPduHandler() = default;
    void HandleDataIndication(uint32_t channel, uint32_t kind, uint32_t subCode, uint32_t length,
                              const unsigned char* bytes);
    void HandleData();
    uint32_t GetNextRawDataTime();
    const TNDString& GetRecordVersion() const { return m_strRecordVersion; }

    // Roster.
    int ProcessRosterInfo(const CQVXRosterEntry* entry);
    void ProcessNodeRecord(const CQVXNodeRecord* record, int type);
    int GetUserIndexFromNodeID(uint32_t nodeId) const;
    static uint32_t GetRosterTypeFromNodeRecord(const GCC_Node_Record* record);
    // Names are UTF-8 once a recording file version other than "\x01" arrived.
    bool NamesAreUtf8() const;

   private:
    void AddRawPdu(std::unique_ptr<CTempPdu> copy);
    void AddCachePdu(std::unique_ptr<CTempPdu> copy);
    void AddEvent(std::unique_ptr<BaseItem> item);
    void AddEventListPiece(const CTempPdu& copy);
    void ParseEvent();
    void ParseUserData();
    void MergeData();
    bool InWindow(uint32_t time) const;

    IQVXCCMgr* m_pMgr;
    TNDString m_strRecordVersion;
  };

  // ctrl is borrowed and may be null.
  explicit IQVXCCMgr(IQVXUICtrl* ctrl);
  IQVXCCMgr(const IQVXCCMgr&) = delete;
  IQVXCCMgr& operator=(const IQVXCCMgr&) = delete;
  ~IQVXCCMgr() override;

  int NotifyRequestData(uint32_t requestId, uint32_t sessionId, uint32_t startTime, uint32_t endTime,
                        int download) override;
  int OnDataIndication(uint32_t channelId, uint32_t subCode, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override;
  int SetCurPlayTime(uint32_t playTime) override;
  int HandlePlayCmd(uint32_t command, uint32_t value) override;
  int HandleCtlInfo(uint32_t infoType, uintptr_t value, uint32_t length, const unsigned char* bytes) override;
  // The channel's parser: works through the merged entries, frees each and
  // leaves the list empty (ClearMergedData does the last two).
  virtual int ParseMessage() = 0;
  // Stops the timer and empties every queue and the roster.
  virtual int ClearAll();
  // 0 without a host sink; else sends the session-range notice and answers 1.
  virtual int NotifyPFWSessionInfo();
  // Tells the host (and the trace) that the channel plays on without a
  // record of this kind it could not read; what says which and why.
  void NotifyRecordLost(uint32_t kind, const std::string& what);

  // Wiring from QVXInitCCInterface.
  void SetInterfaces(uint32_t channelId, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink);
  // Widens the range of time stamps seen (0xFFFFFFFF is never a time).
  void CheckTimeStamp(uint32_t t);
  MergedData* GetMergedData(int index);
  int GetMergedCount() const { return m_arrMergedData.GetSize(); }
  void ClearMergedData();
  void OnTimer();

  IQVXUICtrl* GetUICtrl() const { return m_pUICtrl; }
  uint32_t GetChannelId() const { return m_dwChannelId; }
  uint32_t GetBaseTime() const { return m_dwBaseTime; }
  uint32_t GetFirstTimeStamp() const { return m_dwFirstTimeStamp; }
  uint32_t GetLastTimeStamp() const { return m_dwLastTimeStamp; }
  bool IsDataEnded() const { return m_dwDataEnded != 0; }
  bool IsTimerRunning() const { return m_timer.IsRunning(); }
  CPduHandler* GetPduHandler() const { return m_pHandler.get(); }
  int GetUserCount() const { return m_arrUserInfor.GetSize(); }
  CQvxUser* GetUser(int index) const { return m_arrUserInfor.GetAt(index); }
  CQvxUser* FindUserByNodeId(uint32_t nodeId) const;
  CQvxUser* FindUserByUserId(uint32_t userId) const;
  int GetWaitingRosterCount() const { return m_arrUserPdu.GetSize(); }

 protected:
  uint32_t m_dwDataEnded = 0;
  IQVXUICtrl* m_pUICtrl;
  uint32_t m_dwChannelId = 0;
  std::unique_ptr<CPSESendInitPDU> m_pPendingEvents;
  arrMergedData m_arrMergedData;
  arrUserPdu m_arrUserPdu;
  arrUserInfor m_arrUserInfor;
  IQVXCCPSECtl* m_pHostCtl = nullptr;
  IQVXPlayCCSink* m_pHostSink = nullptr;
  std::unique_ptr<CPduHandler> m_pHandler;
  CQvxCcTimer m_timer;
  uint32_t m_dwBaseTime = 0;
  uint8_t m_bEventListComplete = 1;
  uint32_t m_dwFirstTimeStamp = kQVXNoTime;
  uint32_t m_dwLastTimeStamp = kQVXNoTime;

  friend class CPduHandler;
};
