/*
 * Creates the module, through a replaceable factory when one is set, and holds the few operations
 * too long for the class body.
 */
#include "documentshare/pdui/pd_mod_standin.h"

namespace {
CPDMod::Factory& FactorySlot() {
  static CPDMod::Factory factory;
  return factory;
}
}  // namespace

CPDMod* CPDMod::CreatePDModInstance(const tagPDData& record, PDCallBack callback) {
  if (FactorySlot()) return FactorySlot()(record, callback);
  return new CPDMod(record, callback);
}

void CPDMod::SetFactoryForTesting(Factory factory) { FactorySlot() = std::move(factory); }

CPDMod::CPDMod(const tagPDData& record, PDCallBack callback) : m_record(record), m_callback(callback) {}

CPDMod::~CPDMod() = default;

void CPDMod::GetMenuCapbility(int item, bool* available) {
  Log("GetMenuCapbility", item);
  auto it = answers.find("GetMenuCapbility " + std::to_string(item));
  // Without an answer for this item the caller's flag keeps the value it came with.
  if (available && it != answers.end()) *available = it->second != 0;
}

int CPDMod::OnAnnoControlNotify(MACPDToolType tool, platform::gfx::Point* a, platform::gfx::Point* b, void* data) {
  // A null point is logged as 0 0, so the entry keeps the same number of fields.
  Log("OnAnnoControlNotify", tool, a ? a->x : 0, a ? a->y : 0, b ? b->x : 0, b ? b->y : 0, data != nullptr);
  return 0;
}

// The added space stops a name from matching a longer one: "SaveAllFiles" does not pick up
// "SaveAllFilesForPDF ...".
std::vector<std::string> CPDMod::CallsNamed(const std::string& name) const {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
  return out;
}
