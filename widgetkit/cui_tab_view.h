// A browser-like strip of tabs: each tab has a title, a client tag, an
// optional close button and an entry for the overflow menu; one tab is
// active. Tabs that do not fit are hidden and offered by an overflow
// button's menu. Clicking activates a tab, the close button closes it
// (the delegate may refuse), and a double click renames the active tab in
// place, up to 79 characters. Pictures are the host application's, by
// name; a missing one is not drawn. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "widgetkit/cu_flat_button.h"

QVX_EXPORT extern const char* const DEFAULT_TITLE;

// Titles of at most max characters; longer ones beep and are cut.
class QVX_EXPORT TabMaxFilter : public platform::ui::Formatter {
 public:
  void setMax(int max) { max_ = max; }
  int max() const { return max_; }
  std::string StringForValue(std::optional<double>) const override { return ""; }
  std::optional<double> ValueForString(const std::string&) const override { return std::nullopt; }
  // Accepts partial when short enough; otherwise beeps, refuses, and (for a
  // maximum above 0) proposes its first max characters in *proposed.
  bool isPartialStringValid_newEditingString_errorDescription(const std::string& partial,
                                                              std::string* proposed) const;
  bool JudgeEdit(std::string* partial, size_t* caret, const std::string& original, size_t start, size_t length,
                 bool* replaced) const override;

 private:
  int max_ = 0;
};

class CUITabView;

class QVX_EXPORT CUITabItem : public platform::ui::View {
 public:
  explicit CUITabItem(const platform::gfx::Rect& frame);
  unsigned tabState() const { return state_; }  // 0: active
  void setTabState(unsigned s);
  const std::string& title() const { return title_; }
  void setTitle(const std::string* title);  // none or "" is ignored
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool BeDrawDeviderLine() const { return divider_; }
  void SetBeDrawDeviderLine(bool on);
  bool BeDrawCloseButton() const { return close_flag_; }
  void SetBeDrawCloseButton(bool on);
  CUFlatButton* CloseButton() const { return close_; }
  void EnableClose();
  void DisableClose();
  bool GetEditableStatus() const { return editable_; }
  void SetCanEditable(bool on) { editable_ = on; }
  void OnClickCloseButton();
  // The title as drawn (cut with "..." when too wide) and the tool tip.
  std::string ShownTitle() const;
  std::string ToolTip() const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  bool close_flag_ = false;
  CUFlatButton* close_ = nullptr;  // owned through the subview list

 private:
  unsigned state_ = 1;
  std::string title_;
  int tag_ = 0;
  bool divider_ = false;
  bool editable_ = false;
};

// The overflow button: a press inside it asks the strip for the menu.
class QVX_EXPORT CTabOverflowButton : public platform::ui::Button {
 public:
  explicit CTabOverflowButton(const platform::gfx::Rect& frame) : Button(frame) {}
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
};

class QVX_EXPORT CUITabView : public platform::ui::View {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnUITabActiveTabChanged(int tag) { (void)tag; }
    // False keeps the tab.
    virtual bool tabWillClose(int tag) { (void)tag; return true; }
    virtual void ResetTabItemName(int tag, const std::string& title) { (void)tag, (void)title; }
  };

  explicit CUITabView(const platform::gfx::Rect& frame);
  ~CUITabView() override;
  void setDelegate(Delegate* d) { delegate_ = d; }

  void addTabItem_forTag_withCloseButton(const std::string& title, int tag, bool close);
  void insertTabItemAfter_forTag_withCloseButton_atIndex(const std::string& title, int tag, bool close, int index);
  void setTabTitle_forTag(const std::string& title, int tag);
  void setActiveItem(CUITabItem* item);
  void setActiveItemWithTag(unsigned tag);
  CUITabItem* GetActiveItem() const { return active_; }
  void resetSelectedItem(CUITabItem* item);
  void selectTab2(int tag);
  void selectTab(int sender_tag);
  void closeTabRequest(CUITabItem* item);
  void closeTab(CUITabItem* item);
  void closeTabWithTag(unsigned tag);
  void EnableClose(int tag);
  void DisableClose(int tag);

  int getSelectTag() const { return selected_tag_; }
  const std::vector<CUITabItem*>& getTabsArray() const { return tabs_; }
  int getTagCount() const { return int(tabs_.size()); }
  CUITabItem* getLastTabItem() const { return tabs_.empty() ? nullptr : tabs_.back(); }
  CUITabItem* getTabItemCloseToFlowButton() const;
  CUITabItem* getItemWithTag(int tag) const;
  int getIndexOfItem(const CUITabItem* item) const;
  bool tabInTabview(int tag) const { return getItemWithTag(tag) != nullptr; }
  CUITabItem* tabItemAtPoint(platform::gfx::Point p) const;
  CUITabItem* GetTabItemAtPoint(platform::gfx::Point p, int excluded_tag) const;
  static platform::gfx::Rect GetRectOfTitle(const CUITabItem* item);
  bool GetAllowEditTabItem() const { return allow_edit_; }
  void SetAllowEditTabItem(bool on);
  bool overflowing() const { return overflow_; }
  CTabOverflowButton* overflowButton() const { return overflow_button_; }
  platform::ui::Menu* overflow_menu() const { return overflow_menu_.get(); }
  const TabMaxFilter& titleFormatter() const { return formatter_; }

  void layoutButtons();
  void overflowMenu();
  void StartEditingInView(CUITabItem* item);
  void FinishEditing();
  void controlTextDidEndEditing();
  platform::ui::TextField* textEditor() const { return editor_; }

  static int CompareTabViews(const platform::ui::View* a, const platform::ui::View* b);

  // One drag step of the active tab: it follows the pointer and trades
  // places with the tab under its middle.
  void OffsetLocationByX_AndY(double dx, double dy);
  bool dragging() const { return dragging_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  bool dragging_ = false;
  platform::gfx::Point last_drag_;
  void Add(std::unique_ptr<CUITabItem> item, int index, int tag);
  void resetDividerLineDrawingOption(CUITabItem* now, CUITabItem* before);
  void Swap(CUITabItem* a, CUITabItem* b);

  std::vector<CUITabItem*> tabs_;  // owned through the subview list
  std::shared_ptr<platform::ui::Menu> overflow_menu_;
  bool overflow_ = false;
  CTabOverflowButton* overflow_button_ = nullptr;
  CUITabItem* active_ = nullptr;
  int selected_tag_ = 0;
  Delegate* delegate_ = nullptr;
  platform::ui::TextField* editor_ = nullptr;
  bool allow_edit_ = false;
  TabMaxFilter formatter_;
};

namespace widgetkit {
// The host application's picture of that name ("<name>.png" in its
// resources folder, which tests may point elsewhere).
QVX_EXPORT platform::ui::ViewImage::Ptr HostImage(const std::string& name);
QVX_EXPORT void SetHostResourceFolder(std::string folder);
}  // namespace widgetkit
