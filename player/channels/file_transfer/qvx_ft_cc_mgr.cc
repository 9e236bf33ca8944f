#include "player/channels/file_transfer/qvx_ft_cc_mgr.h"

#include <cstring>
#include <memory>
#include <string>

#include "outside/tndbase/tnd_stream.h"
#include "player/channels/common/qvx_res_module.h"
#include "player/channels/file_transfer/fs_file_pdu.h"
#include "player/channels/file_transfer/tnd_fsfile_xml.h"

namespace {

TNDString LoadText(uint32_t id, long size) {
  TNDString s;
  CQVXResModule::QVXLoadString(id, s, size);
  return s;
}

TNDString FromUtf8(const std::string& s) { return Utf82TNDString(s.c_str(), static_cast<uint32_t>(s.size())); }

TNDString FromAnsi(const char* s) { return s ? Ansi2TNDString(s, static_cast<uint32_t>(strlen(s))) : TNDString(""); }

TNDString FilePart(const TNDString& name) {
  TNDString folder, file;
  CQVXCCMgr::GetPathAndFile(name, folder, file);
  return file;
}

}  // namespace

CQVXCCMgr::~CQVXCCMgr() { m_arrIpUser.RemoveAll(); }

int CQVXCCMgr::ParseMessage() {
  int count = GetMergedCount();
  for (int i = 0; i < count; ++i) {
    MergedData* e = GetMergedData(i);
    if (!e) continue;
    switch (e->m_dwKind) {
      case MergedData::kRaw:
        // Either form may arrive as a raw record; each reader ignores the other.
        ParseFtMessage(e->GetPdu());
        ParseFtCacheMessage(e->GetPdu());
        break;
      case MergedData::kEvent:
        AddEvent(e->GetItem());
        break;
      case MergedData::kCache:
        ParseFtCacheMessage(e->GetPdu());
        break;
      default:
        break;
    }
  }
  ClearMergedData();
  return 1;
}

void CQVXCCMgr::ParseFtMessage(CTempPdu* pdu) {
  if (!pdu || !m_pUICtrl || pdu->GetDataLen() < 4) return;
  TNDMemoryInputStream in(pdu->GetData(), pdu->GetDataLen());
  TNDDataStream stream(&in);
  stream.SetByteOrder(TNDDataStream::kNetworkOrder);
  uint16_t lead = 0, kind = 0;
  stream >> lead >> kind;
  if (kind == 133) {
    CIpUserInfoPdu user;
    if (!user.SerializeFrom(stream)) return;
    AddIpUser(user.GetNodeID(), user.GetUserID(), FromAnsi(user.GetUserName()), FromAnsi(user.GetIpAddress()));
    return;
  }
  std::unique_ptr<CFsFilePdu> record;
  switch (kind) {
    case 106: record = std::make_unique<CFsFileOfferPdu>(); break;
    case 109: record = std::make_unique<CFsFileRequestPdu>(); break;
    case 113: record = std::make_unique<CFsFileAbortPdu>(); break;
    case 114: record = std::make_unique<CFsFileErrorPdu>(); break;
    case 132: record = std::make_unique<CFileDownloadedPDU>(); break;
    default: return;
  }
  // A broken record is dropped whole.
  if (!record->SerializeFrom(stream)) return;
  TNDString text;
  if (kind == 106) {
    text = SharedText(FilePart(FromAnsi(record->GetFNameSrc())),
                      static_cast<CFsFileOfferPdu*>(record.get())->GetFileSize());
  } else if (kind == 132) {
    text = NameText(3605, FilePart(FromAnsi(record->GetFNameDest())));
  } else {
    uint32_t id = kind == 109 ? 3602 : kind == 113 ? 3603 : 3604;
    text = NameText(id, FilePart(FromAnsi(record->GetFNameSrc())));
  }
  ShowFileRecord(pdu->m_dwTimeStamp, static_cast<int>(record->GetUserIDFrom()), text);
}

void CQVXCCMgr::ParseFtCacheMessage(CTempPdu* pdu) {
  if (!pdu || !m_pUICtrl || pdu->GetDataLen() == 0) return;
  std::string text(reinterpret_cast<const char*>(pdu->GetData()), pdu->GetDataLen());
  CTndFsfileXML probe;
  int kind = probe.GetPDUType(text);
  uint32_t time = pdu->m_dwTimeStamp;
  switch (kind) {
    case XMLPDU_USERINFO: {
      CFsUserInfoPDU user;
      if (!user.ParseXMLPDU(text)) return;
      AddIpUser(user.GetNodeID(), user.GetUserID(), FromUtf8(user.GetUserName()), FromUtf8(user.GetIpAddress()));
      return;
    }
    case XMLPDU_DOWNFILEINFO: {
      CFsDownFileInfoPDU r;
      if (!r.ParseXMLPDU(text)) return;
      ShowFileRecord(time, static_cast<int>(r.GetUserIDTo()), NameText(3605, FromUtf8(r.GetFNameDest())));
      return;
    }
    case XMLPDU_SHAREFILEINFO: {
      CFsShareFileInfoPDU r;
      if (!r.ParseXMLPDU(text)) return;
      // A negative size is not a size.
      uint64_t bytes = r.GetFileSize() > 0 ? static_cast<uint64_t>(r.GetFileSize()) : 0;
      ShowFileRecord(time, static_cast<int>(r.GetUserIDFrom()), SharedText(FilePart(FromUtf8(r.GetFNameSrc())), bytes));
      return;
    }
    case XMLPDU_FILEREQUEST: {
      CFsFileRequestXML r;
      if (!r.ParseXMLPDU(text)) return;
      ShowFileRecord(time, static_cast<int>(r.GetUserIDFrom()), NameText(3602, FilePart(FromUtf8(r.GetFNameSrc()))));
      return;
    }
    case XMLPDU_FILEABORT: {
      CFsFileAbortXML r;
      if (!r.ParseXMLPDU(text)) return;
      ShowFileRecord(time, static_cast<int>(r.GetUserIDFrom()),
                     NameText(r.GetReason() == 0 ? 3603 : 3604, FromUtf8(r.GetFNameDest())));
      return;
    }
    default:
      return;
  }
}

void CQVXCCMgr::ShowFileRecord(uint32_t time, int headerUserId, const TNDString& text) {
  auto item = std::make_unique<MessageItem>();
  item->m_dwTime = time;
  AddHeaderItem(item.get(), headerUserId);
  item->m_text = text;
  item->m_nBody = 1;
  m_pUICtrl->AddItem(item.release());
}

bool CQVXCCMgr::AddHeaderItem(MessageItem* item, int userId) {
  if (!item) return false;
  auto header = std::make_unique<MessageItem>(*item);
  header->m_nBody = 0;
  header->m_nHeader = 1;
  header->m_text = GetHeaderStr(item, userId);
  if (m_pUICtrl) m_pUICtrl->AddItem(header.release());
  return true;
}

TNDString CQVXCCMgr::GetHeaderStr(MessageItem* item, int userId) {
  if (!item) return TNDString("");
  TNDString time;
  item->GetTimeString(GetBaseTime(), time, TNDTimeFormatLocal12);
  return FormatText(LoadText(3600, 1024), {time, GetUserNameFromUserId(static_cast<unsigned long>(userId))});
}

void CQVXCCMgr::AddEvent(BaseItem* event) {
  if (!event || !m_pUICtrl) return;
  auto item = std::make_unique<MessageItem>();
  item->m_dwTime = event->m_dwTime;
  item->m_nHeader = event->m_nHeader;
  item->m_text = LoadText(3611, 120) + event->m_text.GetString() + LoadText(3612, 120);
  m_pUICtrl->AddItem(item.release());
}

bool CQVXCCMgr::GetPathAndFile(TNDString path, TNDString& folder, TNDString& file) {
  if (path.IsEmpty()) return false;
  for (char separator : {'\\', ':', '/'}) {
    int at = path.Find(separator, 1);
    if (at > 0) {
      folder = path.Left(static_cast<size_t>(at) + 1);
      file = path.Mid(static_cast<size_t>(at) + 1);
      return true;
    }
  }
  folder = path;
  file = path;
  return true;
}

void CQVXCCMgr::AddIpUser(long nodeId, long userId, TNDString name, TNDString ip) {
  auto* user = new IpUser;
  user->nodeId = nodeId;
  user->userId = userId;
  user->userName = std::move(name);
  user->ipAddress = std::move(ip);
  m_arrIpUser.Add(user);
}

const CQVXCCMgr::IpUser* CQVXCCMgr::FindIpUser(long userId) const {
  for (int i = 0; i < m_arrIpUser.GetSize(); ++i) {
    const IpUser* u = m_arrIpUser.GetAt(i);
    if (u && u->userId == userId) return u;
  }
  return nullptr;
}

TNDString CQVXCCMgr::GetUserNameFromUserId(unsigned long userId) {
  // User ids travel as signed 32-bit values.
  const IpUser* u = FindIpUser(static_cast<int32_t>(userId));
  return u ? u->userName : TNDString("NULL");
}

bool CQVXCCMgr::GetIpFromUserId(int userId, char* out, int outSize) {
  if (!out || outSize <= 0) return false;
  const IpUser* u = FindIpUser(userId);
  const char* ip = u ? u->ipAddress.GetCString() : "127.0.0.1";
  size_t n = std::min(strlen(ip), static_cast<size_t>(outSize) - 1);
  memcpy(out, ip, n);
  out[n] = '\0';
  return u != nullptr;
}

TNDString CQVXCCMgr::FormatText(const TNDString& format, std::initializer_list<TNDString> args) {
  std::string out;
  const std::string& f = format.Str();
  auto next = args.begin();
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      char c = f[i + 1];
      if (c == 's' || c == 'd') {
        if (next != args.end()) out += (next++)->Str();
        ++i;
        continue;
      }
      if (c == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += f[i];
  }
  return TNDString(std::string_view(out));
}

TNDString CQVXCCMgr::SharedText(const TNDString& fileName, uint64_t bytes) {
  TNDString format = LoadText(3601, 1024);
  TNDString size(std::string_view(std::to_string(SizeInKB(bytes))));
  // The first of "%s" and "%d" decides the order; the scan stops at "%d".
  const std::string& f = format.Str();
  size_t s = f.find("%s"), d = f.find("%d");
  bool sizeFirst = d != std::string::npos && (s == std::string::npos || d < s);
  return sizeFirst ? FormatText(format, {size, fileName}) : FormatText(format, {fileName, size});
}

TNDString CQVXCCMgr::NameText(uint32_t id, const TNDString& fileName) {
  return FormatText(LoadText(id, 1024), {fileName});
}
