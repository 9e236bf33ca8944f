// The table of the world's telephone calling codes and the flags that go
// with it. Each row names a country (or a non-geographic service), its
// calling code, a country ID that stays unique where countries share a
// code, the digit layout a number is typed in, and whether text messages
// can go there. One process-wide CountrySourceData holds a record per row
// and cuts the flags out of one strip image on a thread of its own when it
// is first asked for; until they are cut every image look-up answers
// nothing, and once they are, kImageReadyNotification is posted on the
// main thread. Flags handed out are copies one point lower than the stored
// ones. Look-ups run on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/export.h"
#include "platform/ui/view_image.h"

inline constexpr int kCountryRowCount = 246;
inline constexpr int kCountryFlagCount = 236;

// calling code, name, country ID, format, support; in menu order.
QVX_EXPORT extern const char* const globalCountryArray[kCountryRowCount][5];

// The names of a record's entries, and the other names the table uses.
QVX_EXPORT extern const char* const kCountryCodeKey;
QVX_EXPORT extern const char* const kCountryNameKey;
QVX_EXPORT extern const char* const kCountryCountryIDKey;
QVX_EXPORT extern const char* const kCountryFormatKey;
QVX_EXPORT extern const char* const kCountrySupportKey;
QVX_EXPORT extern const char* const kCountryImageKey;
QVX_EXPORT extern const char* const kCountryIndex;
QVX_EXPORT extern const char* const kImageReadyNotification;
QVX_EXPORT extern const char* const USCountryCode;  // the United States: ID and code
QVX_EXPORT extern const char* const VZCountryCode;  // a code that names no country

struct CountryRecord {
  std::string code;
  std::string name;  // as shown (the English name is the key of its translation)
  std::string country_id;
  std::string format;
  std::string support;
  platform::ui::ViewImage::Ptr image;  // null until the flags are cut
  int index = 0;
};

class QVX_EXPORT CountrySourceData {
 public:
  using Image = platform::ui::ViewImage::Ptr;

  // Made on the first call (which starts the flag cut); never destroyed.
  static CountrySourceData* sharedSourceData();
  // Country IDs separated by ";" whose real flag is not shown; set before
  // the table is first asked for (it acts on flags cut later).
  static void setHideRealFlagCountryList(const std::string& ids);

  int count() const { return kCountryRowCount; }
  bool isReady() const { return ready_; }
  const std::vector<CountryRecord>& records() const { return records_; }

  // By row; null past the last row.
  const std::string* getCountryCodeByIndex(uint32_t index) const;
  const std::string* getCountryNameByIndex(uint32_t index) const;
  const std::string* getCountryIDByIndex(uint32_t index) const;
  const std::string* getCountryFormatByIndex(uint32_t index) const;
  const std::string* getCountrySupportByIndex(uint32_t index) const;
  Image getCountryImageByIndex(uint32_t index) const;
  // By country ID (the first row that has it); null for an unknown ID.
  const CountryRecord* getCountryItemByCountryID(const std::string& id) const;
  const std::string* getCountryCodeByCountryID(const std::string& id) const;
  const std::string* getCountryNameByCountryID(const std::string& id) const;
  const std::string* getCountryFormatByCountryID(const std::string& id) const;
  const std::string* getCountrySupportByCountryID(const std::string& id) const;
  std::optional<int> getCountryIndexByCountryID(const std::string& id) const;
  // Null before the flags are ready; the generic flag for an unknown ID.
  Image getCountryImageByCountryID(const std::string& id) const;

  // Flag k (0 to 235, the last the generic one); null before they are cut.
  Image getImageByIndex(uint32_t flag) const;
  Image getDefaultCountryImage() const;
  static std::string getDefaultCountryFormat();
  bool isFlagNeedToHideForCountryIndex(uint32_t index) const;
  Image getHideCountryFlagImage() const;
  // n images cut side by side out of image, each a n-th of its width.
  static std::optional<std::vector<Image>> splitNSImageToNCopy_Count(const Image& image, int n);

  // Where the strip "countryflag_16.png" and "default_country_flag.png"
  // are: the application folder's "widgetkit.resources" unless set.
  static void SetResourceFolder(std::string folder);
  static std::string ResourceFolder();
  // The thread that cut the flags (tests).
  std::thread::id cut_thread_id() const { return cut_thread_id_; }
  // Waits for a cut in progress, then forgets the instance and the hide
  // list (tests).
  static void ResetForTesting();

 private:
  CountrySourceData();
  ~CountrySourceData();
  void ImagesReady(std::vector<Image> flags);
  Image DisplayCopy(const Image& flag) const;

  std::vector<CountryRecord> records_;
  std::vector<Image> flags_;
  bool ready_ = false;
  std::thread cut_;
  std::thread::id cut_thread_id_;
  std::shared_ptr<CountrySourceData*> alive_;
};

namespace widgetkit {
// The pieces of a list separated by ";" (one empty piece for "").
std::vector<std::string> SplitIds(const std::string& list);
}  // namespace widgetkit

// Country IDs separated by ";" to their calling codes (an unknown ID stays
// as it is), separated by ";"; nothing for nothing.
QVX_EXPORT std::optional<std::string> ConvertIDToCode(const std::string* ids);
