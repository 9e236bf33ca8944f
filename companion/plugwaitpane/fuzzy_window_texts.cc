/*
 * Draws the progress window's short texts and looks up their translations. The text field and the
 * link button keep their text, font and colours, and both place the baseline from the measurer's
 * metrics, in views whose y axis points up. FuzzyWindowLocalizedString reads and parses the string
 * table anew on each call and falls back to the key at every step that fails.
 */
#include "companion/plugwaitpane/fuzzy_window_config.h"
#include "companion/plugwaitpane/fuzzy_window_texts.h"

#include <dlfcn.h>
#include <plist/plist.h>

#include <cstdlib>
#include <vector>

#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"
#include "platform/base/file_io.h"
#include "platform/gfx/text_measurer.h"

using platform::gfx::Color;
using platform::gfx::Font;
using platform::gfx::Rect;

double FuzzyTextWidth(const std::string& text, const Font& font) {
  return platform::gfx::TextMeasurer::Current().Width(text, font);
}

namespace {

// The framework's resources: "plugwaitpane.framework/Resources" beside the
// object this code is in.
std::string ResourcesFolder() {
  // The address of this very function is looked up, so the path found is that of the loaded object
  // holding this code, whatever program loaded it. /a/b/pane gives
  // /a/b/plugwaitpane.framework/Resources.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ResourcesFolder), &info) == 0 || info.dli_fname == nullptr) return "";
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash) + "/plugwaitpane.framework/Resources";
}

}  // namespace

std::string FuzzyWindowLocalizedString(const std::string& key, const std::string& language) {
  if (!IsPlainFileName(language)) return key;
  const std::string folder = ResourcesFolder();
  if (folder.empty()) return key;
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(folder + "/Localizable_" + language + ".strings", 1u << 20, bytes) || bytes.empty())
    return key;
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  std::string value = key;
  if (root != nullptr && plist_get_node_type(root) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(root, key.c_str());
    // node belongs to root, so its text is copied into value before root is freed.
    if (auto text = FuzzyPlistString(node)) value = *text;
  }
  plist_free(root);
  return value;
}

FuzzyTextField::FuzzyTextField(const Rect& frame) : View(frame) { SetFlipped(false); }

void FuzzyTextField::setStringValue(std::string text) {
  text_ = std::move(text);
  // A split left from an earlier coloured text could lie past the end of the new one, and substr
  // in Draw would then throw.
  split_ = 0;
  SetNeedsDisplay();
}

void FuzzyTextField::setColoredString(std::string text, size_t split, const Color& first, const Color& second) {
  text_ = std::move(text);
  // A split at or past the end leaves nothing for the second colour: for "abc", 3 becomes 0, which
  // Draw takes as one colour.
  split_ = split < text_.size() ? split : 0;
  color_ = first;
  second_ = second;
  SetNeedsDisplay();
}

void FuzzyTextField::setTextColor(const Color& c) {
  color_ = c;
  SetNeedsDisplay();
}

void FuzzyTextField::setFont(const Font& f) {
  font_ = f;
  SetNeedsDisplay();
}

void FuzzyTextField::Draw(platform::gfx::Context& context, const Rect&) {
  const auto metrics = platform::gfx::TextMeasurer::Current().Metrics(font_);
  // Non-flipped: the baseline sits the descent above the bottom edge.
  const double baseline = bounds().y() + metrics.descent;
  double x = bounds().x() + 2;
  // Text wider than the field overhangs both sides equally: a width of 120 in a field of 100
  // starts at -10.
  if (centered_) x = bounds().x() + (bounds().width() - FuzzyTextWidth(text_, font_)) / 2;
  if (split_ == 0) {
    context.DrawText(text_, {x, baseline}, font_, color_);
    return;
  }
  const std::string head = text_.substr(0, split_), tail = text_.substr(split_);
  context.DrawText(head, {x, baseline}, font_, color_);
  context.DrawText(tail, {x + FuzzyTextWidth(head, font_), baseline}, font_, second_);
}

FuzzyLinkButton::FuzzyLinkButton(const Rect& frame) : Control(frame) { SetFlipped(false); }

void FuzzyLinkButton::setTitle(std::string title, const Color& color) {
  title_ = std::move(title);
  color_ = color;
  SetNeedsDisplay();
}

void FuzzyLinkButton::Draw(platform::gfx::Context& context, const Rect&) {
  const auto metrics = platform::gfx::TextMeasurer::Current().Metrics(font_);
  context.DrawText(title_, {bounds().x() + 2, bounds().y() + metrics.descent}, font_, color_, true);
}

bool FuzzyLinkButton::MouseDown(const platform::ui::MouseEvent&) { return IsEnabled(); }

bool FuzzyLinkButton::MouseUp(const platform::ui::MouseEvent& e) {
  if (!IsEnabled()) return false;
  // The release point decides: a press dragged off the button sends nothing, though the release
  // still returns true.
  if (IsPointInside(ConvertFromWindow(e.location))) SendAction();
  return true;
}
