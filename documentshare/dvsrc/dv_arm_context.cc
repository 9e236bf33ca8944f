/*
 * Makes the context's own copies of its strings and fills the module path buffer, measuring each
 * text before copying it.
 */
#include "documentshare/dvsrc/dv_arm_context.h"

#include <cwchar>

std::unique_ptr<wchar_t[]> CDvArmContext::DuplicateString(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return nullptr;
  const size_t n = std::wcslen(text);
  auto copy = std::make_unique<wchar_t[]>(n + 1);
  std::wmemcpy(copy.get(), text, n + 1);
  return copy;
}

int CDvArmContext::SetConfIDStr(const char16_t* text, long length) {
  if (text == nullptr || length < 1) return 0;
  m_sConfID.assign(text, static_cast<size_t>(length));
  return m_sConfID.compare(0, std::u16string::npos, text, static_cast<size_t>(length)) == 0 ? 1
                                                                                            : 0;
}

void CDvArmModule::SetArmPath(const wchar_t* path) {
  if (path == nullptr) return;
  size_t n = 0;
  while (n < kPathLength && path[n] != L'\0') ++n;
  // n is at most 255 here, so the terminator fits the 256-element buffer; a 300-character path
  // keeps its first 255 characters.
  std::wmemcpy(m_szPath, path, n);
  m_szPath[n] = L'\0';
  LoadArmModule();
}
