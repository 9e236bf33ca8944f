// The voices of a sample meeting (samples/voices.txt): who speaks, on which
// road, through which encoder and in which speech-synthesis voice, then
// each utterance's play time and text, and what befalls the packets.
//   # comment
//   voice NAME voip ssrc=N [node=N] [codec=ulaw|alaw|opus|ilbc] [red] espeak=VOICE
//                 (node: the participant's roster node, which the recording's
//                  user table ties to the sender id; their voice then reports
//                  its play position, for pictures of that node to keep step)
//   voice NAME telephony espeak=VOICE    (one dial-in participant at most)
//   key MEETINGKEY:SITE:CONFERENCE:RANDOMHEX
//                 (the recording's session key: every VoIP packet is
//                  enciphered under it)
//   say MS NAME TEXT...
//   isac MS       (the VoIP utterance said at MS goes through the iSAC
//                  stand-in instead of its speaker's codec)
//   lose NAME MS...   (in each of NAME's utterances, the packet that starts
//                      MS ms in is not recorded)
//   late NAME MS...   (... is recorded after the packet that follows it)
//   clap MS NAME  (NAME claps on camera at MS: a click in their voice, a
//                  white flash in their camera's frame that starts at MS)
// Utterance k (from 0, in file order of the say lines) is spoken into
// say-k.wav.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvxvoices {

enum class Codec { kUlaw, kAlaw, kOpus, kIlbc, kIsac };

// A speaker with a node keeps their microphone open this long after each
// utterance or clap (silence is sent, up to their next one), so their play
// time goes on being reported while their camera shows them.
inline constexpr uint32_t kOpenMicMs = 1500;

struct Speaker {
  std::string name;
  bool telephony = false;  // dialled in: channel 5's WAV data, not VoIP
  uint32_t ssrc = 0;       // VoIP only
  uint32_t node = 0;       // VoIP only; 0: not in the user table
  Codec codec = Codec::kUlaw;
  bool red = false;  // each packet also carries the one before it
  std::string espeak;
  std::vector<uint32_t> lostMs, lateMs;  // offsets into each utterance
};

struct Utterance {
  uint32_t ms = 0;
  size_t speaker = 0;  // index into speakers
  std::string text;
  bool isac = false;
};

struct Clap {
  uint32_t ms = 0;
  size_t speaker = 0;  // index into speakers
};

struct VoicesScript {
  std::vector<Speaker> speakers;
  std::vector<Utterance> utterances;
  std::vector<Clap> claps;  // in file order
  std::string key;  // empty: not enciphered
};

// False with error naming the line for anything else: an unknown speaker,
// a road other than voip or telephony, a second telephony speaker, two
// utterances of one speaker out of time order, red with a codec other than
// iLBC (two frames of any other must fit one recorded packet), packet fates
// or isac for a dial-in participant, isac for a time nobody speaks at, a
// key not of four colon-separated parts, a clap of a dial-in participant
// (no camera) or two claps of one speaker at one time.
bool ParseVoicesScript(std::string_view text, VoicesScript& out, std::string* error);

}  // namespace qvxvoices
