// The display item of channels that add only a body flag to WindowsItem.
// Header-only: bundles with an item variant of their own do not include it.
#pragma once

#include "player/channels/common/qvx_items.h"

class MessageItem : public WindowsItem {
 public:
  MessageItem() = default;
  // Takes over everything but the last WindowsItem value, which stays 1.
  MessageItem(const MessageItem& other) : WindowsItem() {
    m_dwTime = other.m_dwTime;
    m_text = other.m_text;
    m_nHeader = other.m_nHeader;
    m_nValue1 = other.m_nValue1;
    m_nValue2 = other.m_nValue2;
    m_nValue3 = other.m_nValue3;
    m_nValue4 = other.m_nValue4;
    m_nValue5 = other.m_nValue5;
    m_nValue6 = other.m_nValue6;
    m_nValue7 = other.m_nValue7;
    m_nValue8 = other.m_nValue8;
    m_nBody = other.m_nBody;
  }
  MessageItem& operator=(const MessageItem&) = delete;

  int32_t m_nBody = 0;
};
