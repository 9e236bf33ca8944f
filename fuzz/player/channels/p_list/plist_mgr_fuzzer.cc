// The participant-list manager over framed records (mgr_frames.h): version
// and roster records, and play times that move its rows both ways.
#include <cstddef>
#include <cstdint>

#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/p_list/qvx_user_mgr.h"

namespace {

// A view that takes every change and keeps nothing.
class NullView : public IQvxUserUIMgr {
 public:
  IQvxUserUIMgr* InitializeUI(uintptr_t) override { return this; }
  int CleanupUI() override { return 0; }
  void UpdateUI() override {}
  void LockUpdate(int) override {}
  void LockSort(int) override {}
  int IsUpdateLocked() override { return 0; }
  int IsSortLocked() override { return 0; }
  // The add, modify and remove calls report success although no row is kept, while IsUserExist
  // below answers 0 even for a user just added.
  int AddUser(QVX_USER_INFO*) override { return 1; }
  int ModifyUser(QVX_USER_INFO*) override { return 1; }
  int RemoveUser(QVX_USER_INFO*) override { return 1; }
  bool RemoveAllUsers() override { return true; }
  int IsUserExist(QVX_USER_INFO*) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The shift binds tighter than the comparison, so inputs above 65536 bytes are skipped.
  if (size > 1 << 16) return 0;
  // Declared before the manager, so it is destroyed after it and the pointer given to SetView
  // stays valid.
  NullView view;
  CQvxUserMgrImpl mgr;
  mgr.SetView(&view);
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  mgr.InitCCInterface(mgrfuzz::kChannel, nullptr, nullptr, &sink, &ctl);
  mgrfuzz::ForEachFrame(
      data, size,
      [&](uint32_t kind, const uint8_t* bytes, size_t n) {
        mgr.OnDataIndication(mgrfuzz::kChannel, 0, kind, static_cast<uint32_t>(n), bytes);
      },
      [&](const uint8_t* bytes, size_t n) {
        uint32_t t = 0;
        // Joins up to four bytes, lowest first: 88 13 00 00 in hex gives 5000. Missing bytes count
        // as zero, so an empty step sets time 0, and a smaller value than before moves play
        // backwards.
        for (size_t i = 0; i < n && i < 4; ++i) t |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        mgr.SetCurPlayTime(t);
      });
  return 0;
}
