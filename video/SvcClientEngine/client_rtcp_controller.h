// The engine's endpoint for RTCP about video streams. Received RTCP is
// split with the controller's own stack and each packet acted on: GCC
// feedback becomes the engine's UpdateNetStat, picture loss indications and
// LTR messages its indications, for the source channel the packet names as
// media source; reports, descriptions and goodbyes are only traced. The
// engine's requests to send (PLI, LTR feedback, SDES, BYE) go out through
// the engine's RTCP transport sink.
//
// No lock of its own: received packets come on the host's RTCP thread,
// send requests from any thread (the stack is stateless). The two LTR
// records are written on receipt and read by the engine during that call.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_engine.h"
#include "video/common/vlx_app_message.h"
#include "video/common/vlx_unknown.h"
#include "video/rtp/vlx_rtcp_stack.h"

class IVlxClientRtcpController : public IYwUnknown {
 public:
  // The stack's result for the compound packet (0, -1 or -2); time unused.
  virtual int InputRtcpPacket(unsigned char* data, int len, unsigned long time) = 0;
  // A picture loss indication; the sink's result.
  virtual int RequestKeyFrame(int userId, int srcId) = 0;
  // fci: an encoded LTR request (16 octets) or marking (12 octets).
  virtual int RequestLTRrecovery(int userId, int srcId, void* fci) = 0;
  virtual int LTRMarkingFeedback(int userId, int srcId, void* fci) = 0;
  // One CNAME for ssrc: "user_name=<name>@ssrc_id=<ssrc>:media_type=VIDEO_CAMERA".
  virtual int SendSdesPacket(unsigned long ssrc, char* name, int nameSize) = 0;
  virtual int SendByePacket(unsigned long ssrc) = 0;

 protected:
  ~IVlxClientRtcpController() = default;
};

class CVlxClientRtcpController : public IVlxClientRtcpController, public IVlxRTCPStackSink, private CYwUnknown {
 public:
  // GCC feedback whose echoed send time plus hold time lies this close
  // below the newest accepted one is stale.
  static constexpr uint32_t kStaleFeedbackMs = 9999;

  explicit CVlxClientRtcpController(IVlxEngine* engine);
  ~CVlxClientRtcpController() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override { return CYwUnknown::QueryInterface(iid, out); }

  int InputRtcpPacket(unsigned char* data, int len, unsigned long time) override;
  int RequestKeyFrame(int userId, int srcId) override;
  int RequestLTRrecovery(int userId, int srcId, void* fci) override;
  int LTRMarkingFeedback(int userId, int srcId, void* fci) override;
  int SendSdesPacket(unsigned long ssrc, char* name, int nameSize) override;
  int SendByePacket(unsigned long ssrc) override;

  // One single packet of a received compound packet.
  int OnReceivedSingleRtcpData(unsigned char* packet, int size) override;

  // Creates the stack when there is none: 0, or 0x80000002.
  int Initialize();
  // Destroys the stack and forgets the newest feedback time.
  int Uninitialize();

 private:
  int OnReceiverReport(unsigned char* packet, int size, unsigned int ssrc);
  int OnSdes(unsigned char* packet, int size);
  int OnBye(unsigned char* packet, int size);
  int OnRtpFeedback(unsigned char* packet, int size);
  int OnPayloadFeedback(unsigned char* packet, int size);
  void OnGccFeedback(unsigned int sender, unsigned int media, unsigned char* fci, int fciLen);
  // The stack and engine checks of every send, then the PSFB out.
  int SendPayloadFeedback(const char* op, int userId, int srcId, unsigned char fmt, unsigned char* fci, int fciLen,
                          bool keepSinkResult);
  bool CanSend();
  // False without a transport sink (traced); else the sink's result.
  bool Send(unsigned char* packet, int size, int& result);

  IVlxEngine* m_pEngine;
  IVlxRTCPStack* m_pRtcpStack = nullptr;
  uint32_t m_dwLastFeedbackTime = 0;
  LTR_Recover_Request_s* m_pLtrRequest;
  LTR_Marking_Feedback_s* m_pLtrMarking;
};

// Null out: 0x80000003 ("(ppController)"); null engine likewise
// ("(pEngine)"). Otherwise a controller with one reference.
int VlxCreateClientRtcpController(IVlxClientRtcpController** out, IVlxEngine* engine);
