/*
 * Turns received RTCP into calls on the engine, and the engine's requests into RTCP packets.
 * Inbound, the stack hands single packets to OnReceivedSingleRtcpData, which checks stack and
 * engine once and branches by type, so the handlers behind it use both pointers unchecked.
 * Outbound, each request passes CanSend, builds its packet in a local buffer and gives it to Send.
 * Between packets the controller keeps the newest accepted feedback time and two LTR records. It
 * owns the stack and the records but not the engine.
 */
#include "video/SvcClientEngine/client_rtcp_controller.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/ClientRtcpController";

constexpr int kFeedbackBuffer = 2048;
constexpr int kDescriptionBuffer = 1024;
// The report count is a 5-bit field of the RTCP header, so one packet can announce no more than 31
// blocks.
constexpr int kMaxReportBlocks = 31;
constexpr int kMaxChunks = 16;
constexpr int kMaxItemText = 255;

// Format numbers belong to a packet type: 1 and 15 are matched in payload-specific feedback, 2 in
// transport feedback.
constexpr unsigned char kFmtPli = 1;
constexpr unsigned char kFmtGcc = 2;
constexpr unsigned char kFmtLtr = 15;
constexpr unsigned char kCname = 1;

}  // namespace

// A failed stack creation is not reported from here; m_pRtcpStack then stays null and the entry
// points answer VLX_E_POINTER.
CVlxClientRtcpController::CVlxClientRtcpController(IVlxEngine* engine)
    : m_pEngine(engine), m_pLtrRequest(new LTR_Recover_Request_s()), m_pLtrMarking(new LTR_Marking_Feedback_s()) {
  Initialize();
}

CVlxClientRtcpController::~CVlxClientRtcpController() {
  Uninitialize();
  delete m_pLtrRequest;
  delete m_pLtrMarking;
}

int CVlxClientRtcpController::Initialize() {
  if (m_pRtcpStack == nullptr) CreateVlxRTCPStack(&m_pRtcpStack);
  return m_pRtcpStack != nullptr ? VLX_S_OK : VLX_E_CREATE;
}

int CVlxClientRtcpController::Uninitialize() {
  if (m_pRtcpStack != nullptr) {
    DestroyVlxRTCPStack(m_pRtcpStack);
    m_pRtcpStack = nullptr;
  }
  // With 0 here, feedback arriving after a new Initialize is not measured against the time of the
  // previous run.
  m_dwLastFeedbackTime = 0;
  return VLX_S_OK;
}

int CVlxClientRtcpController::InputRtcpPacket(unsigned char* data, int len, unsigned long) {
  if (m_pRtcpStack == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpStack)");
    return VLX_E_POINTER;
  }
  return m_pRtcpStack->InputReceivedRtcpData(this, data, len);
}

int CVlxClientRtcpController::OnReceivedSingleRtcpData(unsigned char* packet, int size) {
  if (m_pRtcpStack == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpStack)");
    return VLX_E_POINTER;
  }
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return VLX_E_POINTER;
  }
  const unsigned char type = m_pRtcpStack->GetRtcpPacketType(packet, size);
  // Serves only the receiver report and the trace of an unexpected type; the feedback handlers
  // read sender and media themselves.
  const unsigned int ssrc = m_pRtcpStack->GetRtcpPacketSsrc(packet, size);
  switch (type) {
    case CVlxRTCPStack::kRR: return OnReceiverReport(packet, size, ssrc);
    case CVlxRTCPStack::kSDES: return OnSdes(packet, size);
    case CVlxRTCPStack::kBYE: return OnBye(packet, size);
    case CVlxRTCPStack::kRTPFB: return OnRtpFeedback(packet, size);
    case CVlxRTCPStack::kPSFB: return OnPayloadFeedback(packet, size);
    // An unhandled type counts as success, so it is not reported to the stack as a failure.
    default:
      VLX_WARNING_TRACE("[RTCP]Received a unexpected RTCP packet, rtcp type=" << static_cast<int>(type)
                                                                             << "ssrc_id=" << ssrc);
      return VLX_S_OK;
  }
}

int CVlxClientRtcpController::OnReceiverReport(unsigned char* packet, int size, unsigned int ssrc) {
  _ReportBlock blocks[kMaxReportBlocks] = {};
  int n = std::min(m_pRtcpStack->GetReportBlockCount(packet, size), kMaxReportBlocks);
  // GetReportBlock is given n and may change it, so the failure trace uses this copy. On success
  // the low octet of lost, a fraction of 256, is shown as percent: 64 gives 64 * 100 / 256 = 25.
  const int count = n;
  if (m_pRtcpStack->GetReportBlock(packet, size, blocks, n) != 0) {
    VLX_WARNING_TRACE("CVlxClientRtcpController::onReceivedSingleRtcpData, failed to GetReportBlock, block_count="
                      << count);
    return -1;
  }
  // Without a block the line shows zeros.
  VLX_INFO_TRACE("[RTCP] received a RTCP RR report receiver_id="
                 << ssrc << ",ssrc_id=" << blocks[0].ssrc << ",loss_rate=" << (blocks[0].lost & 0xFF) * 100 / 256
                 << ",jitter=" << blocks[0].jitter);
  return VLX_S_OK;
}

int CVlxClientRtcpController::OnSdes(unsigned char* packet, int size) {
  _SdesItem items[kMaxChunks] = {};
  int n = kMaxChunks;
  if (m_pRtcpStack->GetSdesItem(packet, size, items, n) != 0) {
    VLX_WARNING_TRACE("[RTCP]CVlxClientRtcpController::onReceivedSingleRtcpData, failed to GetSdesItem");
    return -1;
  }
  // Only the first item is looked at; a packet without one is traced as an empty name.
  int length = n > 0 ? items[0].length : 0;
  if (length == kMaxItemText) {
    VLX_WARNING_TRACE("[RTCP]cname too long, truncate it, length=" << length);
    length = kMaxItemText - 1;
  }
  // One octet more than the longest item leaves room for the terminator, which is added here and
  // not expected in the item.
  char cname[kMaxItemText + 1];
  std::memcpy(cname, items[0].text, static_cast<size_t>(length));
  cname[length] = '\0';
  VLX_INFO_TRACE("[RTCP]Received a RTCP SDES packet: " << cname);
  return VLX_S_OK;
}

int CVlxClientRtcpController::OnBye(unsigned char* packet, int size) {
  unsigned int ssrcs[kMaxChunks] = {};
  int n = kMaxChunks;
  if (m_pRtcpStack->GetByeSsrc(packet, size, ssrcs, n) != 0) {
    VLX_WARNING_TRACE("[RTCP]CVlxClientRtcpController::onReceivedSingleRtcpData, failed to GetByeSsrc");
    return -1;
  }
  VLX_INFO_TRACE("[RTCP]Received a RTCP BYE packet, ssrc_id=" << ssrcs[0]);
  return VLX_S_OK;
}

int CVlxClientRtcpController::OnRtpFeedback(unsigned char* packet, int size) {
  unsigned int sender = 0;
  unsigned int media = 0;
  m_pRtcpStack->GetFBSsrc(packet, size, sender, media);
  const unsigned char fmt = m_pRtcpStack->GetRTPFBSubType(packet, size);
  unsigned char* fci = nullptr;
  int fciLen = 0;
  m_pRtcpStack->GetFBFCIData(packet, size, fci, fciLen);
  if (fmt == kFmtGcc) {
    OnGccFeedback(sender, media, fci, fciLen);
  } else {
    VLX_WARNING_TRACE("received a unexpected message, sub_type=" << static_cast<int>(fmt));
  }
  return VLX_S_OK;
}

void CVlxClientRtcpController::OnGccFeedback(unsigned int sender, unsigned int media, unsigned char* fci,
                                             int fciLen) {
  // The length is tested before it is cast below, since a negative int would turn into a huge
  // unsigned long.
  CVlxFBMsgGCC msg;
  // An FCI that does not decode carries nothing to act on.
  if (fciLen < 0 || msg.Decode(fci, static_cast<unsigned long>(fciLen)) != VLX_S_OK) {
    VLX_INFO_TRACE("[RTCP] This GCCFB message is an older message, drop it!");
    return;
  }
  // The echoed send time moved forward by the time the receiver held it, so that now minus this
  // sum is the round trip without the hold. Echo 1000, hold 50 and now 1130 give a sum of 1050 and
  // an rtt of 80.
  const uint32_t sum = msg.uiEchoSendTime + msg.uiHoldTime;
  // Up to 9999 ms older than the newest accepted feedback (a copy, or one
  // overtaken on the way) is stale; further back, the sender's clock
  // started again.
  if (static_cast<uint32_t>(m_dwLastFeedbackTime - sum) <= kStaleFeedbackMs) {
    VLX_INFO_TRACE("[RTCP] This GCCFB message is an older message, drop it!");
    return;
  }
  // Moved only by accepted feedback. With 20000 stored, a sum of 15000 is 5000 behind and dropped,
  // and so is a copy at distance 0. A sum of 20500 wraps to a huge distance and 10000 lies 10000
  // behind, so both are accepted.
  m_dwLastFeedbackTime = sum;
  const auto now = static_cast<uint32_t>(vlx_tick_policy::now() / 1000);
  tagNetStat stat;
  // Converts 256ths to thousandths: 64 becomes 250, and the largest octet, 255, becomes 996.
  stat.loss = static_cast<int32_t>(uint32_t{msg.ucFractionLost} * 1000 / 256);
  // With a sum ahead of the clock the unsigned difference would wrap, so 1 ms is reported instead.
  stat.rtt = static_cast<int32_t>(now >= sum ? now - sum : 1);
  stat.jitter = static_cast<int32_t>(msg.uiDelay);
  // The trace below labels the product as bps, so the message counts in units of 1024 bits per
  // second: 500 becomes 512000.
  stat.recvRate = static_cast<int32_t>(msg.uiRecvRate * 1024u);
  VLX_INFO_TRACE("[RTCP]received a GCCFB message from " << sender << " to " << media << ", rtt=" << stat.rtt
                                                        << ",jitter=" << stat.jitter << ",recv_rate=" << stat.recvRate
                                                        << "bps, loss_ratio=" << stat.loss);
  m_pEngine->UpdateNetStat(media, stat);
}

// Format 15 carries two messages, told apart by FCI length alone: 16 octets are a recovery
// request, 12 a marking. The length is matched before Decode runs. Another length returns
// VLX_E_FAIL, while an unknown format is only traced and returns VLX_S_OK.
int CVlxClientRtcpController::OnPayloadFeedback(unsigned char* packet, int size) {
  unsigned int sender = 0;
  unsigned int media = 0;
  m_pRtcpStack->GetFBSsrc(packet, size, sender, media);
  const unsigned char fmt = m_pRtcpStack->GetPSFBSubType(packet, size);
  unsigned char* fci = nullptr;
  int fciLen = 0;
  m_pRtcpStack->GetFBFCIData(packet, size, fci, fciLen);
  VLX_STATE_TRACE("[RTCP]Received a RTCP PSFB packet, from " << sender << " to " << media);
  if (fmt == kFmtLtr) {
    if (fciLen == CVlxFBMsgLTRRequest::kSize) {
      CVlxFBMsgLTRRequest msg;
      msg.Decode(fci, static_cast<unsigned long>(fciLen));
      // The next request overwrites this record, so a pointer kept past the engine call would show
      // changed values.
      m_pLtrRequest->uiFeedbackType = static_cast<uint32_t>(msg.m_nFeedbackType);
      m_pLtrRequest->uiIDRPicId = static_cast<uint32_t>(msg.m_nIDRPicId);
      m_pLtrRequest->iLastCorrectFrameNum = msg.m_nLastCorrectFrameNum;
      m_pLtrRequest->iCurrentFrameNum = msg.m_nCurrentFrameNum;
      m_pEngine->LTRRecoveryRequestIndication(media, m_pLtrRequest);
    } else if (fciLen == CVlxFBMsgLTRMark::kSize) {
      CVlxFBMsgLTRMark msg;
      msg.Decode(fci, static_cast<unsigned long>(fciLen));
      m_pLtrMarking->uiFeedbackType = static_cast<uint32_t>(msg.m_nFeedbackType);
      m_pLtrMarking->uiIDRPicId = static_cast<uint32_t>(msg.m_nIDRPicId);
      m_pLtrMarking->iLTRFrameNum = msg.m_nLTRFrameNum;
      m_pEngine->LTRMarkingFeedbackIndication(media, m_pLtrMarking);
    } else {
      VLX_ASSERT_TRACE(kModule,
                       "(fci_len == sizeof(LTR_Marking_Feedback_s) || fci_len == sizeof(LTR_Recover_Request_s))");
      return VLX_E_FAIL;
    }
  } else if (fmt == kFmtPli) {
    VLX_INFO_TRACE("[RTCP]Receive a Picture Loss Indication (PLI) Message from " << sender);
    m_pEngine->KeyFrameLostIndication(media);
  } else {
    VLX_WARNING_TRACE("[RTCP]received a unexpected message, sub_type=" << static_cast<int>(fmt));
  }
  return VLX_S_OK;
}

// Has to come before the packet builders and Send, which use stack and engine without a test of
// their own.
bool CVlxClientRtcpController::CanSend() {
  if (m_pRtcpStack == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpStack)");
    return false;
  }
  if (m_pEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEngine)");
    return false;
  }
  return true;
}

// result is written only when there is a sink; on false it stays as the caller set it. The sink is
// fetched for each send, so a new one in the engine takes effect with the next packet.
bool CVlxClientRtcpController::Send(unsigned char* packet, int size, int& result) {
  IVlxTransportSink* transport = m_pEngine->GetRtcpTransportSink();
  if (transport == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pTransport)");
    return false;
  }
  result = transport->SendRtcpPacket(packet, size, true);
  return true;
}

int CVlxClientRtcpController::SendPayloadFeedback(const char* op, int userId, int srcId, unsigned char fmt,
                                                  unsigned char* fci, int fciLen, bool keepSinkResult) {
  unsigned char buf[kFeedbackBuffer];
  int size = kFeedbackBuffer;
  const int lret = m_pRtcpStack->CreatePSFBPacket(static_cast<unsigned int>(userId), static_cast<unsigned int>(srcId),
                                                  fmt, fci, fciLen, buf, size);
  if (lret != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxClientRtcpController::" << op << ",CreatePSFBPacket failed,lret=" << lret
                                                 << ",iSrcID=" << srcId);
    return lret;
  }
  int rv = VLX_S_OK;
  if (!Send(buf, size, rv)) return VLX_E_POINTER;
  // A key frame request passes the sink's result through; the LTR requests answer VLX_S_OK once a
  // sink was there to take the packet.
  return keepSinkResult ? rv : VLX_S_OK;
}

int CVlxClientRtcpController::RequestKeyFrame(int userId, int srcId) {
  if (!CanSend()) return VLX_E_POINTER;
  VLX_INFO_TRACE("Request key frame,iUserID=" << userId << ",iSrcID=" << srcId);
  return SendPayloadFeedback("RequestKeyFrame", userId, srcId, kFmtPli, nullptr, 0, true);
}

int CVlxClientRtcpController::RequestLTRrecovery(int userId, int srcId, void* fci) {
  if (!CanSend()) return VLX_E_POINTER;
  if (fci == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Recover_Request)");
    return VLX_E_POINTER;
  }
  // No length comes with fci: kSize octets are taken from it, so the caller's buffer must hold
  // that many.
  return SendPayloadFeedback("RequestLTRrecovery", userId, srcId, kFmtLtr, static_cast<unsigned char*>(fci),
                             CVlxFBMsgLTRRequest::kSize, false);
}

int CVlxClientRtcpController::LTRMarkingFeedback(int userId, int srcId, void* fci) {
  if (!CanSend()) return VLX_E_POINTER;
  if (fci == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(sLTR_Marking_Feedback)");
    return VLX_E_POINTER;
  }
  return SendPayloadFeedback("LTRMarkingFeedback", userId, srcId, kFmtLtr, static_cast<unsigned char*>(fci),
                             CVlxFBMsgLTRMark::kSize, false);
}

int CVlxClientRtcpController::SendSdesPacket(unsigned long ssrc, char* name, int nameSize) {
  if (!CanSend()) return VLX_E_POINTER;
  std::string text = "user_name=";
  if (name != nullptr) {
    // Never read past the caller's buffer, nor further than an item holds.
    const size_t room = nameSize > 0 ? std::min<size_t>(static_cast<size_t>(nameSize), kMaxItemText) : kMaxItemText;
    // strnlen stops at a zero or at room, so a name needs no terminator when nameSize is given.
    // With nameSize 0 or less it is read up to a zero or 255 octets.
    text.append(name, strnlen(name, room));
  }
  // The id is cut to 32 bits because unsigned long is wider on some platforms. Name "bob" and ssrc
  // 7 give "user_name=bob@ssrc_id=7:media_type=VIDEO_CAMERA", 47 octets.
  text += "@ssrc_id=" + std::to_string(static_cast<uint32_t>(ssrc)) + ":media_type=" + "VIDEO_CAMERA";
  // The fixed parts and a ten-digit id take 53 octets, so a name of up to 202 leaves the text
  // whole; with a longer one the tail is lost first.
  if (text.size() > kMaxItemText) text.resize(kMaxItemText);
  _SdesItem item = {};
  item.ssrc = static_cast<uint32_t>(ssrc);
  item.type = kCname;
  item.length = static_cast<uint8_t>(text.size());
  std::memcpy(item.text, text.data(), text.size());
  unsigned char buf[kDescriptionBuffer];
  int size = kDescriptionBuffer;
  if (m_pRtcpStack->CreateSdesPacket(&item, 1, buf, size) != VLX_S_OK) return VLX_S_OK;
  int rv = VLX_S_OK;
  return Send(buf, size, rv) ? VLX_S_OK : VLX_E_POINTER;
}

int CVlxClientRtcpController::SendByePacket(unsigned long ssrc) {
  if (!CanSend()) return VLX_E_POINTER;
  unsigned int ssrcs[1] = {static_cast<unsigned int>(ssrc)};
  unsigned char buf[kDescriptionBuffer];
  int size = kDescriptionBuffer;
  const int lret = m_pRtcpStack->CreateByePacket(ssrcs, 1, buf, size);
  if (lret != VLX_S_OK) {
    VLX_WARNING_TRACE("create bye packet failed,lret=" << lret);
    return -1;
  }
  int rv = VLX_S_OK;
  return Send(buf, size, rv) ? VLX_S_OK : VLX_E_POINTER;
}

int VlxCreateClientRtcpController(IVlxClientRtcpController** out, IVlxEngine* engine) {
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppController)");
    return VLX_E_INVALIDARG;
  }
  if (engine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pEngine)");
    return VLX_E_INVALIDARG;
  }
  auto* controller = new CVlxClientRtcpController(engine);
  // This reference belongs to the caller, who gives it up with Release.
  controller->AddRef();
  *out = controller;
  return VLX_S_OK;
}
