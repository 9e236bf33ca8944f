/*
 * Finds the speaker's index by name, then loads the WAV of each of their utterances, in script
 * order, with its start time and sample rate. The first WAV that fails ends the call without a
 * partial result.
 */
#include "tools/qvxcams/camera_voices.h"

#include "tools/audiofixtures/audio_fixture.h"

namespace qvxcams {

std::optional<std::vector<TimedVoice>> SpeakerSpeech(const qvxvoices::VoicesScript& voices,
                                                     const std::string& wav_folder, const std::string& name,
                                                     std::string* error) {
  size_t speaker = voices.speakers.size();
  for (size_t i = 0; i < voices.speakers.size(); ++i)
    if (voices.speakers[i].name == name) speaker = i;
  if (speaker == voices.speakers.size()) {
    if (error != nullptr) *error = "no speaker " + name + " in the voices file";
    return std::nullopt;
  }
  std::vector<TimedVoice> out;
  for (size_t k = 0; k < voices.utterances.size(); ++k) {
    const qvxvoices::Utterance& u = voices.utterances[k];
    if (u.speaker != speaker) continue;
    // k counts the utterances of all speakers: one who has utterances 0 and 3 gets say-0.wav and
    // say-3.wav.
    const std::string path = wav_folder + "/say-" + std::to_string(k) + ".wav";
    audiofixture::Wav wav;
    if (!audiofixture::LoadWav(path, wav) || wav.sampleRate <= 0) {
      if (error != nullptr) *error = "cannot read " + path;
      return std::nullopt;
    }
    out.push_back({u.ms, wav.sampleRate, std::move(wav.samples)});
  }
  // Empty, not nullopt, for a known speaker without utterances.
  return out;
}

}  // namespace qvxcams
