// The VoIP words build raw records whose payloads are the recorded forms
// byte for byte (hex written from the layouts) and which the plug-in's own
// readers take back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediachannels/audio/voip/session_pdus.h"
#include "mediachannels/audio/voip/voip_decipher.h"
#include "mediachannels/audio/voip/voip_packets.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/testing/hex_bytes.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxrec {
namespace {

using Bytes = std::vector<uint8_t>;

using qvx_testing::Hex;

struct Raw {
  uint32_t time = 0, ts = 0, flags = 0;
  Bytes payload;
};

// The one record a script line builds on channel 20.
Raw Build(const std::string& line, std::string* error = nullptr) {
  qvxpfw::Recording r;
  std::string why;
  const bool ok = ParseRecScript("channel 20 qvxaudio\n" + line + "\n", RecordBuilderTable::Default(), r, &why);
  if (error != nullptr) *error = why;
  if (!ok) return {};
  EXPECT_EQ(r.channels()[0].records.size(), 1u);
  const auto& rec = r.channels()[0].records[0];
  EXPECT_EQ(rec.kind, 1004u);
  CPSESendRawPDU raw;
  EXPECT_EQ(QVXPduFromBytes(raw, rec.bytes.data(), rec.bytes.size()), 1);
  return {rec.time, raw.GetTimeStamp(), raw.GetFlags(), Bytes(raw.GetData(), raw.GetData() + raw.GetDataLen())};
}

TEST(AudioBuilders, VoiceRecordsHoldTheRecordedFormsAndTheReaderTakesThemBack) {
  struct Case {
    const char* line;
    const char* hex;
  } cases[] = {
      // Form 0: size flags, the RTP header (version 2, type, sequence, time
      // stamp, source, all big-endian), the first payload, the second.
      {"at 1040 20 voip_form0 seq=5 rtpts=8000 ssrc=9 first=11223344 second=55667788",
       "00  80 0d 0005 00001f40 00000009  11223344  55667788"},
      // Form 0xA sub-version 2: the two packet lengths (little-endian), then
      // the same; 0xB with shared=1.
      {"at 1040 20 voip_forma seq=6 rtpts=9000 ssrc=9 pt=102 first=aabb second=cc",
       "a2 0e00 0d00  80 66 0006 00002328 00000009  aabb  cc"},
      {"at 1040 20 voip_forma shared=1 seq=6 rtpts=9000 ssrc=2222 pt=0 first=aa second=bb",
       "b2 0d00 0d00  80 00 0006 00002328 000008ae  aa  bb"},
      // Sub-version 1: the packet's length, the packet as it is.
      {"at 1040 20 voip_forma1 seq=7 rtpts=80 ssrc=3 pt=0 first=ffee", "a1 0e00  80 00 0007 00000050 00000003  ffee"},
      // Form 0xC: the frame count, sender and time stamp (big-endian), then
      // per frame its size (payload + 7), type, time stamp, sequence and
      // payload.
      {"at 1040 20 voip_formc sender=11 rtpts=480 frame=103:480:12:a1b2c3d4e5f6 frame=0x80:960:13:77",
       "c2 0000000b 000001e0  0d 67 000001e0 000c a1b2c3d4e5f6  08 80 000003c0 000d 77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Raw raw = Build(c.line);
    EXPECT_EQ(raw.time, 1040u);
    EXPECT_EQ(raw.ts, 1040u);
    EXPECT_EQ(raw.flags, 0x40u);  // voice
    EXPECT_EQ(raw.payload, Hex(c.hex));
    VoipRtpPair pair;
    tagVoIPPacket_V1 frames;
    switch (VoipFormOf(raw.payload[0])) {
      case VoipForm::kPair:
        EXPECT_TRUE(UnPack2VoipData(raw.payload, pair));
        break;
      case VoipForm::kFrames:
        ASSERT_TRUE(UnPackVoipData_V1(raw.payload, frames));
        ASSERT_EQ(frames.frameCount, 2);
        EXPECT_EQ(frames.lengths[0], 18);  // an RTP packet of 12 + 6 bytes
        EXPECT_EQ(frames.frames[0][1], 103);
        break;
      default:
        EXPECT_TRUE(UnPack2VoipData_Ex(raw.payload, pair));
    }
  }
}

TEST(AudioBuilders, SpeakerPdusHoldTheirEntriesAndDecode) {
  const Raw list = Build("at 0 20 voip_speakers speaker=7:1 speaker=9:0");
  EXPECT_EQ(list.flags, 0u);
  // Type 160, count, then per speaker its source, a byte, the speaking flag
  // and a byte; a closing u32.
  EXPECT_EQ(list.payload, Hex("a0 02  00000007 00 01 00  00000009 00 00 00  00000000"));
  const DecodedSessionPdu decoded = DecodeSessionPdu(list.payload);
  EXPECT_FALSE(decoded.damaged);
  ASSERT_EQ(decoded.speakers.size(), 2u);
  EXPECT_EQ(decoded.speakers[0].sourceId, 7u);
  EXPECT_TRUE(decoded.speakers[0].speaking);
  EXPECT_FALSE(decoded.speakers[1].speaking);

  // Type 156, action 2 (stops), count, per source its id and a byte.
  const Raw notice = Build("at 0 20 voip_newspeaker starts=0 source=7");
  EXPECT_EQ(notice.payload, Hex("9c 02 01  00000007 00"));
  EXPECT_EQ(DecodeSessionPdu(notice.payload).speakers.size(), 1u);
}

// The one record of a line on channel 5, as its kind and bytes.
qvxpfw::RecordedRecord Telephony(const std::string& line) {
  qvxpfw::Recording r;
  std::string error;
  EXPECT_TRUE(ParseRecScript("channel 5 qvxaudio\n" + line + "\n", RecordBuilderTable::Default(), r, &error))
      << error;
  if (r.channels().empty() || r.channels()[0].records.size() != 1) return {};
  return r.channels()[0].records[0];
}

TEST(AudioBuilders, TelephonyRecordsHoldTheSessionTableAndTheWavHead) {
  const auto sessions = Telephony("at 0 5 tel_sessions session=0:10000 session=20000:30000");
  EXPECT_EQ(sessions.kind, 1008u);
  CPSESendSAInfoPDU table;
  ASSERT_EQ(QVXPduFromBytes(table, sessions.bytes.data(), sessions.bytes.size()), 1);
  EXPECT_EQ(Bytes(table.GetData(), table.GetData() + table.GetDataLen()),
            Hex("00000000 10270000  204e0000 30750000"));

  const auto head = Telephony("at 0 5 tel_wavhead file=1000 bytes=16000");
  EXPECT_EQ(head.kind, 1001u);
  CPSESendInitPDU init;
  ASSERT_EQ(QVXPduFromBytes(init, head.bytes.data(), head.bytes.size()), 1);
  EXPECT_EQ(init.GetFileId(), 1000u);
  // RIFF and its size, WAVE, the 16-byte format chunk (mu-law, mono,
  // 8000 Hz, 8000 bytes a second, 1-byte frames, 8 bits), the data chunk.
  EXPECT_EQ(Bytes(init.GetData(), init.GetData() + init.GetDataLen()),
            Hex("52494646 a43e0000 57415645 666d7420 10000000 0700 0100 401f0000 401f0000 0100 0800"
                " 64617461 803e0000"));
}

// The index record: the key entry's item (time 0, offset 72, event 0x13)
// first, then one item per item=; the index reads the key back, and a
// voice record given the same key= deciphers under it to the clear record.
TEST(AudioBuilders, TheIndexCarriesTheKeyAndKeyedVoiceDeciphersUnderIt) {
  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(ParseRecScript("channel 20 qvxaudio\n"
                             "at 0 20 voip_index file=1000 key=0x11223344:7:9:deadbeef item=2000:500\n",
                             RecordBuilderTable::Default(), r, &error))
      << error;
  const auto& rec = r.channels()[0].records[0];
  EXPECT_EQ(rec.kind, 1001u);
  CPSESendInitPDU init;
  ASSERT_EQ(QVXPduFromBytes(init, rec.bytes.data(), rec.bytes.size()), 1);
  EXPECT_EQ(init.GetFileId(), 1000u);
  const Bytes items(init.GetData(), init.GetData() + init.GetDataLen());
  EXPECT_EQ(items, Hex("2a000000 48000000 0000 00000000 1c000000 13 13000000"
                       " 01 11223344 00000007 00000009 0004 deadbeef"
                       " 17000000 f4010000 0000 d0070000 09000000 00 00000000"));
  CIndexTable table(1000);
  table.Append(uint32_t(items.size()), items.data());
  tagEncrypt_key* key = nullptr;
  ASSERT_TRUE(table.GetEncryptKey(key));

  const std::string voice = "at 40 20 voip_forma1 seq=7 rtpts=80 ssrc=3 pt=0 first=00112233445566778899";
  const Raw clear = Build(voice);
  const Raw keyed = Build(voice + " key=0x11223344:7:9:deadbeef");
  EXPECT_EQ(keyed.flags, 0x40u);
  EXPECT_NE(keyed.payload, clear.payload);
  CVoipDecipher decipher;
  ASSERT_TRUE(decipher.Init(*key));
  Bytes out;
  ASSERT_TRUE(decipher.Decipher(keyed.payload, out));
  EXPECT_EQ(out, clear.payload);
}

// A user item (time 0, offset 72, event 0x14): node, VoIP sender id, u16
// name length, name, big-endian. The index ties the sender to the node.
TEST(AudioBuilders, TheIndexNamesTheUsersBySenderAndNode) {
  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(ParseRecScript("channel 20 qvxaudio\n"
                             "at 0 20 voip_index file=1000 user=4096:7:Ann user=8192:9:Bob\n",
                             RecordBuilderTable::Default(), r, &error))
      << error;
  CPSESendInitPDU init;
  const auto& rec = r.channels()[0].records[0];
  ASSERT_EQ(QVXPduFromBytes(init, rec.bytes.data(), rec.bytes.size()), 1);
  const Bytes items(init.GetData(), init.GetData() + init.GetDataLen());
  EXPECT_EQ(items, Hex("24000000 48000000 0000 00000000 16000000 14 0d000000 00001000 00000007 0003 416e6e"
                       " 24000000 48000000 0000 00000000 16000000 14 0d000000 00002000 00000009 0003 426f62"));
  CIndexTable table(1000);
  table.Append(uint32_t(items.size()), items.data());
  uint32_t node = 0;
  std::string name;
  ASSERT_TRUE(table.GetMeetingUserInfo(9, node, name));
  EXPECT_EQ(node, 8192u);
  EXPECT_EQ(name, "Bob");
  EXPECT_FALSE(table.GetMeetingUserInfo(4096, node, name));
}

TEST(AudioBuilders, ValuesTheRecordsCannotHoldAreRefused) {
  for (const char* line : {
           "at 0 20 voip_form0 first=112233 second=55667788",  // form 0 payloads are 4 or 24 bytes
           "at 0 20 voip_form0 seq=65536 first=11223344 second=55667788",
           "at 0 20 voip_form0 pt=128 first=11223344 second=55667788",
           "at 0 20 voip_form0 first=1122334 second=55667788",  // odd hex
           "at 0 20 voip_speakers speaker=7",
           "at 0 20 voip_speakers speaker=7:2",
           "at 0 20 voip_newspeaker starts=2 source=7",
           "at 0 20 voip_newspeaker source=x",
           "at 0 20 tel_sessions session=5000:4000",
           "at 0 20 tel_sessions session=5000",
           "at 0 20 tel_wavhead bits=12",
           "at 0 20 tel_wavhead rate=0",
           "at 0 20 voip_index item=5",
           "at 0 20 voip_index key=1:2:3",
           "at 0 20 voip_index key=1:2:3:",
           "at 0 20 voip_index user=4096:7",
           "at 0 20 voip_index user=4096:7:",
           "at 0 20 voip_index user=x:7:Ann",
           "at 0 20 voip_forma1 first=aa key=1:2:x:aa",
           "at 0 20 voip_formc sender=1",  // no frame
           "at 0 20 voip_formc frame=103:0:1",
           "at 0 20 voip_formc frame=256:0:1:aa",
           "at 0 20 voip_formc frame=103:0:65536:aa",
           "at 0 20 voip_formc frame=103:0:1:abc",
       }) {
    SCOPED_TRACE(line);
    std::string error;
    Build(line, &error);
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  const std::string big(2 * 109, 'a');
  Build("at 0 20 voip_forma first=" + big + " second=aa", &error);
  EXPECT_NE(error.find("108"), std::string::npos) << error;
}

}  // namespace
}  // namespace qvxrec
