/*
 * Turns merged notes records into display items and hands them to the UI control. ParseMessage
 * sends each entry by its kind to the raw, cache or event path; the first two put a header item
 * before the text item when the sender is not 0. A raw record stands alone, while a cache record
 * is compared with m_strLastNote to find what changed, so cache records must come in play order. A
 * refused record leaves m_strLastNote as it was.
 */
#include "player/channels/note_taker/qvx_note_cc_mgr.h"

#include <cstring>
#include <string>
#include <vector>

#include "outside/playercontract/trace_front.h"
#include "player/channels/common/qvx_res_module.h"

namespace {

TNDString LoadText(uint32_t id) {
  TNDString s;
  CQVXResModule::QVXLoadString(id, s, 120);
  return s;
}

// Built byte by byte, so neither alignment nor the host's byte order matters: 00 01 00 00 reads as
// 256. Each byte is widened before its shift, which keeps p[3] << 24 out of signed int.
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// m_nNoteHeader and m_dwTime must be set before the call: without the first nothing is written,
// and the second gives the time shown. Kinds other than 1, 2 and 3 take the word for a newly
// written note.
void MessageItem::CopyToContent(unsigned long baseTime, unsigned short kind) {
  if (!m_nNoteHeader) return;
  if (m_strSenderName.IsEmpty()) m_strSenderName = LoadText(3400);
  uint32_t word = kind == 1 ? 3402 : kind == 2 ? 3403 : kind == 3 ? 3404 : 3401;
  TNDString time;
  GetTimeString(static_cast<uint32_t>(baseTime), time, TNDTimeFormatLocal12);
  TNDString separator = LoadText(3405);
  m_text = separator + m_strSenderName + LoadText(word) + time + separator;
}

CQVXCCMgr::CQVXCCMgr(IQVXUICtrl* ctrl)
    : IQVXCCMgr(ctrl),
      m_pEngine(std::make_unique<CCompressEngine>()),
      m_pBuffer(new unsigned char[kInitialBufferSize]()),
      m_nBufferSize(kInitialBufferSize) {}

CQVXCCMgr::~CQVXCCMgr() = default;

// If the last note stayed, going back from "Agenda\r\nItem one" to "Agenda" would show the old
// note as a replacement.
int CQVXCCMgr::ClearAll() {
  m_strLastNote.clear();
  return IQVXCCMgr::ClearAll();
}

int CQVXCCMgr::ParseMessage() {
  int count = GetMergedCount();
  for (int i = 0; i < count; ++i) {
    MergedData* e = GetMergedData(i);
    if (!e) continue;
    switch (e->m_dwKind) {
      case MergedData::kRaw: ParseNotesPdu(e->GetPdu()); break;
      case MergedData::kEvent: AddEvent(e->GetItem()); break;
      case MergedData::kCache: ParseCacheNotesPdu(e->GetPdu()); break;
      default: break;
    }
  }
  ClearMergedData();
  return 1;
}

void CQVXCCMgr::ParseNotesPdu(CTempPdu* pdu) {
  if (!pdu || !m_pUICtrl) return;
  TNDMemoryInputStream in(pdu->GetData(), pdu->GetDataLen());
  TNDDataStream stream(&in);
  HandleNotesDataPdu(stream, pdu->m_dwTimeStamp, pdu->m_wFlags);
}

// Callers have checked m_pUICtrl. An id that matches no user's node id leaves the name empty, and
// CopyToContent then puts in text 3400.
void CQVXCCMgr::AddHeaderItem(int32_t senderId, uint32_t time, unsigned short kind) {
  auto header = std::make_unique<MessageItem>();
  for (int i = 0; i < GetUserCount(); ++i) {
    CQvxUser* user = GetUser(i);
    if (user && static_cast<int32_t>(user->m_dwNodeId) == senderId) {
      header->m_strSenderName = user->m_strName;
      break;
    }
  }
  header->m_nHeader = 1;
  header->m_nNoteHeader = 1;
  header->m_dwTime = time;
  header->CopyToContent(GetBaseTime(), kind);
  m_pUICtrl->AddItem(header.release());
}

// kind picks the header's wording; the change read from the frame is only kept on the item.
bool CQVXCCMgr::HandleNotesDataPdu(TNDDataStream& stream, unsigned long time, unsigned short kind) {
  if (!m_pUICtrl) return false;
  auto item = std::make_unique<MessageItem>();
  int16_t change = 0;
  stream >> item->m_nSenderId >> item->m_nSecondId >> item->m_nTextLen >> change;
  item->m_wChangeKind = static_cast<uint16_t>(change);
  // Zero and negative lengths stop here, before the cast to size_t would turn -4 into a huge
  // count.
  if (!stream.IsOK() || item->m_nTextLen <= 0) return false;
  // The length comes from the recording: the record is dropped whole when
  // its text is not all there.
  if (static_cast<size_t>(item->m_nTextLen) > stream.Available()) {
    TNDWARN2("QVX2 Player", "note text of %d bytes in a record of %zu refused", item->m_nTextLen,
             stream.Available());
    NotifyRecordLost(QVX_PSE_SEND_CC_RAW_DATA, "a note record (1004) stamped " + std::to_string(time) +
                                                   " ms holds less text than its length says: not shown");
    return false;
  }
  // Comes after the length check, so a refused record leaves no header without its text.
  if (item->m_nSenderId != 0) AddHeaderItem(item->m_nSenderId, static_cast<uint32_t>(time), kind);
  std::vector<char> bytes(static_cast<size_t>(item->m_nTextLen));
  stream.Read8(bytes.data(), bytes.size());
  size_t skip = bytes.size() >= 2 && bytes[0] == '\r' && bytes[1] == '\n' ? 2 : 0;
  item->m_text = Ansi2TNDString(bytes.data() + skip, static_cast<uint32_t>(bytes.size() - skip));
  item->m_dwTime = static_cast<uint32_t>(time);
  m_pUICtrl->AddItem(item.release());
  return true;
}

void CQVXCCMgr::ParseCacheNotesPdu(CTempPdu* pdu) {
  if (!pdu || !m_pUICtrl || pdu->GetDataLen() == 0) return;
  const uint8_t* data = pdu->GetData();
  const size_t length = pdu->GetDataLen();
  // A note the record was meant to show and does not: the user is told,
  // the notes play on.
  auto lost = [&](const char* why) {
    NotifyRecordLost(QVX_PSE_SEND_CC_COMMON_CACHE_DATA, "a note record (1009) stamped " +
                                                     std::to_string(pdu->m_dwTimeStamp) + " ms " + why +
                                                     ": not shown");
  };
  // Guards the two reads below and the unsigned length - 8, which would wrap for a shorter record.
  if (length < 8) {
    lost("is shorter than its two lengths");
    return;
  }
  const uint32_t plain = ReadLe32(data);
  const uint32_t stored = ReadLe32(data + 4);
  // Both lengths come from the recording: the stored bytes must be in the
  // record, and the plain length must be one we are willing to allocate for.
  if (stored > length - 8 || plain > kMaxPlainLength) {
    TNDWARN2("QVX2 Player", "note cache record refused: plain %u, stored %u, record %zu", plain, stored, length);
    lost("gives lengths its bytes do not hold");
    return;
  }
  // Unless the buffer has to grow, only one byte more than the plain length is offered. A plain
  // length two below the real one then leaves too little room and the inflate fails.
  unsigned long room = plain + 1;
  // A plain length of 81920 still fits the initial 81921 bytes; 81921 grows the buffer to 163845.
  // kMaxPlainLength keeps 2 * plain + 3 within 32 bits.
  if (m_nBufferSize < plain + 1u) {
    m_nBufferSize = 2 * plain + 3;
    m_pBuffer.reset(new unsigned char[m_nBufferSize]);
    room = m_nBufferSize;
  }
  // Zeroing the whole buffer ends the text and removes what a longer record left.
  memset(m_pBuffer.get(), 0, m_nBufferSize);
  const bool inflated = m_pEngine->Decompress(data + 8, m_pBuffer.get(), stored, room) == 0;
  if (!inflated) {
    // Not compressed: the text stored as it is, which must fit with its
    // terminator.
    if (stored >= m_nBufferSize) {
      TNDWARN2("QVX2 Player", "note cache record of %u stored bytes refused", stored);
      lost("does not inflate");
      return;
    }
    // A failed inflate may have written part of its output.
    memset(m_pBuffer.get(), 0, m_nBufferSize);
    memcpy(m_pBuffer.get(), data + 8, stored);
  }
  const char* chars = reinterpret_cast<const char*>(m_pBuffer.get());
  const std::string xml(chars, strnlen(chars, m_nBufferSize));
  CNoteChangeInfoPDU note;
  if (!note.ParseXMLPDU(xml)) {
    // A notes record of another kind shows nothing by design; bytes that
    // are no notes record at all are a note lost.
    if (note.GetPDUType(xml) == 0) lost(inflated ? "inflates to no notes record" : "does not inflate");
    return;
  }

  std::string text = note.GetNoteMsg(false);
  std::string shown;
  unsigned short kind;
  // The empty cases come before the prefix test, since an empty last note would match any text as
  // its start. "Hello", "Hello world", "Bye" and "" in turn give kinds 0, 3, 2 and 1, the second
  // showing " world" alone.
  if (text.empty()) {
    m_strLastNote.clear();
    kind = 1;
  } else if (m_strLastNote.empty()) {
    m_strLastNote = text;
    shown = text;
    kind = 0;
  } else if (text.compare(0, m_strLastNote.size(), m_strLastNote) == 0) {
    // Needs the old note's length, so the last note is replaced only after the cut.
    shown = text.substr(m_strLastNote.size());
    m_strLastNote = text;
    kind = 3;
  } else {
    m_strLastNote = text;
    shown = text;
    kind = 2;
  }
  // Only the shown copy loses its leading break: "Agenda" grown to "Agenda\r\nItem one" shows
  // "Item one", while m_strLastNote keeps the full text for the next comparison.
  if (shown.compare(0, 2, "\r\n") == 0) shown.erase(0, 2);
  HandleNotesCachePdu(static_cast<unsigned long>(note.GetUniqueId()), shown, pdu->m_dwTimeStamp, kind);
}

int CQVXCCMgr::HandleNotesCachePdu(unsigned long uniqueId, std::string& text, unsigned long time,
                                   unsigned short kind) {
  if (!m_pUICtrl) return 1;
  auto item = std::make_unique<MessageItem>();
  item->m_nSenderId = static_cast<int32_t>(uniqueId);
  item->m_text = Utf82TNDString(text.c_str(), static_cast<uint32_t>(text.size()));
  item->m_nTextLen = static_cast<int32_t>(item->m_text.GetString().GetLength());
  item->m_wChangeKind = kind;
  if (uniqueId != 0) AddHeaderItem(static_cast<int32_t>(uniqueId), static_cast<uint32_t>(time), kind);
  item->m_dwTime = static_cast<uint32_t>(time);
  m_pUICtrl->AddItem(item.release());
  return 1;
}

void CQVXCCMgr::AddEvent(BaseItem* event) {
  if (!event || !m_pUICtrl) return;
  auto item = std::make_unique<MessageItem>();
  item->m_nHeader = event->m_nHeader;
  item->m_text = event->m_text;
  item->m_dwTime = event->m_dwTime;
  m_pUICtrl->AddItem(item.release());
}
