#include "gpc/common/gpc_utils.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

const char* localizedExtNameFromLanguageID(const char* value) {
  static const char* const kNames[] = {"English", "English", "zh_CN",  "zh_TW", "Japanese", "ko",  "French",
                                       "French",  "German",  "Italian", "Spanish", "es_419", "sv",  "Dutch",
                                       "pt",      "ru",      "tr",      "da",    "fi",       "pl"};
  if (!value || !*value) return "English";
  char* end = nullptr;
  long id = strtol(value, &end, 10);
  if (*end != '\0' || id < 1 || id > 20) return "English";
  return kNames[id - 1];
}

uint32_t GetTickCount() {
  static std::mutex mutex;
  static timeval start{};
  static bool started = false;
  std::lock_guard<std::mutex> lock(mutex);
  timeval now{};
  gettimeofday(&now, nullptr);
  if (!started || now.tv_sec < start.tv_sec) {
    start = now;
    started = true;
  }
  int64_t ms = static_cast<int64_t>(now.tv_sec - start.tv_sec) * 1000 +
               static_cast<int64_t>(now.tv_usec - start.tv_usec) / 1000;
  return static_cast<uint32_t>(ms);
}

uint32_t CalcSequenceDistance(uint32_t a, uint32_t b) { return b - a; }

std::vector<std::string> divideStr(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> out;
  if (text.empty() || delimiters.empty()) return out;
  std::string current;
  for (char c : text) {
    if (delimiters.find(c) != std::string::npos) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

void replaceall(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return;
  size_t at = 0;
  while ((at = text.find(search, at)) != std::string::npos) {
    text.replace(at, search.size(), replacement);
    at += replacement.size();
  }
}

char* strtok_s(char* text, size_t* remaining, const char* delimiters, char** context) {
  // The constraint handler installed here does nothing, so a refused call
  // is only its null answer.
  if (!remaining || *remaining == 0 || !delimiters || !context) return nullptr;
  char* p = text ? text : *context;
  if (!p) return nullptr;
  size_t left = *remaining;
  auto is_delimiter = [&](char c, bool* unterminated) {
    for (size_t i = 0;; ++i) {
      if (i >= 16) {
        *unterminated = true;
        return false;
      }
      if (delimiters[i] == '\0') return false;
      if (delimiters[i] == c) return true;
    }
  };
  bool unterminated = false;
  while (true) {
    if (*p == '\0') {
      *remaining = left;
      return nullptr;
    }
    if (left == 0) {
      *context = nullptr;
      return nullptr;
    }
    bool d = is_delimiter(*p, &unterminated);
    if (unterminated) {
      *context = nullptr;
      return nullptr;
    }
    --left;
    if (!d) break;
    ++p;
  }
  char* token = p++;
  while (true) {
    if (*p == '\0') {
      // Left at the end, so a further call finds no token again.
      *context = p;
      *remaining = left;
      return token;
    }
    if (left == 0) {
      *context = nullptr;
      return nullptr;
    }
    bool d = is_delimiter(*p, &unterminated);
    if (unterminated) {
      *context = nullptr;
      return nullptr;
    }
    if (d) {
      *p = '\0';
      *context = p + 1;
      *remaining = left - 1;
      return token;
    }
    --left;
    ++p;
  }
}
