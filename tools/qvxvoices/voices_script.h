// The voices of a sample meeting (samples/voices.txt): who speaks, on which
// road and in which speech-synthesis voice, then each utterance's play
// time and text.
//   # comment
//   voice NAME voip ssrc=N espeak=VOICE
//   voice NAME telephony espeak=VOICE    (one dial-in participant at most)
//   say MS NAME TEXT...
// Utterance k (from 0, in file order) is spoken into say-k.wav.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvxvoices {

struct Speaker {
  std::string name;
  bool telephony = false;  // dialled in: channel 5's WAV data, not VoIP
  uint32_t ssrc = 0;       // VoIP only
  std::string espeak;
};

struct Utterance {
  uint32_t ms = 0;
  size_t speaker = 0;  // index into speakers
  std::string text;
};

struct VoicesScript {
  std::vector<Speaker> speakers;
  std::vector<Utterance> utterances;
};

// False with error naming the line for anything else: an unknown speaker,
// a road other than voip or telephony, a second telephony speaker, two
// utterances of one speaker out of time order.
bool ParseVoicesScript(std::string_view text, VoicesScript& out, std::string* error);

}  // namespace qvxvoices
