// Timed display items of the text channels and the UI control interface
// through which the channel manager hands items, play commands and the play
// time to a channel's view container.
#pragma once

#include <cstdint>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/tndbase/tnd_ptr_arr.h"
#include "outside/tndbase/tnd_string.h"
#include "outside/tndbase/tnd_time_format.h"
#include "player/channels/common/tnd_buffer.h"

class BaseItem {
 public:
  BaseItem() = default;
  virtual ~BaseItem() = default;

  // The clock time base + time / 1000 s: local or universal on a 12-hour
  // clock ("1:05:09 PM", midnight as 12) or universal on a 24-hour clock
  // ("13:05:09"); text 2000 for any other format or a failed conversion.
  void GetTimeString(uint32_t baseSeconds, TNDString& out, TNDTimeFormat format) const;

  uint32_t m_dwTime = kQVXNoTime;  // milliseconds of play time
  TNDBuffer m_text;
  int32_t m_nHeader = 0;  // 1 on items made from the event list
};

class WindowsItem : public BaseItem {
 public:
  int32_t m_nValue1 = -1;
  int32_t m_nValue2 = -1;
  int32_t m_nValue3 = 0;
  int32_t m_nValue4 = 0;
  int32_t m_nValue5 = 0;
  int32_t m_nValue6 = 0;
  int32_t m_nValue7 = 0;
  int32_t m_nValue8 = 0;
  int32_t m_nValue9 = 1;
};

// Arrays whose owner frees the elements itself.
class arrMsgItem : public TNDPtrArrOf<BaseItem> {};

class IQVXUICtrl {
 public:
  IQVXUICtrl() = default;
  IQVXUICtrl(const IQVXUICtrl&) = delete;
  IQVXUICtrl& operator=(const IQVXUICtrl&) = delete;
  // ClearAll(): the items are the control's.
  virtual ~IQVXUICtrl();
  // Stores the parent view; returns the control itself.
  virtual IQVXUICtrl* InitializeUI(uintptr_t parent);
  // 1; containers draw here.
  virtual int UpdateWnd(int phase);
  // 0 for null; otherwise the control takes the item and answers 1.
  virtual int AddItem(BaseItem* item);
  // Maps the stored command to the state and redraws; 1.
  virtual int HandleCmd();

  // Play time 0, last sub code 0, state 4, every item deleted; 0.
  int ClearAll();

  uint32_t m_dwPlayTime = 0;
  uint32_t m_dwCommand = 0;
  uint32_t m_dwLastSubCode = 0;
  uint32_t m_dwState = 0;
  arrMsgItem m_arrItems;
  uintptr_t m_hParent = 0;
};
