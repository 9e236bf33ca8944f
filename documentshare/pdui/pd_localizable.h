// Text lookup for everything the UI bridge shows: a table name and a key
// (the English text), answering the table's translation or, when it has
// none, the given default (the key itself when no default is named).
// Translations are registered in code; no translated tables ship yet.
#pragma once

#include <string>

namespace pdui {

std::string Localized(const std::string& key, const std::string& fallback = {},
                      const std::string& table = "Localizable");
void SetTranslationForTesting(const std::string& key, const std::string& text,
                              const std::string& table = "Localizable");
void ClearTranslationsForTesting();

}  // namespace pdui
