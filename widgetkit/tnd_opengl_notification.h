// Warnings to OpenGL renderers deeper in a view tree: a view about to be
// removed, hidden or shown, whose background needs repainting, or whose
// picture-in-picture order changes posts one of these, with itself as the
// object, on the default notification centre, so the render views below
// can suspend, restore or reorder themselves. A view with no OpenGL view
// below it posts nothing. The names' texts are what the render views
// observe.
#pragma once

#include "platform/base/export.h"
#include "platform/ui/view.h"

QVX_EXPORT extern const char* const kTndOpenGLSuperviewWillBeRemoved;
QVX_EXPORT extern const char* const kTndOpenGLSuperviewHideStateWillChangeHide;
QVX_EXPORT extern const char* const kTndOpenGLSuperviewHideStateWillChangeShow;
QVX_EXPORT extern const char* const kTndOpenGLNeedsRecoverBackground;
QVX_EXPORT extern const char* const TndOpenGLNeedsResetOrder_4_PinP;

// True when a view below `view` (depth first, the view itself not tested)
// is an OpenGL view.
QVX_EXPORT bool CheckHasOpenglSubview(const platform::ui::View* view);

// Each posts its notification synchronously when an OpenGL view lies below
// `view` and answers 1; otherwise posts nothing and answers 0.
QVX_EXPORT int CheckNeedPostOpenGLSuperviewWillBeRemoved(platform::ui::View* view);
QVX_EXPORT int CheckNeedPostOpenGLSuperviewWillHide(platform::ui::View* view);
QVX_EXPORT int CheckNeedPostOpenGLSuperviewWillShow(platform::ui::View* view);
QVX_EXPORT int CheckNeedPostOpenGLRecoverBackground(platform::ui::View* view);
QVX_EXPORT int CheckNeedPostResetOrder_4_PinP(platform::ui::View* view);
