/*
 * Keeps one global pointer; each scope saves the old value and restores it, so scopes must end in
 * reverse order.
 */
#include "platform/ui/current_context.h"

namespace platform::ui {

namespace {
gfx::Context* g_current = nullptr;
}  // namespace

gfx::Context* CurrentContext() { return g_current; }

ScopedCurrentContext::ScopedCurrentContext(gfx::Context* context) : previous_(g_current) {
  g_current = context;
}

ScopedCurrentContext::~ScopedCurrentContext() { g_current = previous_; }

}  // namespace platform::ui
