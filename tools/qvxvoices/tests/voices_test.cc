// The voices file and the script lines made from speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_packets.h"
#include "outside/playercontract/qvx_pdu.h"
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
           "voice Ann voip ssrc=7 codec=gsm espeak=en\n",
           "voice Ann voip ssrc=7 codec=opus red espeak=en\n",  // two Opus frames do not fit a packet
           "voice Ann voip ssrc=7 espeak=en codec=opus\n",
           "voice Dan telephony red espeak=en\n",
           "voice Dan telephony espeak=en\nlose Dan 100\n",
           "voice Ann voip ssrc=7 espeak=en\nlose Ann\n",
           "voice Ann voip ssrc=7 espeak=en\nlate Bob 100\n",
           "voice Ann voip ssrc=7 espeak=en\nlate Ann x\n",
           "voice Ann voip ssrc=7 espeak=en\nsay 5000 Ann Hi\nisac 6000\n",
           "voice Dan telephony espeak=en\nsay 5000 Dan Hi\nisac 5000\n",
           "key 1:2:3\n",
           "key 1:2::aa\n",
           "key 1:2:3:aa\nkey 1:2:3:bb\n",
           "voice Dan telephony espeak=en\nclap 5000 Dan\n",
           "voice Dan telephony node=5 espeak=en\n",
           "voice Ann voip ssrc=7 node=0 espeak=en\n",
           "voice Ann voip ssrc=7 node=5 node=6 espeak=en\n",
           "voice Ann voip ssrc=7 espeak=en\nclap 5000 Bob\n",
           "voice Ann voip ssrc=7 espeak=en\nclap x Ann\n",
           "voice Ann voip ssrc=7 espeak=en\nclap 5000 Ann loud\n",
           "voice Ann voip ssrc=7 espeak=en\nclap 5000 Ann\nclap 5000 Ann\n",
       }) {
    VoicesScript v;
    std::string error;
    EXPECT_FALSE(ParseVoicesScript(text, v, &error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
}

TEST(VoicesScript, ReadsCodecsKeyAndPacketFates) {
  VoicesScript v;
  std::string error;
  ASSERT_TRUE(ParseVoicesScript("isac 9000\nvoice Ann voip ssrc=7 codec=opus espeak=en+f3\n"
                                "voice Bob voip ssrc=9 codec=ilbc red espeak=en+m3\n"
                                "voice Cleo voip codec=alaw node=12288 ssrc=11 espeak=en\n"
                                "key 0x5eed:0x51:0x77:abcd\n"
                                "say 5000 Ann One.\nsay 9000 Ann Two.\nsay 12000 Bob Three.\n"
                                "lose Bob 500 1100\nlate Ann 1300\nclap 9600 Bob\nclap 4000 Ann\n",
                                v, &error))
      << error;
  ASSERT_EQ(v.claps.size(), 2u);
  EXPECT_EQ(v.claps[0].ms, 9600u);
  EXPECT_EQ(v.claps[0].speaker, 1u);
  EXPECT_EQ(v.claps[1].ms, 4000u);
  EXPECT_EQ(v.claps[1].speaker, 0u);
  ASSERT_EQ(v.speakers.size(), 3u);
  EXPECT_EQ(v.speakers[0].codec, Codec::kOpus);
  EXPECT_FALSE(v.speakers[0].red);
  EXPECT_EQ(v.speakers[1].codec, Codec::kIlbc);
  EXPECT_TRUE(v.speakers[1].red);
  EXPECT_EQ(v.speakers[2].codec, Codec::kAlaw);
  EXPECT_EQ(v.speakers[2].ssrc, 11u);
  EXPECT_EQ(v.speakers[2].node, 12288u);
  EXPECT_EQ(v.speakers[1].node, 0u);
  EXPECT_EQ(v.key, "0x5eed:0x51:0x77:abcd");
  EXPECT_EQ(v.speakers[1].lostMs, (std::vector<uint32_t>{500, 1100}));
  EXPECT_EQ(v.speakers[0].lateMs, (std::vector<uint32_t>{1300}));
  EXPECT_TRUE(v.speakers[0].lostMs.empty());
  ASSERT_EQ(v.utterances.size(), 3u);
  EXPECT_FALSE(v.utterances[0].isac);
  EXPECT_TRUE(v.utterances[1].isac);
  EXPECT_FALSE(v.utterances[2].isac);
}

// The "at MS" and "seq=N" of each line, in order.
std::vector<std::pair<uint32_t, uint32_t>> TimesAndSequences(const std::string& lines) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const size_t seq = line.find(" seq=");
    const size_t frame = line.find(" frame=");
    uint32_t n = 0;
    if (seq != std::string::npos) {
      n = uint32_t(std::stoul(line.substr(seq + 5)));
    } else if (frame != std::string::npos) {
      const size_t third = line.find(':', line.find(':', frame) + 1);
      n = uint32_t(std::stoul(line.substr(third + 1)));
    }
    out.emplace_back(uint32_t(std::stoul(line.substr(3))), n);
  }
  return out;
}

std::string Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string s;
  char d[3];
  for (uint8_t x : b) {
    std::snprintf(d, sizeof d, "%02x", x);
    s += d;
  }
  return s;
}

// iLBC with RED, 60 ms of silence, the packet 20 ms in lost: payload type
// 127; the first packet holds only its primary block (header 0x66, iLBC's
// type), the third the lost second frame as its redundant block (header:
// F bit and type 0xe6, time offset 160 and length 38 in 14 + 10 bits,
// 0x028026) and its own frame as the primary (0x66). The lost packet's
// sequence number is used up.
TEST(VoiceLines, RedCarriesTheFrameBeforeSoALostPacketComesBack) {
  const std::vector<int16_t> silence(480, 0);
  const auto frames = EncodeFrames(silence, Codec::kIlbc);
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_EQ(frames[0].size(), 38u);  // the 20 ms mode
  VoipVoice voice;
  voice.ssrc = 9;
  voice.codec = Codec::kIlbc;
  voice.red = true;
  voice.lostMs = {20};
  uint16_t seq = 1;
  const auto lines = Lines(VoipLines(silence, 2000, voice, seq));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(seq, 4);
  EXPECT_EQ(TimesAndSequences(lines[0] + "\n" + lines[1]),
            (std::vector<std::pair<uint32_t, uint32_t>>{{2000, 1}, {2040, 3}}));
  EXPECT_EQ(Field(lines[0], "pt"), "127");
  EXPECT_EQ(Field(lines[0], "rtpts"), "16000");
  EXPECT_EQ(Field(lines[0], "first"), "66" + Hex(frames[0]));
  EXPECT_EQ(Field(lines[1], "rtpts"), "16320");
  EXPECT_EQ(Field(lines[1], "first"), "e6028026" "66" + Hex(frames[1]) + Hex(frames[2]));
}

// Each codec's packets: payload type, length, RTP clock, record form; a
// late packet is written after the one behind it, at that one's time; a
// key goes on every line.
TEST(VoiceLines, EachCodecHasItsPacketsAndALatePacketComesAfterItsSuccessor) {
  struct Case {
    Codec codec;
    const char* pt;
    size_t packets;       // for 60 ms
    const char* rtpts1;   // of the second packet, from 1000 ms
    size_t payloadBytes;  // of each packet
  } cases[] = {
      {Codec::kUlaw, "0", 6, "8080", 80}, {Codec::kAlaw, "8", 6, "8080", 80},
      {Codec::kOpus, "101", 3, "48960", 80}, {Codec::kIlbc, "102", 3, "8160", 38},
      {Codec::kIsac, "", 2, "16480", 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.codec));
    const std::vector<int16_t> silence(SpeechRate(c.codec) * 60 / 1000, 0);
    VoipVoice voice;
    voice.ssrc = 7;
    voice.codec = c.codec;
    voice.key = "1:2:3:aa";
    voice.lateMs = {0};
    uint16_t seq = 10;
    const auto lines = Lines(VoipLines(silence, 1000, voice, seq));
    ASSERT_EQ(lines.size(), c.packets);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    const auto order = TimesAndSequences(all);
    const uint32_t unit = PacketMs(c.codec);
    EXPECT_EQ(order[0], std::make_pair(1000 + unit, uint32_t{11}));  // the second packet first
    EXPECT_EQ(order[1], std::make_pair(1000 + unit, uint32_t{10}));  // then the late one
    for (const auto& l : lines) EXPECT_EQ(Field(l, "key"), "1:2:3:aa");
    if (c.codec == Codec::kIsac) {
      EXPECT_NE(lines[0].find(" voip_formc sender=7 rtpts=16480 frame=103:16480:11:"), std::string::npos) << lines[0];
      const std::string frame = Field(lines[0], "frame");
      EXPECT_EQ(frame.size() - frame.rfind(':') - 1, 2 * c.payloadBytes);
    } else {
      EXPECT_NE(lines[0].find(" voip_forma1 "), std::string::npos);
      EXPECT_EQ(Field(lines[0], "pt"), c.pt);
      EXPECT_EQ(Field(lines[0], "rtpts"), c.rtpts1);
      EXPECT_EQ(Field(lines[0], "first").size(), 2 * c.payloadBytes);
    }
  }
}

// 20 ms of silence: two 10 ms packets of 80 mu-law bytes (0xff), stamped
// with the play time at 8 kHz, their sequence numbers carried on.
TEST(VoiceLines, SilenceMakesTwoPacketLinesThatTheRecordingToolReads) {
  const std::vector<int16_t> silence(160, 0);
  uint16_t seq = 4;
  VoipVoice voice;
  voice.ssrc = 7;
  const std::string lines = VoipLines(silence, 1000, voice, seq);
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

// A voice in the user table: form 0xC, one packet a record, the record's
// time stamp the play time in ms (what the player reports to keep pictures
// in step), the packet's own RTP time stamp and type unchanged (RED here).
TEST(VoiceLines, AVoiceInTheUserTableIsStampedWithItsPlayTime) {
  const std::vector<int16_t> silence(8 * 40, 0);
  uint16_t seq = 4;
  VoipVoice voice;
  voice.ssrc = 9;
  voice.codec = Codec::kIlbc;
  voice.red = true;
  voice.reportsPlayTime = true;
  const std::string lines = VoipLines(silence, 1000, voice, seq);
  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript("channel 20 qvxaudio\n" + lines, qvxrec::RecordBuilderTable::Default(), r, &error))
      << error;
  ASSERT_EQ(r.channels()[0].records.size(), 2u);
  const uint32_t play_ms[] = {1000, 1020};
  for (size_t i = 0; i < 2; ++i) {
    CPSESendRawPDU raw;
    const auto& rec = r.channels()[0].records[i];
    ASSERT_EQ(QVXPduFromBytes(raw, rec.bytes.data(), rec.bytes.size()), 1);
    tagVoIPPacket_V1 v;
    ASSERT_TRUE(UnPackVoipData_V1(std::span(raw.GetData(), raw.GetDataLen()), v));
    EXPECT_EQ(v.frameCount, 1);
    EXPECT_EQ(v.senderId, 9u);
    EXPECT_EQ(v.timeStamp, play_ms[i]);
    ASSERT_GE(v.lengths[0], 12);
    EXPECT_EQ(v.frames[0][1] & 0x7F, 127);  // RED
    const uint32_t rtpts = uint32_t(v.frames[0][4]) << 24 | uint32_t(v.frames[0][5]) << 16 |
                           uint32_t(v.frames[0][6]) << 8 | v.frames[0][7];
    EXPECT_EQ(rtpts, 8 * play_ms[i]);
  }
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

// Opus speech is taken at 16 kHz: its frames say wideband (the TOC byte's
// configuration 8 or more: SILK wideband, hybrid or CELT), not the
// narrowband (0-3) an 8 kHz input gives.
TEST(VoiceLines, OpusIsWideband) {
  ASSERT_EQ(SpeechRate(Codec::kOpus), 16000u);
  std::vector<int16_t> tones(16000 / 5);
  for (size_t i = 0; i < tones.size(); ++i) {
    const double t = double(i) / 16000;
    tones[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440 * t) + 6000 * std::sin(2 * M_PI * 5500 * t));
  }
  const auto frames = EncodeFrames(tones, Codec::kOpus);
  ASSERT_EQ(frames.size(), 10u);
  std::string configs;
  for (const auto& f : frames) configs += std::to_string(f.empty() ? -1 : f[0] >> 3) + " ";
  // The encoder widens its band over its first frames.
  for (size_t k = 5; k < frames.size(); ++k) {
    ASSERT_FALSE(frames[k].empty());
    EXPECT_GE(frames[k][0] >> 3, 8) << configs;
  }
}

int16_t FromUlaw(uint8_t code) {
  const int u = ~code & 0xff;
  const int magnitude = ((((u & 0x0f) << 3) + 0x84) << ((u & 0x70) >> 4)) - 0x84;
  return static_cast<int16_t>(u & 0x80 ? -magnitude : magnitude);
}

// A full-scale dial-in voice is scaled to the telephony peak, so the
// mixer's limiter (which steps at 30001) never acts on it; a quiet one is
// left as it is.
TEST(VoiceLines, TheTelephonyTrackStaysBelowTheLimiter) {
  struct Case {
    int16_t level;
    int want_peak_from, want_peak_to;  // decoded mu-law
  } cases[] = {{32767, kTelephonyPeak * 9 / 10, kTelephonyPeak}, {-32768, kTelephonyPeak * 9 / 10, kTelephonyPeak},
               {8000, 7500, 8200}};
  for (const Case& c : cases) {
    std::vector<int16_t> loud(160);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<int16_t>(i % 2 ? c.level : c.level / 2);
    std::istringstream lines(TelephonyTrackLines({{1000, loud}}));
    int peak = 0;
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find(" raw hex=");
      if (at == std::string::npos) continue;
      const std::string hex = line.substr(at + 9);
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        peak = std::max(peak, std::abs(int{FromUlaw(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)))}));
      }
    }
    EXPECT_GE(peak, c.want_peak_from) << c.level;
    EXPECT_LE(peak, c.want_peak_to) << c.level;
    EXPECT_LT(peak, 30001);
  }
}

}  // namespace
}  // namespace qvxvoices
