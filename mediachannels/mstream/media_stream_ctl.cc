/*
 * Routes the media stream channel of a recording between the host and a video and an audio player.
 * Index records fill m_pIndex; NotifyRequestData then takes the key and payload types from it and
 * turns a time span into file ranges for the host to fetch. The raw records that come back are
 * split by RTP payload type and handed to the players, which can decrypt through this object. The
 * first damaged record or failed fetch sets m_nFailure, which stops later records and requests.
 * m_lock guards the payload types, picture sizes, decryptor and sync controller.
 */
#include "mediachannels/mstream/media_stream_ctl.h"

#include <algorithm>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "mediachannels/mstream/media_stream_players.h"
#include "mediachannels/mstream/ms_trace.h"
#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "video/rtp/vlx_rtp_packet.h"

extern "C" int VideoRenderSizeChangedNotification(uint32_t sourceId, int width, int height);

CMediaStreamCtl* g_pMediaStreamCtl = nullptr;

namespace {

constexpr uint32_t kKindIndex = 1001;
constexpr uint32_t kKindUser = 1003;
constexpr uint32_t kKindRaw = 1004;
constexpr uint32_t kKindRequest = 1100;
constexpr uint16_t kRawMediaPacketFlag = 0x40;
// Neighbouring data files have ids this far apart, which lets NotifyRequestData count and name the
// files between two ids.
constexpr uint32_t kFileIdStep = 1000;
// Offset at which a data file is read when the request takes it from its beginning.
constexpr uint32_t kDataStart = 72;
constexpr int kRtpHeader = 12;

// Network-order reads that stop for good at the first short one.
class BigReader {
 public:
  BigReader(const uint8_t* p, uint32_t n) : p_(p), n_(n) {}
  // Reads 1 to 4 bytes, high byte first: 01 02 gives 0x0102 = 258. The test subtracts instead of
  // adding to at_, so a large count cannot wrap; this holds because at_ never passes n_. After a
  // short read each later one gives 0, so a caller may read a whole record and check ok() once.
  uint32_t U(int bytes) {
    if (!ok_ || n_ - at_ < static_cast<uint32_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p_[at_++];
    return v;
  }
  uint32_t Left() const { return ok_ ? n_ - at_ : 0; }
  // Has no range check of its own: n must not exceed Left(), or at_ passes n_ and the subtraction
  // in U wraps.
  const uint8_t* Skip(uint32_t n) {
    const uint8_t* at = p_ + at_;
    at_ += n;
    return at;
  }
  bool ok() const { return ok_; }

 private:
  const uint8_t* p_;
  uint32_t n_;
  uint32_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

// The fixed part is 1 + 10 * 4 = 41 bytes, then come the optional data and two 2-byte sizes, so 45
// bytes is the least that decodes; with 10 bytes of data it is 55. The reads whose result is
// dropped keep the position right and must stay. pData points into bytes, so it is valid only as
// long as the caller's buffer.
bool CMmMsPduPauseVideo::Decode(const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr) return false;
  BigReader r(bytes, length);
  byPduType = static_cast<uint8_t>(r.U(1));
  dwSessionId = r.U(4);
  r.U(4);
  dwSessionId2 = r.U(4);
  dwSourceId = r.U(4);
  r.U(4);
  r.U(4);
  dwPauseTime = r.U(4);
  r.U(4);
  dwPauseStatus = r.U(4);
  dwDataLength = r.U(4);
  pData = nullptr;
  // A length of zero or beyond the remaining bytes counts as no data, and the width and height are
  // then read directly after the length field. After a short read Left() is 0, so pData stays null
  // there too.
  if (dwDataLength == 0 || dwDataLength > r.Left()) {
    dwDataLength = 0;
  } else {
    pData = r.Skip(dwDataLength);
  }
  wWidth = static_cast<uint16_t>(r.U(2));
  wHeight = static_cast<uint16_t>(r.U(2));
  return r.ok();
}

// A null argument gets the built-in player. The sink is set on both players in either case, since
// one passed in from outside was made without knowing this object.
CMediaStreamCtl::CMediaStreamCtl(std::unique_ptr<IMediaStreamPlay> video, std::unique_ptr<IMediaStreamPlay> audio)
    : m_pVideo(std::move(video)), m_pAudio(std::move(audio)), m_pIndex(std::make_unique<CIndexManager>()) {
  if (m_pVideo == nullptr) m_pVideo = std::make_unique<CMediaStreamVideoPlay>(this);
  if (m_pAudio == nullptr) m_pAudio = std::make_unique<CMediaStreamAudioPlay>(this);
  m_pVideo->SetPlaySink(this);
  m_pAudio->SetPlaySink(this);
}

CMediaStreamCtl::CMediaStreamCtl() : CMediaStreamCtl(nullptr, nullptr) {}

// The players go first because they hold this object as their sink, and the index, sync pointer
// and decryptor must still exist while they shut down. The sync controller is only forgotten, not
// deleted. The inner block releases m_lock before DestroyEncryptEngine takes it again; std::mutex
// is not recursive.
CMediaStreamCtl::~CMediaStreamCtl() {
  m_pVideo.reset();
  m_pAudio.reset();
  m_pIndex.reset();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pAVSync = nullptr;
  }
  DestroyEncryptEngine();
}

// ---------------------------------------------------------------- records

int CMediaStreamCtl::OnDataIndication(uint32_t channel, uint32_t subId, uint32_t kind, uint32_t length,
                                      const unsigned char* bytes) {
  if (channel != kMediaStreamChannel) {
    MS_INFO("CMediaStreamCtl::OnDataIndication Session Id isn't media stream, SessionId = " << channel);
    return 0;
  }
  // The failure is sticky: once set, each later record for this channel is answered with the same
  // code and reaches no player.
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  // The sub id acts before the record itself is looked at, so a record with no bytes can still
  // switch the players' ready state or report a finished jump.
  if (subId == 2003) {
    m_pVideo->SetPlayReady(1);
    m_pAudio->SetPlayReady(1);
  } else if (subId == 2002) {
    if (m_bJumped && m_pHost != nullptr) m_pHost->OnPlayReady(kMediaStreamChannel);
  } else if (subId == 2001) {
    m_pVideo->SetPlayReady(0);
    m_pAudio->SetPlayReady(0);
  }
  if (bytes == nullptr || length == 0) {
    if (subId == 2002) m_pVideo->SetTakingJumpData(false);
    return 0;
  }
  switch (kind) {
    case kKindIndex:
      // A new index may carry another key and other payload types, so both are looked up again at
      // the next NotifyRequestData. Until then GetPayloadInfo answers 1, while incoming packets
      // are still sorted by the old m_payload.
      m_bKeyLooked = false;
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_bPayloadLoaded = false;
      }
      OnIndexDataIndication(bytes, length);
      break;
    case kKindRaw: {
      CPSESendRawPDU raw;
      if (QVXPduFromBytes(raw, bytes, length) != 1) {
        ChannelFailed(QVX_MEDIA_FAIL_RAW_UNREADABLE);
        break;
      }
      // The flag tells an RTP packet from a command PDU; both arrive in the same kind of record.
      if (raw.GetFlags() & kRawMediaPacketFlag) {
        OnRawDataIndication(raw.GetData(), raw.GetDataLen());
      } else {
        OnCommandDataIndication(raw.GetData(), raw.GetDataLen());
      }
      break;
    }
    case kKindUser:
      OnUserDataIndication(bytes, length);
      break;
    default:
      MS_INFO("CMediaStreamCtl::OnDataIndication Receive a unknown pdu, PduType = " << kind);
      break;
  }
  // Only now: the record's own packet may complete the last picture.
  if (subId == 2002) m_pVideo->SetTakingJumpData(false);
  return static_cast<int>(m_nFailure);
}

// Keeps the first cause: a later code does not replace it, and code 0 is ignored because 0 in
// m_nFailure means a working channel.
void CMediaStreamCtl::ChannelFailed(uint32_t code) {
  if (m_nFailure != 0 || code == 0) return;
  m_nFailure = code;
  const char* why = QvxMediaFailureText(code);
  MS_WARN("CMediaStreamCtl::ChannelFailed " << (why != nullptr ? why : "a record is damaged") << ", code = " << code);
}

void CMediaStreamCtl::OnUserDataIndication(const unsigned char* bytes, uint32_t length) {
  CPSESendUserPDU user;
  // An unreadable record leaves the three times as they were and, unlike an index or raw record,
  // does not fail the channel.
  if (QVXPduFromBytes(user, bytes, length) != 1) return;
  m_dwStartTime = user.GetStartTime();
  m_dwEndTime = user.GetEndTime();
  m_dwTokenTime = user.TokenTime();
  MS_INFO("CMediaStreamCtl::OnUserDataIndication StartTime = " << m_dwStartTime << ", EndTime = " << m_dwEndTime
                                                               << ", TokenTime = " << m_dwTokenTime);
}

void CMediaStreamCtl::OnIndexDataIndication(const unsigned char* bytes, uint32_t length) {
  CPSESendInitPDU init;
  if (QVXPduFromBytes(init, bytes, length) != 1) {
    ChannelFailed(QVX_MEDIA_FAIL_INDEX_UNREADABLE);
    return;
  }
  // Checked before Append, so a damaged payload never gets into m_pIndex.
  if (const uint32_t damage = IndexPayloadDamage(init.GetData(), init.GetDataLen()); damage != 0) {
    ChannelFailed(damage);
    return;
  }
  // NotifyRequestData sets this flag. Index records that arrive in a row therefore gather in one
  // manager, and the first one after a request starts an empty manager.
  if (m_bRenewIndex) {
    m_pIndex = std::make_unique<CIndexManager>();
    m_bRenewIndex = false;
  }
  const uint32_t fileId = init.GetFileId();
  m_pIndex->Append(init.GetDataLen(), init.GetData(), fileId);
  const uint8_t version = m_pIndex->GetVersion(fileId);
  if (version == 0x10) {
    MS_INFO("CMediaStreamCtl::OnIndexDataIndication Version is MS_VERSION_T27_FR20, now DataType = "
            << m_dwDataType << ", FileId = " << fileId);
    // Version 0x10 can only raise the data type, while 0x20 below sets it whatever it was. The
    // value matters later: OnCommandDataIndication passes pauses on for one data type only.
    if (m_dwDataType < MS_VERSION_T27_FR20) m_dwDataType = MS_VERSION_T27_FR20;
  } else if (version == 0x20) {
    MS_INFO("CMediaStreamCtl::OnIndexDataIndication Version is MS_VERSION_T27_FR23, now DataType = "
            << m_dwDataType << ", FileId = " << fileId);
    m_dwDataType = MS_VERSION_T27_FR23;
  } else {
    MS_INFO("CMediaStreamCtl::OnIndexDataIndication Version is unknown, EventVersion = " << unsigned(version));
  }
  CMSVideoSizeMap sizes;
  m_pIndex->GetMediaInfo(fileId, sizes);
  std::lock_guard<std::mutex> hold(m_lock);
  // Merges instead of replacing: a source missing from this file keeps its earlier size, and one
  // that is present gets the new size.
  for (const auto& [source, info] : sizes) m_sizes[source] = info;
}

bool CMediaStreamCtl::IsVideoRTPPacket(uint8_t type) {
  std::lock_guard<std::mutex> hold(m_lock);
  return type == m_payload.byVideoDataPayloadType || type == m_payload.byVideoFecPayloadType;
}

bool CMediaStreamCtl::IsAudioRTPPacket(uint8_t type) {
  std::lock_guard<std::mutex> hold(m_lock);
  return type == m_payload.byAudioDataPayloadType || type == m_payload.byAudioFecPayloadType;
}

void CMediaStreamCtl::OnRawDataIndication(const unsigned char* bytes, uint32_t length) {
  // Needs a full 12-byte RTP header with version 2 in the top two bits; a first byte of 0x80
  // passes, since 0x80 >> 6 = 2. Anything else fails the whole channel.
  if (bytes == nullptr || length < kRtpHeader || (bytes[0] >> 6) != 2) {
    ChannelFailed(QVX_MEDIA_FAIL_PACKET);
    return;
  }
  // The players get a mutable copy, so whatever they write does not touch the host's bytes.
  std::vector<unsigned char> packet(bytes, bytes + length);
  const auto type = static_cast<uint8_t>(CVlxRtpPacket::get_payload_type(packet.data()));
  // Each check releases m_lock before the player is called. Holding it across InputPlayData would
  // deadlock a player that calls Decrypt, which takes the same lock. A packet of any other payload
  // type is dropped without a failure.
  if (IsVideoRTPPacket(type)) {
    m_pVideo->InputPlayData(packet.data(), static_cast<int>(packet.size()));
  } else if (IsAudioRTPPacket(type)) {
    m_pAudio->InputPlayData(packet.data(), static_cast<int>(packet.size()));
  }
}

void CMediaStreamCtl::OnCommandDataIndication(const unsigned char* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0 || bytes[0] != kMsPduPauseVideo) return;
  std::vector<unsigned char> copy(bytes, bytes + length);
  CMmMsPduPauseVideo pdu;
  if (!pdu.Decode(copy.data(), length)) return;
  MS_INFO("CMediaStreamCtl::OnCommandDataIndication Receive a pause PDU, SourceID = "
          << pdu.dwSourceId << ", PauseStatus = " << pdu.dwPauseStatus << ", PauseTime = " << pdu.dwPauseTime
          << ", Width = " << pdu.wWidth << ", Height = " << pdu.wHeight);
  if (m_dwDataType != MS_VERSION_T27_FR20) return;
  // pData is a const pointer into copy; going through its offset gives the same place as a mutable
  // pointer. It lives only until this method returns.
  auto* data = pdu.pData == nullptr ? nullptr : copy.data() + (pdu.pData - copy.data());
  m_pVideo->InputPauseData(pdu.dwSourceId, pdu.dwPauseStatus != 0, data, static_cast<int>(pdu.dwDataLength));
  m_pAudio->InputPauseData(pdu.dwSourceId, pdu.dwPauseStatus != 0, nullptr, 0);
}

// ---------------------------------------------------------------- requests

int CMediaStreamCtl::SendEmptyRequest(uint32_t requestId, uint32_t start, uint32_t end) {
  m_pHost->RequestChannelData(requestId, kMediaStreamChannel, start, end, kKindRequest, 0, nullptr);
  if (m_bJumped) m_pHost->OnPlayReady(kMediaStreamChannel);
  return 1;
}

// Answers 0 when file ranges were requested, 1 when there was nothing to ask for, and otherwise
// the sticky failure code. The key, the payload types and m_bRenewIndex are dealt with before the
// range is computed, so they take effect even when the request turns out empty.
int CMediaStreamCtl::NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end,
                                       int download) {
  if (channel != kMediaStreamChannel) {
    MS_INFO("CMediaStreamCtl::NotifyRequestData Session Id isn't media stream, SessionId = " << channel);
    return 1;
  }
  if (m_pHost == nullptr) return 1;
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  // One lookup per index: the flag is set even if no key is found, and the next index record
  // clears it.
  if (!m_bKeyLooked) {
    tagEncrypt_key* key = nullptr;
    if (m_pIndex->GetEncryptKey(key) && key != nullptr && key->bEncryption != 0) CreateEncryptEngine(key);
    m_bKeyLooked = true;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_bPayloadLoaded) {
      tagMSPayloadInfo payload;
      // If the index has no payload info, m_payload keeps its former values, yet the flag still
      // counts as loaded.
      if (m_pIndex->GetPayloadInfo(payload)) m_payload = payload;
      m_bPayloadLoaded = true;
    }
  }
  m_bRenewIndex = true;

  uint32_t o1 = 0, l1 = 0, f1 = 0, s1 = 0, e1 = 0;
  uint32_t o2 = 0, l2 = 0, f2 = 0, s2 = 0, e2 = 0;
  // The first group of values describes where start falls in the files, the second where end
  // falls; file id 0 means that no place was found.
  m_pIndex->GetOffset(start, o1, l1, f1, s1, e1, m_bJumped, download != 0);
  m_pIndex->GetOffset(end, o2, l2, f2, s2, e2, m_bJumped, download != 0);
  // Besides catching bad times, f2 >= f1 protects the unsigned subtraction that counts the files
  // below.
  if (m_dwEndTime < start || f1 == 0 || f2 < f1) {
    MS_WARN("CMediaStreamCtl::NotifyRequestData Request is invalid"
            << ", StartTime = " << start << ", TotalEndTime = " << m_dwEndTime << ", StartFileId = " << f1
            << ", EndFileId = " << f2);
    return SendEmptyRequest(requestId, start, end);
  }
  const uint32_t requestStart = std::max(m_dwStartTime, s1);
  uint32_t requestEnd = e2;
  // With no end time from the index, the end becomes the time of the next file or, if there is
  // none, the end of the recording.
  if (e2 == 0) {
    requestEnd = m_pIndex->GetNextFileTime(f2);
    if (requestEnd == 0) requestEnd = m_dwEndTime;
  }
  std::vector<tagReqFileInfo> files;
  // Ids 1000 to 3000 give (3000 - 1000) / 1000 + 1 = 3 files.
  const uint32_t n = (f2 - f1) / kFileIdStep + 1;
  if (n == 1) {
    if (e2 != 0) {
      // Reaches from o1 to the end of the last piece: o1 = 500, o2 = 900, l2 = 100 gives 500
      // bytes. The 64-bit sum cannot wrap, and a result of zero or less adds no entry, which leads
      // to the empty request below.
      const int64_t l = int64_t{o2} + int64_t{l2} - int64_t{o1};
      if (l > 0) files.push_back({f1, o1, static_cast<uint32_t>(l)});
    } else {
      files.push_back({f1, o1, 0});
    }
  } else {
    // Length 0 stands for an entry without a stated end. For files 1000 to 3000 with o1 = 500, o2
    // = 900, l2 = 100 and a known end, the entries are {1000, 500, 0}, {2000, 72, 0} and {3000,
    // 72, 928}, as 900 + 100 - 72 = 928.
    files.push_back({f1, o1, 0});
    for (uint32_t k = 1; k + 1 < n; ++k) files.push_back({f1 + kFileIdStep * k, kDataStart, 0});
    if (e2 != 0) {
      const int64_t l = int64_t{o2} + int64_t{l2} - int64_t{kDataStart};
      if (l > 0) files.push_back({f2, kDataStart, static_cast<uint32_t>(l)});
    } else {
      files.push_back({f2, kDataStart, 0});
    }
  }
  if (files.empty()) {
    MS_WARN("CMediaStreamCtl::NotifyRequestData Request is invalid, FileCount = 0");
    return SendEmptyRequest(requestId, start, end);
  }
  CRequestPSERawPDU request;
  request.SetRequestInfo(kMediaStreamChannel, static_cast<uint32_t>(files.size()), files.data());
  const std::vector<uint8_t> record = QVXPduToBytes(request);
  if (m_pHost->RequestChannelData(requestId, kMediaStreamChannel, requestStart, requestEnd, kKindRequest,
                                  static_cast<uint32_t>(record.size()), record.data()) != 0) {
    // Its data file is dropped, cut short or not the one the index names:
    // after a jump the pictures it fetches would never come.
    ChannelFailed(QVX_MEDIA_FAIL_DATA_MISSING);
    return static_cast<int>(m_nFailure);
  }
  MS_INFO("CMediaStreamCtl::NotifyRequestData RequestStartTime = " << requestStart << ", RequestEndTime = "
                                                                   << requestEnd << ", FileCount = " << files.size()
                                                                   << ", StartFileId = " << f1
                                                                   << ", EndFileId = " << f2);
  return 0;
}

// ---------------------------------------------------------------- play control

int CMediaStreamCtl::HandlePlayCmd(uint32_t command, uint32_t time) {
  MS_INFO("CMediaStreamCtl:HandlePlayCmd CommandId = " << command << ", PlayTime = " << time);
  switch (command) {
    case 1:
      m_bJumped = false;
      m_pVideo->SetPlayPause(0);
      // The clock moves again: whatever of the jump's data was to come has
      // (the host's wait for it may have run out).
      m_pVideo->SetTakingJumpData(false);
      return 0;
    case 2:
    case 3:
      m_bJumped = false;
      m_pAudio->SetPlayPause(command == 2 ? 1 : 0);
      m_pVideo->SetPlayPause(command == 2 ? 1 : 0);
      // A pause during a jump leaves the jump state of the video player alone, so data still on
      // its way counts as the jump's; only resuming ends it.
      if (command == 3) m_pVideo->SetTakingJumpData(false);
      return 0;
    case 4:
    case 5:
      m_bJumped = command == 5;
      m_pAudio->ResetPlaySource();
      // Before the reset: a jump's keeps the picture on show.
      m_pVideo->SetTakingJumpData(m_bJumped);
      m_pVideo->ResetPlaySource();
      return 0;
    case 7:
      // Here the time argument carries the mute flag in its low byte. m_nVolume is not changed, so
      // clearing the flag sends the stored volume back to the audio player.
      m_bMute = static_cast<uint8_t>(time & 0xFF);
      m_pAudio->SetPlayInfo(MSPlayInfo_Volume, m_bMute == 1 ? 0 : static_cast<uintptr_t>(m_nVolume));
      return 0;
    default:
      m_bJumped = false;
      return 1;
  }
}

int CMediaStreamCtl::HandleCtlInfo(uint32_t id, uintptr_t param, uint32_t size, const unsigned char* info) {
  MS_INFO("CMediaStreamCtl:HandleCtlInfo CtlID = " << id << ", CtlParam = " << param << ", InfoSize = " << size
                                                   << ", CtlInfo = " << static_cast<const void*>(info));
  const auto* render = reinterpret_cast<const tagMSRenderInfo*>(info);
  // A block too short for the structure counts as none, so its fields are not read past the given
  // size.
  if (render != nullptr && size < sizeof(tagMSRenderInfo)) render = nullptr;
  switch (id) {
    case 1:
      m_nVolume = static_cast<int>(param);
      // While muted the volume is only stored: with mute on, a volume of 30 reaches the audio
      // player when command 7 comes with time 0.
      if (m_bMute == 0) m_pAudio->SetPlayInfo(MSPlayInfo_Volume, static_cast<uintptr_t>(m_nVolume));
      return 0;
    case 2:
      // param is the address of a uint32_t that receives the value; 0 skips the write and the
      // answer is still 0.
      if (param != 0) *reinterpret_cast<uint32_t*>(param) = static_cast<uint32_t>(m_nVolume);
      return 0;
    case 4:
      if (param != 0) *reinterpret_cast<uint32_t*>(param) = m_bMute;
      return 0;
    case 20:
      if (param == 1) {
        m_pVideo->CreatePlayRender(render);
        m_pAudio->CreatePlayRender(render);
        if (render != nullptr) NotifyRenderSize(render->docId);
      } else if (param == 2) {
        m_pVideo->DestroyPlayRender(render);
        m_pAudio->DestroyPlayRender(render);
      } else if (param == 4) {
        m_pVideo->SetPlayInfo(MSPlayInfo_AspectFit, reinterpret_cast<uintptr_t>(render));
      } else if (param == 5) {
        m_pVideo->SetPlayInfo(MSPlayInfo_AspectFill, reinterpret_cast<uintptr_t>(render));
      }
      return 0;
    default:
      return 1;
  }
}

// The size is copied out under m_lock and reported after its release, so the receiver may call
// back into this object. A source without an index entry, or with a zero side, is not reported.
void CMediaStreamCtl::NotifyRenderSize(uint32_t sourceId) {
  uint16_t w = 0, h = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_sizes.find(sourceId);
    if (it == m_sizes.end()) return;
    w = it->second.wWidth;
    h = it->second.wHeight;
  }
  if (w != 0 && h != 0) VideoRenderSizeChangedNotification(sourceId, w, h);
}

// ---------------------------------------------------------------- decryptor

bool CMediaStreamCtl::HasDecryptor() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_pDecryptor != nullptr;
}

bool CMediaStreamCtl::CreateEncryptEngine(const tagEncrypt_key* key) {
  if (key == nullptr || key->bEncryption == 0) {
    MS_WARN("CMediaStreamCtl::CreateEncryptEngine Encrypt key is invalid! Key = " << static_cast<const void*>(key));
    return false;
  }
  // An engine already in place is kept and the given key is not used. HasDecryptor locks and
  // unlocks by itself, so it must be called before this method takes m_lock.
  if (HasDecryptor()) return true;
  auto decryptor = std::make_unique<CNewMultMediaEncrypt>();
  tagEncrypt_key copy = *key;
  // The IV length is capped at the size of the array it is read from. Without an IV the engine
  // gets length 0 and key version 1, with one it gets version 2.
  const int ivLength = static_cast<int>(std::min<uint32_t>(copy.dwIVLen, kEncryptIVCapacity));
  const uint16_t keyVersion = copy.dwIVLen != 0 ? 2 : 1;
  const int rv = decryptor->InitialEx(copy.byRandomNum, copy.dwRandomNumLen, copy.dwConfID, copy.dwSiteID,
                                      copy.dwMeetingKey, 0, 0x40000, copy.byIV, ivLength, keyVersion);
  // Comes before the result is checked, so the key copy is wiped from the stack on failure as
  // well.
  memzero_s(&copy, sizeof copy);
  if (rv != 0) {
    MS_WARN("CMediaStreamCtl::CreateEncryptEngine Initial CNewMultMediaEncrypt fail!");
    return false;
  }
  // Set-up ran without the lock, so packets were not held up; only the hand-over needs it.
  std::lock_guard<std::mutex> hold(m_lock);
  m_pDecryptor = std::move(decryptor);
  MS_INFO("CMediaStreamCtl::CreateEncryptEngine Create done. EncryptEngine = "
          << static_cast<void*>(m_pDecryptor.get()));
  return true;
}

void CMediaStreamCtl::DestroyEncryptEngine() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_pDecryptor == nullptr) return;
  MS_INFO("CMediaStreamCtl::DestroyEncryptEngine Destroy done. EncryptEngine = "
          << static_cast<void*>(m_pDecryptor.get()));
  m_pDecryptor.reset();
}

// Answers 0 with a block that the caller owns and returns through FreeBlock, or 1 with out and
// outLen unchanged. The lock is held until the copy is made, because the clear text lies in the
// decryptor's own buffer. An empty result still yields a one-byte block, with outLen 0.
int CMediaStreamCtl::Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) {
  if (in == nullptr || out == nullptr || len < 0) return 1;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_pDecryptor == nullptr) return 1;
  unsigned char* clear = nullptr;
  uint32_t clearLength = 0;
  if (m_pDecryptor->MultiMediaDataDecrypt(in, static_cast<uint32_t>(len), clear, clearLength, 0) != 0) return 1;
  // The decryptor reuses its buffer on the next call, which may come from
  // the other channel's thread: the caller gets a copy of its own.
  auto* copy = new unsigned char[clearLength == 0 ? 1 : clearLength];
  if (clearLength != 0) std::memcpy(copy, clear, clearLength);
  *out = copy;
  outLen = static_cast<int>(clearLength);
  return 0;
}

// Must be delete[] to match the array new in Decrypt; a null block is allowed.
int CMediaStreamCtl::FreeBlock(unsigned char* block) {
  delete[] block;
  return 0;
}

// ---------------------------------------------------------------- services

int CMediaStreamCtl::GetAVSyncController(IMmAVSyncController*& out) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_pAVSync == nullptr) {
    void* controller = nullptr;
    MmGetAVSyncController(&controller);
    m_pAVSync = static_cast<IMmAVSyncController*>(controller);
    if (m_pAVSync == nullptr) {
      MS_WARN("CMediaStreamCtl::GetAVSyncController Create failure.");
      out = nullptr;
      return 1;
    }
  }
  out = m_pAVSync;
  return 0;
}

int CMediaStreamCtl::AVSyncRegister(uint32_t sourceId, uint32_t mediaType) {
  IMmAVSyncController* sync = nullptr;
  if (GetAVSyncController(sync) != 0) return 1;
  sync->RegisterListen(sourceId, sourceId, static_cast<AV_SYNC_MEDIA_TYPE>(mediaType));
  return 0;
}

// Reads m_pAVSync directly instead of calling GetAVSyncController, so unregistering never creates
// a controller; with none there is nothing to undo and the answer is 1.
int CMediaStreamCtl::AVSyncUnRegister(uint32_t sourceId, uint32_t mediaType) {
  IMmAVSyncController* sync = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    sync = m_pAVSync;
  }
  if (sync == nullptr) return 1;
  sync->UnregisterListen(sourceId, sourceId, static_cast<AV_SYNC_MEDIA_TYPE>(mediaType));
  return 0;
}

// The sink is this object itself, handed out only while a decryptor exists; null with answer 1
// tells the caller that there is none.
int CMediaStreamCtl::GetEncryptSink(IVlxEncryptSink*& out) {
  std::lock_guard<std::mutex> hold(m_lock);
  out = m_pDecryptor != nullptr ? static_cast<IVlxEncryptSink*>(this) : nullptr;
  return out != nullptr ? 0 : 1;
}

// Answers 1 and leaves out untouched from the arrival of an index record until the next
// NotifyRequestData has loaded the types.
int CMediaStreamCtl::GetPayloadInfo(tagMSPayloadInfo& out) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_bPayloadLoaded) return 1;
  out = m_payload;
  return 0;
}
