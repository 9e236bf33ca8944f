/*
 * Decides whether a family name gets a real face by asking Pango to load it and looking at the
 * name of what came back. HasFontFamily compares that name with the one an unknown family yields,
 * and remembers each answer.
 */
#include "platform/gfx/font_lookup.h"

#include <pango/pangocairo.h>
#include <strings.h>

#include <string>
#include <unordered_map>

namespace platform::gfx {

namespace {

// The family Pango loads for a requested one ("" when none loads).
std::string LoadedFamily(const std::string& family) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* request = pango_font_description_new();
  pango_font_description_set_family(request, family.c_str());
  pango_font_description_set_absolute_size(request, 12 * PANGO_SCALE);
  std::string loaded;
  if (PangoFont* font = pango_font_map_load_font(map, context, request)) {
    PangoFontDescription* got = pango_font_describe(font);
    // The name belongs to the description, so it is copied before the description is freed.
    if (const char* name = pango_font_description_get_family(got)) loaded = name;
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(request);
  g_object_unref(context);
  return loaded;
}

}  // namespace

bool HasFontFamily(const std::string& family) {
  static std::unordered_map<std::string, bool> known;
  if (family.empty()) return false;
  auto it = known.find(family);
  if (it != known.end()) return it->second;
  static const std::string fallback = LoadedFamily("qvx no such family");
  const std::string loaded = LoadedFamily(family);
  // A match ignoring case comes first because the default family, asked for by name, loads the
  // fallback too. Any other name counts only if it loads something else.
  const bool has = !loaded.empty() &&
                   (strcasecmp(loaded.c_str(), family.c_str()) == 0 || loaded != fallback);
  known.emplace(family, has);
  return has;
}

}  // namespace platform::gfx
