// Writes the wideband decoder fuzz target's seeds: our encoder's codes of
// a tone and of noise, mono and stereo, in a few frame sizes.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "video/SvcClientEngine/g722_coder.h"

namespace {

// Each channel gets its own pass and freshly reset state, and its codes land at every stride-th
// byte of out. One code byte covers two samples, so 1920 samples give 960 codes; at stride 2 these
// are 480 per channel, interleaved.
std::vector<unsigned char> Encode(const std::vector<short>& pcm, int stride) {
  std::vector<unsigned char> out(pcm.size() / 2);
  for (int c = 0; c < stride; ++c) {
    int state[kG722StateWords] = {};
    g722_reset_encoder(state);
    state[kG722StrideWord] = stride;
    std::vector<short> in(pcm);
    g722_encode(in.data() + c, reinterpret_cast<char*>(out.data()) + c, static_cast<int>(in.size()), state);
  }
  return out;
}

// The head byte is the one the decode target reads first: bit 0 means stereo, and the frame is 1 +
// 4 * (head >> 1) bytes. A head of 5 gives stereo in 9-byte frames, so each full frame ends in an
// odd byte with no partner.
void Save(const std::string& dir, const char* name, unsigned char head, const std::vector<unsigned char>& codes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fputc(head, f);
  std::fwrite(codes.data(), 1, codes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  std::vector<short> tone(1920), noise(1920);
  unsigned seed = 7;
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<short>(12000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / 16000));
    seed = seed * 1103515245u + 12345u;
    // The shifted value spans 0 to 65535, so the difference reaches 49151; values over 32767 wrap
    // negative in the cast, and the noise covers the whole 16-bit range.
    noise[i] = static_cast<short>((seed >> 16) - 16384);
  }
  Save(dir, "tone_mono_240", static_cast<unsigned char>((59 << 1) | 0), Encode(tone, 1));
  Save(dir, "tone_stereo_480", static_cast<unsigned char>((119 << 1) | 1), Encode(tone, 2));
  Save(dir, "noise_mono_160", static_cast<unsigned char>((39 << 1) | 0), Encode(noise, 1));
  Save(dir, "noise_stereo_odd", static_cast<unsigned char>((2 << 1) | 1), Encode(noise, 2));
  return 0;
}
