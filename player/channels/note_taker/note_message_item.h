// The notes channel's display item: a BaseItem with the author, the change
// kind and a flag for the header items this channel makes.
#pragma once

#include <cstdint>

#include "outside/tndbase/tnd_string.h"
#include "player/channels/common/qvx_items.h"

class MessageItem : public BaseItem {
 public:
  // Header items only: text 3405, the sender name (text 3400 when empty),
  // the change word of kind, the time string and text 3405 again.
  void CopyToContent(unsigned long baseTime, unsigned short kind);

  TNDString m_strSenderName;
  int32_t m_nNoteHeader = 0;
  int32_t m_nSenderId = -1;
  int32_t m_nSecondId = -1;
  int32_t m_nTextLen = -1;
  uint16_t m_wChangeKind = 0xFFFF;
};
