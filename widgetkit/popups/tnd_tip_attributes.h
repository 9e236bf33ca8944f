// The attributes of one tip: typed values (bool, int, double, string,
// colour, image, point, window) under the tips' literal string keys. A
// window value is borrowed and must outlive the map's use. Readers convert
// between the number kinds (a bool is 0 or 1); any other kind mismatch
// reads as absent. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/gfx/point.h"
#include "platform/ui/view_image.h"

namespace platform::ui {
class Window;
}

namespace widgetkit {

using TipValue = std::variant<bool, int, double, std::string, platform::gfx::Color, platform::ui::ViewImage::Ptr,
                              platform::gfx::Point, platform::ui::Window*>;

class QVX_EXPORT TipAttributes {
 public:
  TipAttributes() = default;
  TipAttributes(std::initializer_list<std::pair<const std::string, TipValue>> values) : values_(values) {}

  void Set(const std::string& key, TipValue value) { values_[key] = std::move(value); }
  void Erase(const std::string& key) { values_.erase(key); }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  bool empty() const { return values_.empty(); }
  const TipValue* Find(const std::string& key) const;

  std::optional<double> Number(const std::string& key) const;
  std::optional<bool> Bool(const std::string& key) const;
  std::optional<std::string> String(const std::string& key) const;
  std::optional<platform::gfx::Color> Colour(const std::string& key) const;
  platform::ui::ViewImage::Ptr Image(const std::string& key) const;
  std::optional<platform::gfx::Point> PointValue(const std::string& key) const;
  platform::ui::Window* WindowValue(const std::string& key) const;

 private:
  std::map<std::string, TipValue> values_;
};

}  // namespace widgetkit
