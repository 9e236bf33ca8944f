// A flat strip of renamable, reorderable tabs. Tabs share the width
// equally (80 to 120 points); those that do not fit are hidden and listed
// in an overflow menu behind an arrow button at the right end. A click
// activates a tab, a double click renames the active tab in place (79
// characters at most), a drag moves the active tab along the strip, and a
// tab's close button asks the delegate before the tab goes. The strip and
// its tabs have their origin at the bottom left. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "widgetkit/cu_flat_button.h"
#include "widgetkit/cui_tab_view.h"
#include "widgetkit/tnd_rovanta_menu.h"

// The tag the rename editor carries.
QVX_EXPORT extern const int EDITFIELD_TAG;

class CUIRovantaTabView;

// The close button of a tab: one picture set for the active tab, another
// for a hovered inactive one.
class QVX_EXPORT TndRovantaTabCloseButton : public CUFlatButton2 {
 public:
  TndRovantaTabCloseButton();
  explicit TndRovantaTabCloseButton(const platform::gfx::Rect& frame);
  void setDefaults();
  bool isInactive() const { return inactive_; }
  void setInactive(bool on);
  const std::string& toolTip() const { return tool_tip_; }
  void setToolTip(std::string tip) { tool_tip_ = std::move(tip); }

 private:
  std::string tool_tip_;
  Image mDefaultImage, mHoverDefaultImage, mPressedDefaultImage;
  Image mInactiveImage, mInactiveHoverImage, mInactivePressedImage;
  bool inactive_ = false;
};

class QVX_EXPORT CUIRovantaTabItem : public CUITabItem {
 public:
  explicit CUIRovantaTabItem(const platform::gfx::Rect& frame);
  bool IsFlipped() const override { return false; }

  void SetBeDrawCloseButton(bool on);
  TndRovantaTabCloseButton* closeButton() const { return static_cast<TndRovantaTabCloseButton*>(close_); }
  void DisableClose();
  void OnClickCloseButton();
  bool isEditing() const { return editing_; }
  void setIsEditing(bool on) { editing_ = on; }
  bool mouseEnter() const { return mouse_enter_; }

  platform::gfx::Rect GetRectOfTitle(const platform::gfx::Font* font) const;
  static platform::gfx::Color inactivTtitleColorForTabItem();
  static platform::gfx::Color activeTitleColorForTabItem();
  static platform::gfx::Color hoverTitleColorForTabItem();
  static platform::gfx::Color bgColorForTabItem();
  static platform::gfx::Color bottomLineColor();
  static float bottomLineWidth() { return 3.0f; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void fillTabBackgroundColor(platform::gfx::Context& ctx, const platform::gfx::Rect& r);
  void drawTabItemTitleWithFontSize_andTextColor(platform::gfx::Context& ctx, unsigned size,
                                                 const platform::gfx::Color& color);
  void drawActiveTabBottomLine(platform::gfx::Context& ctx, const platform::gfx::Rect& r);
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  void updateTrackingAreas();
  bool editing_ = false;
  bool mouse_enter_ = false;
  int area_ = 0;
};

// The cell look of the rename editor: selected text white on blue, the
// text centred vertically with side insets.
class QVX_EXPORT TQTextFieldCell {
 public:
  TQTextFieldCell() { setupDefaults(); }
  void setupDefaults();
  const platform::gfx::Color& selectTextColor() const { return select_text_; }
  void setSelectTextColor(const platform::gfx::Color& c) { select_text_ = c; }
  const platform::gfx::Color& selectAreaColor() const { return select_area_; }
  void setSelectAreaColor(const platform::gfx::Color& c) { select_area_ = c; }
  // The text's rectangle in bounds for text whose line is cell_height high.
  platform::gfx::Rect drawingRectForBounds(const platform::gfx::Rect& bounds, double cell_height) const;

 private:
  platform::gfx::Color select_text_, select_area_;
};

// The field laid over a tab while its title is edited: a white box with a
// blue border, drawn only while it is edited in the key window.
class QVX_EXPORT TndRovantaTabEditText : public platform::ui::TextField {
 public:
  explicit TndRovantaTabEditText(const platform::gfx::Rect& frame);
  void setupDefaults();
  const platform::gfx::Color& borderColor() const { return border_; }
  void setBorderColor(const platform::gfx::Color& c) { border_ = c; }
  void setCustomBorderColor(const platform::gfx::Color& c);
  TQTextFieldCell& cell() { return cell_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Edited in the key window: the box and the text are drawn.
  bool isBeingEdited() const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  platform::gfx::Color border_;
  TQTextFieldCell cell_;
  int tag_ = 0;
};

class QVX_EXPORT CUIRovantaTabView : public platform::ui::View {
 public:
  class Delegate {
   public:
    enum class Op { kOnUITabActiveTabChanged, kTabWillClose, kResetTabItemName };
    virtual ~Delegate() = default;
    // Asked before each call; an operation it does not answer is not sent.
    virtual bool responds(Op op) const { (void)op; return true; }
    virtual void OnUITabActiveTabChanged(int tag) { (void)tag; }
    virtual bool tabWillClose(int tag) { (void)tag; return true; }  // false keeps the tab
    virtual void ResetTabItemName(int tag, const std::string& name) { (void)tag, (void)name; }
  };

  explicit CUIRovantaTabView(const platform::gfx::Rect& frame);
  ~CUIRovantaTabView() override;
  bool IsFlipped() const override { return false; }
  void setDelegate(Delegate* d) { delegate_ = d; }  // borrowed

  void SetAllowEditTabItem(bool on);
  bool GetAllowEditTabItem() const { return allow_edit_; }
  void SetBeCanReorder(bool on) { can_reorder_ = on; }
  bool GetBeCanReorder() const { return can_reorder_; }
  void SetLastDragLocation(platform::gfx::Point p) { last_drag_ = p; }
  platform::gfx::Point GetLastDragLocation() const { return last_drag_; }

  void addTabItem_forTag_withCloseButton(const std::string& title, int tag, bool close);
  void insertTabItemAfter_forTag_withCloseButton_atIndex(const std::string& title, int tag, bool close, int index);
  void closeTabRequest(CUIRovantaTabItem* item);
  void closeTab(CUIRovantaTabItem* item);
  void closeTabWithTag(int tag);

  void setActiveItem(CUIRovantaTabItem* item);
  void setActiveItemWithTag(int tag);
  void resetSelectedItem(CUIRovantaTabItem* item);
  void selectTab(int menu_item_tag);
  void selectTab2(int tag);
  void SetTheActiveItemBeTheLastItemInTabView() {}

  const std::vector<CUIRovantaTabItem*>& getTabsArray() const { return tabs_; }
  int getTagCount() const { return int(tabs_.size()); }
  CUIRovantaTabItem* getItemWithTag(int tag) const;
  CUIRovantaTabItem* getTabItemWithTag(int tag) const { return getItemWithTag(tag); }
  bool tabInTabview(int tag) const { return getItemWithTag(tag) != nullptr; }
  int getIndexOfItem(const CUIRovantaTabItem* item) const;
  CUIRovantaTabItem* getLastTabItem() const { return tabs_.empty() ? nullptr : tabs_.back(); }
  CUIRovantaTabItem* getTabItemCloseToFlowButton() const;
  CUIRovantaTabItem* getTabItemBeforeItem(const CUIRovantaTabItem* item) const;
  CUIRovantaTabItem* getTabItemAfterItem(const CUIRovantaTabItem* item) const;
  CUIRovantaTabItem* tabItemAtPoint(platform::gfx::Point p) const;
  CUIRovantaTabItem* GetTabItemAtPoint_exceptTag(platform::gfx::Point p, int tag) const;
  CUIRovantaTabItem* GetActiveItem() const { return active_; }
  CUIRovantaTabItem* activeTabItem() const { return active_; }
  int getSelectTag() const { return selected_tag_; }

  void setTabTitle_forTag(const std::string& title, int tag);
  void setTabCloseButtonToolTip_forTag(const std::string& tip, int tag);
  void EnableClose(int tag);
  void DisableClose(int tag);

  void layoutButtons();
  void initOverflowMenu();
  void overflowMenu();
  bool overflowing() const { return overflow_; }
  CUFlatButton2* overflowButton() const { return overflow_button_.get(); }
  TndRovantaMenu* overflowMenuObject() const { return overflow_menu_.get(); }
  void OffsetLocationByX_AndY(double dx, double dy);
  bool dragging() const { return dragging_; }

  void StartEditingInView(CUIRovantaTabItem* item);
  void FinishEditing();
  void controlTextDidEndEditing();
  void controlTextDidChange();
  TndRovantaTabEditText* textEditor() const { return editor_; }
  const TabMaxFilter& titleFormatter() const { return formatter_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;

  // Receives the info traces as well (tests).
  static void SetTraceSinkForTesting(std::function<void(const std::string&)> sink);

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void HiddenWillChange(bool hidden) override;

 private:
  void Insert(const std::string& title, int tag, bool close, int index, bool pass_edit_flag);
  void resetDividerLineDrawingOption(CUIRovantaTabItem* now, CUIRovantaTabItem* before);
  void Swap(CUIRovantaTabItem* a, CUIRovantaTabItem* b);
  CUFlatButton2& EnsureOverflowButton();

  std::vector<CUIRovantaTabItem*> tabs_;  // owned through the subview list
  std::unique_ptr<TndRovantaMenu> overflow_menu_;
  bool overflow_ = false;
  std::unique_ptr<CUFlatButton2> overflow_button_;  // shown as a borrowed subview
  CUIRovantaTabItem* active_ = nullptr;
  int selected_tag_ = 0;
  Delegate* delegate_ = nullptr;
  TndRovantaTabEditText* editor_ = nullptr;  // owned through the subview list
  bool can_reorder_ = false;
  bool dragging_ = false;
  platform::gfx::Point last_drag_{0, 0};
  bool allow_edit_ = false;
  TabMaxFilter formatter_;
};
