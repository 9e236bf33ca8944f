// One page of a document drawn by the engine's own page drawing into a
// bitmap on white, one pixel per 15 twips.
#pragma once

#include <optional>

#include "platform/gfx/context.h"
#include "platform/gfx/image.h"

class CPDDocument;
class CPDWbPage;

namespace qvxdeck {

// The page of doc as drawn, top row first; nullopt for no page or a frame
// that gives no bitmap. Text draws through the active document's font
// space: doc is the active document for the draw, and the one before it
// comes back after.
std::optional<platform::gfx::Image> RenderPage(CPDDocument& doc, CPDWbPage* page);

// The page drawn into context, whose user space runs y down in pixels of
// 15 twips (the caller scales it for another device); false for no page.
bool DrawPage(CPDDocument& doc, CPDWbPage* page, platform::gfx::Context& context);

}  // namespace qvxdeck
