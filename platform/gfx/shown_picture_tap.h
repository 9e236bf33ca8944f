// Tests: sees each picture a video view is handed to show, as handed (three
// bytes a pixel, blue first, rows back to back), on the thread that hands
// it over; view tells the views apart. Empty: none. What is shown, and
// when, can then be checked against what is heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::gfx {

using ShownPictureTap =
    std::function<void(const void* view, const uint8_t* bgr, size_t length, uint32_t width, uint32_t height)>;
void SetShownPictureTapForTesting(ShownPictureTap tap);

// Called by the views as a picture is handed to them; one atomic load when
// no tap is set.
void TapShownPicture(const void* view, const uint8_t* bgr, size_t length, uint32_t width, uint32_t height);

}  // namespace platform::gfx
