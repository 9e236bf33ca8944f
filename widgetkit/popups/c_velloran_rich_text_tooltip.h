// Rich-text tooltips: a stack of layout boxes (styled texts, vertical
// spaces, views) laid out to a fixed width and as tall as the stack needs,
// shown in an arrow-less bubble coloured by the data source. A controller
// shows the tip beside a target view and hides it; a factory makes the
// standard white-on-dark tips with one or two texts. Coordinates are y up:
// the first box of the list is drawn at the top. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view.h"
#include "widgetkit/popups/c_velloran_bubble.h"
#include "widgetkit/popups/tnd_paragraph_style.h"
#include "widgetkit/tnd_layout_box.h"

class QVX_EXPORT CVelloranRichTextTooltipDataSource {
 public:
  using Box = std::shared_ptr<TndLayoutBox>;
  CVelloranRichTextTooltipDataSource();

  unsigned bgColor() const { return _bgColor; }
  void setBgColor(unsigned rgba) { _bgColor = rgba; }
  unsigned borderColor() const { return _borderColor; }
  void setBorderColor(unsigned rgba) { _borderColor = rgba; }
  float borderRadius() const { return _borderRadius; }
  void setBorderRadius(float r) { _borderRadius = r; }
  const platform::gfx::Rect& tipFrame() const { return _tipFrame; }
  void setTipFrame(const platform::gfx::Rect& r) { _tipFrame = r; }
  void setTipWidth(float width) { _tipFrame = platform::gfx::Rect(0, 0, width, 0); }
  const std::vector<Box>& boxList() const { return _boxList; }
  const Box& mainBox() const { return _mainBox; }
  void setMainBox(Box box) { _mainBox = std::move(box); }

  // Bad arguments are traced and change nothing.
  void addBox(Box box);
  void intertBox_atIndex(Box box, unsigned index);
  void removeBoxAtIndex(unsigned index);
  // Every occurrence.
  void removeBox(const TndLayoutBox* box);
  void replaceBox_atIndex(Box box, unsigned index);
  Box boxAtIndex(unsigned index) const;
  // Stacks the boxes from the bottom margin up; the tip's height follows.
  void apply();

  // Tests: where the info traces go as well; null forgets it.
  static void SetTraceSinkForTesting(std::function<void(const std::string&)> sink);

 private:
  unsigned _bgColor = 0x343537FF;
  unsigned _borderColor = 0;
  float _borderRadius = 2.0f;
  platform::gfx::Rect _tipFrame;
  std::vector<Box> _boxList;
  Box _mainBox;
};

class QVX_EXPORT CVelloranRichTextTooltipView : public platform::ui::View {
 public:
  explicit CVelloranRichTextTooltipView(std::shared_ptr<CVelloranRichTextTooltipDataSource> dataSource);
  bool IsFlipped() const override { return false; }
  void refresh();
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  const std::shared_ptr<CVelloranRichTextTooltipDataSource>& dataSource() const { return _dataSource; }

 private:
  std::shared_ptr<CVelloranRichTextTooltipDataSource> _dataSource;
};

class QVX_EXPORT CVelloranRichTextTooltip : public CVelloranBubble {
 public:
  explicit CVelloranRichTextTooltip(std::shared_ptr<CVelloranRichTextTooltipDataSource> dataSource = nullptr);

  void refresh();
  // These add a box only; refresh lays out and redraws.
  void addAttributedString(std::shared_ptr<const platform::ui::StyledText> text);
  // With its paragraph style (centring, maximum line height).
  void addAttributedString(const std::shared_ptr<widgetkit::TndAttributedTitle>& title);
  void addVerticalSpace(float height);
  void addSubViewContent(std::shared_ptr<platform::ui::View> view);

  CVelloranRichTextTooltipView* tipView() const { return _tipView; }
  const std::shared_ptr<CVelloranRichTextTooltipDataSource>& dataSource() const { return _dataSource; }
  // The tooltip's only: the view keeps the source it was made with.
  void setDataSource(std::shared_ptr<CVelloranRichTextTooltipDataSource> source) { _dataSource = std::move(source); }

 private:
  std::shared_ptr<CVelloranRichTextTooltipDataSource> _dataSource;
  CVelloranRichTextTooltipView* _tipView = nullptr;  // the bubble's client view
};

class QVX_EXPORT CVelloranRichTextTooltipController {
 public:
  explicit CVelloranRichTextTooltipController(platform::ui::View* target = nullptr) : _target(target) {}
  ~CVelloranRichTextTooltipController();
  CVelloranRichTextTooltipController(const CVelloranRichTextTooltipController&) = delete;
  CVelloranRichTextTooltipController& operator=(const CVelloranRichTextTooltipController&) = delete;

  // Point in the target's coordinates; a visible tip stays where it is.
  void showTipAtPosition(platform::gfx::Point p);
  void hideTip();
  platform::ui::View* target() const { return _target; }
  void setTarget(platform::ui::View* target) { _target = target; }
  CVelloranRichTextTooltip* tip() const { return _tip.get(); }
  void setTip(std::unique_ptr<CVelloranRichTextTooltip> tip) { _tip = std::move(tip); }

 private:
  platform::ui::View* _target;
  std::unique_ptr<CVelloranRichTextTooltip> _tip;
};

namespace widgetkit {
// The light cut of the house font.
QVX_EXPORT void SetHouseLightFontFamily(std::string family);
QVX_EXPORT const std::string& HouseLightFontFamily();
}  // namespace widgetkit

class QVX_EXPORT CVelloranRichTipFactory {
 public:
  static std::unique_ptr<CVelloranRichTextTooltip> makeStandardBlackTipWithText_width(const std::string* text,
                                                                                     float width);
  static std::unique_ptr<CVelloranRichTextTooltip> makeStandardTipWithText_width_bgColor(const std::string* text,
                                                                                        float width, unsigned rgba);
  static std::unique_ptr<CVelloranRichTextTooltip> makeStandardTipWithMainText_auxiliaryText_width(
      const std::string* main, const std::string* auxiliary, float width);
  static std::unique_ptr<CVelloranRichTextTooltip> makeStandardTipWithMainText_auxiliaryText_width_bgColor(
      const std::string* main, const std::string* auxiliary, float width, unsigned rgba);
};
