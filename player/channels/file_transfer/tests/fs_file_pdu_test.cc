#include "player/channels/file_transfer/fs_file_pdu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> Write(CDvPdu& pdu) {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  s.SetByteOrder(TNDDataStream::kNetworkOrder);
  EXPECT_EQ(pdu.SerializeTo(s), 1);
  return out.TakeBytes();
}

int Read(CDvPdu& pdu, const std::vector<uint8_t>& bytes) {
  TNDMemoryInputStream in(bytes.data(), bytes.size());
  TNDDataStream s(&in);
  s.SetByteOrder(TNDDataStream::kNetworkOrder);
  return pdu.SerializeFrom(s);
}

TEST(FsFilePdu, EmptyFileBodyIsTwentyBytes) {
  CFsFilePdu pdu;
  pdu.SetUserIDFrom(5);
  pdu.SetUserIDTo(0);
  const std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0};
  EXPECT_EQ(Write(pdu), want);
  CFsFilePdu back;
  ASSERT_EQ(Read(back, want), 1);
  EXPECT_STREQ(back.GetSenderName(), "");
  EXPECT_EQ(back.GetUserIDFrom(), 5);
  EXPECT_EQ(back.GetPduType(), 0);
}

TEST(FsFilePdu, OfferCarriesTheSizeAfterTheFileBody) {
  CFsFileOfferPdu pdu;
  pdu.SetFileSize(1025);
  std::vector<uint8_t> bytes = Write(pdu);
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), (std::vector<uint8_t>{0, 0, 4, 1}));
}

TEST(FsFilePdu, NamesWithoutTerminatorsReadAsTerminatedStrings) {
  // "Ann", "C:\\a.txt", "b" with user ids 7 and 9.
  std::vector<uint8_t> bytes = {0, 0, 0, 3, 'A', 'n', 'n', 0, 0, 0, 8, 'C', ':', '\\', 'a', '.', 't', 'x', 't',
                                0, 0, 0, 1, 'b', 0, 0, 0, 7, 0, 0, 0, 9};
  CFsFileRequestPdu pdu;
  ASSERT_EQ(Read(pdu, bytes), 1);
  EXPECT_STREQ(pdu.GetSenderName(), "Ann");
  EXPECT_STREQ(pdu.GetFNameSrc(), "C:\\a.txt");
  EXPECT_STREQ(pdu.GetFNameDest(), "b");
  EXPECT_EQ(pdu.GetUserIDTo(), 9);
  EXPECT_EQ(pdu.GetPduType(), 109);
}

TEST(FsFilePdu, EveryKindRoundTrips) {
  CFsNewFilePdu nf;
  nf.SetSenderName("Bob");
  nf.SetFNameSrc("/home/b/x");
  nf.SetFNameDest("x");
  nf.SetFileLastWriteTimeInfo("2024-01-02");
  nf.SetUserIDFrom(-3);
  nf.SetUserIDTo(4);
  nf.SetFileSize(0xFFFFFFFFu);
  CFsNewFilePdu nb;
  ASSERT_EQ(Read(nb, Write(nf)), 1);
  EXPECT_STREQ(nb.GetFileLastWriteTimeInfo(), "2024-01-02");
  EXPECT_EQ(nb.GetUserIDFrom(), -3);
  EXPECT_EQ(nb.GetFileSize(), 0xFFFFFFFFu);
  EXPECT_EQ(nb.GetPduType(), 120);

  CIpUserInfoPdu ip;
  ip.SetNodeID(4096);
  ip.SetUserID(12);
  ip.SetIpAddress("10.0.0.2");
  ip.SetUserName("Ann");
  CIpUserInfoPdu ib;
  ASSERT_EQ(Read(ib, Write(ip)), 1);
  EXPECT_EQ(ib.GetNodeID(), 4096);
  EXPECT_STREQ(ib.GetIpAddress(), "10.0.0.2");
  EXPECT_STREQ(ib.GetUserName(), "Ann");

  std::unique_ptr<CFsFilePdu> kinds[] = {std::make_unique<CFsFileAbortPdu>(), std::make_unique<CFsFileErrorPdu>(),
                                         std::make_unique<CFileDownloadedPDU>()};
  uint16_t want[] = {113, 114, 132};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kinds[i]->GetPduType(), want[i]);
}

TEST(FsFilePdu, BrokenStringCountsAndShortBodiesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"count past the end", {0, 0, 0, 20, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"ids missing", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    CFsFileOfferPdu pdu;
    EXPECT_EQ(Read(pdu, c.bytes), 0) << c.what;
  }
  CIpUserInfoPdu ip;
  EXPECT_EQ(Read(ip, {0, 0, 0, 1, 0, 0, 0, 2, 0x80, 0, 0, 0}), 0);
  CFsFileOfferPdu offer;  // the size is missing
  EXPECT_EQ(Read(offer, std::vector<uint8_t>(20, 0)), 0);
}

TEST(FsFilePdu, SettersCopyAndReplace) {
  CFsFilePdu pdu;
  char name[] = "first";
  pdu.SetSenderName(name);
  name[0] = 'X';
  EXPECT_STREQ(pdu.GetSenderName(), "first");
  pdu.SetSenderName(nullptr);
  EXPECT_EQ(pdu.GetSenderName(), nullptr);
}

}  // namespace
