// The plug-in's own downloads: a GET client that writes the body into
// memory or into a private file, and the download task of a file item,
// which restarts a download once when it stalls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"

struct CGetFileItem;

class INetworkHttpSink {
 public:
  // The end: length bytes with data the body (memory) or the file's path
  // (file mode); 0 and null when the download failed.
  virtual void OnHttpReturn(void* context, int32_t length, const char* data) = 0;
  virtual void OnDataReceived(int32_t bytes) = 0;
  // The server or a proxy asked for credentials; true to retry with them.
  virtual bool OnAskProxy(std::string& user, std::string& password) = 0;

 protected:
  virtual ~INetworkHttpSink() = default;
};

// A repeating timer on the current run loop; none for a non-positive interval.
class GPCTimerProxy {
 public:
  using Callback = void (*)(GPCTimerProxy* proxy, void* user_data);
  GPCTimerProxy(double seconds, Callback callback, void* user_data);
  virtual ~GPCTimerProxy() = default;
  bool IsActive() const { return m_timer.IsActive(); }
  void Stop() { m_timer.Cancel(); }

 private:
  platform::ScopedTimer m_timer;
  Callback m_callback;
  void* m_userData;
};

class GPCNetworkHttp : private platform::net::HttpRequest::Sink {
 public:
  GPCNetworkHttp();
  ~GPCNetworkHttp() override;
  GPCNetworkHttp(const GPCNetworkHttp&) = delete;
  GPCNetworkHttp& operator=(const GPCNetworkHttp&) = delete;

  // 0 started, -1 failed. A blocking download runs the current run loop
  // (its other work nested) until the download ends, so 0 comes after the
  // sink heard the end; the sink may delete the client meanwhile.
  int GetURL(const char* url, INetworkHttpSink* sink, int32_t timeout_ms, bool blocking, bool file_mode);
  void SetProxy(const char* user, const char* password);
  // Ends the download and a blocking run for it.
  void CancelCurrentOperate();
  void TerminateOperate();
  // Makes the running download a blocking one: runs the current run loop
  // until it ends. Nothing when none runs or it blocks already.
  void SetBlock();
  bool IsBlocking() const { return m_blocking; }
  // The name of the download file in the private temporary folder.
  void SetFileName(const char* name) { m_fileName = name ? name : ""; }
  int64_t ReceivedBytes() const { return m_received; }
  // The download file ("" in memory mode or before the first byte).
  const std::string& FilePath() const { return m_filePath; }

 private:
  void OnStatus(long status) override;
  void OnBody(const std::uint8_t* data, std::size_t n) override;
  void OnDone(std::uint32_t result, long status) override;
  static void OnTimeout(GPCTimerProxy* proxy, void* self);
  void Fail();
  bool StoreChunk(const std::uint8_t* data, std::size_t n);
  void CloseFile();
  // Runs the current loop while the download runs; false when the client
  // was deleted meanwhile.
  bool RunBlocking();
  void StopBlocking();

  std::unique_ptr<platform::net::HttpRequest> m_request;
  std::unique_ptr<GPCTimerProxy> m_timeout;
  INetworkHttpSink* m_sink = nullptr;
  int64_t m_received = 0;
  int64_t m_maxBytes = 0;
  std::string m_body;
  std::string m_url;
  int32_t m_timeoutMs = 0;
  bool m_fileMode = false;
  int m_fd = -1;
  std::string m_filePath;
  std::string m_fileName;
  std::string m_proxyUser;
  std::string m_proxyPassword;
  bool m_refused = false;  // a status that is not 2xx
  bool m_authAsked = false;
  bool m_writeFailed = false;
  bool m_tooLarge = false;
  bool m_blocking = false;
  platform::RunLoop* m_blockingLoop = nullptr;  // while a blocking run goes on
  std::shared_ptr<bool> m_alive;                // false once deleted
};

// The instance side of a download task.
class IGPCDownloadNotify {
 public:
  virtual void OnDataReceived(int32_t bytes, CGetFileItem* item) = 0;
  virtual void OnDownloadCompleate() = 0;

 protected:
  virtual ~IGPCDownloadNotify() = default;
};

enum GPCDownloadState : int32_t {
  kDownloadIdle = 0,
  kDownloading = 1,
  kDownloadCompleted = 2,
  kDownloadFailed = 3,
  kDownloadStopped = 4,
  kDownloadProxyAsked = 5,
};

// Seconds without data after which a download is restarted once.
inline constexpr double kGpcDownloadStallSeconds = 17;

class GPCDownloadTask : public INetworkHttpSink {
 public:
  GPCDownloadTask(const char* url, bool blocking, IGPCDownloadNotify* notify);
  ~GPCDownloadTask() override;
  GPCDownloadTask(const GPCDownloadTask&) = delete;
  GPCDownloadTask& operator=(const GPCDownloadTask&) = delete;

  void Start();
  void Stop();
  void CheckTask();
  int32_t GetDownloadedSize() const { return m_http ? static_cast<int32_t>(m_http->ReceivedBytes()) : 0; }
  int32_t State() const { return m_state; }
  const std::string& FilePath() const { return m_filePath; }
  // The file being written ("" before the first byte).
  std::string PartialFilePath() const { return m_http ? m_http->FilePath() : std::string(); }
  void SetItem(CGetFileItem* item) { m_item = item; }
  CGetFileItem* Item() const { return m_item; }

  void OnHttpReturn(void* context, int32_t length, const char* data) override;
  void OnDataReceived(int32_t bytes) override;
  bool OnAskProxy(std::string& user, std::string& password) override;

 private:
  static double NowSeconds();

  CGetFileItem* m_item = nullptr;
  std::unique_ptr<GPCNetworkHttp> m_http;
  std::string m_url;
  int32_t m_state = kDownloadIdle;
  bool m_blocking = false;
  std::string m_filePath;
  bool m_fileMode = true;
  IGPCDownloadNotify* m_notify;
  double m_lastActivity = 0;
  int32_t m_totalPackage = 0;
  double m_startTime = 0;
  int32_t m_checkTimes = 0;
};
