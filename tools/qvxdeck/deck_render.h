// One page of a document drawn by the engine's own page drawing into a
// bitmap on white, one pixel per 15 twips.
#pragma once

#include <optional>

#include "platform/gfx/image.h"

class CPDWbPage;

namespace qvxdeck {

// The page as drawn, top row first; nullopt for no page or a frame that
// gives no bitmap.
std::optional<platform::gfx::Image> RenderPage(CPDWbPage* page);

}  // namespace qvxdeck
