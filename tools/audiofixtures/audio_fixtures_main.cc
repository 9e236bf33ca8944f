// Writes the codec tests' WAV fixtures into a folder: the vowel sequence at
// 8, 16 and 48 kHz and, when a spoken WAV is given, that speech converted to
// the same rates.
//
//   tndaudio_fixtures OUTPUT_DIR [SPEECH_WAV]
#include <cstdio>
#include <string>

#include "tools/audiofixtures/audio_fixture.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [SPEECH_WAV]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  static constexpr int kRates[] = {8000, 16000, 48000};
  for (int rate : kRates) {
    const std::string path = dir + "/vowels_" + std::to_string(rate) + ".wav";
    if (!audiofixture::SaveWav(path, audiofixture::SynthesizeVowels(rate))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (argc > 2) {
    audiofixture::Wav speech;
    if (!audiofixture::LoadWav(argv[2], speech)) {
      std::fprintf(stderr, "cannot read %s as 16-bit mono PCM\n", argv[2]);
      return 1;
    }
    for (int rate : kRates) {
      const std::string path = dir + "/speech_" + std::to_string(rate) + ".wav";
      if (!audiofixture::SaveWav(path, audiofixture::Resample(speech, rate))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
