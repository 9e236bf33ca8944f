// The participant list's manager: who attended the recorded meeting at the
// playback position. It reads the roster records as they arrive (no queue,
// no timer), keeps one attendance entry per joining, decides which entries
// may be shown, and on every move of the play time adds the rows of those
// who joined and removes the rows of those who left between the old and
// the new position, in either direction. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/tndbase/tnd_ptr_arr.h"
#include "outside/tndbase/tnd_string.h"

// One attendance entry.
struct QVX_USER_INFO {
  uint32_t dwNodeId = 0;
  char szName[256] = {};
  uint32_t dwJoinOffset = 0;   // play time of the joining
  uint32_t dwLeaveOffset = 0;  // play time of the leaving; range end + 1 - range start while present
  uint32_t dwJoinClock = 0;    // wall-clock seconds
  uint32_t dwLeaveClock = 0;   // wall-clock seconds; window end + 1 s while present
  uint32_t dwUserId = 0;
  uint32_t dwFlags = 0;  // the node record's second flags word
  uint32_t bVisible = 0;
  uint32_t bWebChatSwitched = 0;
  uint32_t dwLoginType = 0;  // 1: internal attendee
  uint32_t dwLeaveKnownAt = 0;  // the play time its leaving was delivered at
};

// The manager's entries in creation order; owns them.
class QVX_USER_LIST : public TNDPtrArrOf<QVX_USER_INFO> {
 public:
  ~QVX_USER_LIST() override { RemoveAll(); }

 protected:
  void DataDelete(void* item) override { delete static_cast<QVX_USER_INFO*>(item); }
};

// The view the manager drives.
class IQvxUserUIMgr {
 public:
  virtual ~IQvxUserUIMgr() = default;
  virtual IQvxUserUIMgr* InitializeUI(uintptr_t parent) = 0;
  virtual int CleanupUI() = 0;
  virtual void UpdateUI() = 0;
  virtual void LockUpdate(int lock) = 0;
  virtual void LockSort(int lock) = 0;
  virtual int IsUpdateLocked() = 0;
  virtual int IsSortLocked() = 0;
  virtual int AddUser(QVX_USER_INFO* entry) = 0;
  virtual int ModifyUser(QVX_USER_INFO* entry) = 0;
  virtual int RemoveUser(QVX_USER_INFO* entry) = 0;
  virtual bool RemoveAllUsers() = 0;
  virtual int IsUserExist(QVX_USER_INFO* entry) = 0;
};

// Compares dotted version texts number by number ("1.10" is later than
// "1.2"; a missing part counts as 0, digits after a part's leading number
// are ignored): <0, 0 or >0.
int QVXCompareVersions(const std::string& a, const std::string& b);

class CQvxUserMgrImpl : public IQVXCCPSESink, public IQVXPlayCCCtl {
 public:
  static constexpr uint32_t kWebChatFlag = 0x2000;
  static constexpr uint32_t kHiddenFlags = 0x1A00;

  CQvxUserMgrImpl();
  ~CQvxUserMgrImpl() override;
  CQvxUserMgrImpl(const CQvxUserMgrImpl&) = delete;
  CQvxUserMgrImpl& operator=(const CQvxUserMgrImpl&) = delete;

  int NotifyRequestData(uint32_t, uint32_t, uint32_t, uint32_t, int) override { return 0; }
  // -1 for another channel or no bytes; -2, -3, -4 for a roster, version or
  // time record that cannot be read; else 0.
  int OnDataIndication(uint32_t channelId, uint32_t subCode, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override;
  int SetCurPlayTime(uint32_t playTime) override;
  virtual bool Initialize(uintptr_t parent);
  // Forgets the view and frees the entries.
  virtual void Cleanup();
  virtual IQvxUserUIMgr* InitializeUI(uintptr_t parent);
  virtual int CleanupUI();
  virtual int InitCCInterface(uint32_t channelId, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                              IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl);
  int HandlePlayCmd(uint32_t command, uint32_t value) override;
  int HandleCtlInfo(uint32_t, uintptr_t, uint32_t, const unsigned char*) override { return 1; }

  // Back to the state before any record; records are refused until the
  // interfaces are exchanged again.
  void ClearAll();

  // The model, for views and tests.
  void OnRosterChanged(const CQVXRosterEntry& entry);
  void OnTimeChange(uint32_t t);
  bool IsNodeVisible(const CQVXNodeRecord* record, uint32_t* loginType) const;
  bool IsNodeUnlocked(const CQVXNodeRecord* record) const;
  static bool IsWebChatUser(uint32_t secondFlags) { return (secondFlags & kWebChatFlag) != 0; }
  // First entry with the id, or null.
  QVX_USER_INFO* GetUserInfo(uint32_t nodeId) const;
  QVX_USER_INFO* GetUserInfoByUserId(uint32_t userId) const;
  const QVX_USER_LIST& GetEntries() const { return m_arrUsers; }
  const std::string& GetFileVersion() const { return m_strFileVersion; }
  uint32_t GetCurrentTime() const { return m_dwCurrentTime; }
  uint32_t GetLastTime() const { return m_dwLastTime; }
  uint32_t GetChannelId() const { return m_dwChannelId; }
  IQvxUserUIMgr* GetView() const { return m_pView; }
  // Borrowed; the owner deletes it.
  void SetView(IQvxUserUIMgr* view) { m_pView = view; }

 protected:
  // Adds e to the view as it stands at play time t.
  void AddShown(QVX_USER_INFO* e, uint32_t t);
  void PlayForward(uint32_t a, uint32_t b);
  void PlayBack(uint32_t a, uint32_t b);
  // Newer recordings carry a roster XML record as user data.
  bool HasXmlUserData() const;

  uint32_t m_dwChannelId = 0;
  bool m_bWired = false;
  uint32_t m_dwBaseTime = 0;
  uint32_t m_dwRangeStart = 0;
  uint32_t m_dwRangeEnd = 0;
  uint32_t m_dwWindowStart = 0;
  uint32_t m_dwWindowEnd = 0;
  uint32_t m_dwCurrentTime = 0;
  uint32_t m_dwLastTime = kQVXNoTime;
  IQVXCCPSECtl* m_pHostCtl = nullptr;
  IQVXPlayCCSink* m_pHostSink = nullptr;
  IQvxUserUIMgr* m_pView = nullptr;
  QVX_USER_LIST m_arrUsers;
  std::string m_strFileVersion;
};

// The class the plug-in makes: it owns its view.
class CQVXUserListMgr : public CQvxUserMgrImpl {
 public:
  CQVXUserListMgr();
  ~CQVXUserListMgr() override;
  // Makes the list view in parent (none for 0).
  bool Initialize(uintptr_t parent) override;
  // The view cleans up and goes, then the entries.
  void Cleanup() override;
  virtual int NotifyRequestData(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
  using CQvxUserMgrImpl::NotifyRequestData;

 private:
  std::unique_ptr<IQvxUserUIMgr> m_pOwnedView;
};
