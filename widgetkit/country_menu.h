// The menu of countries by calling code: every country of the table with
// its flag, its name and, at one tab stop, "+" and the calling code;
// optionally only a list of country IDs or only the countries that take
// text messages (use 3), headed by the countries chosen last ("Recently
// used locations", at most five, most recent first), which are kept per
// use in the application's preferences under "RecentlyUsedLocations_<use>".
// A variant offers one more entry for calls inside the organisation
// ("999"). CountryPopupButton shows the chosen country and opens the menu.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "widgetkit/country_source_data.h"

// What an entry of the menu stands for; headers have no key.
struct CountryMenuItem {
  std::optional<std::string> key;  // the country ID
  std::string code;
  std::string format;
  std::string name;
  int image_index = -1;  // the table row; -1 for what the table lacks
};

class QVX_EXPORT CountryMenu {
 public:
  explicit CountryMenu(int app_value_id = 1);

  platform::ui::Menu& menu() { return *menu_; }
  const std::shared_ptr<platform::ui::Menu>& shared_menu() const { return menu_; }
  // The entry at a menu index; null for separators and out of range.
  const CountryMenuItem* entry(int index) const;
  int count() const { return int(entries_.size()); }

  // Building.
  void initMenuItems();
  void initMenuItemsWithAppValueID(int id);
  void initMenuItemsWithAppValueID_flitrationString(int id, const std::string* filter);
  void initMenuItemsWithAppValueID_flitrationString_isInternalCall_withName(int id, const std::string* filter,
                                                                           bool internal, const std::string* name);
  void initMenuItemsWithInternalCallName(const std::string& name);
  void getRecentlyUsedLocations();
  void addRecentlyCallMenuItems();
  void addAllMenuItems();
  std::vector<std::string> getCountrieIDListSortByName() const;
  void addAMenuItemByCountryID(const std::string& id);
  // The name (cut to 180 points with "..." when wider than 190; tip set
  // then), padded with tabs to one tab stop, "+" and the code.
  static std::string getMenuTitleByCountryName_countryCode_shouldShowToolTip(const std::string& name,
                                                                            const std::string& code, bool* tip);

  // Queries.
  bool hasRecentlyLocations() const { return has_recent_; }
  bool countryIsRecentlyUsed(const std::string& id) const;
  int getItemIndexByCountryID(const std::string& id) const;
  int getItemIndexByCountryCode(const std::string& code) const;
  static std::string fourCharactersCountryCodeString();
  const std::vector<std::string>& recently_used() const { return recent_; }
  int app_value_id() const { return app_value_id_; }

  // Remembers the entry at index as the most recent choice, shows it as
  // chosen and stores the list.
  void setItemSelected(int index);
  void setItemSelectedByCountryID(const std::string& id);
  void updateMenuImage();
  const std::optional<std::string>& flitrationString() const { return filter_; }
  void setFlitrationString(const std::string* filter);

  // Performs the entry at a menu index (the pop-up button shows it).
  std::function<void(int index)> on_perform;

  // The preferences the lists are kept in (tests may point elsewhere).
  static void SetPreferencesId(std::string id);
  static std::string PreferencesId();

 private:
  void Append(std::optional<CountryMenuItem> entry, platform::ui::Menu::Item item);
  void Insert(int index, std::optional<CountryMenuItem> entry, platform::ui::Menu::Item item);
  void Remove(int index);
  void AppendHeader(const std::string& title);
  std::pair<CountryMenuItem, platform::ui::Menu::Item> EntryFor(const std::string& id) const;
  std::pair<CountryMenuItem, platform::ui::Menu::Item> InternalEntry() const;
  bool InFilter(const std::string& id) const;
  void Clear();
  std::string PreferenceKey() const;

  std::shared_ptr<platform::ui::Menu> menu_ = std::make_shared<platform::ui::Menu>();
  std::vector<std::optional<CountryMenuItem>> entries_;  // one per menu item
  std::vector<std::string> recent_;
  bool has_recent_ = false;
  int app_value_id_ = 1;
  std::optional<std::string> filter_;
  bool internal_call_ = false;
  std::string internal_name_ = "Internal";
};

class QVX_EXPORT CountryPopupButton : public platform::ui::Control {
 public:
  // Asked on every press; false ends the click without the menu (the
  // delegate shows a chooser of its own).
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool popupCountryCodeWindow() { return true; }
  };

  explicit CountryPopupButton(const platform::gfx::Rect& frame);
  CountryPopupButton(const platform::gfx::Rect& frame, int app_value_id);

  void initMenuWithAppValueID(int id);
  void initMenuWithAppValueID_flitrationString(int id, const std::string* filter);
  void initMenuWithAppValueID_flitrationString_isInternalCall_withName(int id, const std::string* filter,
                                                                      bool internal, const std::string* name);
  CountryMenu* countryMenu() const { return menu_.get(); }
  int selected_index() const { return selected_; }

  std::optional<std::string> getSelectedItemCountryCode() const;
  std::optional<std::string> getSelectedItemCountryID() const;
  std::optional<std::string> getSelectedItemCountryFormat() const;
  void setItemSelectedByCountryCode(const std::string& code);
  void setItemSelectedByCountryID(const std::string& id);
  bool isCountryCodeInList(const std::string& code) const;
  bool hasRecentlyLocations() const { return menu_ && menu_->hasRecentlyLocations(); }
  void addToRecentlyUsedList();
  static std::string fourCharactersCountryCodeString() { return CountryMenu::fourCharactersCountryCodeString(); }
  void closeMenu();
  void updateMenuImage();
  static void setHideRealFlagCountryList(const std::string& ids) { CountrySourceData::setHideRealFlagCountryList(ids); }
  Delegate* delegate() const { return delegate_; }
  void setDelegate(Delegate* d) { delegate_ = d; }
  // After the menu has closed (whatever was chosen).
  std::function<void()> menuDidClose;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;

 private:
  void Adopt(std::unique_ptr<CountryMenu> menu);
  void DefaultSelection();
  void Select(int index);
  void addUpdateMenuImageObserver();
  const CountryMenuItem* Chosen() const;

  std::unique_ptr<CountryMenu> menu_;
  Delegate* delegate_ = nullptr;
  bool inited_ = false;
  int selected_ = -1;
  platform::ScopedObserver image_observer_;
};
