/*
 * Plays the video channel of a recorded session: records come in through OnDataIndication, and
 * pictures or whole frames go out to the sink. The index or a version command sets m_dwDataType,
 * which chooses between an engine listen channel, whose pictures return through DeliverImage, and
 * an RTP session, whose frames return through OnRTPFrameRecvIndicate. In the other direction
 * NotifyRequestData turns a span of play time into file ranges to ask the host for. After a jump,
 * engine packets are held until FlushCatchUp, so that only pictures due by then are drawn. The
 * first failure is kept in m_nFailure and ends the handling of records.
 */
#include "mediachannels/video/video_ctl.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mediachannels/video/h264_payload.h"
#include "mediachannels/video/video_bundle_util.h"
#include "mediachannels/video/video_trace.h"
#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/audio/playback_stream.h"
#include "recdecode/qvxsess/IMmSessionReader.h"
#include "rtp/rtplib/rtp_exports.h"
#include "rtp/rtplib/rtp_packet.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_result.h"

namespace {

constexpr uint32_t kKindIndex = 1001;
constexpr uint32_t kKindUser = 1003;
constexpr uint32_t kKindRaw = 1004;
constexpr uint32_t kKindRequest = 1100;
constexpr uint8_t kPduVideoMode = 17;
constexpr uint8_t kPduQvxVersion = 34;
// File ids in a recording are this far apart; NotifyRequestData counts the files between two ids
// with it.
constexpr uint32_t kFileIdStep = 1000;
// The offset from which a file is requested when the span does not begin inside it.
constexpr uint32_t kDataStart = 72;
// The RTP header extension's first data byte carries the hidden mark.
constexpr uint32_t kHiddenMarkOffset = 16;
constexpr uint8_t kHiddenMark = 0x40;
constexpr uint8_t kAVSyncOptionSix = 6;

// Holds the lock for a scope, so every return path releases it. Copying is ruled out, since a copy
// would unlock a second time.
class MutexHold {
 public:
  explicit MutexHold(CCmMutexThread& m) : m_(m) { m_.Lock(); }
  ~MutexHold() { m_.UnLock(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  CCmMutexThread& m_;
};

// High byte first, as RTP headers have it: 00 00 03 E8 gives 1000. The caller makes sure that four
// bytes are there.
uint32_t Read32BE(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Version 2, and its sources, header extension and padding inside it.
bool WholeRtpPacket(const unsigned char* p, uint32_t length) {
  // The length is tested before the first byte is read, which also covers an empty record.
  if (length < CRTPPacket::kFixedHeaderSize || (p[0] >> 6) != 2) return false;
  // The low four bits count the sources, four bytes each: 0x92 gives 12 + 8 = 20. The 64-bit sum
  // cannot wrap.
  uint64_t head = CRTPPacket::kFixedHeaderSize + 4u * (p[0] & 0x0F);
  if (head > length) return false;
  if ((p[0] & 0x10) != 0) {
    // The extension's own 4-byte header must be inside the packet before its length field is read.
    if (head + 4 > length) return false;
    // The length field counts 4-byte words after that header: a value of 1 moves head from 12 to
    // 20.
    head += 4 + 4u * ((uint32_t{p[head + 2]} << 8) | p[head + 3]);
    if (head > length) return false;
  }
  // The last byte counts the padding including itself, so 0 is invalid, and a count that would
  // reach back into the header is refused.
  if ((p[0] & 0x20) != 0 && (p[length - 1] == 0 || head + p[length - 1] > length)) return false;
  return true;
}

// The direct road reads a frame's size and marks from a header extension
// of profile 0; one of another profile (the engine road's extension
// elements) belongs to a camera recorded in a later form. Assumes a
// whole packet.
bool ExtensionOfAnotherProfile(const unsigned char* p) {
  if ((p[0] & 0x10) == 0) return false;
  // The profile's two bytes come right after the sources. WholeRtpPacket must have accepted the
  // packet before they are read.
  const size_t at = CRTPPacket::kFixedHeaderSize + 4u * (p[0] & 0x0F);
  return p[at] != 0 || p[at + 1] != 0;
}

}  // namespace

void CMmQvxVersion::Decode(const uint8_t* bytes, uint32_t length) {
  // One type byte and two 4-byte numbers make nine. Shorter input gets type 16, which
  // OnCommandDataIndication does not take for a version message.
  if (bytes == nullptr || length < 9) {
    m_byPduType = 16;
    return;
  }
  m_byPduType = bytes[0];
  m_dwSessionId = Read32BE(bytes + 1);
  m_dwVersion = Read32BE(bytes + 5);
}

// The sink is kept as a bare pointer and used without a test, so it must be valid and outlive this
// object. VlxInit is matched by VlxUninit at the end of the destructor.
CVideoCtl::CVideoCtl(IMMVideoCtlSink* sink) : m_pSink(sink) {
  VV_INFO("CVideoCtl::CVideoCtl pSink = " << static_cast<void*>(sink) << ", this = " << static_cast<void*>(this));
  VlxInit();
}

CVideoCtl::~CVideoCtl() {
  // The order matters. Unregistering needs both the sync controller and the user table, so it
  // precedes their removal. The listen channel goes before the engine that owns it, and the
  // decryptor after the channel that calls Decrypt on this object. VlxUninit comes after the
  // engine's release.
  m_pIndex.reset();
  DestroyRtpSession();
  AVSyncUnRegister(m_dwSourceId);
  RemoveAVSyncControl();
  if (m_pEngine != nullptr) {
    DetachListenChannel();
    m_pEngine->Release();
    m_pEngine = nullptr;
  }
  DestroyEncryptEngine();
  {
    MutexHold hold(m_users.lock);
    m_users.users.clear();
  }
  VlxUninit();
  VV_INFO("CVideoCtl::~CVideoCtl");
}

// The host is borrowed and may be null: ready calls are then left out, and NotifyRequestData
// refuses with 1.
int CVideoCtl::Initialize(IQVXCCPSECtl* host) {
  m_pIndex = std::make_unique<CIndexManager>();
  m_pHost = host;
  return 0;
}

// The lock covers the look-up only. The pointer leads into the map, so it holds just as long as
// the entry does.
const PlayUserInfo* CVideoCtl::FindUser(uint32_t source) {
  MutexHold hold(m_users.lock);
  const auto it = m_users.users.find(source);
  return it == m_users.users.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- records

int CVideoCtl::OnDataIndication(uint32_t channel, uint32_t subId, uint32_t kind, uint32_t length,
                                const unsigned char* bytes) {
  if (channel != kVideoChannel) {
    VV_WARN("CVideoCtl::OnDataIndication Session Id isn't video, SessionId = " << channel);
    return 1;
  }
  // Once the channel has failed, later records are not looked at and are answered with the same
  // code.
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  // Data counts as hidden unless it comes with sub-id 2003, the one that turns rendering on.
  bool hidden = true;
  if (subId == 2003) {
    m_pSink->SetPlayReady(true);
    if (!m_bRenderEnabled) {
      VV_INFO("CVideoCtl::OnDataIndication Set RenderEnabled to true, ListenChannel = "
              << static_cast<void*>(m_pListenChannel));
      if (m_pListenChannel != nullptr) {
        // This serves a channel that already exists. One created later is attached by
        // ResetListenChannel, which looks at m_bRenderEnabled.
        m_pListenChannel->AppendVideoDeliverer(this);
        m_pListenChannel->SetAVSyncListenController(m_pAVSync, 0);
      }
      m_bRenderEnabled = true;
    }
    hidden = false;
  } else if (subId == 2001) {
    m_pSink->SetPlayReady(false);
    if (m_bRenderEnabled) {
      VV_INFO("CVideoCtl::OnDataIndication Set RenderEnabled to false, ListenChannel = "
              << static_cast<void*>(m_pListenChannel));
      if (m_pListenChannel != nullptr) {
        // Only the delivery of pictures stops; packets still go into the channel, so decoding can
        // carry on from them when rendering returns.
        m_pListenChannel->RemoveVideoDeliverer(this);
        m_pListenChannel->SetAVSyncListenController(nullptr, 0);
      }
      m_bRenderEnabled = false;
    }
  } else if (subId == 2002) {
    // The host is told of readiness only after a jump, command 5 of HandlePlayCmd.
    if (m_bJumped && m_pHost != nullptr) m_pHost->OnPlayReady(kVideoChannel);
  }
  if (bytes == nullptr || length == 0) {
    // A delivery may end with a record that has no bytes, and the held packets must be let go then
    // too.
    if (subId == QVX_PFW_SUBCODE_LAST_OF_DELIVERY) FlushCatchUp();
    return static_cast<int>(m_nFailure);
  }
  switch (kind) {
    case kKindIndex:
      // A new index may bring another key, so the next NotifyRequestData has to look for it again.
      m_bKeyApplied = false;
      OnIndexDataIndication(bytes, length);
      break;
    case kKindRaw: {
      CPSESendRawPDU raw;
      if (QVXPduFromBytes(raw, bytes, length) != 1) {
        ChannelFailed(QVX_MEDIA_FAIL_RAW_UNREADABLE);
        break;
      }
      // The flag tells a recorded RTP packet from a command message; both travel in the same kind
      // of record.
      if (raw.GetFlags() & kRawMediaPacketFlag) {
        OnRawDataIndication(raw.GetData(), raw.GetDataLen(), raw.GetTimeStamp(), hidden);
      } else {
        OnCommandDataIndication(raw.GetData(), raw.GetDataLen());
      }
      break;
    }
    case kKindUser:
      OnUserDataIndication(bytes, length);
      break;
    default:
      VV_INFO("CVideoCtl::OnDataIndication Receive a unknown pdu, PduType = " << kind);
      break;
  }
  // Flushing after the switch lets a packet in the last record itself join the held ones.
  if (subId == QVX_PFW_SUBCODE_LAST_OF_DELIVERY) FlushCatchUp();
  return static_cast<int>(m_nFailure);
}

void CVideoCtl::ChannelFailed(uint32_t code) {
  // The first failure stands and later ones do not replace it. A code of 0 means no failure and
  // changes nothing.
  if (m_nFailure != 0 || code == 0) return;
  m_nFailure = code;
  // With the held packets gone and catching up ended, the FlushCatchUp that may still follow for
  // this record does nothing.
  m_bCatchingUp = false;
  m_held.clear();
  const char* why = QvxMediaFailureText(code);
  VV_WARN("CVideoCtl::ChannelFailed " << (why != nullptr ? why : "a record is damaged") << ", code = " << code);
  // Nothing more is decoded: what is on screen stays as it was.
  DestroyRtpSession();
}

void CVideoCtl::OnUserDataIndication(const unsigned char* bytes, uint32_t length) {
  CPSESendUserPDU user;
  QVXPduFromBytes(user, bytes, length);
  // NotifyRequestData relies on these times: the start is the lower bound of a request, and the
  // end replaces an end time the index does not know.
  m_dwTokenTime = user.TokenTime();
  m_dwRecordStart = user.GetStartTime();
  m_dwRecordEnd = user.GetEndTime();
  VV_INFO("CVideoCtl::OnUserDataIndication StartTime = " << m_dwRecordStart << ", EndTime = " << m_dwRecordEnd
                                                          << ", TokenTime = " << m_dwTokenTime);
}

void CVideoCtl::OnIndexDataIndication(const unsigned char* bytes, uint32_t length) {
  CPSESendInitPDU init;
  if (QVXPduFromBytes(init, bytes, length) != 1) {
    ChannelFailed(QVX_MEDIA_FAIL_INDEX_UNREADABLE);
    return;
  }
  // The items are checked before Append, so a damaged index never gets into m_pIndex.
  if (const uint32_t damage = VideoIndexDamage(init.GetData(), init.GetDataLen()); damage != 0) {
    ChannelFailed(damage);
    return;
  }
  // NotifyRequestData sets the flag, so the first index record after a request replaces the index
  // and those that follow add to it.
  if (m_bRebuildIndex || m_pIndex == nullptr) {
    m_pIndex = std::make_unique<CIndexManager>();
    m_bRebuildIndex = false;
  }
  const uint32_t fileId = init.GetFileId();
  m_pIndex->Append(init.GetDataLen(), init.GetData(), fileId, &m_users);
  const uint8_t version = m_pIndex->GetVersion(fileId);
  const uint32_t old = m_dwDataType;
  uint32_t type = old;
  switch (version) {
    case 0x30:
      type = kVideoTypeSvc;
      VV_INFO("CVideoCtl::OnIndexDataIndication Version is MM_VERSION_VIDEO_T27_SVC, now DataType = "
              << type << ", FileId = " << fileId);
      break;
    case 0x20:
      type = kVideoTypeT27;
      VV_INFO("CVideoCtl::OnIndexDataIndication Version is MM_VERSION_VIDEO_T27, now DataType = "
              << type << ", FileId = " << fileId);
      break;
    case 0x10:
      // A type above 8192 that was set earlier is kept; this version does not take it back.
      if (type <= 8192) type = kVideoTypeBeforeT27;
      VV_INFO("CVideoCtl::OnIndexDataIndication Version is MM_VERSION_VIDEO_BEFORE_T27, now DataType = "
              << type << ", FileId = " << fileId);
      break;
    case 0x40:
      type = kVideoTypeSvc2;
      VV_INFO("CVideoCtl::OnIndexDataIndication Version is MM_VERSION_VIDEO_T27_SVC2, now DataType = "
              << type << ", FileId = " << fileId);
      break;
    default:
      VV_WARN("CVideoCtl::OnIndexDataIndication Version is unknown, EventVersion = " << unsigned(version)
                                                                                     << ", FileId = " << fileId);
      // Every item names the version: only an empty index leaves it open.
      if (init.GetDataLen() > 0) {
        // Returning here leaves m_dwDataType as it was, and the sink hears of no type.
        ChannelFailed(QVX_MEDIA_FAIL_INDEX_VERSION);
        return;
      }
      break;
  }
  m_dwDataType = type;
  m_pSink->SetPlayDataType(type);
  // The receive path is rebuilt only on a real change, because an index record can come in the
  // middle of play and a rebuild drops what the path has received so far.
  if (type != old) {
    VV_INFO("CVideoCtl::OnIndexDataIndication Data type change, new DataType = " << type << ", EventVersion = "
                                                                                 << unsigned(version));
    if (type == kVideoTypeSvc || type == kVideoTypeSvc2) {
      ResetListenChannel();
    } else {
      DestroyRtpSession();
      CreateRtpSession();
    }
  }
}

void CVideoCtl::RestartReceivePath() {
  if (m_dwDataType == kVideoTypeSvc) {
    ResetListenChannel();
  } else {
    // The old session must go first, as CreateRtpSession keeps one that exists.
    DestroyRtpSession();
    CreateRtpSession();
  }
}

void CVideoCtl::OnCommandDataIndication(const unsigned char* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return;
  // The first byte names the message; types other than these two are passed over.
  if (bytes[0] == kPduVideoMode) {
    VV_INFO("CVideoCtl::OnCommandDataIndication Receive MM_PDU_TYPE_VIDEO_MODE message.");
    RestartReceivePath();
  } else if (bytes[0] == kPduQvxVersion) {
    VV_INFO("CVideoCtl::OnCommandDataIndication Receive MM_PDU_TYPE_VIDEO_QVX_VERSION message, now DataType = "
            << m_dwDataType.load());
    CMmQvxVersion pdu;
    pdu.Decode(bytes, length);
    // Decode gives type 16 to a message that is too short, and it is dropped here before its
    // numbers are used.
    if (pdu.m_byPduType != kPduQvxVersion) return;
    const uint32_t old = m_dwDataType;
    uint32_t type = old;
    // Only the low byte of the version counts: 0x0102 gives 2. Values other than 1 and 2 leave the
    // type alone.
    if ((pdu.m_dwVersion & 0xFF) == 2) type = kVideoTypeSvc;
    if ((pdu.m_dwVersion & 0xFF) == 1) type = kVideoTypeT27;
    // The type is stored before the restart, since RestartReceivePath and CreateRtpSession both
    // read it.
    m_dwDataType = type;
    m_pSink->SetPlayDataType(type);
    if (type != old) {
      VV_INFO("CVideoCtl::OnCommandDataIndication Data type change, new DataType = " << type << ", QVXVersion = "
                                                                                     << pdu.m_dwVersion);
      RestartReceivePath();
    }
  }
}

void CVideoCtl::OnRawDataIndication(const unsigned char* bytes, uint32_t length, uint32_t recorded, bool hidden) {
  // This check is what allows the fixed offsets below to be read without further tests.
  if (bytes == nullptr || !WholeRtpPacket(bytes, length)) {
    ChannelFailed(QVX_MEDIA_FAIL_PACKET);
    return;
  }
  // A copy of its own is needed, because the hidden mark is written into the packet and a held
  // packet outlives the caller's bytes.
  std::vector<unsigned char> packet(bytes, bytes + length);
  const uint32_t source = Read32BE(&packet[8]);
  const uint32_t type = m_dwDataType;
  if (type == kVideoTypeSvc || type == kVideoTypeSvc2) {
    if (source != m_dwSourceId) {
      // Held packets are the old source's, whose channel goes now.
      m_held.clear();
      VV_INFO("CVideoCtl::OnRawDataIndication Video source changed, new source id = " << source
                                                                                       << ", old source id = "
                                                                                       << m_dwSourceId);
      const uint32_t old = m_dwSourceId;
      // ResetListenChannel creates the channel for m_dwSourceId, so the new id is set first; the
      // old one is saved for AVSyncRegister.
      m_dwSourceId = source;
      ResetListenChannel();
      if (type == kVideoTypeSvc2) {
        // This comes after the reset because registering also gives the sync controller to the new
        // channel.
        AVSyncRegister(source, old);
        const PlayUserInfo* user = FindUser(source);
        if (user != nullptr && !user->name.empty()) {
          // The declared length is cut to the bytes really stored: a length of 10 with a name of 4
          // bytes passes on 4.
          const uint32_t n = std::min<uint32_t>(user->dwNameLen, static_cast<uint32_t>(user->name.size()));
          m_pSink->SetPlayUserName(user->name.data(), static_cast<int>(n));
        } else {
          VV_WARN("CVideoCtl::OnRawDataIndication Don't find user info, source id = " << source);
          m_pSink->SetPlayUserName(nullptr, 0);
        }
      }
    }
    if (m_pListenChannel != nullptr) {
      unsigned long media = 0, fec = 0;
      m_pListenChannel->GetPayloadType(media, fec);
      // The mask removes the marker bit: 0xE0 and 0x60 are both payload type 96. Other packets go
      // to the channel too, but they are not checked as H.264 and note no frame.
      const bool isMedia = (packet[1] & 0x7F) == media;
      if (isMedia) {
        const uint8_t* payload = nullptr;
        size_t n = 0;
        RtpPayloadOf(packet.data(), packet.size(), &payload, &n);
        // Enciphered unit bodies are read only once deciphered.
        if (const uint32_t damage = H264PayloadDamage(payload, n, m_pDecryptor == nullptr); damage != 0) {
          ChannelFailed(damage);
          return;
        }
      }
      // During a jump packets are kept in order together with the sound's lag at their arrival.
      // The stamp is read from bytes, since packet has been moved away by then. RTP video time
      // runs at 90 kHz, so 90000 / 90 gives 1000 ms.
      if (m_bCatchingUp) {
        // The listen channel stamps a frame's picture with its packets' RTP
        // time in ms.
        m_held.push_back(
            {std::move(packet), Read32BE(bytes + 4) / 90, recorded, platform::audio::HeardLagMs(), isMedia});
        return;
      }
      if (isMedia) {
        // The frame is noted before its packet goes in, so that DeliverImage finds the stamp
        // however soon the picture comes. The lock ends with this block and is not held during
        // InputPacket.
        std::lock_guard<std::mutex> lock(m_catchUpLock);
        NoteFrame(m_frames, Read32BE(bytes + 4) / 90, recorded, platform::audio::HeardLagMs(), false);
        // The engine holds a few frames at most; a jump's are kept while
        // its pictures are told apart by them.
        if (!m_bSkipping && m_frames.size() > kFramesKept) {
          // The oldest entries are dropped from the front and the last kFramesKept stay.
          m_frames.erase(m_frames.begin(), m_frames.end() - kFramesKept);
        }
      }
      m_pListenChannel->InputPacket(packet.data(), static_cast<int>(packet.size()), m_pListenChannel->Now(), 0);
    } else {
      VV_WARN("CVideoCtl::OnRawDataIndication Don't find listen channel, source id = " << source);
    }
    return;
  }
  // Only the RTP session path gets here; packets for the engine have returned above and may carry
  // other profiles.
  if (ExtensionOfAnotherProfile(packet.data())) {
    ChannelFailed(QVX_MEDIA_FAIL_PACKET_FORM);
    return;
  }
  bool restart = false;
  if (type == kVideoTypeBeforeT27) {
    const uint32_t sequence = (uint32_t{packet[2]} << 8) | packet[3];
    // Sequence numbers are 16 bits wide and wrap: after 65535 the mask makes 0 the expected next
    // one.
    if (sequence == ((m_dwLastSequence + 1) & 0xFFFF)) {
      m_dwLastSequence = sequence;
    } else {
      m_dwLastSequence = sequence;
      // A gap means that frames may lack what they build on, so the sink waits for a key frame and
      // the session starts afresh.
      m_pSink->WaitForKeyFrame(true);
      restart = true;
    }
  }
  if (source != m_dwSourceId) {
    VV_INFO("CVideoCtl::OnRawDataIndication Video source changed, new source id = " << source
                                                                                     << ", old source id = "
                                                                                     << m_dwSourceId);
    m_dwSourceId = source;
    m_pSink->WaitForKeyFrame(true);
    restart = true;
  }
  // A gap and a new source can fall on the same packet; the flag makes that one restart and not
  // two.
  if (restart) {
    DestroyRtpSession();
    CreateRtpSession();
  }
  // Only a packet that has a header extension and a byte for it takes the mark.
  if ((packet[0] & 0x10) != 0 && packet.size() > kHiddenMarkOffset) {
    // The bit is written in both cases, so what was recorded in it does not matter: 0x41 becomes
    // 0x01 for a shown packet, and 0x01 becomes 0x41 for a hidden one.
    if (hidden) {
      packet[kHiddenMarkOffset] |= kHiddenMark;
    } else {
      packet[kHiddenMarkOffset] &= static_cast<unsigned char>(~kHiddenMark);
    }
  }
  if (m_pRtpSession != nullptr) {
    m_pRtpSession->InputReceivedRtpData(packet.data(), static_cast<unsigned int>(packet.size()), 0);
  } else {
    VV_WARN("CVideoCtl::OnRawDataIndication Don't find rtp session, source id = " << source);
  }
}

// ---------------------------------------------------------------- receive paths

void CVideoCtl::CreateRtpSession() {
  // An existing session is kept, whatever type it was made for. To change the type, call
  // DestroyRtpSession first.
  if (m_pRtpSession != nullptr) return;
  IMMRTPSession* session = nullptr;
  // The session reports its frames to this object, in OnRTPFrameRecvIndicate. Its last argument
  // depends on the data type at this moment, so a later change of type needs a new session.
  CreateMMRTPSession(this, 1, &session, 0, false, 0, false, m_dwDataType == kVideoTypeT27 ? 1 : 0);
  if (session != nullptr) {
    m_pRtpSession = session;
    m_pRtpSession->SetReady();
  }
}

void CVideoCtl::DestroyRtpSession() {
  // The pointer is cleared below, so repeated calls do no harm; a failed channel is destroyed here
  // once and passes through again in the destructor.
  if (m_pRtpSession == nullptr) return;
  DestroyMMRTPSession(m_pRtpSession);
  m_pRtpSession = nullptr;
}

int CVideoCtl::OnRTPFrameRecvIndicate(CRTPPacket& packet, int type) {
  const uint32_t dataType = m_dwDataType;
  // For kVideoTypeBeforeT27 only packets of type 0 pass. Data types above it pass whatever the
  // packet type, and those below it show nothing.
  if ((dataType == kVideoTypeBeforeT27 && packet.get_packet_type() == 0) || dataType > kVideoTypeBeforeT27) {
    m_pSink->ShowIncomingFrame(packet);
  } else {
    VV_WARN("CVideoCtl::OnRTPFrameRecvIndicate frame is't integrated, Type = " << type);
  }
  return 0;
}

void CVideoCtl::DetachListenChannel() {
  if (m_pListenChannel == nullptr || m_pEngine == nullptr) return;
  // Delivery and sync are taken off before the channel is destroyed. The id comes from the channel
  // itself, because m_dwSourceId may already name the new source or be 0.
  m_pListenChannel->RemoveVideoDeliverer(this);
  m_pListenChannel->SetAVSyncListenController(nullptr, 0);
  m_pEngine->DestroyVideoListenChannel(m_pListenChannel->GetSourceID());
  m_pListenChannel = nullptr;
}

int CVideoCtl::ResetListenChannel() {
  // The engine is created at the first need and then kept until the destructor; later resets
  // replace only the channel.
  if (m_pEngine == nullptr) {
    if (VlxCreateEngine(&m_pEngine) != 0) {
      VV_WARN("CVideoCtl::ResetListenChannel Create SVC engine fail!");
      m_pEngine = nullptr;
      return 1;
    }
    if (m_pEngine == nullptr) return 0;
  }
  DetachListenChannel();
  // Source 0 stands for no source. HandlePlayCmd sets it before calling, so that the old channel
  // goes and none takes its place until a packet arrives.
  if (m_dwSourceId != 0) {
    IVlxVideoListenChannel* channel = nullptr;
    if (m_pEngine->CreateVideoListenChannel(m_dwSourceId, 0, 7, 1, nullptr, &channel) == 0) {
      m_pListenChannel = channel;
    }
  }
  VV_INFO("CVideoCtl::ResetListenChannel Create SVC listen channel, SourceID = "
          << m_dwSourceId << ", ListenChannel = " << static_cast<void*>(m_pListenChannel)
          << ", RenderEnabled = " << m_bRenderEnabled.load());
  if (m_pListenChannel != nullptr) {
    m_pListenChannel->SetRenderAspectRatio(16, 9);
    // A new channel knows nothing of the one before it, so the rendering state and the decryptor
    // are applied again. CreateEncryptEngine itself touches no channel, which makes this the place
    // where deciphering is switched on.
    if (m_bRenderEnabled) m_pListenChannel->AppendVideoDeliverer(this);
    if (m_pDecryptor != nullptr) {
      m_pListenChannel->EnableEncrypt(true);
      m_pListenChannel->SetExternalEncrypt(this);
    }
  }
  return 0;
}

int32_t CVideoCtl::QueryInterface(const _YWUUID& iid, void** out) {
  // Only these two interfaces are answered; for others out is left untouched.
  if (out != nullptr && (iid == YWIID_IYwUnknown || iid == VLXIID_IVlxVideoDeliverer)) {
    *out = static_cast<IVlxVideoDeliverer*>(this);
    return 0;
  }
  return VLX_E_NOINTERFACE;
}

// The packets of one frame share a stamp and follow each other, so comparing with the last entry
// is enough: 100, 100, 140 leave two entries, and the first packet's times count. For m_frames the
// caller holds m_catchUpLock.
void CVideoCtl::NoteFrame(std::vector<FrameTime>& frames, uint32_t stamp, uint32_t recorded, uint32_t lag,
                          bool caughtUp) {
  if (!frames.empty() && frames.back().stamp == stamp) return;
  frames.push_back({stamp, recorded, lag, caughtUp});
}

// The play time by which frame k is drawn. The caller holds m_catchUpLock, and k must be inside
// m_frames. A frame recorded at 1000 with a lag of 50, followed by one recorded at 1040 with the
// same lag, is drawn at 1090 or, if its own wait ends sooner, at 1050 plus that wait.
uint32_t CVideoCtl::DrawnAt(size_t k) const {
  // Straight play hands a record over as late after its time as the sound
  // is heard then, and the engine decodes a frame when the next one's
  // packets come, or, when none follow, once it has waited
  // kLoneFrameWaitMs for more of it. The lag is the one each frame came
  // with: the sound's lag may have changed by the time the picture comes
  // (a voice handed over late, after the frame), and the picture was taken
  // all the same.
  const FrameTime& f = m_frames[k];
  // The sums are made in 64 bits and cut to the 32-bit range on return, so a large time does not
  // wrap round to an early one.
  uint64_t taken = uint64_t{f.recorded} + f.lag + IVlxVideoListenChannel::kLoneFrameWaitMs;
  if (k + 1 < m_frames.size()) {
    const FrameTime& next = m_frames[k + 1];
    taken = std::min<uint64_t>(taken, uint64_t{next.recorded} + next.lag);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(taken, UINT32_MAX));
}

void CVideoCtl::FlushCatchUp() {
  // Without a jump in progress this returns at once, so the end of a delivery and the play
  // commands can call it freely.
  if (!m_bCatchingUp) return;
  m_bCatchingUp = false;
  std::vector<HeldPacket> held = std::move(m_held);
  m_held.clear();
  std::vector<FrameTime> pictures;
  for (const HeldPacket& p : held) {
    // Only media packets stand for pictures, but the others are still fed to the channel below in
    // their place.
    if (p.media) NoteFrame(pictures, p.stamp, p.recorded, p.lag, true);
  }
  bool lastDue = false;
  {
    std::lock_guard<std::mutex> lock(m_catchUpLock);
    // The frame list and the skipping state must be ready before the first packet goes in, since
    // DeliverImage decides by them.
    m_frames = std::move(pictures);
    m_bSkipping = !m_frames.empty();
    // The picture due at the jump time is the last one once straight play
    // would have drawn it by then; until then the one before it (whole: a
    // later packet followed it), and the last may still lack packets that
    // come at their times.
    const size_t n = m_frames.size();
    // With stamps 100, 140 and 180, showing starts at 180 if that picture is due by the jump time,
    // otherwise at 140. A single picture is shown in either case.
    lastDue = n != 0 && DrawnAt(n - 1) <= m_dwPlayTime;
    m_dwShowFrom = n == 0 ? 0 : m_frames[lastDue || n == 1 ? n - 1 : n - 2].stamp;
  }
  if (m_pListenChannel == nullptr) return;
  // The packets go in after the lock is released: DeliverImage takes the same lock, and a picture
  // delivered from inside InputPacket would block on it.
  for (HeldPacket& p : held) {
    m_pListenChannel->InputPacket(p.bytes.data(), static_cast<int>(p.bytes.size()), m_pListenChannel->Now(), 0);
  }
  // Its wait is over on the play's clock: not a second more on the engine's.
  if (lastDue) m_pListenChannel->ForceProcessPendingData();
}

// Answers 0 for a picture that was drawn or deliberately skipped, 1 when rendering is off or the
// sink refuses it, and VLX_E_INVALIDARG for a sample without data.
int32_t CVideoCtl::DeliverImage(IVlxVideoSample* sample) {
  if (sample == nullptr) return VLX_E_INVALIDARG;
  unsigned char* data = nullptr;
  size_t length = 0;
  video_frame_struct_ format{};
  sample->GetDataPointer(&data);
  sample->GetDataLength(&length);
  sample->GetVideoFormat(&format);
  if (data == nullptr || length == 0) return VLX_E_INVALIDARG;
  bool timed = false;
  uint32_t drawnAt = 0;
  {
    // The lock covers the look-up and the time worked out from it; the sink is called without it.
    std::lock_guard<std::mutex> lock(m_catchUpLock);
    const auto it = std::find_if(m_frames.begin(), m_frames.end(),
                                 [&](const FrameTime& f) { return f.stamp == format.time_stamp; });
    if (m_bSkipping) {
      if (it == m_frames.end() || !it->caughtUp) {
        // A picture of a packet that came after the jump's: caught up.
        m_bSkipping = false;
      } else if (static_cast<int32_t>(format.time_stamp - m_dwShowFrom) < 0) {
        // Decoded for the pictures after it, not due at the jump time.
        return 0;
      }
    }
    if (it != m_frames.end()) {
      timed = true;
      drawnAt = DrawnAt(static_cast<size_t>(it - m_frames.begin()));
    }
  }
  // The data pointer belongs to the sample, so a reference is held until the sink is done with it.
  sample->AddRef();
  int32_t result = 1;
  if (m_bRenderEnabled) {
    // A picture whose frame is no longer listed has no known time and is drawn without one.
    const int shown = timed
                          ? m_pSink->RenderFrameDrawnAt(m_dwSourceId, data, static_cast<int>(length), &format, drawnAt)
                          : m_pSink->RenderFrame(m_dwSourceId, data, static_cast<int>(length), &format);
    result = shown == 0 ? 0 : 1;
  }
  sample->Release();
  return result;
}

int CVideoCtl::Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) {
  // The listen channel calls this once SetExternalEncrypt has been given this object. The outputs
  // are written only on success; every failure answers 1.
  if (m_pDecryptor == nullptr || out == nullptr || len < 0) return 1;
  unsigned char* clear = nullptr;
  uint32_t clearLength = 0;
  // The decryptor supplies the buffer, and it is passed on as it is, without a copy.
  if (m_pDecryptor->MultiMediaDataDecrypt(in, static_cast<uint32_t>(len), clear, clearLength, 0) != 0) return 1;
  *out = clear;
  outLen = static_cast<int>(clearLength);
  return 0;
}

// ---------------------------------------------------------------- A/V sync

bool CVideoCtl::GetAVSyncControl() {
  // The controller is fetched once and kept, so later calls only confirm that it is there. After a
  // failed fetch the next call tries again.
  if (m_pAVSync == nullptr) {
    void* controller = nullptr;
    MmGetAVSyncController(&controller);
    m_pAVSync = static_cast<IMmAVSyncController*>(controller);
    if (m_pAVSync == nullptr) {
      VV_WARN("CVideoCtl::GetAVSyncControl Create failure.");
      return false;
    }
    VV_INFO("CVideoCtl::GetAVSyncControl Create done, AVSyncCtrl = " << static_cast<void*>(m_pAVSync));
  }
  return true;
}

int CVideoCtl::AVSyncRegister(uint32_t newSource, uint32_t oldSource) {
  VV_INFO("CVideoCtl::AVSyncRegister NewSourceId = " << newSource << ", OldSourceId = " << oldSource);
  if (!GetAVSyncControl()) return 1;
  // The old source is unregistered before the new one is registered. An unknown old user is only
  // logged, as after a jump, where the old id is 0, and the new source is still registered.
  if (const PlayUserInfo* old = FindUser(oldSource)) {
    m_pAVSync->UnregisterListen(old->dwNodeID, oldSource, AV_SYNC_MEDIA_TYPE_VIDEO);
  } else {
    VV_WARN("CVideoCtl::AVSyncRegister Don't find old user info, OldSourceId = " << oldSource);
  }
  if (const PlayUserInfo* user = FindUser(newSource)) {
    m_pAVSync->RegisterListen(user->dwNodeID, newSource, AV_SYNC_MEDIA_TYPE_VIDEO);
    uint8_t off = 0;
    m_pAVSync->SetOption(user->dwNodeID, static_cast<AV_SYNC_OPTION>(kAVSyncOptionSix), &off, nullptr);
    // While rendering is off the channel gets no controller; sub-id 2003 hands it over when
    // rendering starts.
    if (m_pListenChannel != nullptr && m_bRenderEnabled) m_pListenChannel->SetAVSyncListenController(m_pAVSync, 0);
  } else {
    VV_WARN("CVideoCtl::AVSyncRegister Don't find new user info, NewSourceId = " << newSource);
  }
  return 0;
}

int CVideoCtl::AVSyncUnRegister(uint32_t source) {
  VV_INFO("CVideoCtl::AVSyncUnRegister SourceId = " << source << ", AVSyncCtrl = " << static_cast<void*>(m_pAVSync));
  if (m_pAVSync == nullptr) return 1;
  // The controller wants the node id, which only the user table has, so the table must still be
  // filled when this runs.
  if (const PlayUserInfo* user = FindUser(source)) {
    m_pAVSync->UnregisterListen(user->dwNodeID, source, AV_SYNC_MEDIA_TYPE_VIDEO);
  } else {
    VV_WARN("CVideoCtl::AVSyncUnRegister Don't find user info, SourceId = " << source);
  }
  return 0;
}

void CVideoCtl::RemoveAVSyncControl() {
  if (m_pAVSync == nullptr) return;
  VV_INFO("CVideoCtl::RemoveAVSyncControl Remove done. AVSyncCtrl = " << static_cast<void*>(m_pAVSync));
  // Only the pointer is forgotten here, nothing is released; GetAVSyncControl can fetch the
  // controller again.
  m_pAVSync = nullptr;
}

// ---------------------------------------------------------------- session key

bool CVideoCtl::CreateEncryptEngine(const tagEncrypt_key* key) {
  if (key == nullptr || key->bEncryption == 0) {
    VV_WARN("CVideoCtl::CreateEncryptEngine Encrypt key is invalid! Key = " << static_cast<const void*>(key));
    return false;
  }
  // An existing decryptor is kept and the call succeeds, even if the key is a different one.
  // DestroyEncryptEngine has to come first for a new key to count.
  if (m_pDecryptor != nullptr) return true;
  auto decryptor = std::make_unique<CNewMultMediaEncrypt>();
  tagEncrypt_key copy = *key;
  // A key with an initialisation vector is used as version 2, one without as version 1.
  const uint16_t keyVersion = copy.dwIVLen != 0 ? 2 : 1;
  // The length comes with the key, so it is limited to the size of byIV; a larger one would make
  // the decryptor read past the array.
  const int ivLength = static_cast<int>(std::min<uint32_t>(copy.dwIVLen, kEncryptIVCapacity));
  if (decryptor->InitialEx(copy.byRandomNum, copy.dwRandomNumLen, copy.dwConfID, copy.dwSiteID, copy.dwMeetingKey,
                           0, 0x40000, copy.byIV, ivLength, keyVersion) != 0) {
    VV_WARN("CVideoCtl::CreateEncryptEngine Initial CNewMultMediaEncrypt fail!");
    decryptor.reset();
  }
  // After a failed start this stores null, so the state and the false result agree.
  m_pDecryptor = std::move(decryptor);
  VV_INFO("CVideoCtl::CreateEncryptEngine Create done. EncryptEngine = " << static_cast<void*>(m_pDecryptor.get()));
  return m_pDecryptor != nullptr;
}

int CVideoCtl::SetSessionEncryptKey(const tagEncrypt_key* key) {
  // The bundle is borrowed from those already loaded, so it is not freed here. If it or its
  // function is missing, the key goes nowhere and the answer is 0.
  platform::Bundle* bundle = GetLoadedBundle("QVXSess.bundle");
  if (bundle == nullptr) {
    VV_WARN("CVideoCtl::SetSessionEncryptKey() ERROR, can not find QVXsess.bundle");
    return 0;
  }
  auto set = reinterpret_cast<SetMmEncryInfoProc>(GetProcessAddress(bundle, "SetMmEncryInfo"));
  if (set == nullptr) {
    VV_WARN("CVideoCtl::SetSessionEncryptKey() ERROR, can not find interface SetMmEncryInfo");
    return 0;
  }
  tagEncrypt_key copy = *key;
  const int ivLength = static_cast<int>(std::min<uint32_t>(copy.dwIVLen, kEncryptIVCapacity));
  return set(copy.dwConfID, copy.dwSiteID, copy.dwMeetingKey, reinterpret_cast<const char*>(copy.byRandomNum),
             copy.dwRandomNumLen, copy.byKeyVersion, copy.byIV, ivLength);
}

void CVideoCtl::DestroyEncryptEngine() {
  if (m_pDecryptor == nullptr) return;
  VV_INFO("CVideoCtl::DestroyEncryptEngine Destroy done. EncryptEngine = " << static_cast<void*>(m_pDecryptor.get()));
  m_pDecryptor.reset();
}

// ---------------------------------------------------------------- data requests

int CVideoCtl::SendEmptyRequest(uint32_t requestId, uint32_t start, uint32_t end) {
  // An empty request still answers the host under its id. After a jump readiness is reported at
  // once, since this request names no data to be delivered. The caller has checked m_pHost.
  m_pHost->RequestChannelData(requestId, kVideoChannel, start, end, kKindRequest, 0, nullptr);
  if (m_bJumped) m_pHost->OnPlayReady(kVideoChannel);
  return 1;
}

int CVideoCtl::NotifyRequestData(uint32_t requestId, uint32_t sessionId, uint32_t start, uint32_t end,
                                 int download) {
  if (sessionId != kVideoChannel) {
    VV_WARN("CVideoCtl::NotifyRequestData Session Id isn't video, SessionId = " << sessionId);
    return 1;
  }
  if (m_pHost == nullptr) return 1;
  VV_INFO("CVideoCtl::NotifyRequestData RequestId = " << requestId << ", SessionId = " << kVideoChannel
                                                      << ", StartTime = " << start << ", EndTime = " << end
                                                      << ", Download = " << download);
  if (m_pIndex == nullptr) m_pIndex = std::make_unique<CIndexManager>();
  // The key is looked for once per index; OnIndexDataIndication clears the flag. For
  // kVideoTypeSvc2 it is used in this object, for the other types it goes to the session reader's
  // bundle.
  if (!m_bKeyApplied) {
    tagEncrypt_key* key = nullptr;
    if (m_pIndex->GetEncryptKey(key) && key != nullptr && key->bEncryption != 0) {
      if (m_dwDataType == kVideoTypeSvc2) {
        CreateEncryptEngine(key);
      } else {
        SetSessionEncryptKey(key);
      }
    }
    m_bKeyApplied = true;
  }
  // Only the next index record acts on this; the look-ups below still use the present index.
  m_bRebuildIndex = true;

  uint32_t o1 = 0, l1 = 0, f1 = 0, s1 = 0, e1 = 0;
  uint32_t o2 = 0, l2 = 0, f2 = 0, s2 = 0, e2 = 0;
  // Each look-up gives an offset, a length, a file id, a start and an end for its time. A file id
  // of 0 means that nothing was found, and an end of 0 that it is open.
  m_pIndex->GetOffset(start, o1, l1, f1, s1, e1, m_bJumped, download != 0);
  m_pIndex->GetOffset(end, o2, l2, f2, s2, e2, m_bJumped, download != 0);
  if (m_dwRecordEnd < start || f1 == 0 || f2 < f1) {
    VV_WARN("CVideoCtl::NotifyRequestData Request is invalid"
            << ", StartTime = " << start << ", TotalEndTime = " << m_dwRecordEnd << ", StartFileId = " << f1
            << ", EndFileId = " << f2);
    return SendEmptyRequest(requestId, start, end);
  }
  const uint32_t requestStart = std::max(s1, m_dwRecordStart);
  uint32_t requestEnd = e2;
  // An open end reaches to the start of the next file, or to the end of the recording when no next
  // file is known.
  if (e2 == 0) {
    requestEnd = m_pIndex->GetNextFileTime(f2);
    if (requestEnd == 0) requestEnd = m_dwRecordEnd;
  }
  std::vector<tagReqFileInfo> files;
  if (f1 == f2) {
    if (e2 != 0) {
      // The range runs from the first offset to the end of the last block: offsets 72 and 5000
      // with a last length of 800 give 5728 bytes. Signed 64-bit arithmetic lets an end before the
      // start show as a negative length, which adds no entry.
      const int64_t l = int64_t{o2} - int64_t{o1} + int64_t{l2};
      if (l > 0) files.push_back({f1, o1, static_cast<uint32_t>(l)});
    } else {
      files.push_back({f1, o1, 0});
    }
  } else {
    // From file 1000 to 4000 n is 3: the first file from its offset, then 2000 and 3000 from
    // kDataStart with their lengths left at 0, and the last one added below.
    const uint32_t n = (f2 - f1) / kFileIdStep;
    files.push_back({f1, o1, 0});
    for (uint32_t k = 1; k < n; ++k) files.push_back({f1 + kFileIdStep * k, kDataStart, 0});
    if (e2 != 0) {
      // The last file is read from kDataStart, not from o1, which belongs to the first file:
      // offset 5000 and length 800 again give 5728.
      const int64_t l = int64_t{o2} + int64_t{l2} - int64_t{kDataStart};
      if (l > 0) files.push_back({f2, kDataStart, static_cast<uint32_t>(l)});
    } else {
      files.push_back({f2, kDataStart, 0});
    }
  }
  if (files.empty()) {
    VV_WARN("CVideoCtl::NotifyRequestData Request is invalid, FileCount = 0");
    return SendEmptyRequest(requestId, start, end);
  }
  CRequestPSERawPDU request;
  request.SetRequestInfo(kVideoChannel, static_cast<uint32_t>(files.size()), files.data());
  const std::vector<uint8_t> record = QVXPduToBytes(request);
  // The record lives only until this method returns, so the host must take what it needs during
  // the call.
  m_pHost->RequestChannelData(requestId, kVideoChannel, requestStart, requestEnd, kKindRequest,
                              static_cast<uint32_t>(record.size()), record.data());
  VV_INFO("CVideoCtl::NotifyRequestData RequestStartTime = " << requestStart << ", RequestEndTime = " << requestEnd
                                                             << ", FileCount = " << files.size()
                                                             << ", StartFileId = " << f1 << ", EndFileId = " << f2);
  return 0;
}

// ---------------------------------------------------------------- play control

int CVideoCtl::SetCurPlayTime(uint32_t time) {
  // The flush must come before the new time is stored: it judges which picture is due by the jump
  // time still in m_dwPlayTime.
  FlushCatchUp();
  m_dwPlayTime = time;
  m_pSink->SetPlayTime(time);
  return 0;
}

int CVideoCtl::HandlePlayCmd(uint32_t command, uint32_t time) {
  VV_INFO("CVideoCtl:HandlePlayCmd CommandId = " << command << ", PlayTime = " << time);
  // Packets of an unfinished jump are let go under the old play time, before this command changes
  // the time or the receive path.
  FlushCatchUp();
  m_dwPlayTime = time;
  m_pSink->SetPlayTime(time);
  switch (command) {
    case 1:
    case 2:
    case 3:
      m_bJumped = false;
      return 0;
    case 4:
    case 5:
      // Commands 4 and 5 share the whole teardown; only 5 counts as a jump and has its packets
      // held.
      m_bJumped = command == 5;
      m_pSink->WaitForKeyFrame(true);
      // The source is unregistered while its id is still known, as the next line clears it.
      if (m_dwDataType == kVideoTypeSvc2) AVSyncUnRegister(m_dwSourceId);
      // With the id at 0 the next packet from a real source counts as a change of source, and that
      // is what builds the new channel or session.
      m_dwSourceId = 0;
      if (m_dwDataType == kVideoTypeSvc || m_dwDataType == kVideoTypeSvc2) {
        ResetListenChannel();
      } else {
        DestroyRtpSession();
      }
      // What a jump hands over next is held until its end.
      m_bCatchingUp = command == 5;
      {
        // The old channel is gone by now, so the frame times noted for it can go too; DeliverImage
        // reads them under the same lock.
        std::lock_guard<std::mutex> lock(m_catchUpLock);
        m_bSkipping = false;
        m_frames.clear();
      }
      // After the old receive path is gone: no picture of before this
      // comes after the blank one.
      m_pSink->ShowBlankFrame();
      return 0;
    default:
      // An unknown command still ends the jumped state and has already set the play time; only the
      // answer 1 tells it apart.
      m_bJumped = false;
      return 1;
  }
}
