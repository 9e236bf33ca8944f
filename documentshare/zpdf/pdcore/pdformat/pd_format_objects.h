// The shape formats and text records the object factory makes: fill (82),
// line (83), action settings (84), build settings (85), shadow (86), 3-D
// (87), text box (90), ruler (91) and paragraph (92).
#pragma once

#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_ruler.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

void RegisterFormatObjects();
