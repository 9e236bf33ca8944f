// A view an OpenGL renderer draws into. Here its pictures are drawn in
// software into a surface the window composites like any view; the class
// exists so that code above can tell such views apart in a tree (a parent
// about to hide, remove or repaint them warns their renderers first).
#pragma once

#include "platform/ui/view.h"

namespace platform::ui {

class OpenGLView : public View {
 public:
  using View::View;
};

}  // namespace platform::ui
