/*
 * Routes received video packets and outgoing slices between a plain RTP session, the FEC code and
 * one H.264 depacketiser per source. Received bytes enter the plain session, whose RTP processor
 * calls the router back; slices to send go from PackData straight to the router and on to the FEC
 * sender. Router and session work on the same __session_data record, which the plain session owns,
 * so the session has to be built first and the router unhooked before it is freed.
 */
#include "rtp/rtplib/rtp_session_fec.h"

#include <exception>
#include <string>

#include "rtp/rtplib/fec_trace.h"
#include "rtp/platform/rtp_assert.h"

namespace {

constexpr int kNoExtension = 10005;
constexpr int kBadArgument = 10008;
constexpr int kPacketsBeforeDrop = 9;

// A null what stands for an exception of unknown type, which is how the catch-all handlers call
// it.
void TraceException(const char* where, const char* what) {
  const std::string text = std::string(where) + ": " + (what != nullptr ? what : "unknown");
  fec_trace::Line(fec_trace::kError, text);
}

}  // namespace

CVideoH264Buffer::CVideoH264Buffer(IMmRtpSessionSinkPlc* sink, __session_data& session)
    : m_sink(sink), m_session(session), m_fec(std::make_unique<CVideoFec>(sink, session)) {}

CVideoH264Buffer::~CVideoH264Buffer() { clearAllBuffer(); }

int CVideoH264Buffer::onDataForSending(void* data, unsigned size, RTPEXT_PROFILE_ID profileId,
                                       void* profile, unsigned profileSize, unsigned timestamp) {
  if (!RTP_ASSERT(data && profile && (profileId == RTPEXT_PROFILE_FEC))) return kBadArgument;
  if (!m_fec) return -1;
  return m_fec->onDataForSending(data, size, profileId, profile, profileSize, timestamp);
}

void CVideoH264Buffer::onDataReceived(RtpData& d) {
  if (d.m_extension != nullptr || d.m_payload_type == kFecPayloadType) {
    if (m_fec) m_fec->onDataReceived(d);
    return;
  }
  // The change of SSRC is itself packet 1, packets 2 to 10 raise the count to 10, and packet 11 is
  // the first to find it above 9 and drop the old depacketiser. When two sources alternate faster
  // than that, each change sets the count back to 1 and both depacketisers stay.
  if (d.m_ssrc != m_current_ssrc) {
    m_previous_ssrc = m_current_ssrc;
    m_current_ssrc = d.m_ssrc;
    m_since_change = 1;
  } else if (m_since_change > kPacketsBeforeDrop) {
    // The old source has been silent for ten packets of the new one.
    if (m_previous_ssrc != 0) {
      clearBuffer(m_previous_ssrc);
      // Zero marks the drop as done, so later packets of the same source skip it.
      m_previous_ssrc = 0;
    }
  } else {
    ++m_since_change;
  }
  std::unique_ptr<CVideoH264>& slot = m_depacketisers[static_cast<uint16_t>(d.m_ssrc)];
  if (!slot) slot = std::make_unique<CVideoH264>(m_sink, m_session);
  slot->onDataReceived(d);
}

int CVideoH264Buffer::getFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex,
                                   bool& integrated) {
  // The FEC receiver is asked first, then the depacketisers in key order; the first answer of 1
  // ends the search.
  if (m_fec && m_fec->getFrameInfo(timestamp, nri, frameIndex, integrated) == 1) return 1;
  for (auto& entry : m_depacketisers) {
    if (entry.second->getFrameInfo(timestamp, nri, frameIndex, integrated) == 1) return 1;
  }
  return 0;
}

void CVideoH264Buffer::clearAllBuffer() { m_depacketisers.clear(); }

void CVideoH264Buffer::clearBuffer(unsigned int ssrc) {
  m_depacketisers.erase(static_cast<uint16_t>(ssrc));
}

CVideoH264* CVideoH264Buffer::depacketiser(unsigned int ssrc) {
  const auto it = m_depacketisers.find(static_cast<uint16_t>(ssrc));
  return it == m_depacketisers.end() ? nullptr : it->second.get();
}

CRtpSessionFec::CRtpSessionFec(IMmRtpSessionSinkPlc* sink, RTPMediaType mediaType,
                               unsigned int ssrc, bool mcsMode, unsigned int timestampIncrement,
                               bool voipMode)
    : m_session(sink, mediaType, ssrc, mcsMode, timestampIncrement, voipMode),
      m_data(m_session.GetSessionData()),
      m_ext(std::make_unique<CVideoH264Buffer>(sink, m_data)) {
  // Without an RTP processor there is nothing to hook into, yet PackData still reaches the router.
  if (m_data.rtp_processor != nullptr) m_data.rtp_processor->SetExtensionProcessor(m_ext.get());
}

CRtpSessionFec::~CRtpSessionFec() {
  // The processor was given a raw pointer, and m_session, declared before m_ext, outlives the
  // router.
  if (m_data.rtp_processor != nullptr) m_data.rtp_processor->SetExtensionProcessor(nullptr);
  m_ext.reset();  // pending frames are not delivered
}

int CRtpSessionFec::SetReady() { return m_session.SetReady(); }

int CRtpSessionFec::AddRtpHeaderForSend(unsigned char* data, unsigned int length,
                                        unsigned int unused, unsigned char payloadType,
                                        unsigned char* extension, unsigned int extensionLength) {
  return m_session.AddRtpHeaderForSend(data, length, unused, payloadType, extension,
                                       extensionLength);
}

int CRtpSessionFec::InputReceivedRtpData(unsigned char* data, unsigned int length,
                                         unsigned int ssrcOverride) {
  // Nothing thrown below may end the caller's process.
  try {
    // The session's result is dropped: the caller gets 0 for a refused packet as well as after an
    // exception.
    m_session.InputReceivedRtpData(data, length, ssrcOverride);
  } catch (const std::exception& e) {
    TraceException("CRtpSessionFec::InputReceivedRtpData", e.what());
  } catch (...) {
    TraceException("CRtpSessionFec::InputReceivedRtpData", nullptr);
  }
  return 0;
}

int CRtpSessionFec::InputReceivedRtcpData(unsigned char* data, unsigned int length) {
  m_session.InputReceivedRtcpData(data, length);
  return 0;
}

int CRtpSessionFec::ModifyReceivedSRNtpTime(unsigned char* data, unsigned int length) {
  m_session.ModifyReceivedSRNtpTime(data, length);
  return 0;
}

int CRtpSessionFec::RemoveRtpSource(unsigned int ssrc) { return m_session.RemoveRtpSource(ssrc); }

// Gathers the per-packet values in a FecProfile on the stack and passes slice and profile on as
// untyped pointers with their sizes. The extension bytes are not copied here, so ext must stay
// valid during the call. A result of 0 says only that the router was called: the FEC sender's own
// answer is dropped, and an exception is traced.
int CRtpSessionFec::PackData(const SliceInformation& info, unsigned ssrc,
                             unsigned char payloadType, unsigned char* ext, unsigned extLen,
                             unsigned timestamp) {
  if (!m_ext) return kNoExtension;
  FecProfile profile;
  profile.ssrc = ssrc;
  profile.payload_type = payloadType;
  profile.extension = ext;
  profile.extension_length = extLen;
  try {
    m_ext->onDataForSending(const_cast<SliceInformation*>(&info), sizeof info,
                            RTPEXT_PROFILE_FEC, &profile, sizeof profile, timestamp);
  } catch (const std::exception& e) {
    TraceException("CRtpSessionFec::PackData", e.what());
  } catch (...) {
    TraceException("CRtpSessionFec::PackData", nullptr);
  }
  return 0;
}

// Packs the low 16 bits of a, then those of b, low byte first: a = 0x1234 and b = 5 give the bytes
// 34 12 05 00. Higher bits are lost, and the result is 0 even when there is no RTCP processor to
// send through.
int CRtpSessionFec::GenerateAppRtcpAndSend(unsigned a, unsigned b) {
  if (m_data.rtcp_processor == nullptr) return 0;
  const unsigned char data[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(a >> 8),
                                 static_cast<unsigned char>(b), static_cast<unsigned char>(b >> 8)};
  const unsigned char name[4] = {'T', 'D', 'O', 'R'};
  m_data.rtcp_processor->SendAppRtcpPacket(data, 4, name, 0);
  return 0;
}

int CRtpSessionFec::GetFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex,
                                 bool& integrated) {
  if (!m_ext) return 0;
  return m_ext->getFrameInfo(timestamp, nri, frameIndex, integrated);
}
