// The "DumpImages" diagnostics: when the preference of that name (in the
// stream object's preferences, read as a number) is not 0, every picture
// the proxy hands on is also written as a TIFF file under
// $HOME/Desktop/time/. Off by default.
#pragma once

#include <cstdint>
#include <string>

namespace embedstream {

inline constexpr char kEmbedStreamPreferencesId[] = "com.tandor.embedstream";
inline constexpr char kDumpImagesKey[] = "DumpImages";

// Reads the preference again.
void ReadDumpImagesSetting();
bool DumpImagesEnabled();
// Writes "video_sended_<n>_<time stamp>_<ticks>.tif" (with "_paused"
// before the extension for a re-delivered paused picture); the pixels are
// 24-bit RGB rows padded to 4 bytes, top row first. The path, or empty
// when nothing was written.
std::string DumpPicture(const uint8_t* rgb, int32_t width, int32_t height, uint32_t timestamp, bool paused);

}  // namespace embedstream
