// Adds the voices of a sample meeting to its recording script: each
// utterance, spoken at build time into say-K.wav, is taken to the rate its
// speaker's codec encodes (16 kHz for Opus, else 8 kHz) and written as its
// speaker's VoIP packets (in the speaker's codec, enciphered
// under the recording's key when it has one) at its play time, or for the
// dial-in participant as channel 5's telephony track. A clap is a click in
// its speaker's voice (voice_lines.h). A speaker with a node is recorded in
// form 0xC with play times, their microphone open (silence sent) for a
// while after each utterance or clap.
//   qvxvoices BASE_SCRIPT VOICES WAV_FOLDER OUT_SCRIPT
// Exit status 0 on success, 1 on a bad voices file or a missing WAV.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/audiofixtures/audio_fixture.h"
#include "tools/qvxvoices/voice_lines.h"
#include "tools/qvxvoices/voices_script.h"

namespace {

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: qvxvoices BASE_SCRIPT VOICES WAV_FOLDER OUT_SCRIPT\n");
    return 2;
  }
  std::string base, voices_text, error;
  if (!ReadAll(argv[1], base) || !ReadAll(argv[2], voices_text)) {
    std::fprintf(stderr, "qvxvoices: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  qvxvoices::VoicesScript voices;
  if (!qvxvoices::ParseVoicesScript(voices_text, voices, &error)) {
    std::fprintf(stderr, "qvxvoices: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  std::string out = base;
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += "\n# The voices (written at build time by qvxvoices from the voices file).\n"
         "channel 20 qvxaudio\nat 0 20 voip_index file=1000";
  if (!voices.key.empty()) out += " key=" + voices.key;
  // The user table ties a sender to the node whose pictures keep step with it.
  for (const auto& s : voices.speakers) {
    if (s.node != 0) out += " user=" + std::to_string(s.node) + ":" + std::to_string(s.ssrc) + ":" + s.name;
  }
  out += "\n";
  out += "at 0 20 voip_speakers";
  for (const auto& s : voices.speakers) {
    if (!s.telephony) out += " speaker=" + std::to_string(s.ssrc) + ":1";
  }
  out += "\n";
  // The utterances and claps in time order: each speaker's packets go out
  // in the order of their sequence numbers.
  struct Event {
    uint32_t ms = 0;
    size_t utterance = SIZE_MAX;  // SIZE_MAX: a clap
    size_t speaker = 0;
  };
  std::vector<Event> events;
  std::vector<audiofixture::Wav> spoken(voices.utterances.size());
  for (size_t k = 0; k < voices.utterances.size(); ++k) {
    const std::string path = std::string(argv[3]) + "/say-" + std::to_string(k) + ".wav";
    if (!audiofixture::LoadWav(path, spoken[k]) || spoken[k].sampleRate <= 0) {
      std::fprintf(stderr, "qvxvoices: cannot read %s\n", path.c_str());
      return 1;
    }
    events.push_back({voices.utterances[k].ms, k, voices.utterances[k].speaker});
  }
  for (const qvxvoices::Clap& c : voices.claps) {
    // A clap said over its speaker's own words would share their packets' times.
    for (size_t k = 0; k < voices.utterances.size(); ++k) {
      const auto& u = voices.utterances[k];
      const uint64_t end = u.ms + uint64_t(spoken[k].samples.size()) * 1000 / uint64_t(spoken[k].sampleRate);
      if (u.speaker == c.speaker && c.ms + uint64_t{qvxvoices::kClapMs} > u.ms && c.ms < end) {
        std::fprintf(stderr, "qvxvoices: %s claps at %u ms while speaking\n", voices.speakers[c.speaker].name.c_str(),
                     c.ms);
        return 1;
      }
    }
    events.push_back({c.ms, SIZE_MAX, c.speaker});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.ms < b.ms; });
  // Where each event ends, and the start of its speaker's next one.
  auto end_of = [&](const Event& e) {
    if (e.utterance == SIZE_MAX) return uint64_t{e.ms} + qvxvoices::kClapMs;
    const audiofixture::Wav& w = spoken[e.utterance];
    return uint64_t{e.ms} + uint64_t(w.samples.size()) * 1000 / uint64_t(w.sampleRate);
  };
  auto next_of = [&](size_t i) {
    for (size_t j = i + 1; j < events.size(); ++j)
      if (events[j].speaker == events[i].speaker) return uint64_t{events[j].ms};
    return uint64_t{UINT32_MAX};
  };
  std::vector<uint16_t> seq(voices.speakers.size(), 1);
  std::vector<qvxvoices::TimedSpeech> dialled_in;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    const qvxvoices::Speaker& s = voices.speakers[e.speaker];
    if (e.utterance == SIZE_MAX) {
      // The click goes through the speaker's codec; no packet of it is lost.
      const qvxvoices::VoipVoice voice{s.ssrc, s.codec, s.red, {}, {}, voices.key, s.node != 0};
      const auto click = qvxvoices::ClapSound(static_cast<int>(qvxvoices::SpeechRate(voice.codec)));
      const std::string lines = qvxvoices::VoipLines(click, e.ms, voice, seq[e.speaker]);
      if (lines.empty()) {
        std::fprintf(stderr, "qvxvoices: cannot encode %s's clap\n", s.name.c_str());
        return 1;
      }
      out += lines;
    } else if (s.telephony) {
      dialled_in.push_back({e.ms, audiofixture::Resample(spoken[e.utterance], 8000).samples});
      continue;
    } else {
      const auto& u = voices.utterances[e.utterance];
      const qvxvoices::VoipVoice voice{s.ssrc, u.isac ? qvxvoices::Codec::kIsac : s.codec, s.red && !u.isac,
                                       s.lostMs, s.lateMs, voices.key, s.node != 0};
      const audiofixture::Wav speech =
          audiofixture::Resample(spoken[e.utterance], static_cast<int>(qvxvoices::SpeechRate(voice.codec)));
      const std::string lines = qvxvoices::VoipLines(speech.samples, u.ms, voice, seq[e.speaker]);
      if (lines.empty() && !speech.samples.empty()) {
        std::fprintf(stderr, "qvxvoices: cannot encode say-%zu.wav\n", e.utterance);
        return 1;
      }
      out += lines;
    }
    if (s.node != 0) {
      // The open microphone after the event: silence from a whole number of
      // 60 ms (every codec's packets end there) up to the next event.
      const qvxvoices::VoipVoice voice{s.ssrc, s.codec, s.red, {}, {}, voices.key, true};
      const uint32_t unit = qvxvoices::PacketMs(voice.codec);
      const uint64_t from = e.ms + (end_of(e) - e.ms + 59) / 60 * 60;
      const uint64_t to = std::min(from + qvxvoices::kOpenMicMs, next_of(i));
      if (to >= from + unit) {
        const std::vector<int16_t> silence(size_t((to - from) / unit * unit * qvxvoices::SpeechRate(voice.codec) / 1000));
        const std::string lines = qvxvoices::VoipLines(silence, uint32_t(from), voice, seq[e.speaker]);
        if (lines.empty()) {
          std::fprintf(stderr, "qvxvoices: cannot encode %s's silence\n", s.name.c_str());
          return 1;
        }
        out += lines;
      }
    }
  }
  if (!dialled_in.empty()) out += "\n# The dial-in participant.\nchannel 5 qvxaudio\n" + qvxvoices::TelephonyTrackLines(dialled_in);
  std::ofstream f(argv[4], std::ios::binary | std::ios::trunc);
  f << out;
  f.close();
  if (!f) {
    std::fprintf(stderr, "qvxvoices: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
