/*
 * Moves files between session users as numbered shared-data blocks and drives the sending from a
 * timer. To send, SendFile opens the file and asks for a range of global ids, OnGlobalID announces
 * the file, and Crack then sends blocks tick by tick and announces the ids sent so far. To
 * receive, ReceiveFile prepares a temporary file from the announcement, ReceiveFileDataIDs queues
 * ids, and the data request fetches the blocks, which OnSharedData writes at the offset each one
 * carries. Senders and receivers only point to a PDFileInfo held by the node's data info bag, so
 * it must stay alive while they work.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <random>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/zu_string.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"
#include "platform/base/paths.h"

// Each pool enters itself here on construction and leaves on destruction. The one shared timer
// walks this list.
std::vector<CPDCommPool*> CPDCommPool::s_aPoll;
// The request named here may have five blocks under way at once, the others one (see TrimTask).
CDataRequest* CDataRequest::pFirstSink = nullptr;

namespace {

constexpr int kTempNameAttempts = 64;
// How often a block that came without memory is asked for again.
constexpr int kEmptyBlockRetries = 3;

// Gives an empty string when the conversion fails, which CFileSending takes as no path.
std::string ToUtf8(const std::wstring& text) {
  ZU::CStringT<char> utf8(text.c_str());
  return utf8 ? std::string(utf8.c_str()) : std::string();
}

// A non-null result can still be invalid, when the bytes do not unpack or no temporary file can be
// made. Callers that need the file test Valid().
PDFileInfo* NewFileInfo(unsigned long id, const unsigned char* first, const unsigned char* last) {
  return new (std::nothrow) PDFileInfo(id, first, last);
}

}  // namespace

// ---- temporary file ----------------------------------------------------------------------

std::string CPDPoolTempFile::SafeExtension(const std::wstring& extension) {
  // The extension comes from a received name and becomes part of a local path, so only one to
  // eight ASCII letters or digits pass. "pdf" is kept, while "p/f" yields an empty string and the
  // file simply gets no extension.
  if (extension.empty() || extension.size() > 8) return std::string();
  std::string out;
  for (wchar_t c : extension) {
    const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
    if (!ok) return std::string();
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool CPDPoolTempFile::Create(const std::wstring& extension) {
  // An earlier file of this object is deleted first, so one object stands for at most one file on
  // disk.
  Remove();
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return false;
  const std::string ext = SafeExtension(extension);
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string path = folder + "/KQ" + std::to_string(random() % 1000000000u);
    if (!ext.empty()) path += "." + ext;
    // O_EXCL makes the call fail when the name is taken, so an existing file is not opened or
    // overwritten. Only that failure leads to another random name; any other error would repeat
    // and ends the search.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      // The empty file stays on disk to hold the name; CFileReceiving opens it again by this path.
      m_path = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void CPDPoolTempFile::Remove() {
  if (m_path.empty()) return;
  ::unlink(m_path.c_str());
  // Clearing the path makes a second Remove do nothing, rather than delete a file that has since
  // taken the name.
  m_path.clear();
}

// ---- file information ----------------------------------------------------------------------

PDFileInfo::PDFileInfo(unsigned long id, const wchar_t* path, const unsigned char* added,
                       unsigned long addedSize)
    : m_dwID(id), m_nOrigin(1), m_strFileName(path != nullptr ? path : L"") {
  if (added != nullptr && addedSize != 0) m_added.assign(added, added + addedSize);
  m_bValid = true;
}

PDFileInfo::PDFileInfo(unsigned long id, const unsigned char* first, const unsigned char* last)
    : m_dwID(id) {
  // Unpack must run first, because it fills the name from which GetExtension takes the temporary
  // file's extension.
  m_bValid = Unpack(first, last) && m_oTempName.Create(GetExtension());
}

// The packed name is the file's name without its folder: the folder is the
// sender's own (a temporary folder, a home folder) and means nothing to the
// others, who take only its name and extension.
void PDFileInfo::Pack(CPDUWriteArchive& ar) const {
  ar << m_dwSize;
  const size_t slash = m_strFileName.find_last_of(L'/');
  const std::wstring name = slash == std::wstring::npos ? m_strFileName : m_strFileName.substr(slash + 1);
  // The name field is padded with zero units to six times the length with its terminator. For
  // "a.pdf" that is 6 * (5 + 1) = 36 units, written as a length of 72 bytes, of which 5 units are
  // the name and 31 are zero.
  const unsigned long units = 6 * (static_cast<unsigned long>(name.size()) + 1);
  ar << 2 * units;
  for (unsigned long i = 0; i < units; ++i) {
    const uint16_t u = i < name.size() ? static_cast<uint16_t>(name[i]) : 0;
    ar << static_cast<unsigned char>(u >> 8) << static_cast<unsigned char>(u & 0xFF);
  }
  ar.WriteBlock(m_added.data(), static_cast<unsigned long>(m_added.size()));
  ar << m_dwFirstID << m_dwEndID;
}

bool PDFileInfo::Unpack(const unsigned char* first, const unsigned char* last) {
  if (first == nullptr || last == nullptr || last < first) return false;
  CPDUReadArchive ar(first, static_cast<size_t>(last - first));
  unsigned long size = 0, nameBytes = 0;
  ar >> size >> nameBytes;
  // The length is checked against the bytes left before the loop relies on it, and an odd length
  // cannot hold whole 16-bit units.
  if (ar.Failed() || nameBytes % 2 != 0 || nameBytes > ar.Remaining()) return false;
  std::wstring name;
  bool ended = false;
  for (unsigned long i = 0; i < nameBytes / 2; ++i) {
    unsigned char hi = 0, lo = 0;
    ar >> hi >> lo;
    const wchar_t c = static_cast<wchar_t>((hi << 8) | lo);
    // The name ends at the first zero unit, but the loop reads on through the padding so that the
    // archive stands at the added block afterwards.
    if (c == 0) ended = true;
    if (!ended) name.push_back(c);
  }
  const unsigned char* added = nullptr;
  unsigned long addedSize = 0;
  if (!ar.ReadBlock(added, addedSize)) return false;
  unsigned long firstId = 0, endId = 0;
  ar >> firstId >> endId;
  if (ar.Failed()) return false;
  // Nothing is stored until the whole record has been read, so a failed Unpack leaves the object
  // as it was.
  m_dwSize = size;
  m_strFileName = name;
  m_added.assign(added, added + addedSize);
  m_dwFirstID = firstId;
  m_dwEndID = endId;
  return true;
}

std::wstring PDFileInfo::GetExtension() const {
  const size_t slash = m_strFileName.find_last_of(L"/\\:");
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = m_strFileName.find_last_of(L'.');
  // A dot inside a folder name does not count. In "/a.b/file" the name starts at 5 and the dot is
  // at 2, so the extension is empty.
  if (dot == std::wstring::npos || dot < start) return std::wstring();
  return m_strFileName.substr(dot + 1);
}

void PDFileInfo::Release(int state) {
  // A non-zero state also deletes the shared blocks and gives back the global ids in [m_dwFirstID,
  // m_dwEndID). With 0 only the record goes, as for files that were never set up.
  if (state != 0) {
    for (unsigned long id = m_dwFirstID; id < m_dwEndID; ++id) {
      CPDComm::DeleteSharedData(id);
      CPDComm::FreeGlobalID(id);
    }
  }
  delete this;
}

// ---- data request -----------------------------------------------------------------------

CDataRequest::~CDataRequest() {
  // The engine holds this object as the receiver of these requests, so they are withdrawn before
  // it goes.
  for (unsigned long id : m_outstanding) CPDComm::CancelRequestSharedData(id);
}

void CDataRequest::AddTask(unsigned long firstId, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) m_queue.push_back(firstId + i);
  TrimTask();
}

void CDataRequest::TrimTask() {
  // An engine that answers inside the request call re-enters here; the
  // outer call then goes round again instead of nesting.
  if (m_bInTrim) {
    m_bTrimAgain = true;
    return;
  }
  m_bInTrim = true;
  do {
    m_bTrimAgain = false;
    // The limit bounds the blocks under way, and each answer calls TrimTask again to fill the free
    // place.
    const size_t limit = pFirstSink == this ? 5 : 1;
    size_t made = 0;
    while (m_outstanding.size() + made < limit && !m_queue.empty() && !m_bFailed) {
      const unsigned long id = m_queue.front();
      if (CPDComm::IsPlayMode()) {
        // In play mode the id leaves the queue before the call, since an answer from inside the
        // call may change the queue. It is not entered as outstanding; made alone counts it
        // against the limit for this round.
        m_queue.pop_front();
        ++made;
        CPDComm::RequestSharedData(id, this);
      } else {
        // A refused id stays at the front of the queue, and the next TrimTask starts with it
        // again.
        if (!CPDComm::RequestSharedData(id, this)) break;
        m_queue.pop_front();
        m_outstanding.push_back(id);
      }
    }
  } while (m_bTrimAgain);
  m_bInTrim = false;
}

int CDataRequest::SharedDataReceived(unsigned long, unsigned long globalId,
                                     unsigned long memHandle, short) {
  auto it = std::find(m_outstanding.begin(), m_outstanding.end(), globalId);
  // Ids requested in play mode were not entered as outstanding, so finding none here is normal.
  if (it != m_outstanding.end()) m_outstanding.erase(it);
  if (memHandle != 0) {
    if (m_pSink != nullptr) m_pSink->OnSharedData(*this, globalId, memHandle);
  } else {
    auto r = std::find_if(m_retries.begin(), m_retries.end(),
                          [&](const auto& e) { return e.first == globalId; });
    if (r == m_retries.end()) r = m_retries.insert(m_retries.end(), {globalId, 0});
    // Empty answers are counted per id. The first three put the id back at the end of the queue;
    // the fourth fails the whole request, and TrimTask then asks for nothing more.
    if (++r->second > kEmptyBlockRetries) {
      m_bFailed = true;
      m_queue.clear();
    } else {
      m_queue.push_back(globalId);
    }
  }
  TrimTask();
  return 0;
}

int CDataRequest::SharedDataReceivedEx(unsigned long, unsigned long, unsigned long, unsigned long,
                                       unsigned long, short) {
  PDLog::DebugInfo(L"Strong warning, please notice this callback from Arm");
  return 0;
}

// ---- sender --------------------------------------------------------------------------------

CFileSending::CFileSending(CPDNodeComm& owner, PDFileInfo& info)
    : m_owner(owner), m_pInfo(&info), m_dwID(info.m_dwID) {
  const std::string path = ToUtf8(info.m_strFileName);
  if (path.empty()) return;
  m_file.OpenExisting(path.c_str(), ZU::eFileRead);
  if (!Valid()) return;
  struct stat st;
  // Only regular files are taken, and the size must stay below 0xFFFFFFFF because each block
  // carries its offset in four bytes.
  if (::fstat(m_file.GetFD(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) >= 0xFFFFFFFFull) {
    m_file.Close();
    return;
  }
  m_dwSize = static_cast<unsigned long>(st.st_size);
  // The ids are granted for the size measured here, and the answer arrives in OnGlobalID. Until
  // then Crack has nothing to send.
  if (!CPDComm::RequestGlobalID(BlockNum(m_dwSize), this)) {
    m_file.Close();
    return;
  }
  info.m_dwSize = m_dwSize;
}

CFileSending::~CFileSending() {
  // OnGlobalID sets either m_dwCurID or m_bRefused, so the request is cancelled only while it is
  // unanswered.
  if (m_dwCurID == 0 && !m_bRefused) CPDComm::CancelRequestGlobalID(BlockNum(m_dwSize), this);
}

void CFileSending::Announce(PublicDataRoom room, unsigned long param0, unsigned long param1) {
  CPDUWriteArchive ar;
  m_pInfo->Pack(ar);
  m_owner.GetDataTranser().SetPublicData(PD_USERDATA_SET, room, m_dwID, ar.GetFirst(),
                                         ar.GetSize(), nullptr, 0, param0, param1);
}

void CFileSending::OnGlobalID(unsigned long count, unsigned long firstId) {
  if (count == 0 || firstId == 0) {
    // The grant failed: nothing goes out.
    m_bRefused = true;
    return;
  }
  m_dwCurID = firstId;
  // The end is exclusive: a grant of 3 ids from 100 covers 100 to 102 and ends at 103.
  m_dwEndID = firstId + count;
  m_pInfo->m_dwFirstID = firstId;
  m_pInfo->m_dwEndID = m_dwEndID;
  Announce(PD_PUBROOM_FILEINFO, 0xFFFFFFFFul, 0xFFFFFFFFul);
  CPDUWriteArchive ar;
  m_pInfo->Pack(ar);
  // Packing and unpacking yields a separate record for the bag, with the bare file name and a
  // temporary file of its own.
  PDFileInfo* copy = NewFileInfo(m_dwID, ar.GetFirst(), ar.GetFirst() + ar.GetSize());
  if (copy == nullptr) return;
  CPDDataInfoBag* bag = m_owner.GetDataInfoBag(1);
  if (bag == nullptr) {
    copy->Release(0);
    return;
  }
  bag->GetFileInfoRec().push_back(copy);
}

bool CFileSending::ReadFile() {
  // A block whose sending failed is still held, so the next call offers it again without reading
  // the file.
  if (m_block.GetHandle()) return true;
  std::vector<unsigned char> buf(4 + kPDFileBlockSize);
  // The block starts with its file offset, high byte first: 65536 becomes 0, 1, 0, 0. The receiver
  // can therefore place blocks in whatever order they arrive.
  buf[0] = static_cast<unsigned char>(m_dwReadOffset >> 24);
  buf[1] = static_cast<unsigned char>(m_dwReadOffset >> 16);
  buf[2] = static_cast<unsigned char>(m_dwReadOffset >> 8);
  buf[3] = static_cast<unsigned char>(m_dwReadOffset);
  size_t n = 0;
  // pread may return less than asked, so it is repeated until the block is full or the file ends.
  // The last block is usually shorter.
  while (n < kPDFileBlockSize) {
    const ssize_t got = ::pread(m_file.GetFD(), buf.data() + 4 + n, kPDFileBlockSize - n,
                                static_cast<off_t>(m_dwReadOffset) + static_cast<off_t>(n));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    n += static_cast<size_t>(got);
  }
  m_block.Create(static_cast<uint32_t>(4 + n));
  if (!m_block.GetHandle()) return false;
  m_block.Write(buf.data(), static_cast<uint32_t>(4 + n));
  // The offset moves on only when a block has been made, so after a failed read the same part is
  // tried again.
  m_dwReadOffset += static_cast<unsigned long>(n);
  return true;
}

// Returns true when the sender is finished, after its last block or a refused grant, and the pool
// then deletes it. A failed read or send returns false, so a later tick tries again.
bool CFileSending::Crack(CrackOpt& opt) {
  if (m_bRefused) return true;
  if (m_dwCurID == 0) return false;
  int inFlight = CPDComm::GetSendingSharedDataCount();
  const unsigned long docId = PDDocNodeIdOf(m_owner);
  bool failed = false, complete = false;
  unsigned long sent = 0;
  // The engine's count is taken once and raised here for each block sent. With 12 already under
  // way, four more go out before the loop stops at 16.
  while (inFlight <= 15) {
    // Never more blocks than ids, even when the file shrank under us.
    if (m_dwCurID >= m_dwEndID) {
      complete = true;
      break;
    }
    if (!ReadFile()) {
      failed = true;
      break;
    }
    if (!CPDComm::SendSharedData(m_dwCurID, static_cast<unsigned long>(*m_block.GetHandle()),
                                 docId)) {
      failed = true;
      break;
    }
    m_block.Clear();
    ++m_dwCurID;
    ++sent;
    m_pInfo->m_dwTransferred = m_dwReadOffset;
    if (m_dwReadOffset >= m_dwSize) {
      complete = true;
      break;
    }
    ++inFlight;
  }
  if (sent != 0) {
    const unsigned long end = m_pInfo->m_dwEndID;
    // Pack writes m_dwEndID, so it is lowered for the moment to announce only the ids already
    // sent, then restored as the limit for later blocks. Each announcement starts at the first id
    // again: 100 to 104, then 100 to 108. The receiver skips what it has already queued.
    m_pInfo->m_dwEndID = m_dwCurID;
    Announce(PD_PUBROOM_FILEDATAIDS, m_pInfo->m_dwFirstID, m_dwCurID);
    m_pInfo->m_dwEndID = end;
  }
  if (!failed) opt.SetFlag(CrackOpt::OPT_SEND_SHAREDDATA);
  return complete;
}

// ---- receiver ------------------------------------------------------------------------------

CFileReceiving::CFileReceiving(CPDNodeComm& owner, PDFileInfo& info)
    : m_oRequest(this), m_pInfo(&info), m_owner(owner), m_dwID(info.m_dwID),
      m_dwNextID(info.m_dwFirstID) {
  const std::string& path = info.m_oTempName.GetPath();
  // Opened without O_CREAT: the file must already exist, made by the PDFileInfo constructor.
  if (!path.empty()) m_fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
}

CFileReceiving::~CFileReceiving() { Close(); }

void CFileReceiving::Close() {
  if (m_fd != -1) {
    ::close(m_fd);
    // Resetting the descriptor lets the destructor call Close again after a finished file without
    // closing a reused number.
    m_fd = -1;
  }
}

int CFileReceiving::AddTask(const PDFileInfo& announced) {
  const unsigned long ownEnd = m_pInfo->m_dwEndID;
  if (m_dwNextID >= ownEnd) return 1;
  // Only ids of this file: the range is kept inside the receiver's own.
  const unsigned long from = std::max({announced.m_dwFirstID, m_dwNextID, m_pInfo->m_dwFirstID});
  const unsigned long end = std::min(announced.m_dwEndID, ownEnd);
  if (from < end) {
    m_dwNextID = end;
    m_oRequest.AddTask(from, end - from);
  }
  return 1;
}

void CFileReceiving::OnSharedData(CDataRequest& request, unsigned long, unsigned long memHandle) {
  ZU::CMemory block(memHandle);
  const uint32_t size = block.GetSize();
  // A block holds its offset and lies inside the announced size.
  if (size < 4) return;
  std::vector<unsigned char> bytes(size);
  if (block.Read(bytes.data(), size) != KQMEM_OK) return;
  const unsigned long offset = (static_cast<unsigned long>(bytes[0]) << 24) |
                               (static_cast<unsigned long>(bytes[1]) << 16) |
                               (static_cast<unsigned long>(bytes[2]) << 8) | bytes[3];
  const unsigned long length = size - 4;
  // The sum is formed in 64 bits, so a large offset cannot wrap round and appear to lie inside the
  // file.
  if (static_cast<uint64_t>(offset) + length > m_pInfo->m_dwSize) {
    // Refused, and told once to the owner.
    if (!m_pInfo->m_bOverrun) {
      m_pInfo->m_bOverrun = true;
      NotifyOwner();
    }
    return;
  }
  if (m_fd != -1) {
    size_t done = 0;
    while (done < length) {
      const ssize_t n = ::pwrite(m_fd, bytes.data() + 4 + done, length - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    m_dwWritten += static_cast<unsigned long>(done);
    m_pInfo->m_dwTransferred = m_dwWritten;
  }
  bool complete = m_dwWritten >= m_pInfo->m_dwSize;
  // Outside play mode the file also counts as complete when the request reports its end and every
  // id of the file has been queued, even if fewer bytes than announced were written.
  if (!CPDComm::IsPlayMode() && request.Eof() && m_dwNextID >= m_pInfo->m_dwEndID) complete = true;
  if (complete && m_fd != -1) {
    // The file is closed before the owner is told, so on the last notice the owner can open a
    // finished file.
    Close();
    m_bClosed = true;
  }
  NotifyOwner();
}

void CFileReceiving::NotifyOwner() {
  CPDCommDispFileReceiving record(*m_pInfo);
  m_owner.DispatchCommData(&record);
}

// ---- pool ----------------------------------------------------------------------------------

CPDCommPool::CPDCommPool(CPDNodeComm& owner) : m_owner(owner) {
  s_aPoll.push_back(this);
  // Called for each new pool, while Kill is called only when the last pool leaves the list.
  Timer::Create();
}

CPDCommPool::~CPDCommPool() {
  auto it = std::find(s_aPoll.begin(), s_aPoll.end(), this);
  if (it != s_aPoll.end()) s_aPoll.erase(it);
  if (s_aPoll.empty()) {
    Timer::Kill();
    std::vector<CPDCommPool*>().swap(s_aPoll);
  }
  for (CFileSending* s : m_senders) delete s;
  for (CFileReceiving* r : m_receivers) delete r;
  for (CDataRequest* d : m_requests) delete d;
}

bool CPDCommPool::SendFile(unsigned long fileId, const wchar_t* path, const unsigned char* added,
                           unsigned long addedSize) {
  PDFileInfo* info = new (std::nothrow) PDFileInfo(fileId, path, added, addedSize);
  if (info == nullptr) return false;
  CFileSending* sender = new (std::nothrow) CFileSending(m_owner, *info);
  CPDDataInfoBag* bag = sender != nullptr && sender->Valid() ? m_owner.GetDataInfoBag(1) : nullptr;
  // One test covers a failed allocation, an invalid sender and a missing bag. The sender is
  // deleted before the record it points to.
  if (bag == nullptr) {
    delete sender;
    info->Release(0);
    return false;
  }
  m_senders.push_back(sender);
  bag->GetFileInfoRec().push_back(info);
  // OnTimer may have put the timer to rest while no pool had a sender, and without this the new
  // file would wait.
  Timer::Wake();
  return true;
}

bool CPDCommPool::ReceiveFile(unsigned long fileId, const unsigned char* first,
                              const unsigned char* last) {
  PDFileInfo* info = NewFileInfo(fileId, first, last);
  if (info == nullptr) return false;
  // The receiver keeps a pointer to the record, so on success the pool takes the receiver and the
  // bag the record. The timer is not woken, since receiving runs on the engine's answers.
  CFileReceiving* receiver =
      info->Valid() ? new (std::nothrow) CFileReceiving(m_owner, *info) : nullptr;
  CPDDataInfoBag* bag =
      receiver != nullptr && receiver->Valid() ? m_owner.GetDataInfoBag(1) : nullptr;
  if (bag == nullptr) {
    delete receiver;
    info->Release(0);
    return false;
  }
  m_receivers.push_back(receiver);
  bag->GetFileInfoRec().push_back(info);
  return true;
}

CFileReceiving* CPDCommPool::FindReceiver(unsigned long fileId) {
  for (CFileReceiving* r : m_receivers) {
    if (r->GetID() == fileId) return r;
  }
  return nullptr;
}

bool CPDCommPool::ReceiveFileDataIDs(unsigned long fileId, const unsigned char* first,
                                     const unsigned char* last) {
  CFileReceiving* receiver = FindReceiver(fileId);
  // False means only that no receiver has this id. Data that cannot be unpacked is dropped and
  // still returns true.
  if (receiver == nullptr) return false;
  PDFileInfo announced;
  if (!announced.Unpack(first, last)) return true;
  receiver->AddTask(announced);
  return true;
}

bool CPDCommPool::DeleteFile(unsigned long fileId) {
  // The pool may have nothing left now, which a tick finds.
  Timer::Wake();
  for (auto it = m_senders.begin(); it != m_senders.end(); ++it) {
    if ((*it)->GetID() == fileId) {
      CFileSending* s = *it;
      // The entry leaves the list before the delete, so the list holds no dead pointer while the
      // destructor calls the engine.
      m_senders.erase(it);
      delete s;
      return true;
    }
  }
  for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
    if ((*it)->GetID() == fileId) {
      CFileReceiving* r = *it;
      m_receivers.erase(it);
      delete r;
      break;
    }
  }
  // Only a removed sender returns true; the result is false for a removed receiver as well as for
  // an unknown id.
  return false;
}

bool CPDCommPool::Crack(CrackOpt& opt) {
  // Senders are served in list order while opt still allows sending, so an early one can use up
  // the tick and the rest wait for the next.
  for (auto it = m_senders.begin(); it != m_senders.end() && opt.CanSendSharedData();) {
    if ((*it)->Crack(opt)) {
      CFileSending* s = *it;
      it = m_senders.erase(it);
      delete s;
    } else {
      ++it;
    }
  }
  return m_senders.empty() && m_receivers.empty() && m_requests.empty();
}

int CPDCommPool::OnTimer(unsigned long) {
  // One CrackOpt serves the whole tick, so all pools share what it allows.
  CrackOpt opt;
  size_t i = 0;
  // Whether every pool stays and has nothing to send: pools that only
  // receive (a receiver stays once its file is whole, as in every play of a
  // recording) give the ticks nothing to do until a file is sent or deleted.
  bool quiet = true;
  while (i < s_aPoll.size() && opt.Valid() != 0) {
    CPDCommPool* pool = s_aPoll[i];
    if (pool->Crack(opt)) {
      // Its destructor takes it off the list; the next pool moves up.
      pool->GetOwner().GetDataTranser().DestroyCommPool();
      // If the pool is still in its place, the index must step past it, or the loop would meet the
      // same pool again and again.
      if (i < s_aPoll.size() && s_aPoll[i] == pool) ++i;
    } else {
      if (!pool->m_senders.empty()) quiet = false;
      ++i;
    }
  }
  // The timer rests only when the walk reached the end of the list. If opt stopped it early, pools
  // not yet seen may still have files to send.
  if (quiet && i == s_aPoll.size() && !s_aPoll.empty()) Timer::Rest();
  return 0;
}
