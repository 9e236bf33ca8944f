// A client delegate built as a shared object of its own, written from the
// contract's slot table alone (it does not include the framework's
// header): each operation records its slot number and answers with a text
// that names it, so a caller bound to the wrong slot is seen at once.
#include <string>

#include "platform/base/export.h"

// The contract's class as a client declares it from the table (the name
// must be the contract's: the framework sees this object through it).
class IGpcFuzzyWindowDelegate {
 public:
  virtual void slot0_stopGpc() = 0;
  virtual std::string slot1_language() { return "English"; }
  virtual std::string slot2_text(int key) = 0;
  virtual std::string slot3_version() = 0;
  virtual std::string slot4_plist() = 0;
  virtual std::string slot5_position() = 0;
  virtual std::string slot6_install() = 0;
  virtual std::string slot7_title() = 0;
  virtual bool slot8_ssl() = 0;
  virtual void slot9_info(const std::string& line) = 0;
  virtual void slot10_warning(const std::string& line) = 0;
  virtual void slot11_error(const std::string& line) = 0;
  virtual std::string slot12_sha(const char* path) = 0;
  virtual void slot13_disappear() {}
  virtual ~IGpcFuzzyWindowDelegate() = default;
};

namespace {

using Record = void (*)(int slot, const char* text);

class SlotDelegate : public IGpcFuzzyWindowDelegate {
 public:
  explicit SlotDelegate(Record record) : record_(record) {}
  void slot0_stopGpc() override { record_(0, ""); }
  std::string slot1_language() override { return said(1, "lang-1"); }
  std::string slot2_text(int key) override {
    record_(2, std::to_string(key).c_str());
    if (key < 0 || key > 4) return "";
    return "text-" + std::to_string(key);
  }
  std::string slot3_version() override { return said(3, "T33_33_1_2"); }
  std::string slot4_plist() override { return said(4, "/plist-4"); }
  std::string slot5_position() override { return said(5, "/position-5"); }
  std::string slot6_install() override { return said(6, "/install-6"); }
  std::string slot7_title() override { return said(7, "title-7"); }
  bool slot8_ssl() override {
    record_(8, "");
    return true;
  }
  void slot9_info(const std::string& line) override { record_(9, line.c_str()); }
  void slot10_warning(const std::string& line) override { record_(10, line.c_str()); }
  void slot11_error(const std::string& line) override { record_(11, line.c_str()); }
  std::string slot12_sha(const char* path) override { return said(12, std::string("sha-") + path); }
  void slot13_disappear() override { record_(13, ""); }

 private:
  std::string said(int slot, std::string text) {
    record_(slot, text.c_str());
    return text;
  }
  Record record_;
};

}  // namespace

extern "C" {
QVX_EXPORT void* CreateSlotDelegate(Record record) { return new SlotDelegate(record); }
QVX_EXPORT void DestroySlotDelegate(void* d) { delete static_cast<SlotDelegate*>(d); }
}

// The manager as a client declares it from the contract's table.
class IGpcFuzzyWindowManager {
 public:
  virtual void slot0_start() = 0;
  virtual void slot1_stop() = 0;
  virtual void slot2_noticeDownloadSuccess() = 0;
  virtual bool slot3_isReady() = 0;
  virtual bool slot4_isNeedUpdateGpcIni() = 0;
  virtual std::string slot5_getSavedGpcIniPath() = 0;
  virtual void slot6_saveGpcIniFile(const char* path) = 0;
  virtual void slot7_setTotalDownloadSize(unsigned bytes) = 0;
  virtual void slot8_updateDownloadedSize(unsigned bytes) = 0;
  virtual bool slot9_delay() { return false; }
  virtual bool slot10_cancel() { return false; }

 protected:
  ~IGpcFuzzyWindowManager() = default;
};

// Drives a manager through its slots: start, a download of 1000 bytes of
// which 500 arrived, and the five answers, written to out as text.
extern "C" QVX_EXPORT void DriveManagerSlots(void* manager, std::string* out, void (*between)(int step)) {
  auto* m = static_cast<IGpcFuzzyWindowManager*>(manager);
  m->slot0_start();
  between(0);  // the test lets the progress creep to 10
  m->slot7_setTotalDownloadSize(1000);
  m->slot8_updateDownloadedSize(500);
  between(1);  // the test reads the progress
  *out = std::string("ready=") + (m->slot3_isReady() ? "1" : "0") +
         " update=" + (m->slot4_isNeedUpdateGpcIni() ? "1" : "0") + " path=" + m->slot5_getSavedGpcIniPath() +
         " delay=" + (m->slot9_delay() ? "1" : "0") + " cancel=" + (m->slot10_cancel() ? "1" : "0");
  m->slot2_noticeDownloadSuccess();
  m->slot1_stop();
}
