// Writes the engine RTCP fuzz target's seeds with the RTCP stack's own
// writers and the feedback messages' encoders: a report with a loss
// indication, LTR request and marking, GCC feedback, a description and a
// goodbye, each for one of the engine's source channels.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "video/common/vlx_app_message.h"
#include "video/rtp/vlx_rtcp_stack.h"

namespace {

// Owns one RTCP stack from construction to destruction, so it must not be copied: two copies would
// destroy the same stack. The packet writers reached through -> fill the caller's buffer; packets
// kept one after another form one compound packet.
class Writer {
 public:
  Writer() { CreateVlxRTCPStack(&m_stack); }
  ~Writer() { DestroyVlxRTCPStack(m_stack); }
  IVlxRTCPStack* operator->() { return m_stack; }
  // Appends what the last call built.
  void Keep(const unsigned char* p, int len) { m_bytes.insert(m_bytes.end(), p, p + len); }
  void Save(const std::string& dir, const char* name) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(m_bytes.data(), 1, m_bytes.size(), f);
      std::fclose(f);
    }
    // Cleared even when the file could not be opened, so the next seed starts empty.
    m_bytes.clear();
  }

 private:
  IVlxRTCPStack* m_stack = nullptr;
  std::vector<unsigned char> m_bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Writer w;
  unsigned char buf[1024];
  int len = 0;

  // The second value packs two numbers, 64 in the low eight bits and 3 above them: 64 + 3 * 256 =
  // 832.
  _ReportBlock block = {1, (64u) | (3u << 8), 300, 12, 0, 0};
  // len goes in as the buffer's capacity and comes back as the packet's length. Without this reset
  // the next writer would be told it has only the last packet's length to work with.
  len = sizeof(buf);
  if (w->CreateReceiverReportPacket(5, &block, 1, buf, len) == 0) w.Keep(buf, len);
  len = sizeof(buf);
  // Payload-specific format 1 is a picture loss indication, which carries no control information,
  // hence the null pointer and zero length.
  if (w->CreatePSFBPacket(5, 2, 1, nullptr, 0, buf, len) == 0) w.Keep(buf, len);
  w.Save(dir, "report_and_pli");

  // Encode points fci at the encoded octets and sets fciLen. Nothing here frees them, and each
  // result goes into a packet before the next Encode replaces both variables.
  unsigned char* fci = nullptr;
  unsigned long fciLen = 0;
  CVlxFBMsgLTRRequest request;
  request.m_nFeedbackType = 1;
  request.m_nIDRPicId = 3;
  request.m_nLastCorrectFrameNum = 40;
  request.m_nCurrentFrameNum = 42;
  request.Encode(fci, fciLen);
  len = sizeof(buf);
  // Format 15 is application layer feedback. The request and the mark share it and the media
  // source 3, and differ in the feedback type inside, 1 against 4.
  if (w->CreatePSFBPacket(5, 3, 15, fci, static_cast<int>(fciLen), buf, len) == 0) w.Keep(buf, len);
  CVlxFBMsgLTRMark mark;
  mark.m_nFeedbackType = 4;
  mark.Encode(fci, fciLen);
  len = sizeof(buf);
  if (w->CreatePSFBPacket(5, 3, 15, fci, static_cast<int>(fciLen), buf, len) == 0) w.Keep(buf, len);
  w.Save(dir, "ltr");

  CVlxFBMsgGCC gcc;
  gcc.uiEchoSendTime = 99000;
  gcc.uiHoldTime = 20;
  gcc.uiDelay = 35;
  gcc.uiRecvRate = 300;
  gcc.ucFractionLost = 26;
  gcc.Encode(fci, fciLen);
  len = sizeof(buf);
  if (w->CreateRTPFBPacket(5, 4, 2, fci, static_cast<int>(fciLen), buf, len) == 0) w.Keep(buf, len);
  w.Save(dir, "gcc");

  _SdesItem item = {};
  item.ssrc = 5;
  item.type = 1;
  const char text[] = "user_name=@ssrc_id=5:media_type=VIDEO_CAMERA";
  // sizeof counts the closing zero, so the length is 45 - 1 = 44 characters.
  item.length = sizeof(text) - 1;
  std::memcpy(item.text, text, sizeof(text) - 1);
  len = sizeof(buf);
  if (w->CreateSdesPacket(&item, 1, buf, len) == 0) w.Keep(buf, len);
  unsigned int gone[1] = {5};
  len = sizeof(buf);
  if (w->CreateByePacket(gone, 1, buf, len) == 0) w.Keep(buf, len);
  w.Save(dir, "sdes_and_bye");
  return 0;
}
