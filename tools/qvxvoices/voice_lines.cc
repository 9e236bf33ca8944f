/*
 * Turns 16-bit speech samples into the text lines of a recording script, VoIP packets on channel
 * 20 and telephony audio on channel 5. EncodeFrames does the encoding for both: VoipLines cuts,
 * wraps, numbers and times its frames as packets, while TelephonyTrackLines first lays the
 * utterances on one track and hands that to TelephonyLines. The caller keeps one sequence counter
 * per speaker and calls in time order, since VoipLines carries that counter on.
 */
#include "tools/qvxvoices/voice_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_red.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace qvxvoices {
namespace {

constexpr uint8_t kRedPayloadType = 127;

std::string HexOf(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}
std::string HexOf(const std::vector<uint8_t>& b) { return HexOf(b.data(), b.size()); }

// Entry of the codec table and payload type.
unsigned CodecIndex(Codec c) {
  switch (c) {
    case Codec::kUlaw:
      return 0;
    case Codec::kAlaw:
      return 1;
    case Codec::kIlbc:
      return 2;
    case Codec::kOpus:
      return 3;
    case Codec::kIsac:
      return 4;
  }
  return 0;
}
// The lookup's result goes unchecked because EncodeFrames asks for the same entry and gives no
// frames if that fails, so the type then reaches no packet.
uint8_t PayloadType(Codec c) {
  tagTndAECodecInst inst{};
  EnumerateTndAECodec(&inst, CodecIndex(c));
  return static_cast<uint8_t>(inst.pltype);
}

bool Has(const std::vector<uint32_t>& v, uint32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

struct Packet {
  // Counted from the start of the utterance. Losses and delays must equal it exactly: with 20 ms
  // packets 500 hits one, 510 none.
  uint32_t offsetMs = 0;
  std::vector<uint8_t> payload;
};

}  // namespace

uint32_t PacketMs(Codec codec) {
  switch (codec) {
    case Codec::kUlaw:
    case Codec::kAlaw:
      return 10;
    case Codec::kIsac:
      return 30;
    default:
      return 20;
  }
}

// The RTP clock can differ from SpeechRate: Opus is fed 16 kHz but counts 48 ticks a ms. VoipLines
// divides by 1000, so keep these whole multiples of it.
uint32_t RtpRate(Codec codec) {
  switch (codec) {
    case Codec::kOpus:
      return 48000;
    case Codec::kIsac:
      return 16000;
    default:
      return 8000;
  }
}

uint32_t SpeechRate(Codec codec) { return codec == Codec::kOpus ? 16000 : 8000; }

// Gives one encoded frame per 20 ms (30 for iSAC), or nothing if the input is empty or any step
// fails.
std::vector<std::vector<uint8_t>> EncodeFrames(std::span<const int16_t> samples, Codec codec) {
  tagTndAECodecInst inst{};
  if (EnumerateTndAECodec(&inst, CodecIndex(codec)) != 0) return {};
  ITndAeCodec* encoder = nullptr;
  if (CreateTndAECodecInstance(&encoder, inst) != 0 || !encoder) return {};
  const uint32_t frameMs = codec == Codec::kIsac ? 30 : 20;
  const uint32_t rate = SpeechRate(codec);
  tagTndAEEncodePara para = audiofixture::EngineEncodePara(rate, frameMs, 32000);
  para.nOpusUseVBR = 0;
  std::vector<std::vector<uint8_t>> frames;
  if (encoder->InitializeEncode(para) == 0) {
    const size_t n = rate / 1000 * frameMs;
    std::vector<int16_t> padded(samples.begin(), samples.end());
    // Rounds up to whole frames with silence: 250 samples at 8 kHz become 320, two frames.
    padded.resize((padded.size() + n - 1) / n * n, 0);
    std::vector<uint8_t> buf(4000);
    for (size_t at = 0; at < padded.size(); at += n) {
      uint32_t len = 0;
      TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
      if (encoder->EncodeFrame(reinterpret_cast<const unsigned char*>(padded.data() + at), uint32_t(n * 2),
                               buf.data(), uint32_t(buf.size()), len, type) != 0 ||
          len > buf.size()) {
        // One failed frame drops them all, so callers see a failure and not shortened speech.
        frames.clear();
        break;
      }
      frames.emplace_back(buf.begin(), buf.begin() + len);
    }
  }
  DestroyTndAECodecInstance(encoder);
  return frames;
}

std::string VoipLines(std::span<const int16_t> samples, uint32_t startMs, const VoipVoice& voice, uint16_t& seq) {
  const auto frames = EncodeFrames(samples, voice.codec);
  const uint32_t unit = PacketMs(voice.codec);
  const uint8_t pt = PayloadType(voice.codec);
  std::vector<Packet> packets;
  for (size_t k = 0; k < frames.size(); ++k) {
    const auto& f = frames[k];
    if (unit == 10) {  // G.711: each 20 ms frame in two halves
      // A 160-byte frame k gives bytes 0-79 at 20k ms and 80-159 at 20k + 10.
      for (size_t half = 0; 80 * half < f.size() && half < 2; ++half) {
        const size_t n = std::min<size_t>(80, f.size() - 80 * half);
        packets.push_back({uint32_t(20 * k + 10 * half), {f.begin() + 80 * half, f.begin() + 80 * half + n}});
      }
    } else if (voice.red && voice.codec == Codec::kIlbc) {
      // Block 0 is this frame, block 1 the one before. In the first packet block 1 keeps length 0.
      tagTndAERedStruct red{};
      red.pl[0] = red.pl[1] = pt;
      red.fragmentationDataLength[0] = uint16_t(std::min<size_t>(f.size(), TNDAE_RED_MAX_BLOCK));
      std::copy_n(f.begin(), red.fragmentationDataLength[0], red.fragmentationData[0]);
      if (k > 0) {
        const auto& before = frames[k - 1];
        red.fragmentationDataLength[1] = uint16_t(std::min<size_t>(before.size(), TNDAE_RED_MAX_BLOCK));
        std::copy_n(before.begin(), red.fragmentationDataLength[1], red.fragmentationData[1]);
        // In ticks of iLBC's 8 kHz clock: 8 * 20 = 160.
        red.fragmentationTimeDiff[1] = int16_t(8 * unit);
      }
      unsigned char* out = nullptr;
      unsigned length = 0;
      // The buffer is ours to free on both paths, and its first 12 bytes are no payload.
      if (BuildRedStream(red, 0, out, length) != 0 || out == nullptr || length <= 12) {
        delete[] out;
        return "";
      }
      packets.push_back({uint32_t(unit * k), {out + 12, out + length}});  // behind the RTP header's room
      delete[] out;
    } else {
      packets.push_back({uint32_t(unit * k), f});
    }
  }
  // Must match the test that chose the RED branch; for other codecs the red flag changes nothing.
  const uint8_t wire_pt = voice.red && voice.codec == Codec::kIlbc ? kRedPayloadType : pt;
  const std::string key = voice.key.empty() ? "" : " key=" + voice.key;
  std::string s, held;  // held: a late packet's line, written after the next one
  for (const Packet& p : packets) {
    // Taken before the loss check, so a lost packet leaves a gap: with the second of three lost, 1
    // and 3 remain.
    const uint16_t number = seq++;
    if (Has(voice.lostMs, p.offsetMs)) continue;
    const uint32_t t = startMs + p.offsetMs;
    const bool late = Has(voice.lateMs, p.offsetMs);
    // Only the sending time moves; the RTP time stamp and number still tell the packet's proper
    // place.
    const uint32_t at = late ? t + unit : t;
    // Comes from the time in the recording, so a speaker's utterances share one clock: Opus at
    // 1020 ms gives 48960. The product is 64-bit because 48 ticks a ms pass 32 bits after about
    // 24.8 hours.
    const uint32_t rtpts = uint32_t(uint64_t{t} * (RtpRate(voice.codec) / 1000) % (uint64_t{1} << 32));
    std::string line = "at " + std::to_string(at) + " 20 ";
    if (voice.codec == Codec::kIsac || voice.reportsPlayTime) {
      line += "voip_formc sender=" + std::to_string(voice.ssrc) +
              " rtpts=" + std::to_string(voice.reportsPlayTime ? t : rtpts) + " frame=" + std::to_string(wire_pt) +
              ":" + std::to_string(rtpts) + ":" + std::to_string(number) + ":" + HexOf(p.payload);
    } else {
      line += "voip_forma1 pt=" + std::to_string(wire_pt) + " seq=" + std::to_string(number) +
              " rtpts=" + std::to_string(rtpts) + " ssrc=" + std::to_string(voice.ssrc) + " first=" + HexOf(p.payload);
    }
    line += key + "\n";
    if (late) {
      held += line;
    } else {
      s += line + held;
      held.clear();
    }
  }
  // A late packet at the very end has no successor to follow.
  s += held;
  return s;
}

std::string TelephonyLines(std::span<const int16_t> samples8k, uint32_t startMs) {
  std::string s;
  const auto frames = EncodeFrames(samples8k, Codec::kUlaw);
  for (size_t k = 0; k < frames.size(); ++k) {
    s += "at " + std::to_string(startMs + uint32_t(20 * k)) + " 5 raw hex=" + HexOf(frames[k]) + "\n";
  }
  return s;
}

// Utterances must come in ascending time, as offsets are unsigned and count from the first. Where
// two overlap, the later one's samples replace the earlier's.
std::string TelephonyTrackLines(const std::vector<TimedSpeech>& utterances) {
  if (utterances.empty()) return "";
  constexpr size_t kBlock = 160;  // 20 ms at 8 kHz
  const uint32_t start = utterances.front().ms;
  size_t length = 0;
  for (const TimedSpeech& u : utterances) {
    length = std::max(length, size_t(u.ms - start) * 8 + u.samples8k.size());
  }
  // Whole blocks plus a silent one: 400 samples become 480, then 640, which is 80 ms.
  length = (length + kBlock - 1) / kBlock * kBlock + kBlock;
  std::vector<int16_t> track(length, 0);
  int peak = 0;
  for (const TimedSpeech& u : utterances) {
    std::copy(u.samples8k.begin(), u.samples8k.end(), track.begin() + ptrdiff_t(size_t(u.ms - start) * 8));
    for (const int16_t v : u.samples8k) peak = std::max(peak, std::abs(int{v}));
  }
  // One factor for the whole track keeps the utterances' relative loudness.
  if (peak > kTelephonyPeak) {
    for (int16_t& v : track) v = static_cast<int16_t>(int64_t{v} * kTelephonyPeak / peak);
  }
  const uint64_t end = start + length / 8;
  // Mu-law takes one byte a sample, so the sample count serves as the byte count.
  return "at 0 5 tel_sessions session=" + std::to_string(start) + ":" + std::to_string(end) +
         "\nat 0 5 tel_wavhead file=1000 bytes=" + std::to_string(length) + "\n" + TelephonyLines(track, start);
}

std::vector<int16_t> ClapSound(int rate) {
  std::vector<int16_t> out(size_t(rate) * kClapMs / 1000);
  // The click fills at most 20 ms and the rest stays silent. With a 4 ms decay it has fallen to
  // e^-5, under 1% of its peak, where it is cut.
  const size_t burst = std::min(out.size(), size_t(rate) / 50);
  for (size_t i = 0; i < burst; ++i) {
    const double t = double(i) / rate;
    out[i] = int16_t(std::lround(kClapPeak * std::exp(-t / 0.004) * std::cos(2 * M_PI * 1500 * t)));
  }
  return out;
}

}  // namespace qvxvoices
