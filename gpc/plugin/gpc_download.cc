#include "gpc/plugin/gpc_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"

namespace {

uint32_t g_file_counter = 1;

// Writes all of data; false on any short write.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

GPCTimerProxy::GPCTimerProxy(double seconds, Callback callback, void* user_data)
    : m_callback(callback), m_userData(user_data) {
  if (seconds <= 0) return;
  auto interval = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
  m_timer = platform::ScopedTimer(platform::RunLoop::Current(), interval, interval, [this] {
    if (m_callback) m_callback(this, m_userData);
  });
}

GPCNetworkHttp::GPCNetworkHttp() : m_alive(std::make_shared<bool>(true)) {}

GPCNetworkHttp::~GPCNetworkHttp() {
  *m_alive = false;
  StopBlocking();
  TerminateOperate();
  CloseFile();
  // A download that did not finish leaves no file behind.
  if (!m_filePath.empty() && m_sink) unlink(m_filePath.c_str());
}

int GPCNetworkHttp::GetURL(const char* url, INetworkHttpSink* sink, int32_t timeout_ms, bool blocking, bool file_mode) {
  if (!url) {
    MacErrorTrace("GPCNetworkHttp::GetURL,url is nil,don't get it!");
    return -1;
  }
  m_sink = sink;
  m_timeoutMs = timeout_ms;
  m_fileMode = file_mode;
  m_url = url;
  TerminateOperate();
  m_timeout.reset();
  m_body.clear();
  m_received = 0;
  m_refused = false;
  m_authAsked = false;
  m_writeFailed = false;
  m_tooLarge = false;
  m_maxBytes = GpcMaxDownloadBytes();
  m_blocking = blocking;
  if (m_url.size() <= 11) return -1;
  platform::net::HttpGetOptions options;
  options.followRedirects = true;
  options.maxBodyBytes = static_cast<uint64_t>(m_maxBytes);
  m_request = platform::net::HttpRequest::Get(m_url, this, options);
  if (!m_request) return -1;
  if (timeout_ms > 0) m_timeout = std::make_unique<GPCTimerProxy>(timeout_ms / 1000.0, &OnTimeout, this);
  // A restart from inside a blocking run goes on in that run.
  if (blocking && m_blockingLoop == nullptr) RunBlocking();
  return 0;
}

void GPCNetworkHttp::SetBlock() {
  if (!m_request || m_blockingLoop != nullptr) return;
  m_blocking = true;
  RunBlocking();
}

bool GPCNetworkHttp::RunBlocking() {
  const std::shared_ptr<bool> alive = m_alive;
  platform::RunLoop& loop = platform::RunLoop::Current();
  m_blockingLoop = &loop;
  // Another nested run's Stop may end this one early: run again while the
  // download goes on.
  while (*alive && m_request) loop.Run();
  if (!*alive) return false;
  m_blockingLoop = nullptr;
  return true;
}

void GPCNetworkHttp::StopBlocking() {
  if (m_blockingLoop) m_blockingLoop->Stop();
}

void GPCNetworkHttp::CancelCurrentOperate() {
  TerminateOperate();
  StopBlocking();
}

void GPCNetworkHttp::SetProxy(const char* user, const char* password) {
  m_proxyUser = user ? user : "";
  m_proxyPassword = password ? password : "";
  // Credentials go to the proxy only, never to the server.
  platform::net::SetProxyCredentials(m_proxyUser, m_proxyPassword);
  std::string url = m_url;
  TerminateOperate();
  // The download stays in its mode: a file-mode caller takes the answer
  // for a path.
  GetURL(url.c_str(), m_sink, m_timeoutMs, m_blocking, m_fileMode);
}

void GPCNetworkHttp::TerminateOperate() {
  // The proxy itself goes with the next download: this may run inside its firing.
  if (m_timeout) m_timeout->Stop();
  if (m_request) {
    m_request->Cancel();
    m_request.reset();
  }
}

void GPCNetworkHttp::OnTimeout(GPCTimerProxy*, void* self) { static_cast<GPCNetworkHttp*>(self)->Fail(); }

void GPCNetworkHttp::Fail() {
  TerminateOperate();
  StopBlocking();
  CloseFile();
  if (!m_filePath.empty()) {
    unlink(m_filePath.c_str());
    m_filePath.clear();
  }
  if (m_sink) m_sink->OnHttpReturn(nullptr, 0, nullptr);
}

// The request may not end inside its own callbacks: a refusal is kept and
// acted on when the request is done.
void GPCNetworkHttp::OnStatus(long status) {
  if (status == 401 || status == 403 || status == 407) m_authAsked = true;
  // An error page is never kept as the file.
  else if (status < 200 || status > 299)
    m_refused = true;
}

void GPCNetworkHttp::OnBody(const std::uint8_t* data, std::size_t n) {
  if (m_refused || m_authAsked || m_writeFailed || m_tooLarge || n == 0) return;
  if (static_cast<uint64_t>(m_received) + n > static_cast<uint64_t>(m_maxBytes)) {
    MacErrorTrace("GPCNetworkHttp::OnBody,url[%s] passes %lld bytes, refused!", m_url.c_str(),
                  static_cast<long long>(m_maxBytes));
    m_tooLarge = true;
    return;
  }
  if (!StoreChunk(data, n)) {
    m_writeFailed = true;
    return;
  }
  m_received += static_cast<int64_t>(n);
  if (m_sink) m_sink->OnDataReceived(static_cast<int32_t>(n));
}

bool GPCNetworkHttp::StoreChunk(const std::uint8_t* data, std::size_t n) {
  if (!m_fileMode) {
    m_body.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  if (m_fd < 0) {
    // The private temporary folder, a file created new for this download.
    std::string folder = GetTempPath();
    if (folder.empty()) return false;
    if (folder.back() != '/') folder += '/';
    for (int tries = 0; m_fd < 0 && tries < 10000; ++tries) {
      std::string path =
          m_fileName.empty() ? folder + "gpc_tmp_" + std::to_string(g_file_counter++) : folder + m_fileName;
      m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (m_fd >= 0)
        m_filePath = path;
      else if (errno != EEXIST || !m_fileName.empty())
        break;
    }
    if (m_fd < 0) {
      MacErrorTrace("GPCNetworkHttp::OnNewStream ,1 fopen file = %s failed!", m_fileName.c_str());
      return false;
    }
  }
  if (!WriteAll(m_fd, data, n)) {
    MacErrorTrace("GPCNetworkHttp::OnNewStream,2 write file = %s failed!", m_filePath.c_str());
    return false;
  }
  return true;
}

void GPCNetworkHttp::CloseFile() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

void GPCNetworkHttp::OnDone(std::uint32_t result, long /*status*/) {
  TerminateOperate();
  // The end, a failure or a credential demand ends a blocking run.
  StopBlocking();
  if (m_authAsked && result == 0) {
    CloseFile();
    std::string user, password;
    // The sink may delete this client from its answer.
    if (m_sink && m_sink->OnAskProxy(user, password)) SetProxy(user.c_str(), password.c_str());
    return;
  }
  if (result == platform::net::kHttpTooLarge)
    MacErrorTrace("GPCNetworkHttp::OnDone,url[%s] passes %lld bytes, refused!", m_url.c_str(),
                  static_cast<long long>(m_maxBytes));
  if (result != 0 || m_refused || m_writeFailed || m_tooLarge) {
    Fail();
    return;
  }
  CloseFile();
  MacInfoTrace("GPCNetworkHttp::ReadStreamClientCallBack,kCFStreamEventEndEncountered,recevice url[%s] data size = %d",
               m_url.c_str(), static_cast<int32_t>(m_received));
  INetworkHttpSink* sink = m_sink;
  if (m_fileMode) {
    // The file is the task's from here on.
    std::string path = m_filePath;
    m_filePath.clear();
    if (sink) sink->OnHttpReturn(nullptr, static_cast<int32_t>(m_received), path.empty() ? nullptr : path.c_str());
  } else if (sink) {
    sink->OnHttpReturn(nullptr, static_cast<int32_t>(m_received), m_body.c_str());
  }
}

GPCDownloadTask::GPCDownloadTask(const char* url, bool blocking, IGPCDownloadNotify* notify)
    : m_url(url ? url : ""), m_blocking(blocking), m_notify(notify) {}

GPCDownloadTask::~GPCDownloadTask() {
  m_http.reset();
  if (m_fileMode && !m_filePath.empty()) RemoveFile(m_filePath);
}

double GPCDownloadTask::NowSeconds() {
  return std::chrono::duration<double>(platform::RunLoop::Current().Now()).count();
}

void GPCDownloadTask::Start() {
  m_lastActivity = m_startTime = NowSeconds();
  m_totalPackage = 0;
  ++m_checkTimes;
  if (m_http) return;
  m_http = std::make_unique<GPCNetworkHttp>();
  m_state = kDownloading;
  if (m_http->GetURL(m_url.c_str(), this, 0, m_blocking, m_fileMode) != 0) m_state = kDownloadFailed;
}

void GPCDownloadTask::Stop() {
  if (m_http) {
    m_http.reset();
    if (m_fileMode && !m_filePath.empty()) {
      RemoveFile(m_filePath);
      m_filePath.clear();
    }
  }
  m_state = kDownloadStopped;
}

void GPCDownloadTask::CheckTask() {
  if (m_state != kDownloading) return;
  const double now = NowSeconds();
  if (now - m_lastActivity < kGpcDownloadStallSeconds) return;
  m_lastActivity = now;
  Stop();
  MacWarnTrace("CheckTask timeout, set it to failded, m_totalPackage = %d, url = %s", m_totalPackage, m_url.c_str());
  if (m_totalPackage == 0 && m_checkTimes < 2) {
    MacInfoTrace("still waiting, do it again!");
    Start();
    return;
  }
  MacErrorTrace("CheckTask timeout, m_totalPackage = %d, m_checkTimes = %d,set task status to kDownloadFailed!",
                m_totalPackage, m_checkTimes);
  m_state = kDownloadFailed;
}

void GPCDownloadTask::OnHttpReturn(void*, int32_t length, const char* data) {
  if (m_fileMode && (!data || length < 1)) {
    m_state = kDownloadFailed;
    return;
  }
  m_filePath = data ? data : "";
  m_state = kDownloadCompleted;
  if (m_notify) m_notify->OnDownloadCompleate();
}

void GPCDownloadTask::OnDataReceived(int32_t bytes) {
  if (m_notify) m_notify->OnDataReceived(bytes, m_item);
  m_lastActivity = NowSeconds();
  ++m_totalPackage;
}

bool GPCDownloadTask::OnAskProxy(std::string&, std::string&) {
  Stop();
  m_state = kDownloadProxyAsked;
  return false;
}
