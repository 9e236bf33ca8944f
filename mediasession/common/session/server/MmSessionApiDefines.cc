/*
 * Holds the roster and channel records of a session and turns them into message bytes and back. A
 * roster entry owns an optional media object, which holds a reference-counted media information
 * with payloads, each with its simulcast streams. Copies of the two outer levels are deep, so that
 * changing one entry does not show in another. Encode and Decode have to name the same fields in
 * the same order, because nothing on the wire identifies a field, and GetLength has to follow the
 * layout that CMmRosterMedia::Encode writes.
 */
#include "mediasession/common/h/MmSessionApiDefines.h"

#include "mediasession/common/h/MmSpropSimulHelper.h"
#include "mediasession/common/ms_trace.h"

// The block overloads open a stream on the block and call the stream overload. Success is judged
// once at the end, from the state of the stream.
CmResult CMmSID::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  Decode(s);
  return MmStreamResult(s.IsGood());
}

CmResult CMmSID::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  Encode(s);
  return MmStreamResult(s.IsGood());
}

// Simulcast streams, payloads, media information ---------------------------

CMediaPTSimulStream::CMediaPTSimulStream(unsigned char payloadType, unsigned char sourceId, unsigned int simulId,
                                         std::string const& maxBps, std::string const& maxFs, std::string const& maxFps)
    : m_byPayloadType(payloadType),
      m_bySourceId(sourceId),
      m_dwSimulId(simulId),
      m_strMaxBps(maxBps),
      m_strMaxFs(maxFs),
      m_strMaxFps(maxFps) {}

// The reference-count base is default-constructed instead of copied. The count belongs to the
// holders of one object, and a copy has none of the source's holders.
CMediaPTSimulStream::CMediaPTSimulStream(const CMediaPTSimulStream& o)
    : CCmReferenceControlT<CCmMutexThread>(),
      m_byPayloadType(o.m_byPayloadType),
      m_bySourceId(o.m_bySourceId),
      m_dwSimulId(o.m_dwSimulId),
      m_strMaxBps(o.m_strMaxBps),
      m_strMaxFs(o.m_strMaxFs),
      m_strMaxFps(o.m_strMaxFps) {}

// The base is left out here too: the holders of this object stay the same when its contents
// change.
CMediaPTSimulStream& CMediaPTSimulStream::operator=(const CMediaPTSimulStream& o) {
  m_byPayloadType = o.m_byPayloadType;
  m_bySourceId = o.m_bySourceId;
  m_dwSimulId = o.m_dwSimulId;
  m_strMaxBps = o.m_strMaxBps;
  m_strMaxFs = o.m_strMaxFs;
  m_strMaxFps = o.m_strMaxFps;
  return *this;
}

CMediaPTSimulStream::~CMediaPTSimulStream() = default;

CMediaPayLoad::CMediaPayLoad(unsigned char payloadType, std::string const& codecName,
                             std::list<CMediaPTSimulStream> const& streams)
    : m_byPayloadType(payloadType), m_strCodecName(codecName), m_Streams(streams) {}

CMediaPayLoad::CMediaPayLoad(const CMediaPayLoad& o)
    : CCmReferenceControlT<CCmMutexThread>(),
      m_byPayloadType(o.m_byPayloadType),
      m_strCodecName(o.m_strCodecName),
      m_Streams(o.m_Streams) {}

CMediaPayLoad& CMediaPayLoad::operator=(const CMediaPayLoad& o) {
  m_byPayloadType = o.m_byPayloadType;
  m_strCodecName = o.m_strCodecName;
  m_Streams = o.m_Streams;
  return *this;
}

CMediaPayLoad::~CMediaPayLoad() = default;

// Removes at most one stream, the first with the same source ID, maximum frame rate and maximum
// frame size. The simulcast ID, bit rate and payload type are not compared, so streams that differ
// only in those count as equal here.
void CMediaPayLoad::RemoveMultiStreamFromList(CMediaPTSimulStream& s) {
  for (auto it = m_Streams.begin(); it != m_Streams.end(); ++it) {
    if (it->GetSpropSourceId() == s.GetSpropSourceId() && it->GetMaxFps() == s.GetMaxFps() &&
        it->GetMaxFS() == s.GetMaxFS()) {
      m_Streams.erase(it);
      // Leaving at once is needed, since erase has made the iterator invalid for the loop's
      // increment.
      return;
    }
  }
}

CRosterMediaInfo::CRosterMediaInfo(unsigned int csi, mediaType_e type, mediaStatus_e status,
                                   std::string const& displayText, unsigned int ssrc,
                                   std::list<CMediaPayLoad> const& payloads)
    : m_dwCSI(csi),
      m_eMediaType(type),
      m_eMediaStatus(status),
      m_strDisplayText(displayText),
      m_dwSSRC(ssrc),
      m_Payloads(payloads) {}

CRosterMediaInfo::~CRosterMediaInfo() = default;

// Payload type and codec name both have to match, and only the first match is removed.
void CRosterMediaInfo::RemoveMediaPayloadFromList(CMediaPayLoad& p) {
  for (auto it = m_Payloads.begin(); it != m_Payloads.end(); ++it) {
    if (it->GetPayloadType() == p.GetPayloadType() && it->GetCodecName() == p.GetCodecName()) {
      m_Payloads.erase(it);
      return;
    }
  }
}

// Compares the codec name exactly, including case. out is a copy of the first match and stays
// untouched when the result is false.
bool CRosterMediaInfo::GetPayLoadByCodecType(std::string const& codec, CMediaPayLoad& out) const {
  for (const auto& p : m_Payloads) {
    if (p.GetCodecName() == codec) {
      out = p;
      return true;
    }
  }
  return false;
}

// Looks only at the first payload's streams, so a size that is offered by a later payload alone is
// not found. The stored size is text and is compared as a number.
bool CRosterMediaInfo::GetSimulStreamByFsMax(unsigned int maxFs, CMediaPTSimulStream& out) const {
  if (m_Payloads.empty()) return false;
  for (const auto& s : m_Payloads.front().GetSimulStreamList()) {
    if (static_cast<unsigned int>(CMediaSpropSimulHelper::StrConvertToInt(s.GetMaxFS())) == maxFs) {
      out = s;
      return true;
    }
  }
  return false;
}

// Roster media ---------------------------------------------------------------

namespace {

std::uint32_t Len(const std::string& s) { return static_cast<std::uint32_t>(s.size()); }

CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>& operator<<(CMmByteStream& s, const std::string& v) {
  // The size is clamped, not cut to its low 32 bits: a string of 2^32 + 5 bytes would otherwise
  // claim a length of 5.
  return s.WriteString(v.data(), static_cast<std::uint32_t>(v.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : v.size()));
}

CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>& operator>>(CMmByteStream& s, std::string& v) {
  // Goes through a temporary, so a failed or empty read leaves v as it was. Callers therefore pass
  // strings that are still empty.
  CCmString t;
  s >> t;
  if (s.IsGood() && !t.empty()) v = t;
  return s;
}

// A fresh copy of a media information, each payload and stream copied.
CRosterMediaInfo* CopyInfo(const CRosterMediaInfo& src) {
  // Starts with an empty payload list and fills it below, copying stream by stream. The caller
  // takes over the new object; here it always goes straight into an m_pRosterMedia.
  auto* info = new CRosterMediaInfo(src.GetCSI(), src.GetMediaType(), src.GetMediaStatus(), src.GetDisplayText(),
                                    src.GetSSRC(), {});
  for (const auto& p : src.GetRosterMediaPTList()) {
    CMediaPayLoad copy(p.GetPayloadType(), p.GetCodecName(), {});
    for (const auto& st : p.GetSimulStreamList()) {
      CMediaPTSimulStream s(st);
      copy.AddMultiStreamToList(s);
    }
    info->AddMediaPayloadToList(copy);
  }
  return info;
}

}  // namespace

CMmRosterMedia::CMmRosterMedia(unsigned int csi, mediaType_e type, mediaStatus_e status, std::string displayText,
                               unsigned int ssrc, std::list<CMediaPayLoad> const& payloads) {
  m_pRosterMedia = new CRosterMediaInfo(csi, type, status, displayText, ssrc, payloads);
}

CMmRosterMedia::CMmRosterMedia(const CMmRosterMedia& o) : m_RtpHeadExtList(o.m_RtpHeadExtList) {
  if (o.m_pRosterMedia) m_pRosterMedia = CopyInfo(*o.m_pRosterMedia);
}

// Unlike Clone, this takes a source without media information as a normal case: the pointer
// becomes null and the header extensions are still copied.
CMmRosterMedia& CMmRosterMedia::operator=(const CMmRosterMedia& o) {
  if (this == &o) return *this;
  m_pRosterMedia = o.m_pRosterMedia ? CopyInfo(*o.m_pRosterMedia) : nullptr;
  m_RtpHeadExtList = o.m_RtpHeadExtList;
  return *this;
}

CMmRosterMedia::~CMmRosterMedia() = default;

// Each list is preceded by its count, which Decode uses to know how many entries to read. The
// extensions come last, behind all payloads and their streams.
CmResult CMmRosterMedia::Encode(CCmMessageBlock& mb) {
  MS_ASSERT_RETURN(m_pRosterMedia.Get(), CM_RESULT_FAILURE);
  const CRosterMediaInfo& info = *m_pRosterMedia;
  CMmByteStream s(mb);
  s << info.GetCSI() << static_cast<std::uint32_t>(info.GetMediaType())
    << static_cast<std::uint32_t>(info.GetMediaStatus()) << info.GetDisplayText() << info.GetSSRC();
  s << GetPayloadSize(info.GetRosterMediaPTList());
  for (const auto& p : info.GetRosterMediaPTList()) {
    s << p.GetPayloadType() << p.GetCodecName() << GetPTSimulStreamSize(p.GetSimulStreamList());
    for (const auto& st : p.GetSimulStreamList())
      s << st.GetPayloadType() << st.GetSpropSourceId() << st.GetSpropSimulId() << st.GetMaxBPS() << st.GetMaxFS()
        << st.GetMaxFps();
  }
  s << static_cast<std::uint16_t>(m_RtpHeadExtList.size());
  for (const auto& h : m_RtpHeadExtList) s << h.id << h.uri;
  if (!s.IsGood()) {
    MS_ERROR_TRACE("CMmRosterMedia::Encode failed!");
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}

CmResult CMmRosterMedia::Decode(CCmMessageBlock& mb) {
  // A new object is put in place before reading, so whoever still holds the previous information
  // does not see it change. After a failed Decode the new one remains, holding what was read so
  // far.
  m_pRosterMedia = new CRosterMediaInfo();
  CRosterMediaInfo& info = *m_pRosterMedia;
  CMmByteStream s(mb);
  std::uint32_t csi = 0, type = 0, status = 0, ssrc = 0;
  std::string text;
  std::uint16_t payloads = 0;
  s >> csi >> type >> status >> text >> ssrc >> payloads;
  info.SetCSI(csi);
  info.SetMediaType(static_cast<mediaType_e>(type));
  info.SetMediaStatus(static_cast<mediaStatus_e>(status));
  info.SetDisplayText(text);
  info.SetSSRC(ssrc);
  // Once the stream has failed nothing more is read, so stop there.
  for (std::uint16_t i = 0; i < payloads && s.IsGood(); ++i) {
    // Declared inside the loop on purpose: reading an empty string leaves its destination alone,
    // so a codec variable shared between rounds would pass the previous payload's name on.
    std::uint8_t pt = 0;
    std::string codec;
    std::uint16_t streams = 0;
    s >> pt >> codec >> streams;
    CMediaPayLoad payload(pt, codec, {});
    for (std::uint16_t j = 0; j < streams && s.IsGood(); ++j) {
      std::uint8_t spt = 0, source = 0;
      std::uint32_t simul = 0;
      // New for each stream for the same reason as the codec name above.
      std::string bps, fs, fps;
      s >> spt >> source >> simul >> bps >> fs >> fps;
      CMediaPTSimulStream st(spt, source, simul, bps, fs, fps);
      payload.AddMultiStreamToList(st);
    }
    info.AddMediaPayloadToList(payload);
  }
  std::uint16_t exts = 0;
  s >> exts;
  for (std::uint16_t i = 0; i < exts && s.IsGood(); ++i) {
    RTPHeadExtend h;
    s >> h.id >> h.uri;
    // Entries are added behind those already in the list; Decode does not clear it first.
    m_RtpHeadExtList.push_back(h);
  }
  if (!s.IsGood()) {
    MS_ERROR_TRACE("CMmRosterMedia::Decode failed!");
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}

// Has to change together with Encode. The 20 covers four 32-bit fields, the text's 2-byte length
// and the 2-byte payload count; 5 is a payload's type, name length and stream count; 12 is a
// stream's 6 fixed bytes and three string lengths. One payload "H264" with one stream whose
// strings are empty, no text and no extensions, makes 20 + 5 + 4 + 12 + 2 = 43.
std::uint32_t CMmRosterMedia::GetLength() const {
  if (!m_pRosterMedia) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRosterMedia.Get()");
    return 0;
  }
  const CRosterMediaInfo& info = *m_pRosterMedia;
  std::uint32_t n = 20 + Len(info.GetDisplayText());
  for (const auto& p : info.GetRosterMediaPTList()) {
    n += 5 + Len(p.GetCodecName());
    for (const auto& st : p.GetSimulStreamList())
      n += 12 + Len(st.GetMaxBPS()) + Len(st.GetMaxFS()) + Len(st.GetMaxFps());
  }
  n += 2;
  for (const auto& h : m_RtpHeadExtList) n += 4 + Len(h.uri);
  return n;
}

void CMmRosterMedia::Clone(CMmRosterMedia const& other) {
  if (&other == this) return;
  // Holds its own pointer to the source's information while that is being copied.
  CCmComAutoPtr<CRosterMediaInfo> pRosterMedia(other.m_pRosterMedia.Get());
  if (!pRosterMedia) {
    m_pRosterMedia = nullptr;
    MsAssertFailed(__FILE__, __LINE__, "pRosterMedia.Get()");
    return;
  }
  m_pRosterMedia = CopyInfo(*pRosterMedia);
  // Reached only when the source has media information; otherwise the old extension list stays
  // although the information was dropped.
  m_RtpHeadExtList = other.m_RtpHeadExtList;
}

void CMmRosterMedia::UpdateMediaStatus(mediaStatus_e status) {
  if (m_pRosterMedia) m_pRosterMedia->SetMediaStatus(status);
}

// Creates the information when there is none, whereas UpdateMediaStatus does nothing in that case.
void CMmRosterMedia::UpdateMediaCSI(unsigned int csi) {
  if (!m_pRosterMedia) m_pRosterMedia = new CRosterMediaInfo();
  m_pRosterMedia->SetCSI(csi);
}

// Appends to out without clearing it, and flattens the streams of all payloads into one list. True
// with nothing added means there is media information but no stream in it.
bool CMmRosterMedia::GetSimulStreamList(std::list<CMediaPTSimulStream>& out) const {
  if (!m_pRosterMedia) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRosterMedia.Get()");
    return false;
  }
  for (const auto& p : m_pRosterMedia->GetRosterMediaPTList())
    for (const auto& st : p.GetSimulStreamList()) out.push_back(st);
  return true;
}

// Roster entries -------------------------------------------------------------

CMmRosterInfo::CMmRosterInfo(unsigned int csi, mediaType_e type, mediaStatus_e status, std::string displayText,
                             unsigned int ssrc, std::list<CMediaPayLoad> const& payloads)
    : m_pRosterMedia(std::make_unique<CMmRosterMedia>(csi, type, status, std::move(displayText), ssrc, payloads)) {}

// Copies the media object itself, not the pointer, because each entry owns its own.
CMmRosterInfo::CMmRosterInfo(const CMmRosterInfo& o)
    : m_dwValue1(o.m_dwValue1),
      m_dwValue2(o.m_dwValue2),
      m_dwValue3(o.m_dwValue3),
      m_dwValue4(o.m_dwValue4),
      m_strText(o.m_strText),
      m_dwValue5(o.m_dwValue5),
      m_dwValue6(o.m_dwValue6) {
  if (o.m_pRosterMedia) m_pRosterMedia = std::make_unique<CMmRosterMedia>(*o.m_pRosterMedia);
}

CMmRosterInfo& CMmRosterInfo::operator=(const CMmRosterInfo& o) {
  if (this == &o) return *this;
  m_dwValue1 = o.m_dwValue1;
  m_dwValue2 = o.m_dwValue2;
  m_dwValue3 = o.m_dwValue3;
  m_dwValue4 = o.m_dwValue4;
  m_strText = o.m_strText;
  m_dwValue5 = o.m_dwValue5;
  m_dwValue6 = o.m_dwValue6;
  // An existing media object is assigned in place, so its address stays the same; it is created or
  // dropped only when the two sides differ in having one.
  if (!o.m_pRosterMedia)
    m_pRosterMedia.reset();
  else if (m_pRosterMedia)
    *m_pRosterMedia = *o.m_pRosterMedia;
  else
    m_pRosterMedia = std::make_unique<CMmRosterMedia>(*o.m_pRosterMedia);
  return *this;
}

CMmRosterInfo::~CMmRosterInfo() = default;

// m_dwValue6 and the media object are not written here. Copies carry m_dwValue6, but it does not
// survive a trip over the wire.
CmResult CMmRosterInfo::Encode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_dwValue1 << m_dwValue2 << m_dwValue3 << m_dwValue4 << m_strText << m_dwValue5;
  return MmStreamResult(s.IsGood());
}

CmResult CMmRosterInfo::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s >> m_dwValue1 >> m_dwValue2 >> m_dwValue3 >> m_dwValue4 >> m_strText >> m_dwValue5;
  return MmStreamResult(s.IsGood());
}

// Encode's layout, followed by a one-byte flag and, when that is 1, the media. Each step opens a
// new stream on the same block and goes on where the last one stopped, so the order of the calls
// is the wire order.
CmResult CMmRosterInfo::Encode2(CCmMessageBlock& mb) {
  if (Encode(mb) != CM_RESULT_OK) return CM_RESULT_FAILURE;
  CMmByteStream s(mb);
  s << static_cast<std::uint8_t>(m_pRosterMedia ? 1 : 0);
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  return m_pRosterMedia ? m_pRosterMedia->Encode(mb) : CM_RESULT_OK;
}

CmResult CMmRosterInfo::Decode2(CCmMessageBlock& mb) {
  if (Decode(mb) != CM_RESULT_OK) return CM_RESULT_FAILURE;
  // A message that ends before the flag has no media.
  if (mb.GetTopLevelLength() == 0) return CM_RESULT_OK;
  CMmByteStream s(mb);
  std::uint8_t flag = 0;
  s >> flag;
  // The media object from before is left in place when the flag is 0, so decoding into a new entry
  // is what makes "no media" visible.
  if (flag == 0) return CM_RESULT_OK;
  m_pRosterMedia = std::make_unique<CMmRosterMedia>();
  return m_pRosterMedia->Decode(mb);
}

// Takes over only the text and m_dwValue5; the other values and the media keep their state.
void CMmRosterInfo::Update(CMmRosterInfo const& o) {
  m_strText = o.m_strText;
  m_dwValue5 = o.m_dwValue5;
}

// 0 stands both for missing media and for a CSI that really is 0.
unsigned int CMmRosterInfo::GetMediaCSI() const {
  if (!m_pRosterMedia || m_pRosterMedia->GetRosterMediaInfo() == nullptr) return 0;
  return m_pRosterMedia->GetRosterMediaInfo()->GetCSI();
}

void CMmRosterInfo::UpdateMediaStatus(mediaStatus_e status) {
  if (m_pRosterMedia) m_pRosterMedia->UpdateMediaStatus(status);
}

// Stores a deep copy, so the caller keeps its own object and may change it afterwards.
void CMmRosterInfo::UpdateRoserMedia(CMmRosterMedia& media) {
  if (m_pRosterMedia)
    *m_pRosterMedia = media;
  else
    m_pRosterMedia = std::make_unique<CMmRosterMedia>(media);
}

// Channels -------------------------------------------------------------------

CmResult CMmChannelInfo::Encode(CCmMessageBlock& mb) const {
  // Written and read as one unit of a channel-change message, where entries follow each other
  // without separators. A field added here alone would shift every entry behind it.
  CMmByteStream s(mb);
  s << m_dwValue1 << m_dwValue2 << m_dwValue3 << m_strName << m_byKind;
  return MmStreamResult(s.IsGood());
}

CmResult CMmChannelInfo::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s >> m_dwValue1 >> m_dwValue2 >> m_dwValue3 >> m_strName >> m_byKind;
  return MmStreamResult(s.IsGood());
}
