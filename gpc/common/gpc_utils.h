// Free helpers the plug-in and its extension share: ticks, texts, the
// language table and the bounds-checked tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The language description of a gpclocalsetting value ("English" for an
// unknown value or none); it completes table names such as "Localizable_".
const char* localizedExtNameFromLanguageID(const char* value);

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
