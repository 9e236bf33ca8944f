// CQVXCCMgr: the chat channel's manager. On every pass of the framework's
// timer it turns the queued chat records into display items: a header that
// names the sender, the receiver or group and the time, and a body with the
// message and its links. It keeps the chat's group names, and marks
// participants whose roster XML record says they are internal. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "outside/tndbase/tnd_ptr_arr.h"
#include "outside/tndbase/tnd_string.h"
#include "player/channels/chat/chat_message_item.h"
#include "player/channels/chat/tnd_chat_xml.h"
#include "player/channels/common/qvx_cc_mgr.h"

class CQVXCCMgr : public IQVXCCMgr {
 public:
  // Every group-information record parsed so far, in arrival order; owned.
  class ArrGroupInfo : public TNDPtrArrOf<CChatGroupInfoPDU> {
   public:
    ~ArrGroupInfo() override { RemoveAll(); }

   protected:
    void DataDelete(void* item) override { delete static_cast<CChatGroupInfoPDU*>(item); }
  };

  explicit CQVXCCMgr(IQVXUICtrl* ctrl);
  CQVXCCMgr();
  ~CQVXCCMgr() override;

  int ParseMessage() override;

  // 0 without an entry or payload, 1 binary, 2 XML.
  int GetChatPduType(MergedData* entry);
  int ParseEvent(int index);
  bool ParseName(TNDString& first, TNDString& second, int index);
  bool ParseChatPDU(TNDString first, TNDString second, int index);
  void ParseChatRawPdu(CTempPdu* pdu);
  void ParseChatCachePdu(MergedData* entry);
  int HandleChatPrivateMessagePdu(CPrivateMessagePDU* message, unsigned long time, unsigned short);
  int HandleChatGroupMessagePdu(CGroupMessagePDU* message, unsigned long groupId, unsigned long time,
                                unsigned short);
  int AnalizeUrlForItem(MessageItem* item);

  const ArrGroupInfo& GetGroupCache() const { return m_arrGroupInfo; }

  // Two node ids name the same participant when they differ at most in
  // their low 12 bits.
  static bool NodeIdsMatch(uint32_t a, uint32_t b) { return (a & ~0xFFFu) == (b & ~0xFFFu); }

 private:
  // The user's name, with the internal suffix when its roster XML record
  // says so.
  TNDString DisplayName(const CQvxUser& user) const;
  void AddDisplayPair(const TNDString& first, const TNDString& second, const std::string& message,
                      uint32_t time);

  ArrGroupInfo m_arrGroupInfo;
  TNDString m_strInternalSuffix;
};

// Fills the first two "%s" of format with a and b ("%%" is a percent
// sign); any other conversion is kept as it stands, so a text from the
// string table can never read arguments that are not there.
TNDString QVXFillNamePair(const TNDString& format, const TNDString& a, const TNDString& b);
