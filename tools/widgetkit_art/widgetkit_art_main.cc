// Draws the widget library's pictures into a folder at build time, so none
// is kept in the repository: the strip of 236 country flags (one simple
// three-band flag per table row, the generic flag last), the flag shown in
// place of a hidden one, the phone field's "choose" and "clear" buttons, the
// warning windows' icons and the warning strip's two 16-point icons, the
// popups' close buttons (the bubble's with its info image), the
// notification kinds' icons, the presenter banners (eight animation
// frames each, a row of dots one of which is lit), and the newer
// controls' and panels' pictures (shadow frames and arrows, check boxes,
// pop-up faces and arrows, spinners, the dark panel and the hint bands).
//   widgetkit_art OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/gfx/image.h"

namespace {

using Pixel = platform::gfx::Image::Pixel;

constexpr int kFlags = 236, kW = 16, kH = 11;

Pixel Band(int k, int band) {
  // A fixed mix per row and band: neighbours never share all three colours.
  const unsigned h = unsigned(k) * 2654435761u + unsigned(band) * 40503u;
  return Pixel{uint8_t(40 + (h >> 8) % 200), uint8_t(40 + (h >> 16) % 200), uint8_t(40 + (h >> 24) % 200), 255};
}

void Fill(platform::gfx::Image& img, int x0, int w, int h, Pixel p) {
  for (int y = 0; y < h; ++y)
    for (int x = x0; x < x0 + w; ++x) img.SetPixel(x, y, p);
}

bool Write(const platform::gfx::Image& img, const std::string& path) {
  if (img.WritePngFile(path)) return true;
  std::fprintf(stderr, "widgetkit_art: cannot write %s\n", path.c_str());
  return false;
}

// A triangle with an exclamation mark, side pixels wide, in colour c.
platform::gfx::Image WarningSign(int side, Pixel c) {
  platform::gfx::Image img(side, side);
  const double top = side * 0.08, bottom = side * 0.92, mid = side / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double t = (y + 0.5 - top) / (bottom - top);
      if (t < 0 || t > 1) continue;
      if (std::abs(x + 0.5 - mid) > t * (side * 0.46)) continue;
      const bool mark = std::abs(x + 0.5 - mid) < side * 0.06 &&
                        ((t > 0.3 && t < 0.72) || (t > 0.8 && t < 0.92));
      img.SetPixel(x, y, mark ? Pixel{40, 40, 40, 255} : c);
    }
  return img;
}

// A shaded ball of side pixels.
platform::gfx::Image Ball(int side, Pixel c) {
  platform::gfx::Image img(side, side);
  const double r = side / 2.0 - 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0, d = std::hypot(dx, dy);
      if (d > r) continue;
      const double light = 0.6 + 0.4 * (1 - std::hypot(dx + r / 3, dy + r / 3) / (2 * r));
      img.SetPixel(x, y, Pixel{uint8_t(c.r * light), uint8_t(c.g * light), uint8_t(c.b * light), 255});
    }
  return img;
}

// A cross of side pixels on a disc (none when disc is transparent).
platform::gfx::Image CloseCross(int side, Pixel disc, Pixel cross) {
  platform::gfx::Image img(side, side);
  const double c = (side - 1) / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      if (std::hypot(x - c, y - c) <= side / 2.0) img.SetPixel(x, y, disc);
      if (std::abs(x - c) <= side * 0.32 && (std::abs(x - y) <= 0.6 || std::abs(x + y - (side - 1)) <= 0.6))
        img.SetPixel(x, y, cross);
    }
  return img;
}

// A 386 x 92 banner: a rounded panel with a row of eight dots, dot lit
// (-1: none) brighter than the others.
platform::gfx::Image Banner(Pixel panel, Pixel dots, Pixel lit, int dot) {
  const int w = 386, h = 92, r = 10;
  platform::gfx::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int cx = x < r ? r : x >= w - r ? w - r - 1 : x, cy = y < r ? r : y >= h - r ? h - r - 1 : y;
      if (std::hypot(x - cx, y - cy) <= r) img.SetPixel(x, y, panel);
    }
  for (int k = 0; k < 8; ++k)
    for (int y = 22; y < 34; ++y)
      for (int x = 0; x < 12; ++x)
        if (std::hypot(x - 5.5, y - 27.5) <= 5.5) img.SetPixel(121 + k * 18 + x, y, k == dot ? lit : dots);
  return img;
}

// A w x h frame picture: a soft shadow round a white body inset by 10
// with a grey rim; arrow: a point below the body in the middle of the
// bottom rows; notch_x >= 0: a point above the body centred there.
platform::gfx::Image ShadowFrame(int w, int h, bool arrow, int notch_x) {
  platform::gfx::Image img(w, h);
  const int x0 = 10, x1 = w - 10, y0 = 10, y1 = arrow ? h - 12 : h - 10;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::max({x0 - x, x - (x1 - 1), 0}), dy = std::max({y0 - y, y - (y1 - 1), 0});
      const double d = std::hypot(dx, dy);
      if (d == 0) {
        const bool rim = x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1;
        img.SetPixel(x, y, rim ? Pixel{215, 215, 216, 255} : Pixel{255, 255, 255, 255});
      } else if (d < 10) {
        img.SetPixel(x, y, Pixel{0, 0, 0, uint8_t(40 * (1 - d / 10))});
      }
    }
  const int mid = w / 2;
  if (arrow)
    for (int y = y1; y < h - 2; ++y)
      for (int x = mid - 9; x <= mid + 9; ++x)
        if (std::abs(x - mid) <= h - 3 - y) img.SetPixel(x, y, Pixel{255, 255, 255, 255});
  if (notch_x >= 0)
    for (int y = 1; y < y0; ++y)
      for (int x = notch_x - 9; x <= notch_x + 9; ++x)
        if (std::abs(x - notch_x) <= y) img.SetPixel(x, y, Pixel{255, 255, 255, 255});
  return img;
}

// A side arrow of w x h pointing left (or right).
platform::gfx::Image SideArrow(int w, int h, bool left) {
  platform::gfx::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int reach = left ? w - 1 - x : x;  // how far from the base
      if (std::abs(y - h / 2) <= (w - reach) * h / (2 * w)) img.SetPixel(x, y, Pixel{255, 255, 255, 255});
    }
  return img;
}

// A rounded box of side pixels with a rim, filled (and, checked, ticked).
platform::gfx::Image Box(int side, Pixel rim, Pixel fill, bool tick) {
  platform::gfx::Image img(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      img.SetPixel(x, y, edge ? rim : fill);
    }
  if (tick)
    for (int x = 4; x < side - 4; ++x) {
      const int y = x < side / 2 ? side / 2 + (x - 4) / 2 : side / 2 + 2 - (x - side / 2);
      if (y > 1 && y < side - 1) img.SetPixel(x, y, Pixel{255, 255, 255, 255});
    }
  return img;
}

// A spinner of side pixels: twelve dots round the centre, fading.
platform::gfx::Image Spinner(int side, Pixel c) {
  platform::gfx::Image img(side, side);
  const double r = side * 0.36, dot = side * 0.09;
  for (int k = 0; k < 12; ++k) {
    const double a = k * 3.14159265358979 / 6, cx = side / 2.0 + r * std::sin(a), cy = side / 2.0 - r * std::cos(a);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= dot)
          img.SetPixel(x, y, Pixel{c.r, c.g, c.b, uint8_t(60 + 195 * k / 11)});
  }
  return img;
}

// A downward triangle w x h in colour c.
platform::gfx::Image Down(int w, int h, Pixel c) {
  platform::gfx::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::abs(2 * x + 1 - w) <= (h - y) * w / h) img.SetPixel(x, y, c);
  return img;
}

// The newer controls and panels: frames, arrows, boxes, spinners.
bool WriteNewerArt(const std::string& out) {
  bool ok = Write(ShadowFrame(70, 70, true, -1), out + "/bg_audio_dialog_witharrow.png") &&
            Write(ShadowFrame(90, 70, false, 90 - 42 - 21 + 14), out + "/bg_shadow_dialog_witharrow.png") &&
            Write(ShadowFrame(50, 50, false, -1), out + "/rvshadow_dialog_bg.png") &&
            Write(SideArrow(10, 20, false), out + "/rvshadow_dialog_bg_left_arrow.png") &&
            Write(SideArrow(10, 20, true), out + "/rvshadow_dialog_bg_right_arrow.png");
  for (auto [name, disc] : {std::pair<const char*, Pixel>{"close_default", {190, 190, 190, 255}},
                            {"close_hover", {140, 140, 140, 255}},
                            {"close_pressed", {90, 90, 90, 255}}})
    ok = ok && Write(CloseCross(16, disc, Pixel{255, 255, 255, 255}), out + "/" + name + ".png");
  for (auto [name, c] : {std::pair<const char*, Pixel>{"icon_arrow_default", {120, 120, 120, 255}},
                         {"icon_arrow_hover", {80, 80, 80, 255}},
                         {"icon_arrow_pressed", {40, 40, 40, 255}}})
    ok = ok && Write(SideArrow(16, 16, true), out + "/" + name + ".png");
  const Pixel rim{174, 174, 175, 255}, blue{4, 159, 217, 255}, grey{212, 212, 212, 255}, white{255, 255, 255, 255};
  ok = ok && Write(Box(18, rim, white, false), out + "/checkbox_unchecked_default.png") &&
       Write(Box(18, grey, Pixel{245, 245, 245, 255}, false), out + "/checkbox_unchecked_disabled.png") &&
       Write(Box(18, blue, white, false), out + "/checkbox_unchecked_hover.png") &&
       Write(Box(18, blue, Pixel{230, 244, 250, 255}, false), out + "/checkbox_unchecked_pressed.png") &&
       Write(Box(18, blue, blue, true), out + "/checkbox_checked_default.png") &&
       Write(Box(18, grey, grey, true), out + "/checkbox_checked_disabled.png") &&
       Write(Box(18, Pixel{3, 127, 173, 255}, Pixel{3, 127, 173, 255}, true), out + "/checkbox_checked_hover.png") &&
       Write(Box(18, Pixel{2, 95, 130, 255}, Pixel{2, 95, 130, 255}, true), out + "/checkbox_checked_pressed.png");
  ok = ok && Write(Box(20, Pixel{215, 215, 216, 255}, white, false), out + "/btn_white_default.png") &&
       Write(Box(20, Pixel{174, 174, 175, 255}, Pixel{240, 240, 240, 255}, false), out + "/btn_white_hover.png");
  for (auto [name, c] : {std::pair<const char*, Pixel>{"country_code_default", {102, 102, 102, 255}},
                         {"country_code_hover", {4, 159, 217, 255}},
                         {"country_code_pressed", {2, 95, 130, 255}},
                         {"country_code_disabled", {212, 212, 212, 255}}})
    ok = ok && Write(Down(10, 6, c), out + "/" + name + ".png");
  // The dark panel's pieces and the hint window's bands.
  const Pixel dark{30, 30, 32, 230}, title{50, 50, 54, 240};
  for (const char* corner : {"HUDWindow_Left_Top_Angle", "HUDWindow_Right_Top_Angle", "HUDWindow_Left_Bottom_Angle",
                             "HUDWindow_Right_Bottom_Angle"}) {
    platform::gfx::Image c(10, 10);
    const bool top = std::string(corner).find("Top") != std::string::npos;
    const bool left = std::string(corner).find("Left") != std::string::npos;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (std::hypot(left ? 9.5 - x : x + 0.5, top ? 9.5 - y : y + 0.5) <= 10) c.SetPixel(x, y, top ? title : dark);
    ok = ok && Write(c, out + "/" + corner + ".png");
  }
  platform::gfx::Image title_cell(10, 10), cell(10, 10), hint_title(8, 26), hint_body(8, 10);
  Fill(title_cell, 0, 10, 10, title);
  Fill(cell, 0, 10, 10, dark);
  Fill(hint_title, 0, 8, 26, Pixel{4, 159, 217, 255});
  Fill(hint_body, 0, 8, 10, Pixel{255, 255, 255, 255});
  ok = ok && Write(title_cell, out + "/HUDWindow_Title_10M10_Cell.png") && Write(cell, out + "/HUDWindow_10M10_Cell.png") &&
       Write(CloseCross(12, Pixel{90, 90, 94, 255}, Pixel{255, 255, 255, 255}), out + "/HUDWindow_Close.png");
  for (const char* part : {"left", "center", "right"})
    ok = ok && Write(hint_title, out + "/tip_title_" + part + ".png") && Write(hint_body, out + "/tip_bk_" + part + ".png");
  ok = ok && Write(Spinner(32, blue), out + "/blue_spinner.png") &&
       Write(Spinner(16, white), out + "/white_spinner_small.png") &&
       Write(Spinner(16, blue), out + "/blue_spinner_small.png") &&
       Write(Spinner(16, Pixel{150, 150, 150, 255}), out + "/gray_spinner_small.png");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: widgetkit_art OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  platform::gfx::Image strip(kFlags * kW, kH);
  for (int k = 0; k + 1 < kFlags; ++k)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) strip.SetPixel(k * kW + x, y, Band(k, y * 3 / kH));
  // The generic flag: light grey in a darker frame.
  Fill(strip, (kFlags - 1) * kW, kW, kH, Pixel{120, 120, 120, 255});
  for (int y = 1; y + 1 < kH; ++y)
    for (int x = 1; x + 1 < kW; ++x) strip.SetPixel((kFlags - 1) * kW + x, y, Pixel{210, 210, 210, 255});
  platform::gfx::Image hidden(kW, kH);
  Fill(hidden, 0, kW, kH, Pixel{190, 190, 190, 255});

  // 13 x 13 buttons: a downward triangle, and a cross on a grey disc.
  platform::gfx::Image choose(13, 13), clear(13, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      if (y >= 4 && y <= 8 && std::abs(x - 6) <= 8 - y) choose.SetPixel(x, y, Pixel{90, 90, 90, 255});
      const double d = std::hypot(x - 6.0, y - 6.0);
      if (d <= 6) clear.SetPixel(x, y, Pixel{170, 170, 170, 255});
      if (d <= 4.5 && (x == y || x == 12 - y)) clear.SetPixel(x, y, Pixel{255, 255, 255, 255});
    }
  const bool ok = Write(strip, out + "/countryflag_16.png") && Write(hidden, out + "/default_country_flag.png") &&
                  Write(choose, out + "/choose.png") && Write(clear, out + "/clear.png") &&
                  Write(WarningSign(64, Pixel{245, 190, 40, 255}), out + "/warninglogo.png") &&
                  Write(Ball(64, Pixel{40, 120, 220, 255}), out + "/dialog_logo_TandorBall.png") &&
                  Write(WarningSign(16, Pixel{240, 180, 30, 255}), out + "/rovanta_warningview_warning.png") &&
                  Write(WarningSign(16, Pixel{220, 60, 50, 255}), out + "/rovanta_warningview_error.png");
  bool more = ok;
  for (auto [name, disc] : {std::pair<const char*, Pixel>{"btn_close_normal", {150, 150, 150, 255}},
                            {"btn_close_hover", {110, 110, 110, 255}},
                            {"btn_close_press", {70, 70, 70, 255}}})
    more = more && Write(CloseCross(12, disc, Pixel{255, 255, 255, 255}), out + "/" + name + ".png");
  for (auto [name, cross] : {std::pair<const char*, Pixel>{"bubble_close_default", {150, 150, 150, 255}},
                             {"bubble_close_hover", {90, 90, 90, 255}},
                             {"bubble_close_pressed", {40, 40, 40, 255}}})
    more = more && Write(CloseCross(10, Pixel{0, 0, 0, 0}, cross), out + "/" + name + ".png");
  // The bubble's own close button (a grey disc whose cross shows through)
  // and its default info image.
  for (auto [name, disc] : {std::pair<const char*, Pixel>{"vel_closebutton_normal", {170, 170, 175, 255}},
                            {"vel_closebutton_hover", {120, 120, 125, 255}},
                            {"vel_closebutton_press", {80, 80, 85, 255}}})
    more = more && Write(CloseCross(14, disc, Pixel{255, 255, 255, 255}), out + "/" + name + ".png");
  more = more && Write(Ball(32, Pixel{4, 159, 217, 255}), out + "/vel_default_infoimage.png");
  for (auto [name, c] : {std::pair<const char*, Pixel>{"notification_info", {255, 255, 255, 255}},
                         {"notification_warning", {255, 255, 255, 255}},
                         {"notification_error", {255, 255, 255, 255}},
                         {"notification_success", {255, 255, 255, 255}}})
    more = more && Write(Ball(24, c), out + "/" + name + ".png");
  const Pixel dark{40, 40, 44, 230}, grey{120, 120, 125, 255}, white{255, 255, 255, 255};
  const Pixel light{246, 246, 247, 255}, soft{200, 200, 204, 255}, blue{4, 159, 217, 255};
  for (int k = 0; k < 8; ++k) {
    const std::string n = std::to_string(k + 1);
    more = more && Write(Banner(dark, grey, white, k), out + "/changpresenter" + n + ".png") &&
           Write(Banner(light, soft, blue, k), out + "/vel_changepresenter" + n + ".png");
  }
  // The tip bubbles' info picture: a small yellow bulb.
  more = more && Write(Ball(16, Pixel{250, 210, 60, 255}), out + "/bulb.png");
  // The link bubbles' close button and the info link bubble's icon.
  for (auto [name, disc] : {std::pair<const char*, Pixel>{"CloseButton_Normal", {150, 150, 150, 255}},
                            {"CloseButton_Hover", {110, 110, 110, 255}},
                            {"CloseButton_Press", {70, 70, 70, 255}}})
    more = more && Write(CloseCross(12, disc, Pixel{255, 255, 255, 255}), out + "/" + name + ".png");
  more = more && Write(Ball(32, Pixel{255, 255, 255, 255}), out + "/vel_info_icon_whiteOutline.png");
  more = more && Write(Banner(dark, grey, white, -1), out + "/getpresenter.png") &&
         Write(Banner(light, soft, blue, -1), out + "/vel_getpresenter.png");
  more = more && WriteNewerArt(out);
  return more ? 0 : 1;
}
