// Small helpers of the media object bundle: bounded string tests, address
// and media-format tests, UTF-16 conversion, the localized texts of the
// bundle's "Localizable" table, sizes and durations as text, path
// splitting, and the tick count the statistics throttle reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The bundle's identifier; its Resources hold the text table.
inline constexpr char kInlayBundleIdentifier[] = "com.tandor.inlayplayer";

bool isCStringEqual(const char* a, const char* b);
bool isCStringHasPrefix(const char* str, const char* prefix);
// "://" within the first 1024 bytes with every byte before it in 'A'..'z'.
bool isURL(const char* text);
// An address as a message shows it: without the user and password before
// its host, its query and its fragment (they may hold secrets).
std::string AddressForMessages(const std::string& url);
// A new[] UTF-8 copy of terminated UTF-16 text; null for null or text that
// does not convert.
char* ConvertPDTChar(const uint16_t* utf16);
// Empty or null, ".swf" and ".flv" (any case), and the extensions of the
// formats the movie layer reads (with their dot, any case).
bool IsSupportMediaFormat(const wchar_t* extension);

// The English key's text in the bundle's "Localizable" table, else the key.
std::string InlayLocalized(const std::string& key);
// Reads the table from a file instead of the loaded bundle; "" restores the
// bundle lookup. Also drops the cached table.
void SetInlayLocalizableFileForTesting(const std::string& path);

std::string stringFromFileSize(double bytes);
std::string stringMovieDuration(long seconds);

// Wide path: directory up to and including the last '/', name after it,
// extension from the last '.' with trailing white space cut. Outputs may be
// null and must hold 1025 characters; at most 1024 are looked at.
void SplitPath(const wchar_t* path, wchar_t* directory, wchar_t* name, wchar_t* extension);
// count little-endian 16-bit values to host order.
void SwapTwoByte(unsigned short* out, const unsigned char* in, unsigned long count);

// One trace line of the bundle (level 1 debug, 2 info, 4 warning, 8 error),
// through the trace front; a test can also take the lines.
void InlayTrace(int level, const std::string& text);
void SetInlayTraceSinkForTesting(std::function<void(int level, const std::string& text)> sink);

// Milliseconds of the main run loop's clock, low 32 bits.
uint32_t InlayTickCount();
