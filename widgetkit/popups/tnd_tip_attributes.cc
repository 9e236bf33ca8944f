/*
 * Reads typed values out of one map of variants. The readers go through Find and answer absent, or
 * null for pointers, both for a missing key and for a value of another kind, so callers can't tell
 * the two apart.
 */
#include "widgetkit/popups/tnd_tip_attributes.h"

namespace widgetkit {

// The pointer leads into the map: erasing the key ends it, and setting the key again changes what
// it points to.
const TipValue* TipAttributes::Find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<double> TipAttributes::Number(const std::string& key) const {
  const TipValue* v = Find(key);
  if (!v) return std::nullopt;
  if (auto* b = std::get_if<bool>(v)) return *b ? 1.0 : 0.0;
  if (auto* i = std::get_if<int>(v)) return double(*i);
  if (auto* d = std::get_if<double>(v)) return *d;
  return std::nullopt;
}

// Goes through Number, so 0.5 or -1 reads as true, while the string "1" reads as absent.
std::optional<bool> TipAttributes::Bool(const std::string& key) const {
  auto n = Number(key);
  if (!n) return std::nullopt;
  return *n != 0;
}

std::optional<std::string> TipAttributes::String(const std::string& key) const {
  const TipValue* v = Find(key);
  if (auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return std::nullopt;
}

std::optional<platform::gfx::Color> TipAttributes::Colour(const std::string& key) const {
  const TipValue* v = Find(key);
  if (auto* c = v ? std::get_if<platform::gfx::Color>(v) : nullptr) return *c;
  return std::nullopt;
}

// A null image stored under the key reads the same as no image.
platform::ui::ViewImage::Ptr TipAttributes::Image(const std::string& key) const {
  const TipValue* v = Find(key);
  if (auto* i = v ? std::get_if<platform::ui::ViewImage::Ptr>(v) : nullptr) return *i;
  return nullptr;
}

std::optional<platform::gfx::Point> TipAttributes::PointValue(const std::string& key) const {
  const TipValue* v = Find(key);
  if (auto* p = v ? std::get_if<platform::gfx::Point>(v) : nullptr) return *p;
  return std::nullopt;
}

platform::ui::Window* TipAttributes::WindowValue(const std::string& key) const {
  const TipValue* v = Find(key);
  if (auto* w = v ? std::get_if<platform::ui::Window*>(v) : nullptr) return *w;
  return nullptr;
}

}  // namespace widgetkit
