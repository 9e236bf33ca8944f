// The chat's display item: a header or a body paragraph with the links
// found in its text (byte offsets into it, in text order), which the item
// owns.
#pragma once

#include "player/channels/common/qvx_items.h"
#include "player/channels/component_common/parse_hyper_text.h"

class MessageItem : public WindowsItem {
 public:
  class LinkArr : public TNDPtrArrOf<CHyperLink> {
   public:
    ~LinkArr() override { RemoveAll(); }

   protected:
    void DataDelete(void* item) override { delete static_cast<CHyperLink*>(item); }
  };

  MessageItem() = default;
  ~MessageItem() override = default;
  MessageItem(const MessageItem&) = delete;
  MessageItem& operator=(const MessageItem&) = delete;

  // Null for an index out of range.
  CHyperLink* GetLinkItem(int index) const { return arrLinks.GetAt(index); }

  LinkArr arrLinks;
};
