// Roster records for the participant list, and a view that logs its calls.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/p_list/qvx_user_mgr.h"

// The time is a roster time, not a play time: with a range start of 1000, an event at play time
// 10000 is given as 11000. The entry comes in by value, so the caller's own stays as it was.
inline CQVXRosterEntry At(uint32_t rosterTime, CQVXRosterEntry e) {
  e.info.rosterTime = rosterTime;
  return e;
}
inline CQVXNodeRecord WithSecondFlags(CQVXNodeRecord n, uint32_t secondFlags) {
  n.record.secondFlags = secondFlags;
  return n;
}
// Goes through the encoded bytes, so tests exercise the manager's reading of records as well as
// its model.
inline std::vector<uint8_t> UserRecord(uint32_t base, uint32_t start, uint32_t end, uint32_t windowStart,
                                       uint32_t windowEnd, std::vector<CQVXRosterEntry> entries) {
  CPSESendUserPDU pdu(2);
  pdu.SetTimes(base, start, end, windowStart, windowEnd);
  for (auto& e : entries) pdu.AddEntry(std::move(e));
  return QVXPduToBytes(pdu);
}

// Rows are known by name alone, so tests that look at rows need distinct names. UpdateUI and
// ModifyUser leave no trace in the log.
class LoggingView : public IQvxUserUIMgr {
 public:
  IQvxUserUIMgr* InitializeUI(uintptr_t) override { return this; }
  int CleanupUI() override { return 1; }
  void UpdateUI() override {}
  void LockUpdate(int l) override { log.push_back(l ? "lockU" : "unlockU"); }
  void LockSort(int l) override { log.push_back(l ? "lockS" : "unlockS"); }
  int IsUpdateLocked() override { return 1; }
  int IsSortLocked() override { return 1; }
  int AddUser(QVX_USER_INFO* e) override {
    log.push_back("+" + std::string(e->szName));
    // Copied at the moment of adding, because the manager may change the entry's leaving time
    // later.
    leave_clocks.push_back(e->dwLeaveClock);
    rows.insert(e->szName);
    return 1;
  }
  int ModifyUser(QVX_USER_INFO*) override { return 1; }
  int RemoveUser(QVX_USER_INFO* e) override {
    log.push_back("-" + std::string(e->szName));
    return rows.erase(e->szName) ? 1 : 0;
  }
  bool RemoveAllUsers() override {
    log.push_back("clear");
    rows.clear();
    return true;
  }
  int IsUserExist(QVX_USER_INFO* e) override { return rows.count(e->szName) ? 1 : 0; }

  std::vector<std::string> log;
  std::multiset<std::string> rows;
  std::vector<uint32_t> leave_clocks;  // of each row added, in order
};
