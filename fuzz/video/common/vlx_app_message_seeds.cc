// Writes the message fuzz target's seed corpus with the messages' own
// encoders: one file per message, its selector octet first.
#include <cstdio>
#include <string>

#include "video/common/vlx_app_message.h"

namespace {

// Just one of fb and app is given; app is used when fb is null. pick has to match the message's
// case in the fuzz target's switch, or the octets would be decoded as another message. A failed
// Encode leaves no file.
void Save(const std::string& dir, unsigned char pick, CVlxFBMsgBase* fb, CVlxMsgBase* app) {
  unsigned char* out = nullptr;
  unsigned long len = 0;
  if ((fb != nullptr ? fb->Encode(out, len) : app->Encode(out, len)) != 0) return;
  // In the name pick appears as decimal digits, but the first octet of the file is its raw value:
  // 3 gives "msg3" and an octet 0x03.
  FILE* f = std::fopen((dir + "/msg" + std::to_string(pick)).c_str(), "wb");
  if (f == nullptr) return;
  std::fputc(pick, f);
  std::fwrite(out, 1, len, f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CVlxFBMsgGCC gcc;
  gcc.uiEchoSendTime = 1000;
  gcc.uiHoldTime = 20;
  gcc.uiDelay = 35;
  gcc.uiRecvRate = 300;
  gcc.ucFractionLost = 26;
  Save(dir, 0, &gcc, nullptr);
  CVlxFBMsgLTRRequest request;
  request.m_nFeedbackType = 1;
  request.m_nIDRPicId = 3;
  request.m_nLastCorrectFrameNum = 40;
  request.m_nCurrentFrameNum = 42;
  Save(dir, 1, &request, nullptr);
  CVlxFBMsgLTRMark mark;
  mark.m_nFeedbackType = 4;
  Save(dir, 2, &mark, nullptr);
  // For three items the fuzz target's layout is 2 + 4 * 3 = 14 octets, all of which must survive
  // the round trip.
  const tagSSST items[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  CVlxMsgSSST ssst(3, items);
  Save(dir, 3, nullptr, &ssst);
  // This message and the three after it are encoded with whatever their constructors set.
  CVlxMsgKREQ kreq;
  Save(dir, 4, nullptr, &kreq);
  CVlxMsgSSPF sspf;
  Save(dir, 5, nullptr, &sspf);
  CVlxMsgSAPS saps;
  Save(dir, 6, nullptr, &saps);
  CVlxMsgRecvStat stat;
  Save(dir, 7, nullptr, &stat);
  return 0;
}
