// The three kinds of embedded-object node: the bytes they read and send,
// and how they move their live object along the timeline.
#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"

namespace {

using docsharetest::Bytes;
using docsharetest::CommandPdu;
using docsharetest::CommandRec;
using docsharetest::Hex;
using docsharetest::NodeTree;
using docsharetest::StatusCmd;
using docsharetest::Words;

constexpr uint32_t kObj = 7;
constexpr uint32_t kLive = 5;  // a sender other than the recording
// The sender that marks data as coming from the recording. Nodes take recorded statuses only with
// this sender, and a ready report only from a different one.
constexpr uint32_t kRecorded = CPDPduHmfBase::kReplayedSender;

// A recorded player record of type 1 (the fixed part).
Bytes PlayerRecord(int32_t op, uint32_t current, uint32_t status) {
  // The fixed part is 42 bytes: a two-byte type and ten four-byte fields. Only four fields are set
  // here, and the others keep the defaults of CPlayerPdu.
  CPlayerPdu p;
  p.SetPduType(1);
  p.SetOpCmd(op);
  p.SetCurrentTime(current);
  p.SetPlayStatus(status);
  unsigned char buffer[42] = {};
  CByteStream s(buffer, 42);
  p.SerializeTo(s);
  return Bytes(buffer, buffer + 42);
}

// The stream works on a writable copy, as b is const. That copy ends with the function, so this
// helper suits 42-byte records, which carry no data block that the result would have to refer to.
CPlayerPdu ReadPlayer(const Bytes& b) {
  CPlayerPdu p;
  Bytes copy = b;
  CByteStream s(copy.data(), static_cast<uint32_t>(copy.size()));
  EXPECT_TRUE(p.SerializeFrom(s));
  return p;
}

// Skips the 8-byte header (total and sub-command) and decodes the 32 bytes behind it. With another
// size the expectation fails and a default status comes back, scene 0 and position -1, so nothing
// is read past the end.
CVideoStatus ReadStatus(const Bytes& command) {
  CVideoStatus s;
  EXPECT_EQ(command.size(), 40u);
  if (command.size() == 40) PDReadVideoStatus(command.data() + 8, s);
  return s;
}

// ---- Stored forms, from bytes written out by hand ----

// total 40, sub-command 10, scene 4, reserved 0, position {0, 5000, 0},
// properties 7, 8, 9.
const char kStatusHex[] =
    "28000000 0a000000 | 04000000 00000000 | 00000000 88130000 00000000 | 07000000 08000000 09000000";

TEST(VideoStatusCommand, AHandWrittenCommandBecomesTheRecordedStatus) {
  NodeTree tree;
  // The node exists only because a record for it was added, and the flag 0x20 makes it a player.
  // Its status differs from the fixture in both scene and position.
  tree.Add(CommandRec(100, kObj, 0x20, StatusCmd(2, 0)));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  ASSERT_NE(node, nullptr);
  const Bytes fixture = Hex(kStatusHex);
  ASSERT_EQ(fixture.size(), 40u);
  // Passed straight to the node, without playing any record, so the fields checked below can only
  // come from the fixture.
  EXPECT_TRUE(node->OnCommandData(fixture.data(), fixture.size(), kRecorded, 0, tree.view));
  const CVideoStatus& s = node->GetRecordedStatus();
  EXPECT_EQ(s.m_nScene, 4u);
  EXPECT_EQ(s.m_nReserved, 0u);
  EXPECT_EQ(s.m_oPos.m_nKind, 0u);
  EXPECT_EQ(s.m_oPos.m_nPos, 5000);
  EXPECT_EQ(s.m_oPos.m_nAdvance, 0u);
  EXPECT_EQ(s.m_nProperty[0], 7u);
  EXPECT_EQ(s.m_nProperty[1], 8u);
  EXPECT_EQ(s.m_nProperty[2], 9u);
  // What the node sends for it is the same bytes.
  node->SeekTo(node->GetStatusTime(), tree.view);
  // A seek to the status time itself adds no play time, so position 5000 goes out unchanged and
  // the whole command can be compared byte for byte.
  ASSERT_EQ(tree.view.commands.size(), 1u);
  EXPECT_EQ(tree.view.commands[0], fixture);
}

TEST(VideoStatusCommand, ACommandIsIgnoredUnlessItsTotalIsItsLengthAndItComesFromTheRecording) {
  const Bytes fixture = Hex(kStatusHex);
  // The offset 8 into kStatusHex drops the digits of the total, so that 41 (0x29) or 39 (0x27) can
  // stand before an otherwise good 40-byte command. The offset 17 drops the total, the space and
  // the sub-command.
  const struct {
    const char* name;
    Bytes bytes;
    uint32_t sender;
  } cases[] = {
      {"total one more", Hex("29000000" + std::string(kStatusHex + 8)), kRecorded},
      {"total one less", Hex("27000000" + std::string(kStatusHex + 8)), kRecorded},
      {"one byte more than the total", [&] { Bytes b = fixture; b.push_back(0); return b; }(), kRecorded},
      {"total of the header only", Hex("08000000 0a000000"), kRecorded},
      {"status from the live object", fixture, kLive},
      {"ready from the recording", Hex("08000000 09000000"), kRecorded},
      {"unknown sub-command", Hex("28000000 0b000000" + std::string(kStatusHex + 17)), kRecorded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    tree.Add(CommandRec(100, kObj, 0x20, StatusCmd(2, 0)));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    node->OnCommandData(c.bytes.data(), c.bytes.size(), c.sender, 0, tree.view);
    // The fixture holds scene 4 and position 5000, so an accepted command would change both
    // values.
    EXPECT_EQ(node->GetRecordedStatus().m_nScene, 2u);
    EXPECT_EQ(node->GetRecordedStatus().m_oPos.m_nPos, 0);
    EXPECT_FALSE(node->IsReady());
    // An ignored command must not reach the live object either.
    EXPECT_TRUE(tree.view.commands.empty());
  }
}

// PDU type 1, op 1, current time 30000, play status 2, packet id 5, key
// frame 6, previous frame 7, data length 2, full screen 1, time stamp 10,
// offset 11, data ab cd. Big-endian.
const char kPlayerHex[] =
    "0001 00000001 00007530 00000002 00000005 00000006 00000007 00000002 00000001 0000000a 0000000b | abcd";

TEST(PlayerPdu, AHandWrittenRecordReadsIntoItsFields) {
  Bytes fixture = Hex(kPlayerHex);
  // Two type bytes, ten four-byte fields and the two data bytes make 44.
  ASSERT_EQ(fixture.size(), 44u);
  CPlayerPdu p;
  CByteStream in(fixture.data(), static_cast<uint32_t>(fixture.size()));
  ASSERT_TRUE(p.SerializeFrom(in));
  EXPECT_EQ(p.GetPduType(), 1);
  EXPECT_EQ(p.GetOpCmd(), 1);
  EXPECT_EQ(p.GetCurrentTime(), 30000u);
  EXPECT_EQ(p.GetPlayStatus(), 2u);
  EXPECT_EQ(p.GetPacketID(), 5u);
  EXPECT_EQ(p.GetKFrame(), 6);
  EXPECT_EQ(p.GetPrevFrame(), 7);
  EXPECT_EQ(p.GetDataLen(), 2);
  EXPECT_EQ(p.GetFullScreenState(), 1);
  EXPECT_EQ(p.GetTimeStamp(), 10u);
  EXPECT_EQ(p.GetOffset(), 11u);
  ASSERT_NE(p.GetData(), nullptr);
  EXPECT_EQ(Bytes(p.GetData(), p.GetData() + 2), Hex("abcd"));
  // A copy shares the block without owning it; written, it drops it.
  {
    CPlayerPdu copy(p);
    unsigned char out[44] = {};
    CByteStream s(out, 44);
    copy.SerializeTo(s);
    // Writing puts out the data behind the fixed part, so the copy must still reach the shared
    // block at this moment.
    EXPECT_EQ(Bytes(out, out + 44), fixture);
    EXPECT_EQ(copy.GetData(), nullptr);
  }
  // An unwritten copy goes too; the original still owns its block.
  { CPlayerPdu copy(p); }
  EXPECT_EQ(p.GetData()[1], 0xcd);
}

TEST(PlayerPdu, ReadsOnlyWhatTheStreamHolds) {
  const Bytes fixture = Hex(kPlayerHex);
  // Offsets in the big-endian record: the type is bytes 0 and 1, the data length bytes 26 to 29.
  // Setting byte 29 to 3 asks for one byte more than the stream has, and 0xff in byte 26 sets the
  // sign bit.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"data length one more", [&] { Bytes b = fixture; b[29] = 3; return b; }()},
      {"negative data length", [&] { Bytes b = fixture; b[26] = 0xff; return b; }()},
      {"header cut short", Bytes(fixture.begin(), fixture.begin() + 41)},
      {"type 16", [&] { Bytes b = fixture; b[1] = 16; return b; }()},
      {"type 3", [&] { Bytes b = fixture; b[1] = 3; return b; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = c.bytes;
    CPlayerPdu p;
    // A marker that is not in the fixture, to show that a refused record has not overwritten any
    // of the fields read before the fault was noticed.
    p.SetOpCmd(77);
    CByteStream in(b.data(), static_cast<uint32_t>(b.size()));
    EXPECT_FALSE(p.SerializeFrom(in));
    // A refused read also puts the stream back to its start, so the caller's position is not left
    // in the middle of a record.
    EXPECT_EQ(in.Tell(), 0);
    EXPECT_EQ(p.GetOpCmd(), 77);  // left as it was
    EXPECT_EQ(p.GetData(), nullptr);
  }
  // The node's own initialisation record does not read back.
  CPlayerPdu init;
  // Type 16 can be written but is not accepted by SerializeFrom. It is the type of the set-up
  // record that a recorder node sends once its object is ready.
  init.SetPduType(16);
  unsigned char out[42] = {};
  CByteStream s(out, 42);
  init.SerializeTo(s);
  CByteStream back(out, 42);
  CPlayerPdu again;
  EXPECT_FALSE(again.SerializeFrom(back));
}

TEST(RecorderObj, AHandWrittenRecordBecomesTheRecordedOneAndAnOffByOneLengthIsIgnored) {
  const Bytes fixture = Hex(kPlayerHex);
  {
    NodeTree tree;
    tree.Add(CommandRec(100, kObj, 0x40, PlayerRecord(101, 0, 1)));
    auto* node = tree.Node<CPDRecorderObj>(kObj);
    ASSERT_NE(node, nullptr);
    node->OnCommandData(fixture.data(), fixture.size(), kRecorded, 0, tree.view);
    EXPECT_EQ(node->GetRecordedPdu().GetOpCmd(), 1);
    EXPECT_EQ(node->GetRecordedPdu().GetCurrentTime(), 30000u);
    EXPECT_EQ(node->GetRecordedPdu().GetDataLen(), 2);
  }
  const struct {
    const char* name;
    Bytes bytes;
    uint32_t sender;
  } ignored[] = {
      {"data length one more", [&] { Bytes b = fixture; b[29] = 3; return b; }(), kRecorded},
      {"cut inside the data", Bytes(fixture.begin(), fixture.end() - 1), kRecorded},
      {"shorter than the header", Bytes(fixture.begin(), fixture.begin() + 41), kRecorded},
      {"type 2", [&] { Bytes b = fixture; b[1] = 2; return b; }(), kRecorded},
      {"from the live object", fixture, kLive},
      {"ready from the recording", PlayerRecord(100, 0, 0), kRecorded},
  };
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    tree.Add(CommandRec(100, kObj, 0x40, PlayerRecord(101, 0, 1)));
    auto* node = tree.Node<CPDRecorderObj>(kObj);
    node->OnCommandData(c.bytes.data(), c.bytes.size(), c.sender, 0, tree.view);
    // Type -1 means that no record has been taken yet. The record added above has type 1, but
    // adding it to the tree does not play it, so it does not count here.
    EXPECT_EQ(node->GetRecordedPdu().GetPduType(), -1);
    EXPECT_FALSE(node->IsReady());
    EXPECT_TRUE(tree.view.commands.empty());
  }
}

// ---- Kinds ----

TEST(HmfNodeKinds, TheHighFourBitsOfTheFlagChooseTheKind) {
  // Flags such as 0x5F and 0x4A show that the low four bits play no part. Any high value other
  // than 5 and 4 in this table, 0 included, gives the player.
  const struct {
    unsigned char flag;
    const char* kind;
  } cases[] = {
      {0x50, "web"}, {0x5F, "web"}, {0x40, "recorder"}, {0x4A, "recorder"}, {0x10, "player"},
      {0x20, "player"}, {0x30, "player"}, {0xF0, "player"}, {0x00, "player"}, {0x05, "player"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    NodeTree tree;
    // The data is empty and nothing is played: the kind is settled by the flag of the added record
    // alone.
    tree.Add(CommandRec(100, kObj, c.flag, {}));
    CPDPduHmfBase* node = tree.mgr.GetNodeByPath(docsharetest::tags::kDoc, 0, kObj);
    ASSERT_NE(node, nullptr);
    const char* kind = dynamic_cast<CPDWebObj*>(node)        ? "web"
                       : dynamic_cast<CPDRecorderObj*>(node) ? "recorder"
                       : dynamic_cast<CPDKqinlayplayer*>(node) ? "player"
                                                               : "none";
    EXPECT_STREQ(kind, c.kind);
  }
}

TEST(KqinlayPlayer, SeekingAdvancesTheRecordedStatusByThePlayTime) {
  // The position grows by the time since the status: 5000 + (12500 - 10000) = 7500, unless the
  // advance word is 0xFFFFFFFF. A seek to before the status sends a stopped status instead, with
  // position 0 and a last property of 1.
  const struct {
    const char* name;
    uint32_t advance;
    uint32_t seekTo;
    uint32_t scene;
    int32_t pos;
    uint32_t p2;
  } cases[] = {
      {"advancing", 0, 12500, 4, 7500, 9},
      {"not advancing", 0xFFFFFFFF, 12500, 4, 5000, 9},
      {"at the status time", 0, 10000, 4, 5000, 9},
      {"before the status time", 0, 9000, 2, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    tree.Add(CommandRec(10000, kObj, 0x20, StatusCmd(4, 5000, c.advance, 7, 8, 9)));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    tree.Jump(10000);  // ready at once: no file to wait for
    EXPECT_EQ(node->GetStatusTime(), 10000u);
    // Drops what the jump sent, so that exactly one command is left to count after the seek.
    tree.view.TakeCommands();
    node->SeekTo(c.seekTo, tree.view);
    const std::vector<Bytes> sent = tree.view.TakeCommands();
    ASSERT_EQ(sent.size(), 1u);
    const CVideoStatus s = ReadStatus(sent[0]);
    EXPECT_EQ(s.m_nScene, c.scene);
    EXPECT_EQ(s.m_oPos.m_nPos, c.pos);
    EXPECT_EQ(s.m_nProperty[2], c.p2);
  }
}

TEST(KqinlayPlayer, AJumpReplaysTheRecordedStatusThenSeeksAndPauseAndResumeFollow) {
  NodeTree tree;
  tree.Add(CommandRec(10000, kObj, 0x20, StatusCmd(4, 5000, 0, 7, 8, 9)));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  EXPECT_TRUE(tree.Jump(12500));
  // The recorded command goes to the object, then the seek.
  std::vector<Bytes> sent = tree.view.TakeCommands();
  // The recorded command goes out unchanged with 5000, and the seek then corrects it by the 2500
  // ms played since: 7500.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], StatusCmd(4, 5000, 0, 7, 8, 9));
  EXPECT_EQ(ReadStatus(sent[1]).m_oPos.m_nPos, 7500);

  tree.mgr.Pause(13000, tree.view);
  EXPECT_EQ(node->GetPlayState(), 2u);
  sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  // Position -1 leaves the object where it is, so pausing and resuming change the scene but do not
  // move the movie. The properties of the recorded status are sent along.
  EXPECT_EQ(sent[0], StatusCmd(3, -1, 0, 7, 8, 9));
  tree.mgr.Resume(13000, tree.view);
  EXPECT_EQ(node->GetPlayState(), 1u);
  sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], StatusCmd(4, -1, 0, 7, 8, 9));
}

// A jump onto a movie whose page is not ready yet: the records go up to
// the jump, and once the page is ready the movie is sent to where the
// meeting has got to by then (the position it has there in straight play),
// not to the jump's time.
TEST(KqinlayPlayer, AMovieReadyAfterItsJumpIsSentWhereTheMeetingIsThen) {
  // The status is recorded at 10000 and the jump goes to 12000. Ready at 12700 gives 5000 + 2700 =
  // 7700. A meeting time of 0 falls back to the jump's time, 5000 + 2000 = 7000. Scene 3 or an
  // advance word of 0xFFFFFFFF keeps 5000.
  const struct {
    const char* name;
    Bytes status;  // recorded at 10000
    uint32_t now;  // the meeting's time when the page is ready
    uint32_t scene;
    int32_t pos;  // of the seek sent
  } cases[] = {
      {"played on for 700 ms", StatusCmd(4, 5000), 12700, 4, 7700},
      {"paused at the jump", StatusCmd(4, 5000), 12000, 4, 7000},
      {"the host told no time", StatusCmd(4, 5000), 0, 4, 7000},
      {"a position that does not move on", StatusCmd(4, 5000, 0xFFFFFFFF), 12700, 4, 5000},
      {"held by the presenter", StatusCmd(3, 5000), 12700, 3, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    // The movie's file is blocks 10 to 12: the object waits for its page.
    tree.Add(docsharetest::NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 43, 0, kObj, 0x20, {31}));
    // The block range is half open: 10 is the first block and 13 the one after the last. Having a
    // file is what makes this movie wait, where one without file records is ready at once.
    tree.Add(docsharetest::NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 42, 0, kObj, 0x20, {32}, 10, 13));
    tree.Add(CommandRec(10000, kObj, 0x20, c.status));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    tree.owner.now = 12000;
    EXPECT_TRUE(tree.Jump(12000));
    ASSERT_EQ(tree.owner.blocks.size(), 1u);
    // Although the jump succeeded, nothing may be sent before the object can take it; the playback
    // is blocked instead.
    EXPECT_TRUE(tree.view.TakeCommands().empty());
    tree.owner.now = c.now;
    // Eight bytes in total with sub-command 9 is the ready report. It must come from the live
    // object, so it goes in through Deliver and not as a recorded command.
    tree.Deliver(CommandPdu(docsharetest::tags::kDoc, 0, kObj, Words({8, 9})));
    EXPECT_TRUE(node->IsReady());
    EXPECT_EQ(tree.owner.unblocks, 1);
    const std::vector<Bytes> sent = tree.view.TakeCommands();
    // The recorded status, the seek, the set-up.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], c.status);
    const CVideoStatus seek = ReadStatus(sent[1]);
    EXPECT_EQ(seek.m_nScene, c.scene);
    EXPECT_EQ(seek.m_oPos.m_nPos, c.pos);
    // The records stand where they were played to.
    EXPECT_EQ(node->GetLastTime(), 12000u);
  }
}

TEST(KqinlayPlayer, APauseThatCannotBeSentIsAppliedAfterTheNextJump) {
  NodeTree tree;
  tree.Add(CommandRec(1000, kObj, 0x20, StatusCmd(2, 0)));
  tree.Add(CommandRec(3000, kObj, 0x20, StatusCmd(4, 0)));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  tree.Jump(2000);  // stopped at 2000
  tree.view.TakeCommands();
  tree.mgr.Pause(2000, tree.view);
  EXPECT_TRUE(tree.view.TakeCommands().empty());  // a stopped object is not paused
  // The node remembers the pause although it sent nothing, and the next jump relies on this state.
  EXPECT_EQ(node->GetPlayState(), 2u);
  // Passes the record at 3000, which sets the movie playing. The pause must come last, or the
  // recorded play and the seek would start the movie again.
  tree.Jump(4000);
  const std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 3u);  // the recorded play, the seek, the pause
  EXPECT_EQ(ReadStatus(sent[2]).m_nScene, 3u);
}

TEST(KqinlayPlayer, StopSendsAStoppedStatus) {
  NodeTree tree;
  // The advance word and the properties are chosen to differ from the defaults, to show which of
  // them a stop keeps and which it replaces.
  tree.Add(CommandRec(1000, kObj, 0x20, StatusCmd(4, 600, 0xFFFFFFFF, 7, 8, 9)));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  tree.Jump(1500);
  tree.view.TakeCommands();
  node->Stop(tree.view);
  const std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  // Position 0 keeps the advance word; properties 0, 0, 1.
  EXPECT_EQ(sent[0], StatusCmd(2, 0, 0xFFFFFFFF, 0, 0, 1));
  // Both times go back to 0 and the command records are dirty again, so the node keeps no trace of
  // how far it had played.
  EXPECT_EQ(node->GetLastTime(), 0u);
  EXPECT_EQ(node->GetStatusTime(), 0u);
  for (CPDPduIntp* r : node->GetCommandPdus()) EXPECT_EQ(r->GetDirty(), 1);
}

TEST(KqinlayPlayer, PackingRefusesALengthWhoseTotalWouldNotFit) {
  NodeTree tree;
  tree.Add(CommandRec(100, kObj, 0x20, {}));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  const unsigned char payload[1] = {0};
  // The total is the length plus the 8-byte header, so INT_MAX - 8 is the largest length that fits
  // an int. The refusal has to come before the payload is read, as only one byte stands behind the
  // pointer.
  EXPECT_FALSE(node->OnPackCommandData(10, payload, -1, tree.view));
  EXPECT_FALSE(node->OnPackCommandData(10, payload, INT_MAX - 7, tree.view));
  EXPECT_FALSE(node->OnPackCommandData(10, payload, INT_MAX, tree.view));
  EXPECT_TRUE(tree.view.commands.empty());
  // A null payload is fine with length 0 and gives the bare header, with a total of 8.
  EXPECT_TRUE(node->OnPackCommandData(10, nullptr, 0, tree.view));
  ASSERT_EQ(tree.view.commands.size(), 1u);
  EXPECT_EQ(tree.view.commands[0], Words({8, 10}));
  // The user-interface initialisation.
  node->InitUI(tree.view);
  // The total 0x0d is 13: the 8-byte header and five bytes of payload.
  EXPECT_EQ(tree.view.commands[1], Hex("0d000000 ff000000 64000000 00"));
}

TEST(RecorderObj, SeekAndPauseTurnTheRecordedRecordIntoThePlayTime) {
  // Op 8 carries its time in units of 10 ms, the other ops here in milliseconds. The record is at
  // 1000 and the action at 3000, so 2000 ms are added, before dividing by 10 when the recorded
  // time is in milliseconds and after multiplying by 10 when a pause follows a seek.
  const struct {
    const char* name;
    int32_t op;
    uint32_t current;
    bool pause;
    int32_t sentOp;
    uint32_t sentTime;
    uint32_t sentStatus;
  } cases[] = {
      {"seek after a play command", 1, 30000, false, 8, 3200, 2},      // (30000 + 2000) / 10
      {"seek after a playing report", 101, 30000, false, 8, 3200, 2},  // needs status 2
      {"seek after a seek", 8, 3000, false, 8, 3200, 2},               // 3000 + 2000 / 10
      {"pause after a seek", 8, 3200, true, 2, 34000, 3},              // 3200 x 10 + 2000
      {"pause after a play command", 1, 30000, true, 2, 32000, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    tree.Add(CommandRec(1000, kObj, 0x40, PlayerRecord(c.op, c.current, 2)));
    auto* node = tree.Node<CPDRecorderObj>(kObj);
    // The object says it is ready; the recorded record plays at the jump.
    tree.Deliver(CommandPdu(docsharetest::tags::kDoc, 0, kObj, PlayerRecord(100, 0, 0)));
    // Jumps to the record's own time, so the record is played with no play time added to it yet.
    tree.Jump(1000);
    ASSERT_TRUE(node->IsReady());
    EXPECT_EQ(node->GetStatusTime(), 1000u);
    tree.view.TakeCommands();
    if (c.pause) {
      node->Pause(3000, tree.view);
    } else {
      node->SeekTo(3000, tree.view);
    }
    const std::vector<Bytes> sent = tree.view.TakeCommands();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 42u);
    const CPlayerPdu p = ReadPlayer(sent[0]);
    EXPECT_EQ(p.GetOpCmd(), c.sentOp);
    EXPECT_EQ(p.GetCurrentTime(), c.sentTime);
    EXPECT_EQ(p.GetPlayStatus(), c.sentStatus);
    EXPECT_EQ(p.GetTimeStamp(), 0u);
  }
}

TEST(RecorderObj, PauseAndResumeAfterAJumpAndTheRecordsThatSendNothing) {
  NodeTree tree;
  tree.Add(CommandRec(1000, kObj, 0x40, PlayerRecord(101, 5000, 2)));
  auto* node = tree.Node<CPDRecorderObj>(kObj);
  EXPECT_TRUE(tree.Jump(2000));
  // A recorder waits for the ready report even without any file records, unlike a movie, which is
  // then ready at once.
  ASSERT_EQ(tree.owner.blocks.size(), 1u);  // waits for the object
  tree.view.TakeCommands();
  // Ready: the jump is done again, the page released, the object set up.
  tree.Deliver(CommandPdu(docsharetest::tags::kDoc, 0, kObj, PlayerRecord(100, 0, 0)));
  EXPECT_TRUE(node->IsReady());
  EXPECT_EQ(tree.owner.unblocks, 1);
  std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 3u);  // the recorded report, the seek, the set-up
  EXPECT_EQ(ReadPlayer(sent[1]).GetCurrentTime(), 600u);  // (5000 + 1000) / 10
  EXPECT_EQ(sent[2], Hex("0010 00000001 00000000 00000001" + std::string(7 * 8, '0')));

  tree.mgr.Pause(3000, tree.view);
  sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  const CPlayerPdu paused = ReadPlayer(sent[0]);
  EXPECT_EQ(paused.GetOpCmd(), 2);
  EXPECT_EQ(paused.GetPlayStatus(), 3u);
  // The recorded 5000 plus the 2000 ms from the record at 1000 to the pause at 3000.
  EXPECT_EQ(paused.GetCurrentTime(), 7000u);
  tree.mgr.Resume(3000, tree.view);
  sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  const CPlayerPdu resumed = ReadPlayer(sent[0]);
  EXPECT_EQ(resumed.GetOpCmd(), 1);
  EXPECT_EQ(resumed.GetPlayStatus(), 2u);
  // Resume sends the recorded time as it stands, without the play time that the pause had added.
  EXPECT_EQ(resumed.GetCurrentTime(), 5000u);
  EXPECT_EQ(node->GetPlayState(), 1u);
  // Before the recorded record's time the pause is refused.
  EXPECT_FALSE(node->Pause(500, tree.view));
  EXPECT_TRUE(tree.view.TakeCommands().empty());
}

TEST(RecorderObj, ARecordWithDataSendsItsFixedPartWithoutPromisingTheData) {
  NodeTree tree;
  tree.Add(CommandRec(1000, kObj, 0x40, Hex(kPlayerHex)));
  auto* node = tree.Node<CPDRecorderObj>(kObj);
  // The ready report comes before the jump, so the jump is not held and the record is taken at
  // once.
  tree.Deliver(CommandPdu(docsharetest::tags::kDoc, 0, kObj, PlayerRecord(100, 0, 0)));
  tree.Jump(1000);
  ASSERT_EQ(node->GetRecordedPdu().GetDataLen(), 2);
  tree.view.TakeCommands();
  // 500 ms after the record, so the current time becomes 30000 + 500 = 30500, which is 0x7724. The
  // data length has to be sent as 0: a reader refuses a record that promises more data than the
  // stream holds.
  node->Pause(1500, tree.view);
  const std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  // Op 2, current 30500, paused, packet 5, frames 6 and 7, no data, full
  // screen 1, time stamp 0, offset 11.
  EXPECT_EQ(sent[0], Hex("0001 00000002 00007724 00000003 00000005 00000006 00000007 00000000 00000001 00000000 "
                         "0000000b"));
  // The recorded record keeps its data.
  EXPECT_EQ(node->GetRecordedPdu().GetDataLen(), 2);
}

TEST(RecorderObj, StoppedOrPausedReportsSendNoPlayCommands) {
  // Status 2, playing, is the one left out; only with it does a report of op 101 lead to play
  // commands.
  for (uint32_t status : {0u, 1u, 3u}) {
    SCOPED_TRACE(status);
    NodeTree tree;
    tree.Add(CommandRec(1000, kObj, 0x40, PlayerRecord(101, 5000, status)));
    auto* node = tree.Node<CPDRecorderObj>(kObj);
    tree.Deliver(CommandPdu(docsharetest::tags::kDoc, 0, kObj, PlayerRecord(100, 0, 0)));
    tree.Jump(2000);
    tree.view.TakeCommands();
    // Having nothing to send counts as success here, unlike a pause before the record's time,
    // which returns false.
    EXPECT_TRUE(node->Pause(3000, tree.view));
    EXPECT_TRUE(node->Resume(3000, tree.view));
    EXPECT_TRUE(tree.view.TakeCommands().empty());
  }
}

TEST(WebObj, NeverHoldsPlaybackBackAndSendsNothing) {
  NodeTree tree;
  tree.Add(docsharetest::NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 43, 0, kObj, 0x50, {1}));
  // Blocks 10 and 11 would make a movie wait for its file. The web object is ready without them
  // and without any report from the live object.
  tree.Add(docsharetest::NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 42, 0, kObj, 0x50, {2}, 10, 12));
  tree.Add(CommandRec(1000, kObj, 0x50, StatusCmd(4, 0)));
  auto* node = tree.Node<CPDWebObj>(kObj);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(tree.Jump(2000));
  EXPECT_TRUE(node->IsReady());
  EXPECT_TRUE(tree.owner.blocks.empty());
  ASSERT_EQ(tree.view.commands.size(), 1u);  // only the recorded command itself
  tree.mgr.Pause(2500, tree.view);
  tree.mgr.Resume(2500, tree.view);
  // Still the one command from the jump: neither the pause nor the resume has added another.
  EXPECT_EQ(tree.view.commands.size(), 1u);
}

}  // namespace
