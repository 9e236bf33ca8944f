// The voices file and the script lines made from speech.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_packets.h"
#include "player/channels/common/qvx_pdu.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxvoices/voice_lines.h"
#include "tools/qvxvoices/voices_script.h"

namespace qvxvoices {
namespace {

TEST(VoicesScript, ReadsSpeakersAndUtterances) {
  VoicesScript v;
  std::string error;
  ASSERT_TRUE(ParseVoicesScript("# who\nvoice Ann voip ssrc=7 espeak=en+f3\nvoice Bob voip ssrc=9 espeak=en+m3\n"
                                "voice Dan telephony espeak=en+m7\n"
                                "say 5000 Ann Welcome, everyone.\nsay 21000 Bob Hi Ann.\nsay 25000 Dan Dan here.\n",
                                v, &error))
      << error;
  ASSERT_EQ(v.speakers.size(), 3u);
  EXPECT_EQ(v.speakers[1].ssrc, 9u);
  EXPECT_FALSE(v.speakers[1].telephony);
  EXPECT_TRUE(v.speakers[2].telephony);
  EXPECT_EQ(v.speakers[2].espeak, "en+m7");
  EXPECT_EQ(v.speakers[1].espeak, "en+m3");
  ASSERT_EQ(v.utterances.size(), 3u);
  EXPECT_EQ(v.utterances[2].speaker, 2u);
  EXPECT_EQ(v.utterances[0].ms, 5000u);
  EXPECT_EQ(v.utterances[1].speaker, 1u);
  EXPECT_EQ(v.utterances[0].text, "Welcome, everyone.");
}

TEST(VoicesScript, RefusesWhatItCannotPlay) {
  for (const char* text : {
           "voice Ann phone ssrc=7 espeak=en\n",
           "voice Ann voip ssrc=x espeak=en\n",
           "voice Ann voip ssrc=7 espeak=\n",
           "voice Ann voip ssrc=7 espeak=en\nvoice Ann voip ssrc=8 espeak=en\n",
           "voice Dan telephony ssrc=7 espeak=en\n",
           "voice Dan telephony\n",
           "voice Dan telephony espeak=en\nvoice Eve telephony espeak=en\n",
           "say 5000 Ann Hello\n",
           "voice Ann voip ssrc=7 espeak=en\nsay 5000 Ann\n",
           "voice Ann voip ssrc=7 espeak=en\nsay 5000 Ann Two\nsay 4000 Ann One\n",
           "speak 5000 Ann Hello\n",
       }) {
    VoicesScript v;
    std::string error;
    EXPECT_FALSE(ParseVoicesScript(text, v, &error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

// 20 ms of silence: two 10 ms packets of 80 mu-law bytes (0xff), stamped
// with the play time at 8 kHz, their sequence numbers carried on.
TEST(VoiceLines, SilenceMakesTwoPacketLinesThatTheRecordingToolReads) {
  const std::vector<int16_t> silence(160, 0);
  uint16_t seq = 4;
  const std::string lines = VoipLines(silence, 1000, 7, seq);
  const std::string ff(160, 'f');
  EXPECT_EQ(lines, "at 1000 20 voip_forma1 pt=0 seq=4 rtpts=8000 ssrc=7 first=" + ff +
                       "\nat 1010 20 voip_forma1 pt=0 seq=5 rtpts=8080 ssrc=7 first=" + ff + "\n");
  EXPECT_EQ(seq, 6);

  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript("channel 20 qvxaudio\n" + lines, qvxrec::RecordBuilderTable::Default(), r, &error))
      << error;
  ASSERT_EQ(r.channels()[0].records.size(), 2u);
  CPSESendRawPDU raw;
  const auto& rec = r.channels()[0].records[1];
  ASSERT_EQ(QVXPduFromBytes(raw, rec.bytes.data(), rec.bytes.size()), 1);
  VoipRtpPair pair;
  ASSERT_TRUE(UnPack2VoipData_Ex(std::span(raw.GetData(), raw.GetDataLen()), pair));
  EXPECT_EQ(pair.firstLength, 92);
  EXPECT_EQ(pair.timeStamp, 8080u);
  EXPECT_EQ(pair.sourceId, 7u);

  const std::string tel = TelephonyLines(silence, 300);
  EXPECT_EQ(tel, "at 300 5 raw hex=" + std::string(320, 'f') + "\n");
}

// Two utterances of the dial-in participant, 20 ms at 1000 ms and 10 ms at
// 1040 ms: one track from 1000 ms, rounded up to whole 20 ms blocks, and a
// silent block after it; the session table and WAV head give its span.
TEST(VoiceLines, TheDialInParticipantIsOneTelephonyTrack) {
  std::vector<TimedSpeech> said = {{1000, std::vector<int16_t>(160, 0)}, {1040, std::vector<int16_t>(80, 0)}};
  const std::string ff(320, 'f');
  const std::string lines = TelephonyTrackLines(said);
  EXPECT_EQ(lines,
            "at 0 5 tel_sessions session=1000:1080\n"
            "at 0 5 tel_wavhead file=1000 bytes=640\n"
            "at 1000 5 raw hex=" + ff + "\nat 1020 5 raw hex=" + ff + "\nat 1040 5 raw hex=" + ff +
                "\nat 1060 5 raw hex=" + ff + "\n");
  EXPECT_EQ(TelephonyTrackLines({}), "");

  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript("channel 5 qvxaudio\n" + lines, qvxrec::RecordBuilderTable::Default(), r, &error))
      << error;
  EXPECT_EQ(r.channels()[0].records.size(), 6u);
}

}  // namespace
}  // namespace qvxvoices
