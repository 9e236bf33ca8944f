// The document view as the engine draws it, made in a test without the
// player: a viewer of its own opens a stored document, shows one page with
// the annotations given, and its page view paints into an offscreen window
// of the document view's size, as the plug-in's canvas does (the page
// fitted whole into the view; white, then
// the page view over the whole view, client rectangle the view less the
// two-pixel border). Shots of the host's window are compared with it.
//
// One reference at a time per process: the viewer it makes is the
// process's viewer while it lives. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/size.h"

class CDvApp;
class CPDDocument;

namespace qvxtesting {

class DocViewReference {
 public:
  struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
  };
  // A rectangle annotation in page twips, as the presenter draws it.
  struct Rectangle {
    uint32_t page = 0;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour;
    int16_t width = 45;
  };
  struct Point {
    int16_t x = 0, y = 0;
  };
  // Any annotation a presenter draws, in page twips: a rectangle by its two
  // corners, a pen or highlighter stroke through its points, a text or a
  // pointer at its one point (the text's top left, the arrow's tip).
  struct Mark {
    enum class Kind { kRectangle, kPen, kHighlighter, kText, kPointer };
    Kind kind = Kind::kRectangle;
    uint32_t page = 0;
    std::vector<Point> points;
    Colour colour;
    int16_t width = 45;    // the line of a rectangle or stroke
    int16_t height = 360;  // a text's line height
    std::string text;      // a text's words, a pointer's label (UTF-8)
    std::string face = "DejaVu Sans";  // a text's typeface
  };
  static Mark FromRectangle(const Rectangle& r);

  DocViewReference();
  ~DocViewReference();
  DocViewReference(const DocViewReference&) = delete;
  DocViewReference& operator=(const DocViewReference&) = delete;

  // Opens the stored document at path under docId. False with *error set.
  bool Open(const std::string& path, uint32_t docId, std::string* error);
  // The page's width and height in twips; 0 by 0 when it does not load.
  platform::gfx::Size PageTwips(uint32_t page);
  // Page (0-based) with the rectangles on it that are given, at the view's
  // size in pixels; an empty image when the page does not load.
  platform::gfx::Image Render(uint32_t page, const std::vector<Rectangle>& marks, platform::gfx::Size view);
  // The same with marks of any kind and buildSteps of the page's click
  // builds taken, the whole page fitted into the view as the player's
  // viewer shows a shared presentation. A mark that the engine
  // refuses (a stroke of one point, a text that is not UTF-8), or more
  // build steps than the page has, give an empty image.
  platform::gfx::Image Render(uint32_t page, const std::vector<Mark>& marks, platform::gfx::Size view,
                              uint32_t buildSteps = 0);

 private:
  std::unique_ptr<CDvApp> app_;
  std::unique_ptr<CPDDocument> doc_;
  bool AddMark(const Mark& mark);

  uint32_t next_object_ = 1;
};

}  // namespace qvxtesting
