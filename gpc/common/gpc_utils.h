// Free helpers the plug-in and its extension share: ticks, texts, the
// language table and the bounds-checked tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The language description of a gpclocalsetting value ("English" for an
// unknown value or none); it completes table names such as "Localizable_".
const char* localizedExtNameFromLanguageID(const char* value);

// Seconds since 1 January 2001 00:00:00 UTC, the time base of start-work
// times and time stamps. Tests pin it.
double GpcAbsoluteTimeNow();
void SetGpcClockForTesting(std::function<double()> clock);  // empty restores the system clock

// True when value may name the product-version folder: 1 to 32 characters
// of letters, digits, ".", "_" and "-", and neither "." nor "..".
bool GpcIsProductVersionFolderName(const char* value);

// Milliseconds since the process's start time (taken again when the clock
// went back before it), and b - a with wrap-around.
uint32_t GetTickCount();
uint32_t CalcSequenceDistance(uint32_t a, uint32_t b);

// Splits text at every one of delimiters: adjacent delimiters and a leading
// one give empty elements; a trailing empty element is dropped.
std::vector<std::string> divideStr(const std::string& text, const std::string& delimiters);
// Replaces every occurrence of search, left to right, never rescanning an
// inserted replacement; an empty search changes nothing.
void replaceall(std::string& text, const std::string& search, const std::string& replacement);

// Bounds-checked tokenizer: text (or null to continue), the length left in
// *remaining, the delimiters, and the position to continue from in
// *context. Answers the next token (terminated in place) or null.
char* strtok_s(char* text, size_t* remaining, const char* delimiters, char** context);

// Ini-style reader (the component manifest): finds key in section, both
// without regard to case, in lines of up to 2047 bytes. The value is
// trimmed, loses one pair of matching quotes, and is cut to size - 1
// characters. A line with "[" and "]" is a section header, and the next
// header after the wanted section ends the search.
bool KQReadIni(FILE* file, const char* section, const char* key, char* out, size_t size);
// The value's length, or the default (cut to size - 2 characters) and its length.
size_t KQGetPrivateProfileString(const char* section, const char* key, const char* default_value, char* out,
                                 size_t size, const char* path);
// The value as a decimal number: the default when the file or key is
// missing, 0 when the value is no number.
int32_t KQGetPrivateProfileInt(const char* section, const char* key, int32_t default_value, const char* path);
// Removes blanks, tabs, CR and LF at the end in place; answers the first
// position after the leading ones.
char* KQTrimStringA(char* text);
char* KQTrimString(char* text);

// Version texts split at " ,\t\r\n" and joined with ",".
void FormalizeVersionString(std::string& out, const char* source);

// Files and folders; nothing follows the final link.
bool isLink(const char* path);
bool isDir(const char* path);
bool FileExists(const std::string& path);
std::string GetApplicationSupportDirectory();
bool MakeDirectory(const std::string& path);
std::string GetTempPath();
// folder + prefix + N + ".tmp" for the first N from the process's counter
// whose name is free; 0 (out keeps the last name tried) past 9999.
uint32_t GetTempFileName(const std::string& folder, const std::string& prefix, std::string& out);
void ResetTempFileCounterForTesting();
bool RemoveFile(const std::string& path);

// The first running process of ours whose name equals name ignoring case; -1 when none.
int32_t GetPIDForProcessName(const char* name);

// Hexadecimal text to bytes, two digits at a time; a last single digit
// is ignored, a pair that is not hexadecimal gives what its leading
// valid digits give.
std::vector<uint8_t> decodeFromHexidecimal(const std::string& text);
uint8_t strToChar(char high, char low);
// 0 when both are present and equal ignoring case (Unicode, UTF-8 input), else -1.
int safe_strcasecmp(const char* a, const char* b);
// UTF-16 units of a UTF-8 text; 0 for none.
size_t safe_strlen(const char* text);

namespace platform {
class Bundle;
}

// Code bundles: opened only when their shared object is an ELF file of this
// process's class and machine (a bundle built for another one is refused
// before the loader sees it).
platform::Bundle* LoadLibrary(const std::string& path);
bool FreeLibrary(platform::Bundle* bundle);
void* GetFunctionPointer(platform::Bundle* bundle, const char* name);
// True when the file begins with an ELF header of this process's class and machine.
bool GpcIsLoadableObject(const std::string& path);

// Every entry of a folder (names only, in listing order); false when it
// cannot be listed.
bool FSGetDirectoryItems(const std::string& folder, std::vector<std::string>& entries);
// Version texts with "," for "." of a bundle folder's Info.plist or of a
// versioned library (base-1.2.3.ext beside it).
bool GetFileVersionString(const char* path, char* buffer, size_t size);
bool GetVersionFromDylib(const std::string& path, std::string& version, std::string& entry);
bool IsDylibFileExists(const std::string& versioned_path, bool relink);
void DeleteFiles(const std::string& folder, const std::string& base, const std::string& extension);
