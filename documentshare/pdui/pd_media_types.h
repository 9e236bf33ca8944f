// The movie file types the player can play (what the media layer's
// decoders open), as lower-case extensions without the dot. One list for
// the quick-start sharing and the file panels.
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& AllTypesInQuickStart();
