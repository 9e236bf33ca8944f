/*
 * Builds a menu of countries, with recently used ones on top, and a popup button showing the
 * choice. CountryMenu fills platform menu rows and its parallel entries from the shared country
 * table, the filter and the recent ids in preferences. Choosing through setItemSelected moves a
 * country to the head of the recent section, reports row 1 through on_perform and stores the ids.
 * CountryPopupButton owns a CountryMenu and keeps just a row index into it, which on_perform
 * corrects when the chosen row moves. A menu must be filled before its default row is picked.
 */
#include "widgetkit/country_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/base/preferences.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/styled_text.h"

using platform::ui::Menu;
using platform::ui::ViewImage;

namespace {

// setItemSelected drops the oldest ids beyond this many before it stores the list.
constexpr size_t kMostRecent = 5;
// Serves as both key and code of the entry made by InternalEntry.
constexpr const char* kInternalCode = "999";
// Shared by the menus of the process. SetPreferencesId has to run before a menu is filled, or its
// recent ids are read under this default.
std::string g_preferences_id = "com.qvx.player";

// Titles are measured in the system font of 13 points.
double Width(const std::string& utf8) {
  return platform::gfx::TextMeasurer::Current().Width(utf8, platform::gfx::Font{"DejaVu Sans", 13});
}

// n counts UTF-16 units, so an accented letter that takes two octets in UTF-8 is not cut in half.
std::string Utf8Prefix(const std::u16string& text, size_t n) {
  platform::ui::StyledText t;
  t.Append(text.substr(0, n), {});
  return t.Utf8();
}

Menu::Item Separator() {
  Menu::Item item;
  item.separator = true;
  item.enabled = false;
  return item;
}

bool NamesAll(const std::string& filter) {
  std::string lower = filter;
  // std::tolower is undefined for negative values, which the octets of non-ASCII text would be as
  // plain char.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("all") != std::string::npos;
}

}  // namespace

CountryMenu::CountryMenu(int app_value_id) : app_value_id_(app_value_id) {}

void CountryMenu::SetPreferencesId(std::string id) { g_preferences_id = std::move(id); }
std::string CountryMenu::PreferencesId() { return g_preferences_id; }

// Each app value has a list of its own: value 3 uses "RecentlyUsedLocations_3".
std::string CountryMenu::PreferenceKey() const { return "RecentlyUsedLocations_" + std::to_string(app_value_id_); }

// Null for a separator or an index out of range. A header gives an entry without a key, so callers
// test the key as well. The pointer goes into entries_ and must not be used after an Insert,
// Remove or Clear.
const CountryMenuItem* CountryMenu::entry(int index) const {
  if (index < 0 || size_t(index) >= entries_.size() || !entries_[size_t(index)]) return nullptr;
  return &*entries_[size_t(index)];
}

void CountryMenu::Append(std::optional<CountryMenuItem> entry, Menu::Item item) {
  Insert(count(), std::move(entry), std::move(item));
}

// Rows and entries_ change together here and in Remove, so that index i means the same row in
// both; touching one alone would make clicks and lookups hit the wrong country. An index out of
// range is clamped.
void CountryMenu::Insert(int index, std::optional<CountryMenuItem> entry, Menu::Item item) {
  index = std::clamp(index, 0, count());
  if (entry && entry->key) {
    // The action holds this, so the CountryMenu must stay at its address while the items live. It
    // holds the key by value and not a row number.
    item.action = [this, key = *entry->key] {
      // The entry's place may have moved since it was made.
      const int i = getItemIndexByCountryID(key);
      if (i >= 0 && on_perform) on_perform(i);
    };
  }
  menu_->InsertItem(index, std::move(item));
  entries_.insert(entries_.begin() + index, std::move(entry));
}

void CountryMenu::Remove(int index) {
  if (index < 0 || index >= count()) return;
  menu_->RemoveItem(index);
  entries_.erase(entries_.begin() + index);
}

void CountryMenu::Clear() {
  menu_->RemoveAllItems();
  entries_.clear();
  // recent_ stays as it was; the fill methods load it anew.
  has_recent_ = false;
}

void CountryMenu::AppendHeader(const std::string& title) {
  Menu::Item item;
  item.title = title;  // no translated tables ship: the English text
  item.enabled = false;
  // The entry has no key, so lookups by id or code pass over it.
  Append(CountryMenuItem{}, std::move(item));
}

// Makes the title as name, padding and "+code". A name wider than 190 is shortened first; then
// tabs are added until the text reaches 195, so that the codes line up behind names of different
// length. tip is set when the name was cut, telling the caller to show the whole name elsewhere.
std::string CountryMenu::getMenuTitleByCountryName_countryCode_shouldShowToolTip(const std::string& name_in,
                                                                                const std::string& code, bool* tip) {
  if (tip) *tip = false;
  std::string name = name_in;
  if (Width(name) > 190) {
    const std::u16string text = platform::ui::StyledText::FromUtf8(name);
    // Starts one unit short, as the whole name is known to be too wide. Cutting to 180 leaves some
    // room for the dots.
    size_t n = text.empty() ? 0 : text.size() - 1;
    std::string prefix = Utf8Prefix(text, n);
    while (n > 0 && Width(prefix) > 180) prefix = Utf8Prefix(text, --n);
    name = prefix + "...";
    if (tip) *tip = true;
  }
  if (Width(name) < 195) {
    for (;;) {
      const std::string tabbed = name + "\t";
      const double w = Width(tabbed);
      // A tabbed width that is not a whole number gets a space before the tab. The candidate that
      // reaches 195 is still taken, and the loop ends with it.
      const std::string candidate = w == std::floor(w) ? tabbed : name + " \t";
      // A measurer that gives tabs no width would never reach the stop.
      if (w < 195 && Width(candidate) > Width(name)) {
        name = candidate;
        continue;
      }
      name = candidate;
      break;
    }
  }
  return name + "+" + code;
}

// Builds the entry and its row together without adding them, so that callers choose the place.
std::pair<CountryMenuItem, Menu::Item> CountryMenu::EntryFor(const std::string& id) const {
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  CountryMenuItem e;
  e.key = id;
  if (const CountryRecord* r = table->getCountryItemByCountryID(id)) {
    e.code = r->code;
    e.name = r->name;
    e.format = r->format;
    e.image_index = r->index;
  } else {
    // An id the table lacks still gets a row, with the id itself as code and name. Filter ids
    // unknown to the table end up here.
    e.code = id;
    e.name = id;
    e.format = CountrySourceData::getDefaultCountryFormat();
  }
  Menu::Item item;
  bool tip = false;
  item.title = getMenuTitleByCountryName_countryCode_shouldShowToolTip(e.name, e.code, &tip);
  item.image = e.image_index >= 0 ? table->getCountryImageByIndex(uint32_t(e.image_index))
                                  : table->getDefaultCountryImage();
  if (tip) item.tool_tip = e.name;
  return {e, item};
}

std::pair<CountryMenuItem, Menu::Item> CountryMenu::InternalEntry() const {
  CountryMenuItem e;
  e.key = kInternalCode;
  e.code = kInternalCode;
  // internal_name_ must be set before this runs; initMenuItemsWithInternalCallName does so.
  e.name = internal_name_;
  e.format = CountrySourceData::getDefaultCountryFormat();
  Menu::Item item;
  bool tip = false;
  item.title = getMenuTitleByCountryName_countryCode_shouldShowToolTip(e.name, e.code, &tip);
  if (tip) item.tool_tip = e.name;
  // A blank white picture where the flags are.
  item.image = ViewImage::WithSize({40, 30});
  // Drawing needs the focus; without it the picture is used as it is.
  if (auto focus = item.image->LockFocus()) {
    focus->context().SetFillColor(platform::gfx::Color::White());
    focus->context().FillRect(platform::gfx::Rect(0, 0, 40, 30));
  }
  return {e, item};
}

bool CountryMenu::InFilter(const std::string& id) const {
  if (!filter_) return true;
  // The filter is split and compared id by id, so that an id which is part of a longer one does
  // not match.
  const std::vector<std::string> ids = widgetkit::SplitIds(*filter_);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void CountryMenu::addAMenuItemByCountryID(const std::string& id) {
  auto [e, item] = EntryFor(id);
  Append(std::move(e), std::move(item));
}

// Loads the stored ids and drops those this menu can't show. With a filter, being listed in it is
// enough; without one, the table must know the id. The preferences are not rewritten here.
void CountryMenu::getRecentlyUsedLocations() {
  platform::Preferences prefs(g_preferences_id);
  recent_ = prefs.GetStringArray(PreferenceKey()).value_or(std::vector<std::string>{});
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  // Runs from the end, so that an erase does not shift ids still to be checked.
  for (size_t i = recent_.size(); i-- > 0;) {
    const bool keep = filter_ ? InFilter(recent_[i]) : table->getCountryItemByCountryID(recent_[i]) != nullptr;
    if (!keep) recent_.erase(recent_.begin() + ptrdiff_t(i));
  }
}

void CountryMenu::addRecentlyCallMenuItems() {
  getRecentlyUsedLocations();
  // Cut before the rows are made: setItemSelected relies on recent_[i] standing at row i + 1,
  // below the header.
  if (recent_.size() > kMostRecent) recent_.resize(kMostRecent);
  if (recent_.empty()) return;
  has_recent_ = true;
  AppendHeader("Recently used locations");
  for (const std::string& id : recent_) addAMenuItemByCountryID(id);
  Append(std::nullopt, Separator());
}

// Sorts nothing itself: the ids come in the order of the table's records, followed by filter ids
// the table lacks, in filter order. Without a filter the list is empty, and addAllMenuItems takes
// the records directly.
std::vector<std::string> CountryMenu::getCountrieIDListSortByName() const {
  std::vector<std::string> out;
  if (!filter_) return out;
  const std::vector<std::string> ids = widgetkit::SplitIds(*filter_);
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  for (const CountryRecord& r : table->records())
    if (std::find(ids.begin(), ids.end(), r.country_id) != ids.end()) out.push_back(r.country_id);
  for (const std::string& id : ids)
    if (!table->getCountryItemByCountryID(id)) out.push_back(id);
  return out;
}

void CountryMenu::addAllMenuItems() {
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  std::vector<std::string> ids;
  if (filter_) {
    ids = getCountrieIDListSortByName();
  } else {
    for (const CountryRecord& r : table->records()) ids.push_back(r.country_id);
  }
  for (const std::string& id : ids) {
    const std::string* support = table->getCountrySupportByCountryID(id);
    // App value 3 leaves out countries with phone support only. The recent section is not subject
    // to this test.
    if (app_value_id_ == 3 && support && *support == "kOnlyPhoneSupport") continue;
    addAMenuItemByCountryID(id);
  }
}

void CountryMenu::initMenuItems() {
  // Filling starts from nothing, so the method can be called again after the filter or the app
  // value has changed.
  Clear();
  addRecentlyCallMenuItems();
  AppendHeader("All locations");
  addAllMenuItems();
}

void CountryMenu::initMenuItemsWithAppValueID(int id) {
  app_value_id_ = id;
  initMenuItems();
}

void CountryMenu::setFlitrationString(const std::string* filter) {
  // A null filter, or one with "all" anywhere in it in upper or lower case, means no filter.
  if (!filter || NamesAll(*filter)) filter_.reset();
  else filter_ = *filter;
}

void CountryMenu::initMenuItemsWithAppValueID_flitrationString(int id, const std::string* filter) {
  // Set first, because the fill reads filter_ for both sections.
  setFlitrationString(filter);
  initMenuItemsWithAppValueID(id);
}

void CountryMenu::initMenuItemsWithAppValueID_flitrationString_isInternalCall_withName(int id,
                                                                                     const std::string* filter,
                                                                                     bool internal,
                                                                                     const std::string* name) {
  setFlitrationString(filter);
  internal_call_ = internal;
  // Must precede the fill: the preference key and the phone support test both depend on it.
  app_value_id_ = id;
  initMenuItemsWithInternalCallName(name ? *name : "Internal");
}

void CountryMenu::initMenuItemsWithInternalCallName(const std::string& name) {
  Clear();
  // Set before the first row, since InternalEntry takes its title from here.
  internal_name_ = name;
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  getRecentlyUsedLocations();
  if (!recent_.empty()) {
    has_recent_ = true;
    AppendHeader("Recently used locations");
    size_t shown = 0;
    for (const std::string& id : recent_) {
      if (shown == kMostRecent + 1) break;
      if (internal_call_ && id == kInternalCode) {
        auto [e, item] = InternalEntry();
        Append(std::move(e), std::move(item));
      } else if (table->getCountryItemByCountryID(id)) {
        addAMenuItemByCountryID(id);
      } else {
        continue;
      }
      ++shown;
    }
    Append(std::nullopt, Separator());
  }
  AppendHeader("All locations");
  // The internal entry heads the full list, except for app value 3.
  if (internal_call_ && app_value_id_ != 3) {
    auto [e, item] = InternalEntry();
    Append(std::move(e), std::move(item));
  }
  for (const CountryRecord& r : table->records()) {
    if (app_value_id_ == 3 && r.support == "kOnlyPhoneSupport") continue;
    // This walks the table's records, so filter ids the table lacks get no row, unlike in
    // addAllMenuItems.
    if (filter_ && !InFilter(r.country_id)) continue;
    addAMenuItemByCountryID(r.country_id);
  }
}

bool CountryMenu::countryIsRecentlyUsed(const std::string& id) const {
  return std::find(recent_.begin(), recent_.end(), id) != recent_.end();
}

// Gives the first match: a country in both sections is found at its recent row. Headers have no
// key and can't match.
int CountryMenu::getItemIndexByCountryID(const std::string& id) const {
  for (int i = 0; i < count(); ++i)
    if (entries_[size_t(i)] && entries_[size_t(i)]->key == id) return i;
  return -1;
}

// Several countries may share a calling code; the topmost row wins, which can be a recent one.
int CountryMenu::getItemIndexByCountryCode(const std::string& code) const {
  for (int i = 0; i < count(); ++i)
    if (entries_[size_t(i)] && entries_[size_t(i)]->key && entries_[size_t(i)]->code == code) return i;
  return -1;
}

std::string CountryMenu::fourCharactersCountryCodeString() {
  // Each code stands between two semicolons: codes 1242, 44 and 1684 would give ";1242;1684;".
  // With no code of four characters the result is ";".
  std::string out = ";";
  for (int i = 0; i < kCountryRowCount; ++i) {
    const std::string code = globalCountryArray[i][0];
    if (code.size() == 4) out += code + ";";
  }
  return out;
}

// Puts the chosen country at row 1 and at the head of recent_, removes its older copy, trims the
// section and saves. With no recent section yet, the header goes in before the country and the
// separator after it. The row under "All locations" stays where it is in the list.
void CountryMenu::setItemSelected(int index) {
  const CountryMenuItem* chosen = entry(index);
  const bool was_empty = recent_.empty();
  if (was_empty) {
    Menu::Item header;
    header.title = "Recently used locations";
    header.enabled = false;
    Insert(0, CountryMenuItem{}, std::move(header));
    // Fetched anew because the insertion may have moved the entries in memory too, leaving the old
    // pointer dangling.
    if (chosen) chosen = entry(index + 1);  // moved down by the header
  }
  if (!chosen || !chosen->key) return;
  // A copy, since the Insert below can invalidate chosen.
  const std::string id = *chosen->key;
  recent_.insert(recent_.begin(), id);
  {
    auto [e, item] = id == kInternalCode && internal_call_ ? InternalEntry() : EntryFor(id);
    Insert(1, std::move(e), std::move(item));
  }
  // Older copies of the same country go, from the list and the section.
  for (size_t d = recent_.size(); d >= 2; --d) {
    // recent_[d - 1] belongs to row d, as row 0 is the header. Going down leaves the rows still to
    // be visited in place, and stopping at 2 spares the new copy at row 1. With recents A, B, C
    // and B chosen, the list is B, A, B, C; at d = 3 the old B goes, leaving B, A, C.
    if (recent_[d - 1] == id) recent_.erase(recent_.begin() + ptrdiff_t(d - 1));
    const CountryMenuItem* e = entry(int(d));
    if (e && e->key == id) Remove(int(d));
  }
  while (recent_.size() > kMostRecent) {
    // Taken before the pop: with six ids the last one stands at row 6.
    const int at = int(recent_.size());
    recent_.pop_back();
    Remove(at);
  }
  // Row 2 follows the header and the single recent country.
  if (was_empty) Insert(2, std::nullopt, Separator());
  has_recent_ = true;
  // Called once the rows are settled, so a listener that looks up row 1 finds the chosen country.
  // The button's Select depends on that.
  if (on_perform) on_perform(1);
  platform::Preferences prefs(g_preferences_id);
  prefs.SetStringArray(PreferenceKey(), recent_);
  prefs.Synchronize();
}

void CountryMenu::setItemSelectedByCountryID(const std::string& id) {
  int index = getItemIndexByCountryID(id);
  // Falls back to the calling code. A match goes through setItemSelected, so it also reorders and
  // stores the recent list.
  if (index < 0) index = getItemIndexByCountryCode(id);
  if (index >= 0) setItemSelected(index);
}

void CountryMenu::updateMenuImage() {
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  for (int i = 0; i < count(); ++i) {
    const CountryMenuItem* e = entry(i);
    if (e && e->key) menu_->SetItemImage(i, table->getCountryImageByCountryID(*e->key));
  }
}

// Leaves the button without a menu until one of the initMenu methods runs; the other methods allow
// for that.
CountryPopupButton::CountryPopupButton(const platform::gfx::Rect& frame) : Control(frame) { addUpdateMenuImageObserver(); }

// Does not set inited_, so one later initMenu call may still replace this menu.
CountryPopupButton::CountryPopupButton(const platform::gfx::Rect& frame, int app_value_id) : Control(frame) {
  auto menu = std::make_unique<CountryMenu>(app_value_id);
  menu->initMenuItems();
  Adopt(std::move(menu));
  DefaultSelection();
  addUpdateMenuImageObserver();
}

void CountryPopupButton::Adopt(std::unique_ptr<CountryMenu> menu) {
  menu_ = std::move(menu);
  // The old index means nothing in the new menu; with -1 Chosen gives null until a row is picked.
  selected_ = -1;
  // Set after the fill. The callback holds this, which works because the button owns the menu.
  menu_->on_perform = [this](int index) { Select(index); };
}

void CountryPopupButton::Select(int index) {
  selected_ = index;
  SetNeedsDisplay();
  SendAction();
}

void CountryPopupButton::DefaultSelection() {
  if (menu_->hasRecentlyLocations()) {
    // Row 0 is the header, so row 1 is the latest country used.
    selected_ = 1;
    SetNeedsDisplay();
  } else {
    setItemSelectedByCountryID(USCountryCode);
  }
}

void CountryPopupButton::initMenuWithAppValueID(int id) {
  // The first successful call decides the menu; later ones are ignored, even with another id or
  // filter.
  if (inited_) return;
  auto menu = std::make_unique<CountryMenu>(id);
  menu->initMenuItemsWithAppValueID(id);
  Adopt(std::move(menu));
  DefaultSelection();
  inited_ = true;
  addUpdateMenuImageObserver();
}

void CountryPopupButton::initMenuWithAppValueID_flitrationString(int id, const std::string* filter) {
  if (inited_) return;
  auto menu = std::make_unique<CountryMenu>(id);
  menu->initMenuItemsWithAppValueID_flitrationString(id, filter);
  Adopt(std::move(menu));
  DefaultSelection();
  inited_ = true;
  addUpdateMenuImageObserver();
}

void CountryPopupButton::initMenuWithAppValueID_flitrationString_isInternalCall_withName(int id,
                                                                                        const std::string* filter,
                                                                                        bool internal,
                                                                                        const std::string* name) {
  if (inited_) return;
  auto menu = std::make_unique<CountryMenu>(id);
  // Fills the menu completely before Adopt and DefaultSelection, which look up rows in it.
  menu->initMenuItemsWithAppValueID_flitrationString_isInternalCall_withName(id, filter, internal, name);
  Adopt(std::move(menu));
  DefaultSelection();
  inited_ = true;
  addUpdateMenuImageObserver();
}

const CountryMenuItem* CountryPopupButton::Chosen() const { return menu_ ? menu_->entry(selected_) : nullptr; }

std::optional<std::string> CountryPopupButton::getSelectedItemCountryCode() const {
  const CountryMenuItem* e = Chosen();
  // Nothing for a header, a separator or no selection.
  return e && e->key ? std::optional<std::string>(e->code) : std::nullopt;
}

std::optional<std::string> CountryPopupButton::getSelectedItemCountryID() const {
  const CountryMenuItem* e = Chosen();
  return e && e->key ? e->key : std::nullopt;
}

std::optional<std::string> CountryPopupButton::getSelectedItemCountryFormat() const {
  const CountryMenuItem* e = Chosen();
  return e && e->key ? std::optional<std::string>(e->format) : std::nullopt;
}

void CountryPopupButton::setItemSelectedByCountryID(const std::string& id) {
  if (!menu_) return;
  // Keeps the present row if it already shows this country; otherwise a choice in the full list
  // could jump to its copy in the recent section.
  if (const CountryMenuItem* e = Chosen(); e && e->key == id) return;
  const int index = menu_->getItemIndexByCountryID(id);
  // An unknown id selects row 1, the first one below the top header. Unlike Select this sends no
  // action, and the recent list is unchanged.
  selected_ = index >= 0 ? index : 1;
  SetNeedsDisplay();
}

void CountryPopupButton::setItemSelectedByCountryCode(const std::string& code) {
  if (!menu_) return;
  if (const CountryMenuItem* e = Chosen(); e && e->key && e->code == code) return;
  const int index = menu_->getItemIndexByCountryCode(code);
  selected_ = index >= 0 ? index : 1;
  SetNeedsDisplay();
}

bool CountryPopupButton::isCountryCodeInList(const std::string& code) const {
  return menu_ && menu_->getItemIndexByCountryCode(code) >= 0;
}

void CountryPopupButton::addToRecentlyUsedList() {
  // The menu answers through on_perform(1), so selected_ becomes 1 and the control's action is
  // sent again.
  if (const CountryMenuItem* e = Chosen(); e && e->key) menu_->setItemSelected(selected_);
}

void CountryPopupButton::closeMenu() {
  if (menu_) menu_->menu().CancelTracking();
}

void CountryPopupButton::updateMenuImage() {
  if (menu_) menu_->updateMenuImage();
}

void CountryPopupButton::addUpdateMenuImageObserver() {
  // With the images ready the rows got them when they were built. Otherwise the callback reads
  // menu_ when it runs, so an observer added before the menu exists serves a later one.
  if (CountrySourceData::sharedSourceData()->isReady()) return;
  image_observer_ = platform::ScopedObserver(platform::NotificationCenter::Default(), kImageReadyNotification,
                                             [this](const platform::Notification&) { updateMenuImage(); });
}

void CountryPopupButton::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  const platform::gfx::Rect b = bounds();
  ctx.SetFillColor(platform::gfx::Color::White());
  ctx.FillRect(b);
  if (const CountryMenuItem* e = Chosen()) {
    const platform::gfx::Font font{"DejaVu Sans", 13};
    // Uses the entry's name and code, not the row title, whose tabs are meant for the menu.
    ctx.DrawText(e->name + " +" + e->code, {b.x() + 4, b.y() + b.height() / 2 + 4}, font, platform::gfx::Color::Black());
  }
}

bool CountryPopupButton::MouseDown(const platform::ui::MouseEvent& e) {
  if (!IsEnabled() || !menu_) return false;
  // The delegate can decline the menu; the click still counts as handled, and menuDidClose is not
  // called.
  if (delegate_ && !delegate_->popupCountryCodeWindow()) return true;
  // Opens at the selected row, or at row 0 when nothing is selected.
  const int chosen = menu_->menu().PopUp(window(), e.location, std::max(0, selected_));
  // Headers and separators have no key and leave the selection as it was.
  if (chosen >= 0 && menu_->entry(chosen) && menu_->entry(chosen)->key) Select(chosen);
  // Called after the choice has been applied, and also when the menu was closed without one.
  if (menuDidClose) menuDidClose();
  return true;
}
