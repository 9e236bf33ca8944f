/*
 * Keeps translations in one process-wide map keyed by table and key, with lookups falling back to
 * the caller's text.
 */
#include "documentshare/pdui/pd_localizable.h"

#include <map>
#include <utility>

namespace pdui {

namespace {

std::map<std::pair<std::string, std::string>, std::string>& Tables() {
  // Allocated once and not freed, so lookups still work while other static objects are being
  // destroyed at exit.
  static auto* t = new std::map<std::pair<std::string, std::string>, std::string>();
  return *t;
}

}  // namespace

std::string Localized(const std::string& key, const std::string& fallback, const std::string& table) {
  auto it = Tables().find({table, key});
  if (it != Tables().end()) return it->second;
  return fallback.empty() ? key : fallback;
}

void SetTranslationForTesting(const std::string& key, const std::string& text, const std::string& table) {
  Tables()[{table, key}] = text;
}

void ClearTranslationsForTesting() { Tables().clear(); }

}  // namespace pdui
