/*
 * Draws the latest picture, a background colour and overlays into the view's own surface, at the
 * place its parent view has in that parent's window. Pictures and overlays are only stored under
 * m_lock; a display-link tick (RenderForTime) or a window pass (Draw) later turns them into pixels
 * through DrawIntoSurface. Entering a window starts the link, while leaving it, cleanUp and
 * destruction pause drawing before they delete the link. m_placementLock guards the size and
 * places and is taken after m_lock where both are needed; m_variableLock guards the handshake
 * between the tick and a pause. Mouse events and the borderless window's key presses also go out
 * as notifications.
 */
#include "video/render/vlx_mac_pure_opengl_render_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/base/notification_center.h"
#include "platform/ui/view_surface.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_aspect_fit.h"
#include "video/render/vlx_render_notifications.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::video::PictureConverter;
using platform::video::PictureFormat;

namespace {

constexpr int kTransitionPasses = 5;
// Polls of 100 microseconds each, so a pause gives up after roughly 0.2 s on a tick that has not
// begun to draw.
constexpr int64_t kStopPolls = 2000;
// Far below zero, so that a pause neither counts up from it nor reaches kStopPolls while a drawing
// runs.
constexpr int64_t kDrawingMark = -1000000;

// Rounds a side up to whole pixels: 640.2 gives 641. A side below 1, an infinity or a NaN gives 0,
// and the cap is applied before the cast so that the int cannot overflow.
int WholePixels(double side) {
  return std::isfinite(side) && side >= 1 ? int(std::min(std::ceil(side), 32767.0)) : 0;
}

// The event travels as a bare pointer to the caller's object, so an observer must not keep it
// after the handler returns.
void PostEvent(const char* name, const void* event) {
  platform::Notification n;
  n.name = name;
  n.object = event;
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace

VlxMacPureOpenGLRenderView::VlxMacPureOpenGLRenderView(const Rect& frame)
    : OpenGLView(frame), m_displayLinkLoop(VlxMacOpenGLRenderView::DisplayLinkLoop()) {
  EnsureSurface().SetOpaque(true);
  // Later sizes come through FrameChanged; this one is for use before the first change.
  m_size = bounds().size;
}

VlxMacPureOpenGLRenderView::~VlxMacPureOpenGLRenderView() {
  // The link's callback holds a bare this, so drawing has to end and the link has to go before the
  // members do.
  pauseMultiThreadDrawing(true);
  deleteCVDisplayLink();
}

int VlxMacPureOpenGLRenderView::renderFrame_Length_Width_Height_ColorSpace(char* pixels,
                                                                          size_t length, int width,
                                                                          int height,
                                                                          int colorSpace) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // A colour space other than these two keeps the format of the last accepted picture. A refused
  // picture returns -1 before a member is touched, so the previous one stays.
  PictureFormat format = m_format;
  if (colorSpace == VlxRenderColorSpaceYUY2) format = PictureFormat::kYuy2;
  if (colorSpace == VlxRenderColorSpaceRGB24) format = PictureFormat::kRgb24;
  const size_t needed = PictureConverter::NeededLength(format, width, height);
  if (pixels == nullptr || needed == 0 || length < needed) return -1;
  m_format = format;
  m_width = width;
  m_height = height;
  // The pixels are not copied. The caller must keep them valid and sized as given until another
  // picture is accepted or clearFrame runs, since a later tick, a moved parent or
  // fetchRGBDataFromContent reads them again.
  m_imageBuffer = pixels;
  m_imageBufferSize = length;
  m_HasNewImageComing = true;
  return 0;
}

int VlxMacPureOpenGLRenderView::clearFrame() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_width = 0;
  m_height = 0;
  m_imageBuffer = nullptr;
  m_imageBufferSize = 0;
  m_HasNewImageComing = true;  // the background and overlays on every tick
  return 0;
}

Rect VlxMacPureOpenGLRenderView::translateRenderRect(VlxRenderRect rect) {
  std::lock_guard<std::mutex> lock(m_placementLock);
  return VlxTranslateRenderRect(rect, m_size);
}

int VlxMacPureOpenGLRenderView::addPicture_withID_withRect(const platform::gfx::Image* picture,
                                                           unsigned id, VlxRenderRect rect) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Overlays are laid out against the place the picture fills, not the whole view, when a parent
  // place is known.
  return m_overlays.AddPicture(picture, id, rect, Placement().size);
}

int VlxMacPureOpenGLRenderView::removePictureWithID(unsigned id) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Remove takes the shifted key: pictures and texts are each numbered from their own base in one
  // store.
  m_overlays.Remove(id + VlxMacRenderOverlays::kPictureKeyBase);
  return 0;
}

int VlxMacPureOpenGLRenderView::addText_withAttributes_withID_withRect(
    const std::string* text, const platform::ui::TextAttributes* attributes, unsigned id,
    VlxRenderRect rect) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_overlays.AddText(text, attributes, id, rect, Placement().size);
}

int VlxMacPureOpenGLRenderView::removeTextWithID(unsigned id) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_overlays.Remove(id + VlxMacRenderOverlays::kTextKeyBase);
  return 0;
}

int VlxMacPureOpenGLRenderView::setRenderBackgroundColor(const Color* color) {
  if (color == nullptr) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_backColor = *color;
  return 0;
}

int VlxMacPureOpenGLRenderView::setAspectRadioMode(int mode) {
  m_arMode = mode;
  refresh();
  return 0;
}

int VlxMacPureOpenGLRenderView::reRender() {
  refresh();
  return 0;
}

void VlxMacPureOpenGLRenderView::cleanUp() {
  RemoveTrackingArea(m_MouseTrackArea);
  // Zero means no area, which also keeps a later FrameChanged from adding a new one.
  m_MouseTrackArea = 0;
  pauseMultiThreadDrawing(true);
  deleteCVDisplayLink();
  // Comes after the link is gone and drops the pointer to the caller's pixels, so the caller may
  // release them once cleanUp returns.
  clearFrame();
}

void VlxMacPureOpenGLRenderView::setparentView4GLView(platform::ui::View* parent) {
  // Borrowed: the parent must outlive this view or be replaced here with null first.
  m_parentView = parent;
  parentPlacementChanged();
}

// Stores the parent's place for the drawing code, which does not look at the parent itself, so
// this has to be called after each move or resize of the parent. Without a parent the place is
// empty and Placement falls back to the whole view. The view tree is read before the lock is
// taken, which keeps the locked part to one assignment.
void VlxMacPureOpenGLRenderView::parentPlacementChanged() {
  Rect place;
  if (m_parentView) {
    // The parent's place in its window.
    place = m_parentView->window() ? m_parentView->ConvertRectToWindow(m_parentView->bounds())
                                   : m_parentView->frame();
  }
  std::lock_guard<std::mutex> lock(m_placementLock);
  m_parentPlace = place;
}

void VlxMacPureOpenGLRenderView::setHidden(bool hidden) {
  const bool initialising = g_SVS_QTMovieIsInializing;
  // While the movie flag is set, a request to show still leaves the view hidden; another call is
  // needed once the flag has cleared.
  SetHidden(hidden || initialising);
  // Worked out from the resulting state, hidden ancestors included, because the tick consults only
  // this flag.
  m_canDraw = window() != nullptr && !IsHiddenOrHasHiddenAncestor();
  VLX_INFO_TRACE("[VlxMacOpenGLRenderView setHidden] flag = "
                 << int(hidden) << ", self = " << static_cast<const void*>(this)
                 << ", superview = " << static_cast<const void*>(superview())
                 << ", g_SVS_QTMovieIsInializing = " << int(initialising ? 1 : 0));
}

// Writes the stored picture, without background or overlays, as 24-bit rows from the top left. It
// is cropped to w by h, not scaled, and what it does not cover stays zero. The buffer must hold h
// padded rows.
void VlxMacPureOpenGLRenderView::fetchRGBDataFromContent(void* buffer, int w, int h) {
  if (buffer == nullptr || w <= 0 || h <= 0) return;
  // Rows are padded to a multiple of 4 bytes: w = 5 gives (120 + 31) / 32 = 4 words, so 16 bytes
  // for 15 bytes of pixels.
  const size_t row_bytes = ((24 * size_t(w) + 31) / 32) * 4;
  auto* out = static_cast<uint8_t*>(buffer);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::memset(out, 0, row_bytes * size_t(h));
  if (m_imageBuffer == nullptr || m_width <= 0 || m_height <= 0) return;
  // A converter of its own leaves m_frame, which the drawing reuses, untouched.
  PictureConverter picture;
  if (!picture.Convert(m_format, {reinterpret_cast<const uint8_t*>(m_imageBuffer), m_imageBufferSize},
                       m_width, m_height))
    return;
  const std::span<const uint8_t> pixels = picture.pixels();
  const int rows = std::min(h, picture.height()), cols = std::min(w, picture.width());
  for (int y = 0; y < rows; ++y) {
    const auto* word = reinterpret_cast<const uint32_t*>(pixels.data() + size_t(y) * picture.stride());
    uint8_t* rgb = out + size_t(y) * row_bytes;
    for (int x = 0; x < cols; ++x) {
      // The word 0x00112233 comes out as the bytes 0x11, 0x22, 0x33.
      rgb[3 * x] = uint8_t(word[x] >> 16);
      rgb[3 * x + 1] = uint8_t(word[x] >> 8);
      rgb[3 * x + 2] = uint8_t(word[x]);
    }
  }
}

// Taking the lock waits for a drawing or picture change that another thread has under way.
void VlxMacPureOpenGLRenderView::refresh() { std::lock_guard<std::recursive_mutex> lock(m_lock); }

// Pausing raises the stop flag, then waits for a tick on another thread to finish. Unpausing only
// lowers the flag, and only while the view is in a window.
void VlxMacPureOpenGLRenderView::pauseMultiThreadDrawing(bool pause) {
  std::unique_lock<std::recursive_mutex> lock(m_variableLock);
  if (!pause) {
    if (window()) m_NeedStopDrawing = false;
    return;
  }
  m_NeedStopDrawing = true;
  // Waiting here would block the very loop that has to finish the tick.
  if (m_displayLinkLoop) return;  // the tick runs on this thread
  while (m_isInMultiThreadDrawing && m_BeLockedInLockFocusCount < kStopPolls) {
    // The count grows only before drawing starts. Once the tick has set kDrawingMark it stays
    // negative, so the wait lasts until that drawing ends, however long it takes.
    if (m_BeLockedInLockFocusCount >= 0) ++m_BeLockedInLockFocusCount;
    // Gives up m_variableLock while waiting, which the tick needs to report its end. The mutex is
    // recursive and only one level is released, so callers must not already hold it.
    m_tickDone.wait_for(lock, std::chrono::microseconds(100));
  }
}

bool VlxMacPureOpenGLRenderView::display_link_running() const {
  return m_displayLinkRef && m_displayLinkRef->running();
}

void VlxMacPureOpenGLRenderView::createCVDisplayLink() {
  if (m_displayLinkRef) return;
  // The view may outlive the loop it first ticked on.
  m_displayLinkLoop = VlxMacOpenGLRenderView::DisplayLinkLoop();
  m_displayLinkRef = std::make_unique<platform::video::DisplayLink>([this] { RenderForTime(); });
  if (m_displayLinkLoop)
    m_displayLinkRef->StartOn(*m_displayLinkLoop);
  else
    m_displayLinkRef->Start();
}

void VlxMacPureOpenGLRenderView::deleteCVDisplayLink() {
  if (m_displayLinkRef) {
    m_displayLinkRef->Stop();
    m_displayLinkRef.reset();
  }
  // No tick is left to clear this, and a later pause would otherwise wait for one.
  m_isInMultiThreadDrawing = false;
}

// One tick: it announces itself, draws if something is pending and the view can show, then wakes a
// waiting pause.
int VlxMacPureOpenGLRenderView::RenderForTime() {
  ++m_tickcount2;
  {
    // A moved or resized parent is drawn again at its new place.
    std::lock_guard<std::mutex> lock(m_placementLock);
    // DrawIntoSurface records the place it used in m_ViewPortRect, so a parent moved from x = 0 to
    // x = 40 keeps asking for a redraw until one has picked up the new place.
    if (!(m_parentPlace == m_ViewPortRect)) m_HasNewImageComing = true;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_variableLock);
    if (!m_NeedStopDrawing) m_isInMultiThreadDrawing = true;
    m_BeLockedInLockFocusCount = 0;
  }
  if (m_isInMultiThreadDrawing && m_HasNewImageComing && m_canDraw) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_variableLock);
      m_BeLockedInLockFocusCount = kDrawingMark;
    }
    // The stop flag is read again after the mark is set: a pause that comes before this read
    // prevents the drawing, and one that comes after it finds the mark and waits.
    if (!m_NeedStopDrawing) drawRenderViewThreaded();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_variableLock);
    m_isInMultiThreadDrawing = false;
  }
  m_tickDone.notify_all();
  return 0;
}

void VlxMacPureOpenGLRenderView::drawRenderViewThreaded() {
  // Never blocks on m_lock, so a thread that holds it while pausing cannot deadlock with the tick.
  // m_HasNewImageComing stays set when the lock is busy.
  std::unique_lock<std::recursive_mutex> lock(m_lock, std::try_to_lock);
  if (!lock.owns_lock()) return;  // pending for the next tick
  if (DrawIntoSurface()) surface()->Present();
}

Rect VlxMacPureOpenGLRenderView::Placement() const {
  std::lock_guard<std::mutex> lock(m_placementLock);
  return m_parentPlace.IsEmpty() ? Rect(0, 0, m_size.width, m_size.height) : m_parentPlace;
}

platform::gfx::Rect VlxMacPureOpenGLRenderView::placement() const { return Placement(); }

bool VlxMacPureOpenGLRenderView::DrawIntoSurface() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  Size size;
  Rect place;
  {
    std::lock_guard<std::mutex> placement_lock(m_placementLock);
    // Size and place are copied together under one lock, so that a resize cannot fall between them
    // and the whole drawing uses one pair.
    size = m_size;
    place = m_parentPlace.IsEmpty() ? Rect(0, 0, m_size.width, m_size.height) : m_parentPlace;
    m_ViewPortRect = m_parentPlace;
  }
  const int width = WholePixels(size.width), height = WholePixels(size.height);
  std::unique_ptr<platform::ui::ViewSurface::Drawing> drawing =
      surface()->BeginDrawing(width, height);
  // Returns before m_HasNewImageComing is cleared, so the next tick tries again.
  if (!drawing) return false;
  platform::gfx::Context& context = drawing->context();
  context.SetFillColor(m_backColor ? *m_backColor : Color::Black());
  context.FillRect(Rect(0, 0, width, height));
  bool have = m_imageBuffer != nullptr && m_width > 0 && m_height > 0;
  // Conversion runs only when something is pending; other passes reuse the pixels kept in m_frame.
  if (have && m_HasNewImageComing)
    have = m_frame.Convert(m_format,
                           {reinterpret_cast<const uint8_t*>(m_imageBuffer), m_imageBufferSize},
                           m_width, m_height);
  m_HasNewImageComing = false;
  // Guards against a kept frame that does not belong to the current picture: a 640x480 one is not
  // drawn once the picture is 1280x720.
  have = have && !m_frame.empty() && m_frame.width() == m_width && m_frame.height() == m_height;
  if (have) {
    // The fit counts y from the bottom of the place; the surface from the top.
    Rect fit = VlxAspectFitRect(Rect(0, 0, place.size.width, place.size.height), m_width,
                                m_height, m_arMode);
    // With a place 500 high and a fit 400 high standing 20 above the bottom, the top edge is at
    // 500 - 20 - 400 = 80.
    fit.origin.y = place.size.height - fit.origin.y - fit.size.height;
    fit.origin.x += place.origin.x;
    fit.origin.y += place.origin.y;
    platform::gfx::ImageDraw bilinear;
    bilinear.smooth = true;
    context.DrawImage(fit, m_frame.image().image(), bilinear);
  }
  context.Save();
  // Overlays are positioned from the corner of the place, so the context is shifted there for them
  // alone.
  context.Translate(place.origin.x, place.origin.y);
  m_overlays.UpdateImages(place.size);
  m_overlays.Draw(context, place.size);
  context.Restore();
  return true;
}

void VlxMacPureOpenGLRenderView::Draw(platform::gfx::Context&, const Rect& dirty) {
  // Always the surface; the window composites only the dirty part after
  // this pass, so the rest is put on the screen again too.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const bool drawn = DrawIntoSurface();
  surface()->SetShown(true);
  const Rect visible = VisibleRect();
  // The union equals dirty only when dirty covers all that is visible. A 100x100 dirty part of a
  // 640x480 view fails the test, so the surface is presented in full.
  if (drawn && !(dirty.Union(visible) == dirty)) surface()->Present();
}

bool VlxMacPureOpenGLRenderView::MouseDown(const platform::ui::MouseEvent& e) {
  const bool handled = OpenGLView::MouseDown(e);
  // Posted after the base class has had the event, and whether or not it was handled.
  PostEvent(kSVCOpenGLViewFullSceenMouseDownNotification, &e);
  return handled;
}

bool VlxMacPureOpenGLRenderView::MouseUp(const platform::ui::MouseEvent& e) {
  const bool handled = OpenGLView::MouseUp(e);
  PostEvent(kSVCOpenGLViewFullSceenMouseUpNotification, &e);
  return handled;
}

void VlxMacPureOpenGLRenderView::MouseMoved(const platform::ui::MouseEvent& e) {
  OpenGLView::MouseMoved(e);
  PostEvent(kSVCOpenGLViewFullSceenMouseMovedNotification, &e);
}

std::shared_ptr<platform::ui::Menu> VlxMacPureOpenGLRenderView::MenuForEvent(
    const platform::ui::MouseEvent& e) {
  // The parent's superview comes first, since this view's own superview may be in a different
  // window. If it is a menu source its answer is final, even when null.
  if (m_parentView)
    if (auto* source = dynamic_cast<VlxOpenGLVideoMenuSource*>(m_parentView->superview()))
      return source->menuForOpenGLVideoView();
  return superview() ? superview()->MenuForEvent(e) : nullptr;
}

void VlxMacPureOpenGLRenderView::WindowWillChange(platform::ui::Window* new_window) {
  // Only leaving a window for none stops the link; a move from one window to another keeps it
  // running.
  if (new_window != nullptr || window() == nullptr) return;
  pauseMultiThreadDrawing(true);
  deleteCVDisplayLink();
}

void VlxMacPureOpenGLRenderView::ReplaceTrackingArea() {
  // The old area goes first, or both would report the mouse.
  if (m_MouseTrackArea != 0) RemoveTrackingArea(m_MouseTrackArea);
  m_MouseTrackArea = AddTrackingArea(VisibleRect(), platform::ui::TrackingArea::kEnteredAndExited |
                                                        platform::ui::TrackingArea::kMouseMoved);
}

void VlxMacPureOpenGLRenderView::WindowChanged() {
  ReplaceTrackingArea();
  platform::ui::Window* w = window();
  m_canDraw = w != nullptr && !IsHiddenOrHasHiddenAncestor();
  if (!w) return;
  int now = m_isInResizing;
  // Raises the countdown to at least 5 without losing another thread's change: 2 becomes 5, 8
  // stays 8, and a failed exchange reloads now and tests again.
  while (now < kTransitionPasses && !m_isInResizing.compare_exchange_weak(now, kTransitionPasses)) {
  }
  // Lowered before the link starts, so that its first tick may already draw.
  m_NeedStopDrawing = false;
  createCVDisplayLink();
}

void VlxMacPureOpenGLRenderView::FrameChanged(const Rect&) {
  std::lock_guard<std::mutex> lock(m_placementLock);
  m_size = bounds().size;
  // m_placementLock is still held and is not recursive, so nothing reached from
  // ReplaceTrackingArea may take it.
  if (window() != nullptr && m_MouseTrackArea != 0) ReplaceTrackingArea();
}

PureOpenGLViewMagicWindow::PureOpenGLViewMagicWindow(const Rect& content)
    : m_window(platform::ui::Window::Create(content.size)) {
  m_window->SetBorderless(true);
  m_window->SetScreenFrame(content);
  // Captures nothing, so it does not depend on this object's lifetime. Key presses are posted and
  // swallowed; other key events return false and go on their way.
  m_window->key_monitor = [](const platform::ui::KeyEvent& e) {
    if (e.type != platform::ui::KeyEvent::Type::kDown) return false;
    VLX_INFO_TRACE("PureOpenGLViewMagicWindow keyDown");
    PostEvent(kSVCOpenGLViewFullSceenKeyDownNotification, &e);
    return true;  // not passed on
  };
}

PureOpenGLViewController::PureOpenGLViewController()
    : m_shadowview(std::make_unique<VlxMacPureOpenGLRenderView>(Rect(0, 0, 640, 480))) {
  // The 640x480 frame is only a starting size; the mask makes the view fill the superview it is
  // put into.
  m_shadowview->SetAutoresizingMask(platform::ui::View::kFillSuperview);
}

// The same arrangement for the windowed kind of drawing view.
OpenGLViewController::OpenGLViewController()
    : m_shadowview(std::make_unique<VlxMacOpenGLRenderView>(Rect(0, 0, 640, 480))) {
  m_shadowview->SetAutoresizingMask(platform::ui::View::kFillSuperview);
}
