/*
 * Turns merged chat entries into the items shown in the chat pane. ParseMessage sends each entry
 * by kind and payload type to an event, binary-record or XML handler, then clears it. Chat
 * messages from all handlers end in AddDisplayPair, which adds a header item with names and time
 * and a body item with the text; an event becomes one item. Group names arrive in records of their
 * own and are kept in m_arrGroupInfo, so a group's record has to be parsed before the messages
 * that refer to it.
 */
#include "player/channels/chat/chat_cc_mgr.h"

#include <memory>

#include "player/channels/common/qvx_res_module.h"
#include "player/channels/common/tnd_conf_xml.h"

namespace {

constexpr long kTextLimit = 100;

// These ids must match the string resources. The header format goes through QVXFillNamePair; the
// before and after texts are joined on as they are.
enum : uint32_t {
  kTextHeaderFormat = 3800,
  kTextEmptyName = 3801,
  kTextBeforeTime = 3802,
  kTextAfterTime = 3803,
  kTextBeforeEvent = 3804,
  kTextAfterEvent = 3805,
  kTextInternal = 3806,
};

TNDString Text(uint32_t id) {
  TNDString s;
  CQVXResModule::QVXLoadString(id, s, kTextLimit);
  return s;
}

std::span<const uint8_t> Payload(const IQVXCCMgr::CTempPdu* pdu) {
  // A missing PDU reads as an empty payload, so callers need only one check.
  return pdu ? pdu->Bytes() : std::span<const uint8_t>();
}

// The payload as one zero-terminated text.
std::string PayloadText(const IQVXCCMgr::CTempPdu* pdu) {
  auto bytes = Payload(pdu);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// Works in one pass, so a percent sign inside a name is never taken for a placeholder. "%s to %s,
// 100%%" with A and B gives "A to B, 100%". A third %s, a lone % at the end and other sequences
// are copied unchanged.
TNDString QVXFillNamePair(const TNDString& format, const TNDString& a, const TNDString& b) {
  std::string out;
  std::string_view f = format.View();
  int filled = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      if (f[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (f[i + 1] == 's' && filled < 2) {
        out += (filled++ == 0 ? a : b).View();
        ++i;
        continue;
      }
    }
    out += f[i];
  }
  return TNDString(out.data(), out.size());
}

CQVXCCMgr::CQVXCCMgr(IQVXUICtrl* ctrl) : IQVXCCMgr(ctrl) {
  // Without a control nothing is displayed, so the suffix is not loaded and stays empty.
  if (ctrl) m_strInternalSuffix = Text(kTextInternal);
}

CQVXCCMgr::CQVXCCMgr() : IQVXCCMgr(nullptr) {}

CQVXCCMgr::~CQVXCCMgr() = default;

// Returns 0 for no payload, 1 for a binary record and 2 for XML; ParseMessage chooses its handler
// by these numbers.
int CQVXCCMgr::GetChatPduType(MergedData* entry) {
  if (!entry) return 0;
  auto bytes = Payload(entry->GetPdu());
  if (bytes.empty()) return 0;
  return chat_record::IsXmlPayload(bytes) ? 2 : 1;
}

int CQVXCCMgr::ParseMessage() {
  TNDString first, second;
  for (int i = 0; i < GetMergedCount(); ++i) {
    MergedData* entry = GetMergedData(i);
    if (!entry) continue;
    if (entry->m_dwKind == MergedData::kEvent) {
      ParseEvent(i);
    } else {
      int type = GetChatPduType(entry);
      // XML from a raw entry is read as a private message, and from a cache entry as group data.
      // Binary records are handled only from raw entries.
      if (type == 2 && entry->m_dwKind == MergedData::kRaw) {
        ParseChatRawPdu(entry->GetPdu());
      } else if (type == 2 && entry->m_dwKind == MergedData::kCache) {
        ParseChatCachePdu(entry);
      } else if (type == 1 && entry->m_dwKind == MergedData::kRaw) {
        ParseName(first, second, i);
        ParseChatPDU(first, second, i);
      }
    }
    // Entries are cleared whether or not a handler accepted them, so none is parsed twice.
    entry->Clear();
  }
  ClearMergedData();
  return 0;
}

int CQVXCCMgr::ParseEvent(int index) {
  MergedData* entry = GetMergedData(index);
  BaseItem* event = entry ? entry->GetItem() : nullptr;
  if (!event || !GetUICtrl()) return 1;
  auto item = std::make_unique<MessageItem>();
  TNDString text = Text(kTextBeforeEvent);
  text += event->m_text.GetString();
  text += Text(kTextAfterEvent);
  item->m_text.CopyString(text);
  item->m_dwTime = event->m_dwTime;
  item->m_nHeader = event->m_nHeader;
  // release() gives the item up to the control; this function must not touch it afterwards.
  GetUICtrl()->AddItem(item.release());
  return 1;
}

// Replaces an empty name with a resource text. On failure both arguments keep the values they had.
bool CQVXCCMgr::ParseName(TNDString& first, TNDString& second, int index) {
  MergedData* entry = GetMergedData(index);
  chat_record::NameRecord names;
  if (!entry || !chat_record::ReadNameRecord(Payload(entry->GetPdu()), names)) return false;
  auto name = [](const std::string& bytes) {
    return bytes.empty() ? Text(kTextEmptyName) : TNDString(bytes.data(), bytes.size());
  };
  first = name(names.senderName);
  second = name(names.receiverName);
  return true;
}

// Reads the message text from the same payload that ParseName takes the names from.
bool CQVXCCMgr::ParseChatPDU(TNDString first, TNDString second, int index) {
  MergedData* entry = GetMergedData(index);
  std::string text;
  if (!entry || !chat_record::ReadMessageRecord(Payload(entry->GetPdu()), text)) return false;
  AddDisplayPair(first, second, text, entry->m_dwTimeStamp);
  return true;
}

void CQVXCCMgr::ParseChatRawPdu(CTempPdu* pdu) {
  if (!GetUICtrl() || !pdu) return;
  std::string xml = PayloadText(pdu);
  CTndChatXML probe;
  // Type 2 is the private message; other XML from a raw entry is ignored.
  if (probe.GetPDUType(xml.c_str()) != 2) return;
  CPrivateMessagePDU message;
  if (message.ParseXMLPDU(xml.c_str())) HandleChatPrivateMessagePdu(&message, pdu->m_dwTimeStamp, 0);
}

void CQVXCCMgr::ParseChatCachePdu(MergedData* entry) {
  if (!GetUICtrl() || !entry || !entry->GetPdu()) return;
  std::string xml = PayloadText(entry->GetPdu());
  CTndChatXML probe;
  switch (probe.GetPDUType(xml.c_str())) {
    case 1: {
      // Group names only; a group-information record shows nothing itself.
      auto group = std::make_unique<CChatGroupInfoPDU>();
      // Only a record that parsed is handed to the array; otherwise the unique_ptr deletes it.
      if (group->ParseXMLPDU(xml.c_str())) m_arrGroupInfo.Add(group.release());
      break;
    }
    case 3: {
      CGroupMessagePDU message;
      if (message.ParseXMLPDU(xml.c_str()))
        HandleChatGroupMessagePdu(&message, entry->m_dwParam1, entry->GetPdu()->m_dwTimeStamp, 0);
      break;
    }
    default:
      break;
  }
}

// The user data may hold a roster record as XML. If it parses and its flag is 1, the result is the
// name, a space and the suffix; in every other case it is the plain name.
TNDString CQVXCCMgr::DisplayName(const CQvxUser& user) const {
  TNDString name = user.m_strName;
  if (user.m_userData.empty()) return name;
  CConfRosterInfoPDU roster;
  std::string text(reinterpret_cast<const char*>(user.m_userData.data()), user.m_userData.size());
  if (roster.ParseXMLPDU(text.c_str()) && roster.GetInterFlag_DWORD() == 1) {
    name += " ";
    name += m_strInternalSuffix;
  }
  return name;
}

// Shows the message only when both ids are found in the user list. The result is 1 either way, so
// it does not tell whether anything was shown.
int CQVXCCMgr::HandleChatPrivateMessagePdu(CPrivateMessagePDU* message, unsigned long time,
                                           unsigned short) {
  if (!message) return 1;
  auto sender = static_cast<uint32_t>(message->GetSendID_DWORD());
  auto receiver = static_cast<uint32_t>(message->GetReveID_DWORD());
  if (sender == 0 || receiver == 0) return 1;
  TNDString senderName, receiverName;
  for (int i = 0; i < GetUserCount(); ++i) {
    const CQvxUser* user = GetUser(i);
    if (!user) continue;
    // There is no early exit, so if several users match an id, the last one gives the name.
    if (NodeIdsMatch(user->m_dwNodeId, sender)) senderName = DisplayName(*user);
    else if (NodeIdsMatch(user->m_dwNodeId, receiver)) receiverName = DisplayName(*user);
  }
  if (!senderName.IsEmpty() && !receiverName.IsEmpty())
    AddDisplayPair(senderName, receiverName, message->GetMessageContent(), static_cast<uint32_t>(time));
  return 1;
}

int CQVXCCMgr::HandleChatGroupMessagePdu(CGroupMessagePDU* message, unsigned long groupId,
                                         unsigned long time, unsigned short) {
  if (!message) return 1;
  auto sender = static_cast<uint32_t>(message->GetSendID_DWORD());
  if (sender == 0 || groupId == 0) return 1;
  TNDString senderName, groupName;
  if (GetUserCount() > 0) {
    for (int i = 0; i < GetUserCount(); ++i) {
      const CQvxUser* user = GetUser(i);
      if (user && NodeIdsMatch(user->m_dwNodeId, sender)) {
        senderName = DisplayName(*user);
        break;
      }
    }
  } else {
    senderName = "Unknown User";
  }
  // Same rule as for the sender: "Unknown" only while no group record has been stored.
  if (!m_arrGroupInfo.IsEmpty()) {
    for (int i = 0; i < m_arrGroupInfo.GetSize(); ++i) {
      const CChatGroupInfoPDU* group = m_arrGroupInfo.GetAt(i);
      // Both sides are cut to 32 bits, because unsigned long is 64 bits wide on some platforms and
      // the upper half could differ.
      if (group && static_cast<uint32_t>(group->GetGroupHandle_DWORD()) == static_cast<uint32_t>(groupId)) {
        std::string name = group->GetGroupName();
        groupName = TNDString(name.data(), name.size());
        break;
      }
    }
  } else {
    groupName = "Unknown";
  }
  if (!senderName.IsEmpty() && !groupName.IsEmpty())
    AddDisplayPair(senderName, groupName, message->GetMessageContent(), static_cast<uint32_t>(time));
  return 1;
}

int CQVXCCMgr::AnalizeUrlForItem(MessageItem* item) {
  if (!item || item->m_text.GetKind() != TNDBuffer::kText) return 0;
  TNDString text = item->m_text.GetString();
  CParseHyperText parser(text);
  // The parser is local to this call, so each link is copied for the item to keep.
  for (int i = 0; i < parser.GetLinkCount(); ++i)
    if (CHyperLink* link = parser.GetLink(i)) item->arrLinks.Add(new CHyperLink(*link));
  return 0;
}

void CQVXCCMgr::AddDisplayPair(const TNDString& first, const TNDString& second, const std::string& message,
                               uint32_t time) {
  IQVXUICtrl* ctrl = GetUICtrl();
  if (!ctrl) return;
  auto header = std::make_unique<MessageItem>();
  header->m_dwTime = time;
  // 1 marks the header item; the body below carries 0.
  header->m_nHeader = 1;
  TNDString clock;
  // The clock text is worked out from the message time and the player's base time, in a 12-hour
  // format.
  header->GetTimeString(GetBaseTime(), clock, TNDTimeFormatLocal12);
  TNDString text = QVXFillNamePair(Text(kTextHeaderFormat), first, second);
  text += Text(kTextBeforeTime);
  text += clock;
  text += Text(kTextAfterTime);
  header->m_text.CopyString(text);

  auto body = std::make_unique<MessageItem>();
  body->m_dwTime = time;
  body->m_nHeader = 0;
  // Up to the first zero byte.
  std::string content(message.c_str());
  body->m_text.CopyString(TNDString(content.data(), content.size()));
  // Links are looked for in the body only, and before the item is given away.
  AnalizeUrlForItem(body.get());

  // Both items are complete before either is added, and the header goes first so that it stands
  // above its text.
  ctrl->AddItem(header.release());
  ctrl->AddItem(body.release());
}
