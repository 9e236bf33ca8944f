// Recorded voice as lines of the recording tool's script (docs/recording-
// format.md): 8 kHz speech encoded G.711 mu-law by our codec library, as
// VoIP packets on channel 20 or telephony WAV blocks on channel 5, each
// line at its play time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvxvoices {

// 10 ms packets of one speaker (form 0xA sub-version 1, payload type 0)
// from startMs; the RTP time stamp is the play time at 8 kHz. seq is the
// speaker's next sequence number and carries on from call to call. With a
// key (MEETINGKEY:SITE:CONFERENCE:RANDOMHEX) every packet is enciphered.
std::string VoipLines(std::span<const int16_t> samples8k, uint32_t startMs, uint32_t ssrc, uint16_t& seq,
                      const std::string& key = "");

// 20 ms blocks of 160 bytes (mu-law, as the telephony WAV file holds them)
// from startMs, as raw records of channel 5.
std::string TelephonyLines(std::span<const int16_t> samples8k, uint32_t startMs);

struct TimedSpeech {
  uint32_t ms = 0;
  std::vector<int16_t> samples8k;
};

// A dial-in participant's utterances (in time order) as one telephony
// recording: the session table and WAV head, then the blocks of one track
// from the first utterance to a silent block after the last, silence
// between them. Empty without utterances.
std::string TelephonyTrackLines(const std::vector<TimedSpeech>& utterances);

}  // namespace qvxvoices
