// qvxicon FOLDER
// The player's icon, drawn here in one place: FOLDER/scalable/apps/qvxplayer.svg
// and FOLDER/NxN/apps/qvxplayer.png at the sizes desktops ask for, laid out
// as the hicolor theme keeps them. Exit status 0, or 1 when a file cannot
// be written, 2 for bad arguments.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/path.h"

namespace {

// The design on a 256-unit square: a blue tile, a white slide with a red
// play mark, and two chat lines under it.
struct Shape {
  std::vector<platform::gfx::Point> points;  // a polygon, or a rectangle's two corners
  double radius = 0;                         // a rectangle's corners; 0 for a polygon
  uint32_t colour = 0;                       // RRGGBB
};

// Draw() and Svg() both walk this one list, so a change here reaches the PNGs and the SVG alike.
// The order is the paint order: the tile stands first, and what follows is laid over it. Keep the
// coordinates and radii whole numbers, since Svg() casts them to int while Draw() uses them as
// they are.
const std::vector<Shape>& Design() {
  static const std::vector<Shape> shapes = {
      {{{8, 8}, {248, 248}}, 44, 0x1F3A93},
      {{{36, 48}, {220, 172}}, 12, 0xFFFFFF},
      {{{104, 74}, {104, 146}, {164, 110}}, 0, 0xD03030},
      {{{36, 192}, {172, 212}}, 10, 0xA0C8FF},
      {{{36, 222}, {128, 238}}, 8, 0xA0C8FF},
  };
  return shapes;
}

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// A double, so that size / kUnits keeps its fraction: 16 / 256 gives 0.0625, where integers would
// give 0. Svg() writes the same 256 as text in its head, so the two change together.
constexpr double kUnits = 256;

// A radius of exactly 0 selects the polygon branch, so a rectangle with square corners has to be
// listed as four points.
void AddShape(platform::gfx::Path& path, const Shape& s) {
  using platform::gfx::Point;
  if (s.radius == 0) {
    path.MoveTo(s.points[0]);
    for (size_t i = 1; i < s.points.size(); ++i) path.LineTo(s.points[i]);
    path.Close();
    return;
  }
  // The first point must be the top left corner and the second the bottom right, with r at most
  // half the shorter side. The last chat line is 16 high with r 8, so its upright edges shrink to
  // nothing and its ends are half circles.
  const double x0 = s.points[0].x, y0 = s.points[0].y, x1 = s.points[1].x, y1 = s.points[1].y, r = s.radius;
  constexpr double kQuarter = 1.5707963267948966;
  path.MoveTo(Point{x0 + r, y0});
  path.LineTo(Point{x1 - r, y0});
  // With y growing downwards, angle -kQuarter points up and 0 points right. For the tile the
  // centre is (204, 52), and the arc runs from (204, 8) to (248, 52), where the right edge begins.
  path.AddArc(Point{x1 - r, y0 + r}, r, 1, -kQuarter, 0);
  path.LineTo(Point{x1, y1 - r});
  path.AddArc(Point{x1 - r, y1 - r}, r, 1, 0, kQuarter);
  path.LineTo(Point{x0 + r, y1});
  path.AddArc(Point{x0 + r, y1 - r}, r, 1, kQuarter, 2 * kQuarter);
  path.LineTo(Point{x0, y0 + r});
  path.AddArc(Point{x0 + r, y0 + r}, r, 1, 2 * kQuarter, 3 * kQuarter);
  path.Close();
}

platform::gfx::Image Draw(int size) {
  platform::gfx::BitmapContext context(size, size, platform::gfx::BitmapContext::Origin::kTopLeft);
  // Set once before the first shape, so AddShape() can work in design units at every size: at 32
  // pixels the tile's margin of 8 becomes 1.
  context.Scale(size / kUnits, size / kUnits);
  for (const Shape& s : Design()) {
    // A new path for each shape keeps the earlier outlines from being filled again in a later
    // colour.
    platform::gfx::Path path;
    AddShape(path, s);
    context.SetFillColor(platform::gfx::Color::FromRgba8((s.colour >> 16) & 0xFF, (s.colour >> 8) & 0xFF,
                                                         s.colour & 0xFF, 255));
    path.AddTo(context);
    context.FillPath();
  }
  return context.ToImage();
}

std::string Svg() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  // Room for the hash sign, six digits and the closing zero; a colour above 0xFFFFFF would be cut
  // short.
  char colour[8];
  for (const Shape& s : Design()) {
    std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(s.colour));
    if (s.radius != 0) {
      const auto& a = s.points[0];
      const auto& b = s.points[1];
      // SVG wants a width and height, not a second corner: the slide's 36 to 220 and 48 to 172
      // become 184 by 124.
      out += "  <rect x=\"" + std::to_string(int(a.x)) + "\" y=\"" + std::to_string(int(a.y)) + "\" width=\"" +
             std::to_string(int(b.x - a.x)) + "\" height=\"" + std::to_string(int(b.y - a.y)) + "\" rx=\"" +
             std::to_string(int(s.radius)) + "\" fill=\"" + colour + "\"/>\n";
    } else {
      out += "  <polygon points=\"";
      for (size_t i = 0; i < s.points.size(); ++i) {
        out += (i ? " " : "") + std::to_string(int(s.points[i].x)) + "," + std::to_string(int(s.points[i].y));
      }
      out += std::string("\" fill=\"") + colour + "\"/>\n";
    }
  }
  return out + "</svg>\n";
}

bool MakeFolders(const std::string& path) {
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // The last folder has no slash after it, so the loop above does not reach it. One that exists
  // already counts as made, which lets the tool run again over the same FOLDER.
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvxicon FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string scalable = root + "/scalable/apps";
  if (!MakeFolders(scalable)) {
    std::fprintf(stderr, "qvxicon: cannot make %s\n", scalable.c_str());
    return 1;
  }
  std::ofstream(scalable + "/qvxplayer.svg") << Svg();
  for (int size : kSizes) {
    const std::string folder = root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    // The folder must exist before the PNG is written, and the size is not drawn if it cannot be
    // made. The first failure ends the run and leaves the sizes already written in place.
    if (!MakeFolders(folder) || !Draw(size).WritePngFile(folder + "/qvxplayer.png")) {
      std::fprintf(stderr, "qvxicon: cannot write the %d-pixel icon\n", size);
      return 1;
    }
  }
  return 0;
}
