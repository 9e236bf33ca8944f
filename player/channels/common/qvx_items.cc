/*
 * Turns an item's play time into clock text and holds the base behaviour of a channel's UI
 * control. A play command is first stored in m_dwCommand; HandleCmd, which takes no argument, then
 * maps it to m_dwState and redraws through the virtual UpdateWnd. Items passed to AddItem belong
 * to the control until ClearAll deletes them, at the latest in the destructor.
 */
#include "player/channels/common/qvx_items.h"

#include <cstdio>
#include <ctime>

#include "player/channels/common/qvx_res_module.h"

void BaseItem::GetTimeString(uint32_t baseSeconds, TNDString& out, TNDTimeFormat format) const {
  TNDString unknown, am, pm;
  CQVXResModule::QVXLoadString(2000, unknown, 120);
  CQVXResModule::QVXLoadString(2001, am, 30);
  CQVXResModule::QVXLoadString(2002, pm, 30);
  if (am.IsEmpty()) am = "AM";
  if (pm.IsEmpty()) pm = "PM";

  // The sum is made in 64 bits so a large base cannot wrap, and the division drops part seconds:
  // base 3600 with time 305999 gives 3905, shown in universal time as 1:05:05 AM.
  time_t clock = static_cast<time_t>(uint64_t{baseSeconds} + m_dwTime / 1000);
  struct tm tm {};
  bool ok = false;
  if (format == TNDTimeFormatLocal12) ok = localtime_r(&clock, &tm) != nullptr;
  else if (format == TNDTimeFormatUTC12 || format == TNDTimeFormatUTC24) ok = gmtime_r(&clock, &tm) != nullptr;
  if (!ok) {
    out = unknown;
    return;
  }
  char buf[128];
  if (format == TNDTimeFormatUTC24) {
    snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  } else {
    // 12-hour clock: midnight and noon are 12, never 0 or 13 and above.
    int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour, tm.tm_min, tm.tm_sec,
             tm.tm_hour < 12 ? am.GetCString() : pm.GetCString());
  }
  out = TNDString(std::string_view(buf));
}

IQVXUICtrl::~IQVXUICtrl() { ClearAll(); }

IQVXUICtrl* IQVXUICtrl::InitializeUI(uintptr_t parent) {
  m_hParent = parent;
  return this;
}

int IQVXUICtrl::UpdateWnd(int) { return 1; }

int IQVXUICtrl::AddItem(BaseItem* item) {
  if (!item) return 0;
  m_arrItems.Add(item);
  return 1;
}

int IQVXUICtrl::HandleCmd() {
  switch (m_dwCommand) {
    case QVX_PFW_CC_CMD_PLAY: m_dwState = 1; break;
    case QVX_PFW_CC_CMD_PAUSE: m_dwState = 3; break;
    case QVX_PFW_CC_CMD_RESUME: m_dwState = 2; break;
    case QVX_PFW_CC_CMD_STOP: m_dwState = 4; break;
    case QVX_PFW_CC_CMD_JUMP: m_dwState = 5; break;
    case QVX_PFW_CC_CMD_CLEAR:
      // ClearAll sets state 4, so state 6 has to be stored after it.
      ClearAll();
      m_dwState = 6;
      return 1;
    // An unknown command leaves the state as it was and causes no redraw.
    default: return 1;
  }
  UpdateWnd(1);
  return 1;
}

int IQVXUICtrl::ClearAll() {
  m_dwPlayTime = 0;
  m_dwLastSubCode = 0;
  m_dwState = 4;
  // The array does not free its elements, so they are deleted before it is emptied.
  for (int i = 0; i < m_arrItems.GetSize(); ++i) delete m_arrItems.GetAt(i);
  m_arrItems.RemoveAll();
  return 0;
}
