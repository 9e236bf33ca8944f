/*
 * Pins the byte layout of checked packets and how a receiver takes them apart, first on the
 * checker and its stream reader alone, then through a socket transport. The same wire strings are
 * expected from the sender and fed to the receiver, so both directions are held to one layout:
 * payload then an 8-byte tag, with a 4-byte big-endian length in front on streams. The transport
 * cases run once per socket kind against a bare peer socket, and turn the run loop before looking
 * at what the sink received.
 */
#include "outside/quorvan/cm_data_check.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_string.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvx_testing::Hex;

// The tags below are the first 8 bytes of HMAC-SHA256 keyed with
// 00000002 "k1" "k2" (the first key's length, the first key, the second).
const char* kAbcDatagram = "\"abc\" | 0a498bb22d090728";
// The length counts the payload alone: 5 here, while the whole frame is 4 + 5 + 8 = 17 bytes. The
// payload therefore starts at index 4, which the tests rely on when they damage a frame.
const char* kHelloFrame = "00000005 | \"hello\" | 3c754046d56f2050";
const char* kEmptyFrame = "00000000 | ee36323266583ec7";

CCmDataCheck Keyed(const std::string& k1, const std::string& k2) {
  CCmDataCheck check;
  check.SetKey(1, k1);
  check.SetKey(2, k2);
  check.SetOn(true);
  return check;
}

TEST(DataCheck, PacketsGoOutWithTheirTagAsLaidOut) {
  const CCmDataCheck check = Keyed("k1", "k2");
  Bytes out;
  check.AppendDatagram(reinterpret_cast<const std::uint8_t*>("abc"), 3, out);
  EXPECT_EQ(out, Hex(kAbcDatagram));
  out.clear();
  check.AppendFrame(reinterpret_cast<const std::uint8_t*>("hello"), 5, out);
  EXPECT_EQ(out, Hex(kHelloFrame));
  out.clear();
  // A null pointer with length 0 is a valid empty payload; the frame is then 12 bytes, a zero
  // length followed directly by the tag.
  check.AppendFrame(nullptr, 0, out);
  EXPECT_EQ(out, Hex(kEmptyFrame));
}

TEST(DataCheck, TheKeysAreToldApartByTheFirstOnesLength) {
  // Without the length, "k1k2" and "" would key the same as "k1" and "k2".
  const Bytes abc = Hex("\"abc\"");
  // The first two rows join to the same text, k1k2, so only the length in front (2 against 4)
  // separates their tags. The last row shows that two empty keys still yield a tag.
  const struct {
    const char* k1;
    const char* k2;
    const char* tag;
  } cases[] = {{"k1", "k2", "0a498bb22d090728"}, {"k1k2", "", "732b5f541feb9318"}, {"", "", "fd7adb152c05ef80"}};
  for (const auto& c : cases) {
    const auto tag = Keyed(c.k1, c.k2).Tag(abc.data(), abc.size());
    EXPECT_EQ(Bytes(tag.begin(), tag.end()), Hex(c.tag)) << c.k1 << "/" << c.k2;
  }
}

TEST(DataCheckReader, FramesArriveWholeHoweverTheStreamIsCut) {
  const CCmDataCheck check = Keyed("k1", "k2");
  Bytes stream = Hex(kHelloFrame);
  const Bytes empty = Hex(kEmptyFrame);
  Bytes damaged = Hex(kHelloFrame);
  // Index 6 is the third payload byte, an l that the flip turns into m. The length stays intact,
  // so the reader can still find where the next frame starts.
  damaged[6] ^= 0x01;  // "hdllo": its tag no longer holds
  stream.insert(stream.end(), damaged.begin(), damaged.end());
  stream.insert(stream.end(), empty.begin(), empty.end());
  // The stream is 17 + 17 + 12 = 46 bytes. Step 1 cuts inside every field, 3 leaves a last piece
  // of one byte, and 17 matches the frame borders. Each step needs a new reader, because a reader
  // carries partial frames and its drop count from one feed to the next.
  for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{17}, stream.size()}) {
    CCmDataCheckReader reader;
    std::vector<std::string> got;
    for (std::size_t at = 0; at < stream.size(); at += step) {
      const auto r = reader.Feed(check, stream.data() + at, std::min(step, stream.size() - at),
                                 [&](const std::uint8_t* p, std::size_t n) {
                                   got.emplace_back(reinterpret_cast<const char*>(p), n);
                                   return true;
                                 });
      // A bad tag costs one frame, not the stream: the result stays kOk and only the drop count
      // tells.
      ASSERT_EQ(r, CCmDataCheckReader::Result::kOk);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"hello", ""})) << step;
    EXPECT_EQ(reader.Dropped(), 1u);
  }
}

TEST(DataCheckReader, ALengthNoFrameCanHaveBreaksTheStream) {
  const CCmDataCheck check = Keyed("k1", "k2");
  CCmDataCheckReader reader;
  // The length reads 0x01000001, or 16777217. The reader must refuse on these four bytes alone,
  // without waiting for a payload of that size.
  const Bytes bytes = Hex("01000001 00");
  int delivered = 0;
  EXPECT_EQ(reader.Feed(check, bytes.data(), bytes.size(),
                        [&](const std::uint8_t*, std::size_t) { return ++delivered, true; }),
            CCmDataCheckReader::Result::kBroken);
  EXPECT_EQ(delivered, 0);
}

TEST(DataCheckReader, ACallbackThatStopsLeavesTheRestForLater) {
  const CCmDataCheck check = Keyed("k1", "k2");
  Bytes stream = Hex(kHelloFrame);
  const Bytes empty = Hex(kEmptyFrame);
  stream.insert(stream.end(), empty.begin(), empty.end());
  CCmDataCheckReader reader;
  std::vector<std::size_t> sizes;
  // Returning false stops the reader after the current frame; the bytes behind it stay in the
  // reader.
  auto once = [&](const std::uint8_t*, std::size_t n) { return sizes.push_back(n), false; };
  reader.Feed(check, stream.data(), stream.size(), once);
  EXPECT_EQ(sizes, std::vector<std::size_t>{5});
  // This feed brings no new bytes, so the empty frame it delivers can only come from what the
  // first feed left behind.
  reader.Feed(check, nullptr, 0, once);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{5, 0}));
}

class Sink final : public ICmTransportSink {
 public:
  void OnReceive(CCmMessageBlock& d, ICmTransport*, void*) override {
    got.emplace_back(reinterpret_cast<const char*>(d.m_pReadPtr), d.GetTopLevelLength());
  }
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult reason, ICmTransport*) override { lost.push_back(reason); }
  std::vector<std::string> got;
  std::vector<CmResult> lost;
};

// One end is the framework's transport, the other a bare socket that the
// test writes and reads by hand.
class CheckedTransport : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, GetParam() | SOCK_CLOEXEC, 0, fds), 0);
    peer = fds[1];
    t = CreateSocketTransportForFd(fds[0], GetParam() == SOCK_DGRAM ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TCP);
    // This reference is held until TearDown, so the transport is still there for the Disconnect
    // call even if a test made it lose its connection.
    t->AddReference();
    ASSERT_EQ(t->OpenWithSink(&sink), 0u);
  }
  void TearDown() override {
    t->Disconnect(0);
    t->ReleaseReference();
    ::close(peer);
    platform::RunLoop::ResetForTesting();
  }
  void TurnOn() {
    CCmString k1("k1"), k2("k2");
    bool on = true;
    // Both keys go in before the check is switched on, and they match the ones behind the tag
    // constants above.
    ASSERT_EQ(t->SetOption(CM_OPT_TRANSPORT_DATA_CHECK_KEY, &k1), 0u);
    ASSERT_EQ(t->SetOption(CM_OPT_TRANSPORT_DATA_CHECK_KEY2, &k2), 0u);
    ASSERT_EQ(t->SetOption(CM_OPT_TRANSPORT_DATA_CHECK, &on), 0u);
  }
  void Write(const Bytes& b) { ASSERT_EQ(::send(peer, b.data(), b.size(), 0), ssize_t(b.size())); }
  Bytes ReadPeer() {
    Bytes b(256);
    // MSG_DONTWAIT makes an empty socket return -1 at once instead of hanging the test; the caller
    // then gets an empty vector.
    const ssize_t n = ::recv(peer, b.data(), b.size(), MSG_DONTWAIT);
    b.resize(n > 0 ? std::size_t(n) : 0);
    return b;
  }
  void Send(const std::string& s) {
    CCmMessageBlock block(s.data(), std::uint32_t(s.size()));
    ASSERT_EQ(t->SendData(block, nullptr), 0u);
  }
  bool Datagrams() const { return GetParam() == SOCK_DGRAM; }

  int peer = -1;
  ICmTransport* t = nullptr;
  Sink sink;
};

TEST_P(CheckedTransport, OffBytesPassAsTheyAre) {
  Send("abc");
  EXPECT_EQ(ReadPeer(), Hex("\"abc\""));
  Write(Hex("\"xyz\""));
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.got, std::vector<std::string>{"xyz"});
}

TEST_P(CheckedTransport, OnPacketsLeaveTaggedAndArriveChecked) {
  TurnOn();
  if (Datagrams()) {
    Send("abc");
    EXPECT_EQ(ReadPeer(), Hex(kAbcDatagram));
    Bytes wrong = Hex(kAbcDatagram);
    // Only the tag changes, its last byte going from 0x28 to 0xa8, so an intact payload must still
    // be dropped.
    wrong.back() ^= 0x80;
    Write(wrong);
    Write(Hex("0a498bb22d0907"));  // shorter than a tag
    Write(Hex(kAbcDatagram));
  } else {
    Send("hello");
    EXPECT_EQ(ReadPeer(), Hex(kHelloFrame));
    Bytes wrong = Hex(kHelloFrame);
    // Index 4 is the first payload byte, so this is "jello" under the tag of "hello". The good
    // frame written after it must still arrive.
    wrong[4] = 'j';
    Write(wrong);
    Write(Hex(kHelloFrame));
  }
  for (int i = 0; i < 3; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.got, std::vector<std::string>{Datagrams() ? "abc" : "hello"});
  EXPECT_TRUE(sink.lost.empty());
}

TEST_P(CheckedTransport, OptionsRefuseWhatTheyCannotTake) {
  EXPECT_EQ(t->SetOption(CM_OPT_TRANSPORT_DATA_CHECK, nullptr), 30000005u);
  EXPECT_EQ(t->SetOption(CM_OPT_TRANSPORT_DATA_CHECK_KEY, nullptr), 30000005u);
  std::uint32_t value = 0;
  // The pointer is valid here, so the refusal comes from the option number and has its own code,
  // apart from the one for a null value.
  EXPECT_EQ(t->SetOption(9999, &value), 30000001u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckedTransport, ::testing::Values(SOCK_DGRAM, SOCK_STREAM),
                         [](const auto& info) { return info.param == SOCK_DGRAM ? "Datagram" : "Stream"; });

TEST(CheckedStream, ALengthNoFrameCanHaveLosesTheConnection) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  ICmTransport* t = CreateSocketTransportForFd(fds[0], CM_TRANSPORT_KIND_TCP);
  t->AddReference();
  Sink sink;
  t->OpenWithSink(&sink);
  bool on = true;
  // No keys are set, as the stream fails at its length, 0xffffffff, before a tag could matter.
  t->SetOption(CM_OPT_TRANSPORT_DATA_CHECK, &on);
  const Bytes bytes = Hex("ffffffff 00");
  ASSERT_EQ(::send(fds[1], bytes.data(), bytes.size(), 0), 5);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.lost, std::vector<CmResult>{CM_ERROR_NETWORK_SOCKET_CLOSE});
  EXPECT_TRUE(sink.got.empty());
  t->ReleaseReference();
  ::close(fds[1]);
  platform::RunLoop::ResetForTesting();
}

}  // namespace
