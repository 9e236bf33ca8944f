/*
 * Shows the latest picture and its overlays along two paths. In steady state a display link calls
 * RenderForTime, which draws a pending picture into the view's surface and presents it; around
 * transitions such as resizing, hiding or a change of window, Draw paints the picture into the
 * window itself on the main thread. The countdown m_isInResizing and the flag
 * m_isNeedsClearBackGround decide which path is in use. m_lock guards the picture and overlays,
 * m_variableLock the handshake that stops the ticks. The picture is held by pointer, so its memory
 * must stay valid until it is replaced or cleared.
 */
#include "video/render/vlx_mac_opengl_render_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/gfx/image.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_aspect_fit.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::video::PictureConverter;
using platform::video::PictureFormat;

// While this is set, setHidden(false) still leaves the view hidden.
std::atomic<bool> g_SVS_QTMovieIsInializing = false;

namespace {

// Each view copies this pointer when it is built, so a change affects only views created
// afterwards.
platform::RunLoop* g_display_link_loop = nullptr;

// The countdown every transition raises.
constexpr int kTransitionPasses = 5;
// Set by recoverBackGroundWithNormalDraw and at creation.
constexpr int kFullCountdown = 10;
// Pictures ask for a main-thread redraw while the countdown is above this.
constexpr int kRedrawWhileAbove = -2;
// An idle display link asks for a redraw every this many ticks.
constexpr uint64_t kIdleRefreshTicks = 120;
// The stop request waits for a tick that is not drawing this many times
// 100 microseconds at most; one that is drawing until it is done.
constexpr int64_t kStopPolls = 2000;
// Far below zero, so the waiting loop in pauseMultiThreadDrawing neither counts up from it nor
// reaches its limit while a tick is drawing.
constexpr int64_t kDrawingMark = -1000000;

// The fitted rectangle, whose y counts from the bottom, as a top-left one.
Rect FitTopLeft(Size size, int width, int height, int mode) {
  // An odd leftover row goes to the bottom: 640 x 480 in 640 x 485 is placed 3 from the bottom,
  // which becomes 485 - 3 - 480 = 2 from the top.
  Rect r = VlxAspectFitRect(Rect(0, 0, size.width, size.height), width, height, mode);
  r.origin.y = size.height - r.origin.y - r.size.height;
  return r;
}

// Rounds up so that a fractional edge is still covered: 640.2 gives 641. Sides below 1, infinite
// or NaN give 0, and the cap keeps the conversion to int in range.
int WholePixels(double side) {
  return std::isfinite(side) && side >= 1 ? int(std::min(std::ceil(side), 32767.0)) : 0;
}

}  // namespace

VlxMacOpenGLRenderView::VlxMacOpenGLRenderView(const Rect& frame)
    : OpenGLView(frame),
      m_displayLinkLoop(g_display_link_loop),
      m_alive(std::make_shared<VlxMacOpenGLRenderView*>(this)) {
  EnsureSurface().SetOpaque(true);  // the background is painted first
  // Set already here, because overlays added before the view joins a window are laid out against
  // these sizes.
  m_pixelWidth = WholePixels(bounds().size.width);
  m_pixelHeight = WholePixels(bounds().size.height);
}

// Ticks run on this object, so the display link has to be stopped before the cell is cleared and
// the members are destroyed.
VlxMacOpenGLRenderView::~VlxMacOpenGLRenderView() {
  pauseMultiThreadDrawing(true);
  deleteCVDisplayLink();
  *m_alive = nullptr;
}

std::unique_ptr<platform::ui::View> VlxMacOpenGLRenderView::Make(VlxMacRenderType type,
                                                                 const Rect& frame) {
  if (type != VlxMacRenderTypeOpenGL) return nullptr;  // the plain view is not here
  return std::make_unique<VlxMacOpenGLRenderView>(frame);
}

void VlxMacOpenGLRenderView::SetDisplayLinkLoop(platform::RunLoop* loop) {
  g_display_link_loop = loop;
}

platform::RunLoop* VlxMacOpenGLRenderView::DisplayLinkLoop() { return g_display_link_loop; }

int VlxMacOpenGLRenderView::renderFrame_Length_Width_Height_ColorSpace(char* pixels, size_t length,
                                                                       int width, int height,
                                                                       int colorSpace) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A colour space that is neither of the two below keeps the format of the last accepted
    // picture.
    PictureFormat format = m_format;
    if (colorSpace == VlxRenderColorSpaceYUY2) format = PictureFormat::kYuy2;
    if (colorSpace == VlxRenderColorSpaceRGB24) format = PictureFormat::kRgb24;
    // The view reads the whole picture from the caller's memory later:
    // a picture that does not fit its length is never taken.
    const size_t needed = PictureConverter::NeededLength(format, width, height);
    // Nothing has been stored yet at this point, so a rejected picture leaves the previous one on
    // show.
    if (pixels == nullptr || needed == 0 || length < needed) return -1;
    m_format = format;
    // Marks the picture as pending for the next tick; DrawFrame clears it once the conversion
    // succeeds.
    m_HasNewImageComing = true;
    m_width = width;
    m_height = height;
    m_imageBuffer = pixels;
    m_imageBufferSize = length;
  }
  // In steady state the tick picks the picture up by itself. During a transition the main thread
  // has to draw, and each of its passes also moves the countdown on, so pictures keep asking for
  // redraws until the surface has taken over.
  if (m_inLiveResize || !m_isDrawObjectValid || m_isInResizing > kRedrawWhileAbove ||
      m_isNeedsClearBackGround)
    refresh();
  return 0;
}

// Every read of the picture memory happens under m_lock, so taking it here waits for a running
// draw. After the return the caller may release the buffer.
int VlxMacOpenGLRenderView::clearFrame() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_HasNewImageComing = false;
    m_width = 0;
    m_height = 0;
    m_imageBuffer = nullptr;
    m_imageBufferSize = 0;
  }
  refresh();
  return 0;
}

Rect VlxMacOpenGLRenderView::translateRenderRect(VlxRenderRect rect) {
  return VlxTranslateRenderRect(rect, Size{double(m_pixelWidth), double(m_pixelHeight)});
}

int VlxMacOpenGLRenderView::addPicture_withID_withRect(const platform::gfx::Image* picture,
                                                       unsigned id, VlxRenderRect rect) {
  int rv;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    rv = m_overlays.AddPicture(picture, id, rect, Size{double(m_pixelWidth), double(m_pixelHeight)});
  }
  if (rv == 0) refresh();
  return rv;
}

int VlxMacOpenGLRenderView::removePictureWithID(unsigned id) {
  bool removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Pictures and texts live in one store; the base added to the id selects the picture's key.
    removed = m_overlays.Remove(id + VlxMacRenderOverlays::kPictureKeyBase);
  }
  if (removed) refresh();
  return 0;
}

int VlxMacOpenGLRenderView::addText_withAttributes_withID_withRect(
    const std::string* text, const platform::ui::TextAttributes* attributes, unsigned id,
    VlxRenderRect rect) {
  int rv;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    rv = m_overlays.AddText(text, attributes, id, rect,
                            Size{double(m_pixelWidth), double(m_pixelHeight)});
  }
  if (rv == 0) refresh();
  return rv;
}

int VlxMacOpenGLRenderView::removeTextWithID(unsigned id) {
  bool removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    removed = m_overlays.Remove(id + VlxMacRenderOverlays::kTextKeyBase);
  }
  if (removed) refresh();
  return 0;
}

int VlxMacOpenGLRenderView::setRenderBackgroundColor(const Color* color) {
  // The colour takes effect at the next draw, as no redraw is requested here.
  if (color == nullptr) return -1;  // every colour here is RGB
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_backColor = *color;
  return 0;
}

int VlxMacOpenGLRenderView::setAspectRadioMode(int mode) {
  m_arMode = mode;
  return 0;
}

int VlxMacOpenGLRenderView::reRender() {
  refresh();
  return 0;
}

// The view draws no more ticks after this until WindowChanged creates a new display link and lifts
// the stop flag.
void VlxMacOpenGLRenderView::cleanUp() {
  pauseMultiThreadDrawing(true);
  deleteCVDisplayLink();
}

void VlxMacOpenGLRenderView::setHidden(bool hidden) {
  RaiseCountdown();
  m_isDrawObjectValid = !hidden;
  // Done before SetHidden, while the view can still take part in the repaint that brings the
  // window's own content back.
  if (hidden && !InLiveResize()) recoverBackGroundWithNormalDraw();
  // Read once, so that the hidden state applied and the one traced agree even if the flag changes
  // meanwhile.
  const bool initialising = g_SVS_QTMovieIsInializing;
  SetHidden(hidden || initialising);
  // Must follow SetHidden, because m_canDraw is computed from the resulting hidden state.
  UpdateDrawState();
  VLX_INFO_TRACE("[VlxMacOpenGLRenderView setHidden] flag = "
                 << int(hidden) << ", self = " << static_cast<const void*>(this)
                 << ", superview = " << static_cast<const void*>(superview())
                 << ", g_SVS_QTMovieIsInializing = " << int(initialising ? 1 : 0));
}

bool VlxMacOpenGLRenderView::display_link_running() const {
  return m_displayLinkRef && m_displayLinkRef->running();
}

void VlxMacOpenGLRenderView::createCVDisplayLink() {
  // A second call keeps the running link, so a view moved between windows does not get two.
  if (m_displayLinkRef) return;
  m_displayLinkRef = std::make_unique<platform::video::DisplayLink>([this] { RenderForTime(); });
  if (m_displayLinkLoop)
    m_displayLinkRef->StartOn(*m_displayLinkLoop);
  else
    m_displayLinkRef->Start();
}

// Must not be called with m_variableLock held: a tick needs that lock to finish, and Stop waits
// for the tick. Clearing the flag afterwards means a later pause has nothing to wait for.
void VlxMacOpenGLRenderView::deleteCVDisplayLink() {
  if (m_displayLinkRef) {
    m_displayLinkRef->Stop();  // returns once no tick runs
    m_displayLinkRef.reset();
  }
  m_isInMultiThreadDrawing = false;
}

int VlxMacOpenGLRenderView::RenderForTime() {
  // Only ticks without a new picture are counted. At 60 ticks a second the idle redraw comes about
  // every two seconds.
  if (!m_HasNewImageComing && ++m_tickcount % kIdleRefreshTicks == 0) refresh();
  {
    std::lock_guard<std::recursive_mutex> lock(m_variableLock);
    // Once a stop is requested the tick does not register itself, so a waiting pause is not held
    // up by ticks that start later.
    if (!m_NeedStopDrawing) m_isInMultiThreadDrawing = true;
    m_BeLockedInLockFocusCount = 0;
  }
  if (m_isInMultiThreadDrawing && m_HasNewImageComing && m_canDraw) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_variableLock);
      m_BeLockedInLockFocusCount = kDrawingMark;
    }
    // Checked again after the mark is set. A stop requested earlier is seen here and the drawing
    // is skipped; one requested later finds the mark and waits until the tick is done.
    if (!m_NeedStopDrawing) drawRenderViewThreaded();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_variableLock);
    m_isInMultiThreadDrawing = false;
  }
  m_tickDone.notify_all();
  return 0;
}

void VlxMacOpenGLRenderView::drawRenderViewThreaded() {
  // Tried rather than waited for: the main thread holds this lock for the whole of Draw, and the
  // tick should not queue behind it.
  std::unique_lock<std::recursive_mutex> lock(m_lock, std::try_to_lock);
  if (!lock.owns_lock()) return;  // the picture stays pending for the next tick
  if (m_isNeedsClearBackGround) {
    // The window shows the normal draw: the main thread must clear it first.
    lock.unlock();
    refresh();
    return;
  }
  // The surface's drawing object is gone when DrawIntoSurface returns, so presenting starts only
  // after the drawing has ended.
  if (DrawIntoSurface()) surface()->Present();
}

void VlxMacOpenGLRenderView::pauseMultiThreadDrawing(bool pause) {
  std::unique_lock<std::recursive_mutex> lock(m_variableLock);
  if (!pause) {
    // Resuming has no effect outside a window; the view stays stopped until it is in one.
    if (window()) m_NeedStopDrawing = false;
    return;
  }
  m_NeedStopDrawing = true;
  // A tick that has not started drawing is waited for a bounded time; one
  // that draws, until it is done. Never from inside the tick itself.
  if (m_displayLinkLoop) return;
  // The wait gives up one level of the recursive lock, which lets the tick in to clear its flag. A
  // caller already holding m_variableLock would keep the tick out.
  while (m_isInMultiThreadDrawing && m_BeLockedInLockFocusCount < kStopPolls) {
    if (m_BeLockedInLockFocusCount >= 0) ++m_BeLockedInLockFocusCount;
    m_tickDone.wait_for(lock, std::chrono::microseconds(100));
  }
}

void VlxMacOpenGLRenderView::refresh() {
  std::weak_ptr<VlxMacOpenGLRenderView*> weak = m_alive;
  platform::RunLoop::Main().PostTask([weak] {
    if (auto alive = weak.lock(); alive && *alive) (*alive)->SetNeedsDisplay();
  });
}

void VlxMacOpenGLRenderView::recoverBackGroundWithNormalDraw() {
  // Set even when returning early below, so at least the next ten valid passes are normal draws.
  m_isInResizing = kFullCountdown;
  // The window already carries the normal draw, so there is nothing to recover.
  if (m_isNeedsClearBackGround) return;
  if (superview()) superview()->SetNeedsDisplayInRect(frame());
  // Displayed at once and not left to the loop, because the callers go on to hide the view or take
  // it out of its window.
  if (platform::ui::Window* w = window()) w->DisplayIfNeeded();
}

// Fills a caller's buffer with packed rows of red, green, blue, cropped and not scaled to w x h;
// whatever the picture does not reach stays black. The buffer must hold h rows, each padded to
// four bytes: w = 5 needs 15 bytes and takes 16. The pending flag is left alone, so the surface
// path still draws the picture.
void VlxMacOpenGLRenderView::fetchRGBDataFromContent(void* buffer, int w, int h) {
  if (buffer == nullptr || w <= 0 || h <= 0) return;
  const size_t row_bytes = ((24 * size_t(w) + 31) / 32) * 4;
  auto* out = static_cast<uint8_t*>(buffer);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::memset(out, 0, row_bytes * size_t(h));
  if (m_imageBuffer == nullptr || m_width <= 0 || m_height <= 0) return;
  // Drawn again from the picture whether or not it is new.
  if (!m_frame.Convert(m_format,
                       {reinterpret_cast<const uint8_t*>(m_imageBuffer), m_imageBufferSize},
                       m_width, m_height))
    return;
  const std::span<const uint8_t> pixels = m_frame.pixels();
  const int rows = std::min(h, m_frame.height()), cols = std::min(w, m_frame.width());
  for (int y = 0; y < rows; ++y) {
    const auto* word = reinterpret_cast<const uint32_t*>(pixels.data() + size_t(y) * m_frame.stride());
    uint8_t* rgb = out + size_t(y) * row_bytes;
    for (int x = 0; x < cols; ++x) {
      const uint32_t p = word[x];  // opaque 0xAARRGGBB
      rgb[3 * x] = uint8_t(p >> 16);
      rgb[3 * x + 1] = uint8_t(p >> 8);
      rgb[3 * x + 2] = uint8_t(p);
    }
  }
}

// Only code 0 is acted on. A visible view goes back to normal draws for a few passes, and the
// window is brought up to date even if the view is hidden.
void VlxMacOpenGLRenderView::VlxMacOpenGLRenderViewonAncestorUIEvent(int code) {
  if (code != 0) return;
  if (window() && !IsHiddenOrHasHiddenAncestor()) {
    RaiseCountdown();
    SetNeedsDisplay();
  }
  if (platform::ui::Window* w = window()) w->DisplayIfNeeded();
}

void VlxMacOpenGLRenderView::Draw(platform::gfx::Context& context, const Rect& dirty) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  UpdateDrawState();
  const Rect b = bounds();
  if (!InLiveResize() && m_isDrawObjectValid) {
    // Counted only on passes outside a resize with a valid draw object. Raised to 5, the passes
    // that see 5 to 1 draw normally and the one that sees 0 is the first to use the surface. It
    // leaves -1, still above kRedrawWhileAbove, so a new picture asks for one more pass before the
    // ticks are on their own.
    const int before = m_isInResizing--;
    if (before <= 0) {
      // The surface shows the picture; the window composites it over the
      // view after this pass.
      context.Save();
      // Copying a clear colour erases the opaque normal draw; blending it would leave the old
      // pixels in place.
      context.SetBlendMode(platform::gfx::BlendMode::kCopy);
      context.SetFillColor(Color::Clear());
      context.FillRect(b);
      context.Restore();
      // From here on ticks may draw again; while the flag was set they only asked for this pass.
      m_isNeedsClearBackGround = false;
      // Drawn before the surface is shown, so that it does not appear with outdated content.
      const bool drawn = DrawIntoSurface();
      surface()->SetShown(true);
      // The window composites only the dirty part after this pass; the
      // rest of the surface changed too.
      const Rect visible = VisibleRect();
      // The union equals dirty exactly when the visible part lies inside it; then the window's own
      // compositing covers everything and no extra present is needed.
      if (drawn && !(dirty.Union(visible) == dirty)) surface()->Present();
      return;
    }
  }
  // The normal draw: the window itself carries the picture, opaque.
  surface()->SetShown(false);
  context.SetFillColor(BackColor());
  context.FillRect(b);
  // Tells the ticks that the window holds an opaque picture which must be cleared before the
  // surface can be used.
  m_isNeedsClearBackGround = true;
  if (m_imageBuffer == nullptr || m_width <= 0 || m_height <= 0) return;
  const int w = m_width, h = m_height;
  const size_t row_bytes = ((24 * size_t(w) + 31) / 32) * 4;
  // The buffer only grows, so pictures of the same or a smaller size reuse it without a new
  // allocation.
  if (m_contentBuffer.size() < row_bytes * size_t(h)) {
    try {
      m_contentBuffer.resize(row_bytes * size_t(h));
    } catch (const std::bad_alloc&) {
      m_contentBuffer = {};
      return;  // the background only
    }
  }
  fetchRGBDataFromContent(m_contentBuffer.data(), w, h);
  if (!(b.size.height > 0.5)) return;
  platform::gfx::Image picture(w, h);
  if (picture.empty()) return;
  std::span<uint8_t> rgba = picture.pixels();
  for (int y = 0; y < h; ++y) {
    const uint8_t* rgb = m_contentBuffer.data() + size_t(y) * row_bytes;
    uint8_t* px = rgba.data() + size_t(y) * picture.stride();
    for (int x = 0; x < w; ++x) {
      px[4 * x] = rgb[3 * x];
      px[4 * x + 1] = rgb[3 * x + 1];
      px[4 * x + 2] = rgb[3 * x + 2];
      px[4 * x + 3] = 255;
    }
  }
  Rect fit = FitTopLeft(b.size, w, h, m_arMode);
  // The fit was computed for a view starting at 0, 0, so the origin of the bounds is added
  // afterwards.
  fit.origin.x += b.origin.x;
  fit.origin.y += b.origin.y;
  context.DrawImage(fit, picture);
}

// Runs on the tick's thread as well as the main thread, and therefore uses the cached pixel size
// instead of asking the view for its bounds. False means no drawing could be started; a new
// picture then stays pending.
bool VlxMacOpenGLRenderView::DrawIntoSurface() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const int width = m_pixelWidth, height = m_pixelHeight;
  std::unique_ptr<platform::ui::ViewSurface::Drawing> drawing =
      surface()->BeginDrawing(width, height);
  if (!drawing) return false;
  platform::gfx::Context& context = drawing->context();
  const Size size{double(width), double(height)};
  DrawFrame(context, size);
  m_isViewResized = false;  // the overlays are laid out again below
  // The overlay images are brought to the current size before they are drawn over the picture.
  m_overlays.UpdateImages(size);
  m_overlays.Draw(context, size);
  return true;
}

void VlxMacOpenGLRenderView::DrawFrame(platform::gfx::Context& context, Size size) {
  const Rect whole(0, 0, size.width, size.height);
  bool have_picture = m_imageBuffer != nullptr && m_width > 0 && m_height > 0;
  if (have_picture && m_HasNewImageComing) {
    // The one copy of the picture: into the frame image, as it is drawn.
    if (m_frame.Convert(m_format,
                        {reinterpret_cast<const uint8_t*>(m_imageBuffer), m_imageBufferSize},
                        m_width, m_height))
      m_HasNewImageComing = false;
  }
  // The converted frame may still be an older picture, for instance after a failed conversion. If
  // its size differs from the current picture's, only the background is painted.
  have_picture = have_picture && !m_frame.empty() && m_frame.width() == m_width &&
                 m_frame.height() == m_height;
  const Rect fit = have_picture ? FitTopLeft(size, m_width, m_height, m_arMode) : Rect();
  // The background, unless the picture (opaque) covers it all.
  const bool covers = have_picture && fit == whole;
  if (!covers) {
    context.SetFillColor(BackColor());
    context.FillRect(whole);
  }
  if (!have_picture) return;
  platform::gfx::ImageDraw bilinear;
  bilinear.smooth = true;
  if (covers) context.SetBlendMode(platform::gfx::BlendMode::kCopy);
  context.DrawImage(fit, m_frame.image().image(), bilinear);
  // Set back because the overlays are drawn next in the same context and need normal blending.
  if (covers) context.SetBlendMode(platform::gfx::BlendMode::kNormal);
}

Color VlxMacOpenGLRenderView::BackColor() const {
  return m_backColor ? *m_backColor : Color::Black();
}

// Lifts the countdown to at least 5 without lowering a higher one: -3 becomes 5, while 10 stays
// 10. A failed exchange reloads the current value, so a decrement made meanwhile is taken into
// account.
void VlxMacOpenGLRenderView::RaiseCountdown() {
  int now = m_isInResizing;
  while (now < kTransitionPasses && !m_isInResizing.compare_exchange_weak(now, kTransitionPasses)) {
  }
}

// Copies window, visibility and size into members that the tick and renderFrame read without
// calling into the view tree. It has to run after every change to these, or ticks go on with the
// old state.
void VlxMacOpenGLRenderView::UpdateDrawState() {
  m_canDraw = window() != nullptr && !IsHiddenOrHasHiddenAncestor();
  m_inLiveResize = InLiveResize();
  m_pixelWidth = WholePixels(bounds().size.width);
  m_pixelHeight = WholePixels(bounds().size.height);
}

void VlxMacOpenGLRenderView::FrameChanged(const Rect&) {
  // Surface drawing holds this lock too, so it cannot see a new width together with an old height.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  SetNeedsDisplay();
  RaiseCountdown();
  UpdateDrawState();
}

void VlxMacOpenGLRenderView::SuperviewSizeChanged(Size old_size) {
  m_isViewResized = true;
  OpenGLView::SuperviewSizeChanged(old_size);
}

void VlxMacOpenGLRenderView::WindowWillChange(platform::ui::Window* new_window) {
  // A move straight from one window to another is let through here and keeps the display link
  // running.
  if (new_window != nullptr || window() == nullptr) return;
  // Leaving every window: no more display-link drawing, and the window
  // area repainted without the surface.
  m_isDrawObjectValid = false;
  pauseMultiThreadDrawing(true);
  // Called while the view is still attached, since it needs the superview and the window to
  // repaint the area.
  recoverBackGroundWithNormalDraw();
  deleteCVDisplayLink();
}

void VlxMacOpenGLRenderView::WindowChanged() {
  m_isViewResized = true;
  UpdateDrawState();
  platform::ui::Window* w = window();
  if (!w) return;
  // Draw clears its area to transparent to let the surface show, which an opaque window would not
  // allow for.
  w->SetOpaque(false);
  m_isDrawObjectValid = true;
  RaiseCountdown();
  // Leaving a window or cleanUp set this flag; ticks of the new link would draw nothing while it
  // stands.
  m_NeedStopDrawing = false;
  createCVDisplayLink();
}

void VlxMacOpenGLRenderView::HiddenChanged() { UpdateDrawState(); }

void VlxMacOpenGLRenderView::LiveResizeWillStart() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Sends every pass during the resize to the normal draw, without using up the countdown.
  m_isDrawObjectValid = false;
  m_inLiveResize = true;
}

void VlxMacOpenGLRenderView::LiveResizeDidEnd() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_inLiveResize = false;
  m_isDrawObjectValid = true;
  // The first passes after the resize remain normal draws, and the surface takes over when the
  // countdown has run out.
  RaiseCountdown();
}

int SendIncomingUIEventToOpenGlView(platform::ui::View* view, int code,
                                    const platform::ui::View* except) {
  if (view == nullptr) return 0;
  // Only the excepted view itself is skipped; the event still goes to its subviews.
  if (view != except) {
    if (auto* target = dynamic_cast<VlxAncestorUIEventTarget*>(view))
      target->VlxMacOpenGLRenderViewonAncestorUIEvent(code);
  }
  // A copy: a redraw may change the tree.
  const std::vector<platform::ui::View*> subviews = view->subviews();
  for (platform::ui::View* sub : subviews) SendIncomingUIEventToOpenGlView(sub, code, except);
  return 0;
}

// Starts with the view itself and goes on to the root, so every owner along the chain reorders its
// window, not just the nearest.
void reOrderSuperViewShadowWindow(platform::ui::View* view) {
  for (platform::ui::View* v = view; v != nullptr; v = v->superview()) {
    if (auto* owner = dynamic_cast<VlxShadowWindowOwner*>(v)) owner->reOrderShadowWindow();
  }
}
