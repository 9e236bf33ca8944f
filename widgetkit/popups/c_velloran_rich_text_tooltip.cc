/*
 * Builds tooltips out of a list of layout boxes. The add methods only append a box to the data
 * source. A refresh then takes three steps in order: the source places the boxes and works out the
 * tip's height, the view takes over that frame, and the bubble adapts to its client view. Tooltip
 * and view start out sharing one source, so what the tooltip lays out is what the view draws. The
 * factory uses this same path, and the controller owns a finished tip, showing and closing it on
 * request.
 */
#include "widgetkit/popups/c_velloran_rich_text_tooltip.h"

#include <algorithm>

#include "outside/playercontract/trace_front.h"
#include "widgetkit/popups/tnd_paragraph_style.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;

namespace {

// The function object is allocated once and never deleted, so a trace made while static objects
// are being destroyed still finds it.
std::function<void(const std::string&)>& TraceSink() {
  static auto* sink = new std::function<void(const std::string&)>();
  return *sink;
}

void Trace(const char* operation, const char* what) {
  const std::string text = std::string(operation) + ": " + what;
  TNDINFO2("widgetkit", "%s", text.c_str());
  // Calling an empty std::function throws, so the sink is tested first; the log line is written
  // either way.
  if (TraceSink()) TraceSink()(text);
}

constexpr const char* kOutOfRange = "out of range!";
constexpr const char* kInvalid = "invalid argument!";

}  // namespace

// --- Data source ---

CVelloranRichTextTooltipDataSource::CVelloranRichTextTooltipDataSource()
    : _mainBox(std::make_shared<TndLayoutBox>(Rect(), nullptr)) {
  // These margins hold until someone changes them through mainBox(), as StandardSource does.
  _mainBox->setLeftMargin(10);
  _mainBox->setRightMargin(10);
  _mainBox->setTopMargin(10);
  _mainBox->setBottomMargin(10);
}

void CVelloranRichTextTooltipDataSource::SetTraceSinkForTesting(std::function<void(const std::string&)> sink) {
  TraceSink() = std::move(sink);
}

void CVelloranRichTextTooltipDataSource::addBox(Box box) {
  if (!box) return Trace("-[CVelloranRichTextTooltipDataSource addBox:]", kInvalid);
  _boxList.push_back(std::move(box));
}

void CVelloranRichTextTooltipDataSource::intertBox_atIndex(Box box, unsigned index) {
  const char* op = "-[CVelloranRichTextTooltipDataSource intertBox:atIndex:]";
  // An index equal to the size is accepted and appends: with three boxes, 0 to 3 are valid and 4
  // is traced. The index is tested before the box, so a call wrong in both is traced as out of
  // range.
  if (index > _boxList.size()) return Trace(op, kOutOfRange);
  if (!box) return Trace(op, kInvalid);
  _boxList.insert(_boxList.begin() + index, std::move(box));
}

void CVelloranRichTextTooltipDataSource::removeBoxAtIndex(unsigned index) {
  // Unlike insertion, removal needs an existing box, so an index equal to the size is refused.
  if (index >= _boxList.size()) return Trace("-[CVelloranRichTextTooltipDataSource removeBoxAtIndex:]", kOutOfRange);
  _boxList.erase(_boxList.begin() + index);
}

// Boxes are matched by address and the rest keep their order. A box that is not in the list
// changes nothing and leaves no trace.
void CVelloranRichTextTooltipDataSource::removeBox(const TndLayoutBox* box) {
  _boxList.erase(std::remove_if(_boxList.begin(), _boxList.end(), [box](const Box& b) { return b.get() == box; }),
                 _boxList.end());
}

void CVelloranRichTextTooltipDataSource::replaceBox_atIndex(Box box, unsigned index) {
  const char* op = "-[CVelloranRichTextTooltipDataSource replaceBox:atIndex:]";
  if (index >= _boxList.size()) return Trace(op, kOutOfRange);
  if (!box) return Trace(op, kInvalid);
  _boxList[index] = std::move(box);
}

// The caller gets a share in the box, which therefore outlives a later removal from the list.
CVelloranRichTextTooltipDataSource::Box CVelloranRichTextTooltipDataSource::boxAtIndex(unsigned index) const {
  if (index >= _boxList.size()) {
    Trace("-[CVelloranRichTextTooltipDataSource boxAtIndex:]", kOutOfRange);
    return nullptr;
  }
  return _boxList[index];
}

// Walks the list backwards while Y climbs, which puts the first box on top. With the origin at 0,
// top and bottom margins of 15 and boxes that come out 24, 8 and 24 high, Y goes 15, 39, 47, 71
// and the tip becomes 86 high. An empty list leaves just the two margins. The main box must not be
// null.
void CVelloranRichTextTooltipDataSource::apply() {
  const Rect T = _tipFrame;
  TndLayoutBox& M = *_mainBox;
  const double X = T.x() + M.leftMargin();
  double Y = T.y() + M.bottomMargin();
  // The main box needs the tip's frame before its content frame is read, because that size sets
  // the width offered to the boxes.
  M.setFrame(T);
  const platform::gfx::Size inner = M.contentFrame().size;
  for (auto it = _boxList.rbegin(); it != _boxList.rend(); ++it) {
    TndLayoutBox* box = it->get();
    // A box without content takes no height and keeps whatever frame it had.
    if (!box || !box->content()) continue;
    TndLayoutBoxContent& content = *box->content();
    // Content of style 0 keeps its own reference height and takes only the inner width; other
    // styles are offered the whole inner size.
    if (content.style() != 0) content.setRefSize(inner);
    else content.setRefSize({inner.width, content.refSize().height});
    // The box's height is read only after the fit, so that Y moves on by the fitted size.
    content.sizeToFit();
    box->setFrameOrigin({X, Y});
    Y += box->frame().height();
  }
  _tipFrame = Rect(T.x(), T.y(), T.width(), Y + M.topMargin());
}

// --- View ---

CVelloranRichTextTooltipView::CVelloranRichTextTooltipView(std::shared_ptr<CVelloranRichTextTooltipDataSource> source)
    : View(source ? source->tipFrame() : Rect()), _dataSource(std::move(source)) {
  // Agrees with IsFlipped and with the y-up positions that apply gives the boxes.
  SetFlipped(false);
}

// Reads the frame that apply wrote last, so it has to run after it. Without a source the view
// shrinks to an empty rectangle.
void CVelloranRichTextTooltipView::refresh() {
  SetFrame(_dataSource ? _dataSource->tipFrame() : Rect());
  SetNeedsDisplay();
}

void CVelloranRichTextTooltipView::Draw(platform::gfx::Context&, const Rect&) {
  if (!_dataSource) return;
  for (const auto& box : _dataSource->boxList())
    if (box && box->content()) box->content()->draw(this);
}

// --- Tooltip ---

namespace {
// Called while the base class is being constructed, before the tooltip's own members exist, so the
// source comes in as a parameter. Colours and radius are read here once; the tooltip's refresh
// does not set them again.
CVelloranBubbleDescription::Ptr RichDescription(const CVelloranRichTextTooltipDataSource* source) {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBExternalClientView(true);
  d->setBHasArrow(false);
  const CVelloranRichTextTooltipDataSource defaults;
  const CVelloranRichTextTooltipDataSource& s = source ? *source : defaults;
  d->setBgColor(TndMeetingAdditions::colorWithRGBA(s.bgColor()));
  d->setBorderColor(TndMeetingAdditions::colorWithRGBA(s.borderColor()));
  d->setFCornerRadius(s.borderRadius());
  return d;
}
}  // namespace

CVelloranRichTextTooltip::CVelloranRichTextTooltip(std::shared_ptr<CVelloranRichTextTooltipDataSource> source)
    : CVelloranBubble(RichDescription(source.get())) {
  auto view = std::make_unique<CVelloranRichTextTooltipView>(source);
  // The plain pointer is taken before ownership of the view passes to the bubble, and is good only
  // while the bubble keeps that client view.
  _tipView = view.get();
  setExternalClientView(std::move(view));
  window().SetHidesOnDeactivate(false);
  _dataSource = std::move(source);
  window().SetLevel(platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  // Must come last, as it uses both _tipView and _dataSource. Boxes added after construction need
  // another refresh.
  refresh();
}

void CVelloranRichTextTooltip::refresh() {
  if (_dataSource) _dataSource->apply();
  _tipView->refresh();
  updateExternalClientView();
}

void CVelloranRichTextTooltip::addAttributedString(std::shared_ptr<const platform::ui::StyledText> text) {
  if (!_dataSource) return;
  _dataSource->addBox(
      std::make_shared<TndLayoutBox>(Rect(), std::make_shared<TndLayoutBoxAttributedStringContent>(std::move(text))));
}

// The text is copied, so later changes to the title do not reach the box. A null title still adds
// a box, with a null text and neither centring nor line height set.
void CVelloranRichTextTooltip::addAttributedString(const std::shared_ptr<widgetkit::TndAttributedTitle>& title) {
  if (!_dataSource) return;
  auto content = std::make_shared<TndLayoutBoxAttributedStringContent>(
      title ? std::make_shared<const platform::ui::StyledText>(title->text) : nullptr);
  if (title) {
    using A = widgetkit::TndParagraphStyle::Alignment;
    content->setCentred(title->paragraphStyle.alignment == A::kCenter);
    content->setMaximumLineHeight(title->paragraphStyle.maximumLineHeight);
  }
  _dataSource->addBox(std::make_shared<TndLayoutBox>(Rect(), std::move(content)));
}

void CVelloranRichTextTooltip::addVerticalSpace(float height) {
  if (!_dataSource) return;
  auto space = std::make_shared<TndLayoutBoxContent>();
  // The width of 0 is a placeholder: apply puts the inner width in its place.
  space->setRefSize({0, height});
  _dataSource->addBox(std::make_shared<TndLayoutBox>(Rect(), std::move(space)));
}

void CVelloranRichTextTooltip::addSubViewContent(std::shared_ptr<platform::ui::View> view) {
  if (!_dataSource) return;
  _dataSource->addBox(
      std::make_shared<TndLayoutBox>(Rect(), std::make_shared<TndLayoutBoxSubviewContent>(std::move(view))));
}

// --- Controller ---

CVelloranRichTextTooltipController::~CVelloranRichTextTooltipController() {
  // A tip that is still up is closed before the unique_ptr destroys it.
  if (_tip) _tip->close();
}

void CVelloranRichTextTooltipController::showTipAtPosition(platform::gfx::Point p) {
  if (_tip && !_tip->window().IsVisible()) _tip->showAt_andBindInView_option(p, _target, 0);
}

// The closed tip stays in _tip, so the same object can be shown again.
void CVelloranRichTextTooltipController::hideTip() {
  if (_tip && _tip->window().IsVisible()) _tip->close();
}

// --- Factory ---

namespace widgetkit {
namespace {
// StandardText reads this name for each text it makes, so a new family affects only tips made
// afterwards.
std::string& LightFont() {
  static auto* family = new std::string("Open Sans Light");
  return *family;
}
}  // namespace
void SetHouseLightFontFamily(std::string family) { LightFont() = std::move(family); }
const std::string& HouseLightFontFamily() { return LightFont(); }
}  // namespace widgetkit

namespace {

std::shared_ptr<CVelloranRichTextTooltipDataSource> StandardSource(float width, unsigned rgba) {
  auto source = std::make_shared<CVelloranRichTextTooltipDataSource>();
  source->setBgColor(rgba);
  source->setBorderRadius(2.0f);
  source->mainBox()->setLeftMargin(16);
  source->mainBox()->setRightMargin(16);
  source->mainBox()->setTopMargin(15);
  source->mainBox()->setBottomMargin(15);
  // Sets the origin to 0, 0 and the height to 0; apply fills in the height.
  source->setTipWidth(width);
  return source;
}

std::shared_ptr<widgetkit::TndAttributedTitle> StandardText(const std::string* text, float size) {
  // The same line height limit of 24 serves both text sizes in use, 14 and 16.
  const auto style = MaxLineHeight::getDefaultParagraphStyleWithMaxLineHeight(24);
  return ControlTitle::attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(
      text, widgetkit::HouseLightFontFamily(), size, platform::gfx::Color::White(), &style);
}

}  // namespace

std::unique_ptr<CVelloranRichTextTooltip> CVelloranRichTipFactory::makeStandardBlackTipWithText_width(
    const std::string* text, float width) {
  // The same value as the data source's default background.
  return makeStandardTipWithText_width_bgColor(text, width, 0x343537FF);
}

std::unique_ptr<CVelloranRichTextTooltip> CVelloranRichTipFactory::makeStandardTipWithText_width_bgColor(
    const std::string* text, float width, unsigned rgba) {
  auto tip = std::make_unique<CVelloranRichTextTooltip>(StandardSource(width, rgba));
  tip->addAttributedString(StandardText(text, 14));
  // The constructor's refresh saw an empty list and got a height of 30 from the two margins of 15;
  // this one takes in the text.
  tip->refresh();
  return tip;
}

std::unique_ptr<CVelloranRichTextTooltip> CVelloranRichTipFactory::makeStandardTipWithMainText_auxiliaryText_width(
    const std::string* main, const std::string* auxiliary, float width) {
  return makeStandardTipWithMainText_auxiliaryText_width_bgColor(main, auxiliary, width, 0x343537FF);
}

std::unique_ptr<CVelloranRichTextTooltip>
CVelloranRichTipFactory::makeStandardTipWithMainText_auxiliaryText_width_bgColor(const std::string* main,
                                                                                const std::string* auxiliary,
                                                                                float width, unsigned rgba) {
  auto tip = std::make_unique<CVelloranRichTextTooltip>(StandardSource(width, rgba));
  tip->addAttributedString(StandardText(main, 14));
  // Boxes go in from top to bottom, so this gap of 8 lies between the main text and the auxiliary
  // text.
  tip->addVerticalSpace(8);
  tip->addAttributedString(StandardText(auxiliary, 16));
  tip->refresh();
  return tip;
}
