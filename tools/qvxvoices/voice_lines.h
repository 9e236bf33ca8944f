// Recorded voice as lines of the recording tool's script (docs/recording-
// format.md): speech encoded by our codec library (wideband, 16 kHz, for
// Opus; 8 kHz for the others), as VoIP packets on channel 20 or telephony
// WAV blocks on channel 5, each line at its play time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/qvxvoices/voices_script.h"

namespace qvxvoices {

// How one VoIP speaker's utterances are recorded.
struct VoipVoice {
  uint32_t ssrc = 0;
  Codec codec = Codec::kUlaw;
  bool red = false;
  std::vector<uint32_t> lostMs, lateMs;  // offsets into each utterance
  std::string key;                       // MEETINGKEY:SITE:CONFERENCE:RANDOMHEX, or empty
  bool reportsPlayTime = false;          // in the user table: form 0xC, stamped with the play time
};

// The packets' length in ms and RTP clock rate of each codec's packets,
// and the rate of the speech each encodes.
uint32_t PacketMs(Codec codec);
uint32_t RtpRate(Codec codec);
uint32_t SpeechRate(Codec codec);

// One utterance's packets from startMs; the RTP time stamp is the play time
// at the codec's RTP rate. G.711 (payload types 0 and 8) goes in 10 ms
// packets, Opus (101) and iLBC (102, RED 127 with the frame before as the
// redundant block) in 20 ms ones, all form 0xA sub-version 1; the iSAC
// stand-in (103) in 30 ms frames of form 0xC. A voice that reports its
// play time goes in form 0xC whatever its codec, one packet a record, the
// record's time stamp the packet's play time in ms. seq is the speaker's next
// sequence number and carries on from call to call; a lost packet uses its
// number up. A late packet is recorded 5 ms after the one that follows it.
// With a key every packet is enciphered. Empty when the encoder fails.
// samples are at SpeechRate(voice.codec).
std::string VoipLines(std::span<const int16_t> samples, uint32_t startMs, const VoipVoice& voice, uint16_t& seq);

// The encoded frames of codec (20 ms, or 30 ms for the iSAC stand-in) of
// the signal at SpeechRate(codec), the last one padded with silence. Opus
// runs at a constant 32 kbit/s with in-band FEC (enough for it to keep its
// wide band), iLBC in its 20 ms mode. Empty when the encoder cannot be
// made.
std::vector<std::vector<uint8_t>> EncodeFrames(std::span<const int16_t> samples, Codec codec);

// 20 ms blocks of 160 bytes (mu-law, as the telephony WAV file holds them)
// from startMs, as raw records of channel 5.
std::string TelephonyLines(std::span<const int16_t> samples8k, uint32_t startMs);

// A clap as its speaker's voice records it: a 1.5 kHz burst that starts
// at full strength (kClapPeak) and dies away within 20 ms, then silence
// to kClapMs, at rate.
inline constexpr uint32_t kClapMs = 200;
inline constexpr int kClapPeak = 16000;
std::vector<int16_t> ClapSound(int rate);

struct TimedSpeech {
  uint32_t ms = 0;
  std::vector<int16_t> samples8k;
};

// A dial-in participant's utterances (in time order) as one telephony
// recording: the session table and WAV head, then the blocks of one track
// from the first utterance to a silent block after the last, silence
// between them. A track louder than kTelephonyPeak is scaled down to it:
// the player's mixer limiter steps its gain at 30001, which clicks.
// Empty without utterances.
inline constexpr int kTelephonyPeak = 20000;
std::string TelephonyTrackLines(const std::vector<TimedSpeech>& utterances);

}  // namespace qvxvoices
