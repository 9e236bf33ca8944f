// What a print job sends to the print-to-PDF listener over its loopback
// connection: the first byte picks the job cap (a small one, or the
// listener's own) and the size of the parts the rest is sent in. A job
// within the cap is one archive of exactly its bytes; a larger one fails
// the listener and keeps nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/pdui/pd_print_job.h"
#include "platform/print/print_system.h"

namespace {

uint16_t FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::abort();
  close(s);
  return ntohs(a.sin_port);
}

// The socket table the listener looks its peer up in: a file of the target's
// own holding the line of each connection it makes. The system's table
// would keep every closed connection of the last minute, thousands of lines
// read at each job.
const std::string& TablePath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/print-listener-fuzz-XXXXXX";
    const int fd = mkstemp(p.data());
    if (fd < 0) std::abort();
    close(fd);
    return p;
  }();
  return path;
}

// A line of the table's form for the connection from local to the
// loopback's remotePort; addresses as the kernel writes them, the
// network-order word printed in the host's order.
void WriteTable(const sockaddr_in& local, uint16_t remotePort) {
  char line[256];
  const int n = std::snprintf(line, sizeof line,
                              "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                              "timeout inode\n"
                              "   0: %08X:%04X %08X:%04X 01 00000000:00000000 00:00000000 00000000 %5u        0 1 1\n",
                              unsigned(local.sin_addr.s_addr), unsigned(ntohs(local.sin_port)),
                              unsigned(htonl(INADDR_LOOPBACK)),
                              unsigned(remotePort), unsigned(getuid()));
  FILE* f = std::fopen(TablePath().c_str(), "w");
  if (f == nullptr || std::fwrite(line, 1, size_t(n), f) != size_t(n) || std::fclose(f) != 0) std::abort();
}

// False when the listener could not be reached (the port was taken).
bool Send(uint16_t port, const uint8_t* data, size_t size, size_t part) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in self = a;
  socklen_t selfLength = sizeof self;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0) {
    if (s >= 0) close(s);
    return false;
  }
  WriteTable(self, port);
  a.sin_port = htons(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return false;
  }
  // Small parts leave at once rather than wait for the listener's ACK.
  const int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  for (size_t done = 0; done < size;) {
    const ssize_t n = send(s, data + done, std::min(part, size - done), MSG_NOSIGNAL);
    if (n <= 0) break;  // the listener stopped reading past its cap
    done += size_t(n);
  }
  close(s);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 17) return 0;
  static platform::print::FakePrintSystem fake;
  static const bool ready = [] {
    platform::print::PrintSystem::SetForTesting(&fake);
    fake.jobs = {1};
    return true;
  }();
  (void)ready;
  const uint64_t cap = (data[0] & 1) != 0 ? 4096 : CAEPrintFile::ListenerOptions().maxJobBytes;
  const size_t part = 1 + (data[0] >> 1) * 97;
  const size_t n = size - 1;
  CAEPrintFile job;
  job.closeDocumentInApplication = [] {};  // no document application here
  CAEPrintFile::ListenerOptions options;
  options.port = FreeLoopbackPort();
  options.firstJobWait = std::chrono::milliseconds(0);
  options.allowedOwners = {getuid()};
  options.procNetTcp = TablePath();
  options.maxJobBytes = cap;
  std::promise<void> listening;
  options.onListening = [&] { listening.set_value(); };
  job.SetListenerOptionsForTesting(options);
  std::future<void> up = listening.get_future();
  job.AEStartReadPDFFile();
  if (up.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return 0;  // the port was taken
  if (!Send(options.port, data + 1, n, part)) return 0;
  job.JoinListenerForTesting();
  {
    // What the fake keeps of each input goes with it.
    std::lock_guard lock(fake.jobs_mutex);
    std::vector<std::string>().swap(fake.job_queries);
  }
  if (n > cap) {
    if (!job.ListenerFailed() || job.GetPageArchiveCount() != 0) std::abort();
  } else if (n > 0) {
    if (job.ListenerFailed() || job.GetPageArchiveCount() != 1 ||
        job.GetPageArchiveAt(0)->GetArchiveSize() != long(n))
      std::abort();
  }
  return 0;
}
