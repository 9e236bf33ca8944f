// Adds the voices of a sample meeting to its recording script: each
// utterance, spoken at build time into say-K.wav, is taken to the rate its
// speaker's codec encodes (16 kHz for Opus, else 8 kHz) and written as its
// speaker's VoIP packets (in the speaker's codec, enciphered
// under the recording's key when it has one) at its play time, or for the
// dial-in participant as channel 5's telephony track.
//   qvxvoices BASE_SCRIPT VOICES WAV_FOLDER OUT_SCRIPT
// Exit status 0 on success, 1 on a bad voices file or a missing WAV.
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
  out += "\n";
  out += "at 0 20 voip_speakers";
  for (const auto& s : voices.speakers) {
    if (!s.telephony) out += " speaker=" + std::to_string(s.ssrc) + ":1";
  }
  out += "\n";
  std::vector<uint16_t> seq(voices.speakers.size(), 1);
  std::vector<qvxvoices::TimedSpeech> dialled_in;
  for (size_t k = 0; k < voices.utterances.size(); ++k) {
    const auto& u = voices.utterances[k];
    const std::string path = std::string(argv[3]) + "/say-" + std::to_string(k) + ".wav";
    audiofixture::Wav spoken;
    if (!audiofixture::LoadWav(path, spoken) || spoken.sampleRate <= 0) {
      std::fprintf(stderr, "qvxvoices: cannot read %s\n", path.c_str());
      return 1;
    }
    if (voices.speakers[u.speaker].telephony) {
      dialled_in.push_back({u.ms, audiofixture::Resample(spoken, 8000).samples});
    } else {
      const qvxvoices::Speaker& s = voices.speakers[u.speaker];
      const qvxvoices::VoipVoice voice{s.ssrc, u.isac ? qvxvoices::Codec::kIsac : s.codec, s.red && !u.isac,
                                       s.lostMs, s.lateMs, voices.key};
      const audiofixture::Wav speech =
          audiofixture::Resample(spoken, static_cast<int>(qvxvoices::SpeechRate(voice.codec)));
      const std::string lines = qvxvoices::VoipLines(speech.samples, u.ms, voice, seq[u.speaker]);
      if (lines.empty() && !speech.samples.empty()) {
        std::fprintf(stderr, "qvxvoices: cannot encode %s\n", path.c_str());
        return 1;
      }
      out += lines;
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
