/*
 * Turns the static country table into records, answers look-ups by row or by country ID, and fills
 * in the flag images later from a worker thread. The first sharedSourceData call builds the
 * records and starts the cut; the worker posts the finished flags back to the run loop of the
 * thread that made that call, where ImagesReady stores them and announces them. The hide list and
 * the resource folder are process-wide state read when the cut starts, so both have to be set
 * before that first call to affect the stored flags. Text look-ups work at once, while the stored
 * flags stay null until ImagesReady has run.
 */
#include "widgetkit/country_source_data.h"

#include <algorithm>
#include <mutex>

#include "platform/base/notification_center.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

using platform::ui::ViewImage;

const char* const kCountryCodeKey = "kCountryCodeKey";
const char* const kCountryNameKey = "kCountryNameKey";
const char* const kCountryCountryIDKey = "kCountryCountryIDKey";
const char* const kCountryFormatKey = "kCountryFormatKey";
const char* const kCountrySupportKey = "kCountrySupportKey";
const char* const kCountryImageKey = "kCountryImageKey";
const char* const kCountryIndex = "kCountryIndex";
const char* const kImageReadyNotification = "kImageReadyNotification";
const char* const USCountryCode = "1";
const char* const VZCountryCode = "0";

namespace {

// Guards the three globals below. It is not recursive, and the constructor runs with it held, so
// nothing the constructor calls may lock it.
std::mutex g_shared_mu;
CountrySourceData* _sharedSourceData = nullptr;
std::optional<std::vector<std::string>> _toHideFlagCountryArray;
std::optional<std::string> g_resource_folder;

bool OnHideList(const std::vector<std::string>& hide, const std::string& id) {
  return std::find(hide.begin(), hide.end(), id) != hide.end();
}

std::optional<platform::gfx::Image> ReadResource(const std::string& folder, const std::string& name) {
  return platform::gfx::Image::FromPngFile(folder + "/" + name + ".png");
}

// Flag k of the strip: its part (k w, 0, w, H) copied one to one.
platform::gfx::Image Cut(const platform::gfx::Image& strip, int k, int w) {
  // With a zero width, as when the strip could not be read, the empty image is returned as it is.
  // Otherwise flag 2 at width 16 takes columns 32 to 47.
  platform::gfx::Image flag(w, strip.height());
  if (w <= 0 || strip.height() <= 0) return flag;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < w; ++x) flag.SetPixel(x, y, strip.PixelAt(k * w + x, y));
  return flag;
}

}  // namespace

CountrySourceData* CountrySourceData::sharedSourceData() {
  std::lock_guard<std::mutex> lock(g_shared_mu);
  if (!_sharedSourceData) _sharedSourceData = new CountrySourceData();
  return _sharedSourceData;
}

void CountrySourceData::setHideRealFlagCountryList(const std::string& ids) {
  std::lock_guard<std::mutex> lock(g_shared_mu);
  _toHideFlagCountryArray = widgetkit::SplitIds(ids);
}

CountrySourceData::CountrySourceData() : alive_(std::make_shared<CountrySourceData*>(this)) {
  records_.reserve(kCountryRowCount);
  for (int i = 0; i < kCountryRowCount; ++i) {
    // The record is filled by position, so the columns of the table must stay in the order of the
    // fields of CountryRecord.
    const char* const* row = globalCountryArray[i];
    // No translated tables ship: the English name is key and default.
    records_.push_back({row[0], row[1], row[2], row[3], row[4], nullptr, i});
  }
  // The cut works on copies: what it reads cannot change under it.
  std::vector<std::string> ids;
  for (const CountryRecord& r : records_) ids.push_back(r.country_id);
  const std::vector<std::string> hide = _toHideFlagCountryArray.value_or(std::vector<std::string>{});
  const std::string folder = ResourceFolder();
  // The posted task may run after the instance is deleted; the weak pointer has expired by then
  // and the flags are dropped.
  std::weak_ptr<CountrySourceData*> alive = alive_;
  // Taken here because Current on the worker would not give the caller's loop.
  platform::RunLoop* main = &platform::RunLoop::Current();
  cut_ = std::thread([this, ids, hide, folder, alive, main] {
    cut_thread_id_ = std::this_thread::get_id();
    std::vector<Image> flags;
    const std::optional<platform::gfx::Image> strip = ReadResource(folder, "countryflag_16");
    const platform::gfx::Image none;
    const platform::gfx::Image& s = strip ? *strip : none;
    // Whole pixels per flag: a strip 3776 wide gives 16, and a remainder at the right edge is
    // ignored. Without a strip the width is 0, yet the loop still yields one image per flag, so
    // the table becomes ready all the same.
    const int w = s.width() / kCountryFlagCount;
    for (int k = 0; k < kCountryFlagCount; ++k) {
      if (OnHideList(hide, ids[size_t(k)])) {
        std::optional<platform::gfx::Image> hidden = ReadResource(folder, "default_country_flag");
        flags.push_back(ViewImage::FromImage(hidden ? *hidden : platform::gfx::Image()));
      } else {
        flags.push_back(ViewImage::FromImage(Cut(s, k, w)));
      }
    }
    main->PostTask([alive, flags = std::move(flags)]() mutable {
      if (auto self = alive.lock()) (*self)->ImagesReady(std::move(flags));
    });
  });
}

CountrySourceData::~CountrySourceData() {
  // The worker writes to a member, and destroying a joinable std::thread ends the process, so the
  // wait is needed on both counts.
  if (cut_.joinable()) cut_.join();
}

void CountrySourceData::ImagesReady(std::vector<Image> flags) {
  if (cut_.joinable()) cut_.join();  // it has nothing left to do
  flags_ = std::move(flags);
  ready_ = true;
  // There are fewer flags than rows: rows 0 to 234 have their own, and rows 235 to 245 share flag
  // 235, the generic one.
  for (CountryRecord& r : records_) r.image = flags_[size_t(std::min(r.index, kCountryFlagCount - 1))];
  platform::Notification n;
  n.name = kImageReadyNotification;
  // Posted last, so that an observer that looks up flags at once finds them ready.
  platform::NotificationCenter::Default().Post(n);
}

// Draws the flag into a new image on every call, so callers never hold the stored one; a 16 by 16
// flag comes out 16 by 15. A null flag stays null, which is how look-ups answer before the cut is
// done.
CountrySourceData::Image CountrySourceData::DisplayCopy(const Image& flag) const {
  if (!flag) return nullptr;
  const platform::gfx::Size s = flag->size();
  Image copy = ViewImage::WithSize({s.width, s.height - 1});
  if (auto focus = copy->LockFocus())
    flag->Draw(focus->context(), platform::gfx::Rect(0, 0, s.width, s.height - 1), {}, ViewImage::Operation::kCopy, 1);
  return copy;
}

// The pointers lead into records_, which does not change size after construction, so they hold as
// long as the instance. The index is unsigned: a caller's -1 becomes 4294967295 and gives null.
#define WK_BY_INDEX(name, field)                                          \
  const std::string* CountrySourceData::name(uint32_t index) const {     \
    return index < records_.size() ? &records_[index].field : nullptr;   \
  }
WK_BY_INDEX(getCountryCodeByIndex, code)
WK_BY_INDEX(getCountryNameByIndex, name)
WK_BY_INDEX(getCountryIDByIndex, country_id)
WK_BY_INDEX(getCountryFormatByIndex, format)
WK_BY_INDEX(getCountrySupportByIndex, support)
#undef WK_BY_INDEX

CountrySourceData::Image CountrySourceData::getCountryImageByIndex(uint32_t index) const {
  return index < records_.size() ? DisplayCopy(records_[index].image) : nullptr;
}

const CountryRecord* CountrySourceData::getCountryItemByCountryID(const std::string& id) const {
  for (const CountryRecord& r : records_)
    if (r.country_id == id) return &r;
  return nullptr;
}

#define WK_BY_ID(name, field)                                                 \
  const std::string* CountrySourceData::name(const std::string& id) const {  \
    const CountryRecord* r = getCountryItemByCountryID(id);                  \
    return r ? &r->field : nullptr;                                          \
  }
WK_BY_ID(getCountryCodeByCountryID, code)
WK_BY_ID(getCountryNameByCountryID, name)
WK_BY_ID(getCountryFormatByCountryID, format)
WK_BY_ID(getCountrySupportByCountryID, support)
#undef WK_BY_ID

std::optional<int> CountrySourceData::getCountryIndexByCountryID(const std::string& id) const {
  const CountryRecord* r = getCountryItemByCountryID(id);
  return r ? std::optional<int>(r->index) : std::nullopt;
}

CountrySourceData::Image CountrySourceData::getCountryImageByCountryID(const std::string& id) const {
  if (!ready_) return nullptr;
  const CountryRecord* r = getCountryItemByCountryID(id);
  if (!r) return getDefaultCountryImage();
  return DisplayCopy(r->image);
}

// Counts flags, not rows: 240 is a valid row for getCountryImageByIndex but gives null here.
// Before the cut flags_ is empty, so the same range check covers that case.
CountrySourceData::Image CountrySourceData::getImageByIndex(uint32_t flag) const {
  return flag < flags_.size() ? DisplayCopy(flags_[flag]) : nullptr;
}

CountrySourceData::Image CountrySourceData::getDefaultCountryImage() const {
  return ready_ ? getImageByIndex(kCountryFlagCount - 1) : nullptr;
}

std::string CountrySourceData::getDefaultCountryFormat() { return std::string(30, '#'); }

// Consults the list as it is now, which may differ from the one the stored flags were cut with.
bool CountrySourceData::isFlagNeedToHideForCountryIndex(uint32_t index) const {
  std::lock_guard<std::mutex> lock(g_shared_mu);
  return index < records_.size() && _toHideFlagCountryArray &&
         OnHideList(*_toHideFlagCountryArray, records_[index].country_id);
}

// Reads the file on each call and does not depend on the cut.
CountrySourceData::Image CountrySourceData::getHideCountryFlagImage() const {
  std::optional<platform::gfx::Image> image = ReadResource(ResourceFolder(), "default_country_flag");
  return ViewImage::FromImage(image ? *image : platform::gfx::Image());
}

std::optional<std::vector<CountrySourceData::Image>> CountrySourceData::splitNSImageToNCopy_Count(const Image& image,
                                                                                               int n) {
  if (!image) return std::nullopt;
  std::vector<Image> out;
  const platform::gfx::Image& px = image->pixels();
  // An image 100 wide split in 3 gives pieces of 33 and leaves out the last column. The test
  // avoids a division by zero; for n of 0 or less the result is an empty list, not nullopt.
  const int w = n > 0 ? px.width() / n : 0;
  for (int k = 0; k < n; ++k) out.push_back(ViewImage::FromImage(Cut(px, k, w)));
  return out;
}

void CountrySourceData::SetResourceFolder(std::string folder) {
  std::lock_guard<std::mutex> lock(g_shared_mu);
  g_resource_folder = std::move(folder);
}

// Must not lock g_shared_mu: the constructor calls this while sharedSourceData holds it.
std::string CountrySourceData::ResourceFolder() {
  // Main thread (the cut takes a copy when it starts).
  if (g_resource_folder) return *g_resource_folder;
  return platform::paths::ApplicationFolder() + "/widgetkit.resources";
}

void CountrySourceData::ResetForTesting() {
  std::lock_guard<std::mutex> lock(g_shared_mu);
  // Waits for the worker with the mutex held, which cannot deadlock because the worker never takes
  // it. Record pointers obtained earlier are invalid afterwards.
  delete _sharedSourceData;
  _sharedSourceData = nullptr;
  _toHideFlagCountryArray.reset();
  g_resource_folder.reset();
}

std::optional<std::string> ConvertIDToCode(const std::string* ids) {
  if (!ids) return std::nullopt;
  CountrySourceData* table = CountrySourceData::sharedSourceData();
  std::string out;
  bool first = true;
  for (const std::string& piece : widgetkit::SplitIds(*ids)) {
    // A flag rather than a test for an empty result: if the first piece yields an empty string,
    // its separator must still be written to keep the number of pieces.
    if (!first) out += ';';
    first = false;
    const std::string* code = table->getCountryCodeByCountryID(piece);
    out += code ? *code : piece;
  }
  return out;
}

namespace widgetkit {

// Keeps empty pieces and trims nothing: "1;44;" gives "1", "44" and an empty piece, and "1; 44"
// gives " 44" with its space, which does not match the ID "44".
std::vector<std::string> SplitIds(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(';', start);
    out.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace widgetkit
