#include "documentshare/zpdf/pdcore/model/pd_doc.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_core_log.h"
#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

// The text goes out as an argument, never as the format.
void PDCoreLogInfo(const wchar_t* text) { PDLog::DebugInfo(L"%ls", text != nullptr ? text : L""); }

// ---- CPDDocManager --------------------------------------------------------

bool CPDDocManager::EnableDoc(unsigned char enable) {
  const unsigned char v = enable ? 1 : 0;
  if (m_bEnabled == v) return false;
  m_bEnabled = v;
  if (!v) m_bPractice = 1;
  return true;
}

bool CPDDocManager::SetVisible(unsigned char visible) {
  const unsigned char v = visible ? 1 : 0;
  if (m_bVisible == v) return false;
  m_bVisible = v;
  EnableDoc(v);
  return true;
}

bool CPDDocManager::SetPractiveSessionDoc(unsigned char on) {
  const unsigned char v = on ? 1 : 0;
  if (m_bPractice == v) return false;
  m_bPractice = v;
  if (!v) m_bEnabled = 1;
  return true;
}

void CPDDocManager::SwitchPanelist(unsigned char panelist) {
  m_bEnabled = (!m_bPractice || panelist) ? 1 : 0;
}

void CPDDocManager::SetAgendaDoc(unsigned char on) {
  if (on) {
    m_byAgenda |= 0x03;
  } else {
    m_byAgenda &= static_cast<unsigned char>(~0x01);
  }
}

bool CPDDocManager::IsAgendaDoc(unsigned char current) const {
  return (m_byAgenda & (current ? 0x01 : 0x02)) != 0;
}

// ---- CPDException ---------------------------------------------------------

CPDException::CPDException(int code, const wchar_t* message) : m_nCode(code) {
  if (message != nullptr) {
    for (int i = 0; i < 255 && message[i] != 0; ++i) m_szMessage[i] = message[i];
  }
}

// ---- CPDDoc ---------------------------------------------------------------

uint32_t CPDDoc::s_dwDocIndex = 0;

namespace {
CPDDoc::GlobalCallback g_globalCallback = nullptr;
}

void CPDDoc::SetGlobalCallback(GlobalCallback callback) { g_globalCallback = callback; }

int CPDDoc::SendGlobalCallbackMessage(int kind, int message, long value1, long value2, void* data) {
  if (g_globalCallback == nullptr) return 0;
  g_globalCallback(kind, message, value1, value2, data);
  return 1;
}

CPDDoc::CPDDoc(PDDocHost* app) : m_pApp(app) {
  ++s_dwDocIndex;
  m_nDocID = static_cast<int32_t>(s_dwDocIndex);
}

CPDDoc::~CPDDoc() {
  for (CPDView* view : m_views) view->RemoveDoc(this);
  m_views.clear();
}

void CPDDoc::SetInitialDocNumber(unsigned long number) {
  int32_t n = static_cast<int32_t>(number);
  if (n < 0) n = 0;
  s_dwDocIndex = static_cast<uint32_t>(n);
  wchar_t line[96];
  std::swprintf(line, 96, L"CPDDoc::SetInitialDocNumber, set s_dwDocIndex to %u.", s_dwDocIndex);
  PDCoreLogInfo(line);
}

int CPDDoc::OnCommand(int command, unsigned long param) {
  for (CPDView* view : m_views) {
    if (view->HandleCommand(command, param)) return 1;
  }
  return HandleCommand(command, param);
}

bool CPDDoc::OpenFile(const char*) { return false; }

void CPDDoc::NotifyViews(CPDView* sender, unsigned long code, unsigned long param) {
  // A view may detach itself while notified: walk a copy.
  const std::vector<CPDView*> views = m_views;
  for (CPDView* view : views) {
    if (view == sender || view == m_pExcludeView) continue;
    view->OnDocNotify(code, param);
  }
}

unsigned long CPDDoc::FormDocID(unsigned long value) {
  return (static_cast<uint32_t>(GetDocID()) << 16) | (value & 0xFFFF);
}

unsigned long CPDDoc::GetDocID() { return static_cast<uint32_t>(m_nDocID); }
void CPDDoc::SetDocID(unsigned long id) { m_nDocID = static_cast<int32_t>(id); }
unsigned char CPDDoc::GetVersion() { return 0; }
unsigned char CPDDoc::GetOriginalDocVersion() { return 0; }

void CPDDoc::SetPathName(const wchar_t* path) {
  // The last element stays the terminator.
  std::fill(std::begin(m_szPathName), std::end(m_szPathName), L'\0');
  if (path == nullptr) return;
  for (size_t i = 0; i + 1 < std::size(m_szPathName) && path[i] != 0; ++i) m_szPathName[i] = path[i];
}

bool CPDDoc::SetTabTitle(const wchar_t* title) {
  if (title == nullptr) return false;
  m_strTabTitle = PDUTF16String(std::wstring(title, std::min<size_t>(std::wcslen(title), 200)));
  return true;
}

bool CPDDoc::AddView(CPDView* view) {
  if (view == nullptr || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) {
    return false;
  }
  try {
    m_views.push_back(view);
  } catch (const std::bad_alloc&) {
    return false;
  }
  view->AddDoc(this);
  return true;
}

void CPDDoc::RemoveView(CPDView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  if (m_pExcludeView == view) m_pExcludeView = nullptr;
  view->RemoveDoc(this);
}

CPDView* CPDDoc::GetView(int index) const {
  if (index < 0 || index >= GetViewCount()) return nullptr;
  return m_views[static_cast<size_t>(index)];
}

bool CPDDoc::VisibleDoc(unsigned char visible) {
  const bool changed = m_oDocManager.SetVisible(visible);
  SendGlobalCallbackDocState();
  return changed;
}

bool CPDDoc::EnableDoc(unsigned char enable) {
  const bool changed = m_oDocManager.EnableDoc(enable);
  SendGlobalCallbackDocState();
  return changed;
}

bool CPDDoc::SendGlobalCallbackDocState() {
  const long state = (m_oDocManager.IsVisible() ? 2 : 0) | (m_oDocManager.IsEnableDoc() ? 1 : 0);
  if (g_globalCallback != nullptr) {
    g_globalCallback(0, 201, static_cast<long>(GetDocID()), state, nullptr);
  }
  return true;
}

CPDUnrecogManager* CPDDoc::GetUnrecogManager() {
  if (!m_pUnrecogManager) m_pUnrecogManager.reset(new (std::nothrow) CPDUnrecogManager(this));
  return m_pUnrecogManager.get();
}

// ---- CPDUnrecogManager ----------------------------------------------------

CPDUnrecogManager::CPDUnrecogManager(CPDDoc* doc) : m_oStream(this), m_pDoc(doc) {
  CreateStreamFile();
}

CPDUnrecogManager::~CPDUnrecogManager() {
  m_oStream.UInitializeStream(false);  // the file goes anyway
  DeleteFile();
}

bool CPDUnrecogManager::CreateStreamFile() {
  // The document id leads the name as before; the helper makes it unique
  // across documents and processes and creates it exclusively, 0600.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%02ld",
                static_cast<long>(m_pDoc != nullptr ? m_pDoc->GetDocID() : 0));
  const std::string name = PDMakeTempFile(prefix, ".tmp");
  m_strPath = name.empty() ? std::wstring() : PDUTF16String(name, 1);
  return !m_strPath.empty();
}

bool CPDUnrecogManager::IsTempStreamExist() {
  CPDFileArchive file;
  return file.OpenFile(GetTempStreamFile(), 3, 1);
}

bool CPDUnrecogManager::IsTempStreamEmpty() {
  CPDFileArchive file;
  if (!file.OpenFile(GetTempStreamFile(), 3, 1)) return true;
  return file.GetArchiveSize() <= 0;
}

bool CPDUnrecogManager::DeleteFile() { return PDRemoveTempFile(m_strPath); }

// ---- CPDStreamManager -----------------------------------------------------

CPDStreamManager::~CPDStreamManager() = default;

bool CPDStreamManager::CreateWindow() {
  auto* buffer = new (std::nothrow) unsigned char[kWindowSize];
  if (buffer == nullptr) return false;
  m_pWindow.reset(new (std::nothrow) CPDMemArchive(buffer, kWindowSize, 1));
  if (!m_pWindow) {
    delete[] buffer;
    return false;
  }
  MakeEmpty();
  return true;
}

bool CPDStreamManager::InitWriteStreamMem() {
  if (!m_pWindow) {
    if (!CreateWindow()) return false;
  } else if (m_eState == kDirty) {
    if (m_dwWindowLength < kWindowSize) return true;
    if (!SaveStreamMem()) return false;
  }
  m_lWindowStart = static_cast<long>(m_dwFileLength);
  m_dwWindowLength = 0;
  m_eState = kEmpty;
  return true;
}

long CPDStreamManager::AddDataToStream(CPDArchive& source, unsigned long length) {
  if (!InitWriteStreamMem()) return -1;
  // Only what the source really holds from its position.
  const long readable = source.GetReadableSize();
  if (length > static_cast<unsigned long>(readable)) length = static_cast<unsigned long>(readable);
  const uint64_t need = uint64_t{m_dwWindowLength} + 4 + length;
  if (static_cast<uint64_t>(m_lWindowStart) + need > INT32_MAX) return -1;
  if (need > m_pWindow->GetBufferSize() && !m_pWindow->Reserve(static_cast<unsigned long>(need))) {
    return -1;
  }
  const uint32_t at = m_dwWindowLength;
  m_pWindow->Seek(CPDArchive::PDSeekBegin, static_cast<long>(at));
  uint32_t count = 0;
  m_pWindow->Write(reinterpret_cast<const unsigned char*>(&count), 4);
  unsigned char chunk[4096];
  while (count < length) {
    const unsigned long want = std::min<unsigned long>(sizeof chunk, length - count);
    const long got = source.Read(chunk, want);
    if (got <= 0) break;
    m_pWindow->Write(chunk, static_cast<unsigned long>(got));
    count += static_cast<uint32_t>(got);
  }
  // The entry holds what the source delivered.
  std::memcpy(m_pWindow->GetBuffer() + at, &count, 4);
  m_dwWindowLength = at + 4 + count;
  m_eState = kDirty;
  return m_lWindowStart + static_cast<long>(at);
}

bool CPDStreamManager::SaveStreamMem() {
  if (!m_pWindow || m_dwWindowLength == 0 || m_eState != kDirty || m_lWindowStart < 0) return true;
  const wchar_t* path = m_pOwner != nullptr ? m_pOwner->GetTempStreamFile() : nullptr;
  if (path == nullptr) return false;
  CPDFileArchive file;
  if (!file.OpenFile(path, 2, 3)) return false;
  if (file.Seek(CPDArchive::PDSeekBegin, m_lWindowStart) != m_lWindowStart) return false;
  const unsigned long n = std::min<unsigned long>(m_dwWindowLength, m_pWindow->GetBufferSize());
  const long written = file.Write(m_pWindow->GetBuffer(), n);
  if (written > 0) {
    m_dwFileLength = std::max<uint32_t>(m_dwFileLength,
                                        static_cast<uint32_t>(m_lWindowStart + written));
  }
  // A short write leaves the window dirty: its entries are not all on disk.
  if (written != static_cast<long>(n)) return false;
  m_eState = kClean;
  return true;
}

bool CPDStreamManager::GetStreamMem(long offset, unsigned long count) {
  if (m_dwFileLength == 0 || offset < 0 || static_cast<unsigned long>(offset) >= m_dwFileLength) {
    return false;
  }
  if (!m_pWindow) return false;
  if (m_eState == kDirty && !SaveStreamMem()) return false;
  const wchar_t* path = m_pOwner != nullptr ? m_pOwner->GetTempStreamFile() : nullptr;
  if (path == nullptr) return false;
  CPDFileArchive file;
  if (!file.OpenFile(path, 2, 3)) return false;
  if (file.Seek(CPDArchive::PDSeekBegin, offset) != offset) return false;
  unsigned long n = std::min<unsigned long>(count, m_dwFileLength - static_cast<unsigned long>(offset));
  n = std::min<unsigned long>(n, m_pWindow->GetBufferSize());
  const long got = file.Read(m_pWindow->GetBuffer(), n);
  if (got < 0) return false;
  m_lWindowStart = offset;
  m_dwWindowLength = static_cast<uint32_t>(got);
  m_eState = kClean;
  return true;
}

const unsigned char* CPDStreamManager::EntryInWindow(long index, unsigned long& count) const {
  count = 0;
  if (!m_pWindow || m_lWindowStart < 0 || index < m_lWindowStart) return nullptr;
  const uint64_t off = static_cast<uint64_t>(index - m_lWindowStart);
  if (off + 4 > m_dwWindowLength) return nullptr;
  uint32_t len;
  std::memcpy(&len, m_pWindow->GetBuffer() + off, 4);
  if (off + 4 + len > m_dwWindowLength) return nullptr;
  count = len;
  return m_pWindow->GetBuffer() + off + 4;
}

const unsigned char* CPDStreamManager::GetDataFromStream(long index, unsigned long& count) {
  count = 0;
  if (index < 0) return nullptr;
  if (!m_pWindow || m_lWindowStart < 0 || m_eState == kEmpty) {
    if (!m_pWindow && !CreateWindow()) return nullptr;
    MakeEmpty();
  } else if (index >= m_lWindowStart &&
             static_cast<uint64_t>(index) < static_cast<uint64_t>(m_lWindowStart) + m_dwWindowLength) {
    const unsigned char* p = EntryInWindow(index, count);
    if (p != nullptr) return p;
  }
  if (!GetStreamMem(index, kWindowSize)) return nullptr;
  const unsigned char* p = EntryInWindow(index, count);
  if (p != nullptr || m_dwWindowLength < 4) return p;
  // An entry larger than the window: grow it to the entry and load again.
  uint32_t len;
  std::memcpy(&len, m_pWindow->GetBuffer(), 4);
  const uint64_t need = uint64_t{4} + len;
  if (static_cast<uint64_t>(index) + need > m_dwFileLength || need > INT32_MAX) return nullptr;
  if (!m_pWindow->Reserve(static_cast<unsigned long>(need))) return nullptr;
  if (!GetStreamMem(index, static_cast<unsigned long>(need))) return nullptr;
  return EntryInWindow(index, count);
}

bool CPDStreamManager::InitializeStream() {
  if (!m_pWindow) {
    if (!CreateWindow()) return false;
  } else if (m_eState == kDirty && !SaveStreamMem()) {
    return false;
  }
  MakeEmpty();
  return true;
}

void CPDStreamManager::UInitializeStream(bool save) {
  if (!m_pWindow) return;
  if (save && m_eState == kDirty) SaveStreamMem();
  MakeEmpty();
  m_pWindow.reset();
}

// ---- CPDUnknownObject -----------------------------------------------------

bool CPDUnknownObject::Do_Read(CPDArchive&, CPDDoc&, unsigned long, CPDWbPage*) {
  return true;  // the whole body is kept as the record's tail
}

bool CPDUnknownObject::Do_Write(CPDArchive& ar, CPDDoc& doc) {
  return m_oHeader.SerializeToArchive(ar, doc);
}

bool CPDUnknownObject::Do_Read_Early(CPDArchive& ar) { return ReadHeader_Early(ar) != 0; }

bool CPDUnknownObject::Do_Write_Early(CPDArchive& ar) {
  WriteHeader_Early(ar, static_cast<unsigned char>((GetObjectFlag() & PDHDR_SIZE_WIDTH) + 1));
  return true;
}
