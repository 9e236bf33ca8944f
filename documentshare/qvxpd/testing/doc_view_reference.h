// The document view as the engine draws it, made in a test without the
// player: a viewer of its own opens a stored document, shows one page with
// the annotations given, and its page view paints into an offscreen window
// of the document view's size, as the plug-in's canvas does (white, then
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

  DocViewReference();
  ~DocViewReference();
  DocViewReference(const DocViewReference&) = delete;
  DocViewReference& operator=(const DocViewReference&) = delete;

  // Opens the stored document at path under docId. False with *error set.
  bool Open(const std::string& path, uint32_t docId, std::string* error);
  // Page (0-based) with the rectangles on it that are given, at the view's
  // size in pixels; an empty image when the page does not load.
  platform::gfx::Image Render(uint32_t page, const std::vector<Rectangle>& marks, platform::gfx::Size view);

 private:
  std::unique_ptr<CDvApp> app_;
  std::unique_ptr<CPDDocument> doc_;
  uint32_t next_object_ = 1;
};

}  // namespace qvxtesting
