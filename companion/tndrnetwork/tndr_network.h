// Fetching one resource over HTTP(S) for the companion: a request is an
// operation on a shared queue (at most 8 at once); the whole body is handed
// to a complete handler, every failure to an error handler, each piece to a
// progress handler, all on the main run loop. The server's certificate is
// checked here: a recoverable refusal asks the user once per protection
// space and certificate, and the answer lasts for the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "companion/tndrnetwork/tndr_error.h"
#include "companion/tndrnetwork/tndr_operation_queue.h"
#include "companion/tndrnetwork/tndr_transport.h"

inline constexpr int kTNDRNetworkDefaultMaxConcurrent = 8;
inline constexpr double kTNDRNetworkDefaultTimeoutInterval = 180.0;
// The largest body an operation collects unless told otherwise.
inline constexpr std::size_t kTNDRNetworkDefaultMaxBodySize = 16u << 20;

extern "C" QVX_EXPORT const double tndrnetworkVersionNumber;
extern "C" QVX_EXPORT const unsigned char tndrnetworkVersionString[];

using TNDRDataCompleteBlock = std::function<void(const std::vector<std::uint8_t>& data)>;
using TNDRErrorBlock = std::function<void(const TNDRError& error)>;
using TNDRProgressBlock = std::function<void(double received, double receivedAgain, double expected)>;
using TNDRLogBlock = std::function<void(int level, const std::string& text)>;

// Where a server's certificate is asked about and remembered.
struct QVX_EXPORT TNDRProtectionSpace {
  std::string host;
  long port = 0;
  std::string protocol;  // "https"
  std::string realm;     // empty for server trust
  std::string authenticationMethod;
  bool operator<(const TNDRProtectionSpace& o) const;
  bool operator==(const TNDRProtectionSpace& o) const;
};
QVX_EXPORT extern const char* const kTNDRAuthenticationMethodServerTrust;

// The user's answer for a protection space, and the certificate it was
// given for.
struct TNDRTrustAnswer {
  std::string answer;  // "YES" or "NO"
  std::string sha256;
};

// Shows the server's certificate and answers 1 when the user goes on,
// anything else when the user cancels. Runs on the main thread and may
// block it.
using TNDRTrustPrompt = std::function<int(const TNDRProtectionSpace& space, const TNDRServerCertificate& cert)>;

class QVX_EXPORT TNDRNetworkCommon {
 public:
  static TNDRNetworkCommon& sharedInstance();

  // Formats the text, prefixes "TNDRNetwork, " and hands it to the log
  // handler; nothing without one.
  static void logWithLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "[pid:tid][class: operation] line:N".
  static void traceLine(const char* className, const char* operation, int line);

  TNDRLogBlock logBlock() const;
  void setLogBlock(TNDRLogBlock block);

  // Main thread only.
  std::map<TNDRProtectionSpace, TNDRTrustAnswer>& sharedTrustCache() { return trustCache_; }
  // The panel; null restores the platform alert.
  void setTrustPrompt(TNDRTrustPrompt prompt);
  int runTrustPrompt(const TNDRProtectionSpace& space, const TNDRServerCertificate& cert);

  void resetForTesting();

 private:
  TNDRNetworkCommon() = default;
  mutable std::mutex mu_;
  TNDRLogBlock logBlock_;
  TNDRTrustPrompt prompt_;
  std::map<TNDRProtectionSpace, TNDRTrustAnswer> trustCache_;
};

class QVX_EXPORT TNDRNetworkOperation : public TNDROperation, private TNDRTransportClient {
 public:
  TNDRNetworkOperation(std::string url, TNDRDataCompleteBlock complete, TNDRErrorBlock error,
                       TNDRProgressBlock progress);
  static std::shared_ptr<TNDRNetworkOperation> initWithURL(std::string url, TNDRDataCompleteBlock complete,
                                                           TNDRErrorBlock error, TNDRProgressBlock progress);
  ~TNDRNetworkOperation() override;

  void start() override;
  bool isConcurrent() const override { return true; }
  bool isExecuting() const override;
  bool isFinished() const override;
  void cancel() override;
  // Ends the operation: drops the connection, executing false, finished
  // true. Main thread; only the first call counts.
  void finish();

  const std::string& url() const { return url_; }
  const std::vector<std::uint8_t>& data() const { return data_; }
  // The body moved out, for a complete handler that keeps it.
  std::vector<std::uint8_t> takeData() { return std::move(data_); }
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }
  const std::string& userAgent() const { return userAgent_; }
  void setUserAgent(std::string agent) { userAgent_ = std::move(agent); }
  std::size_t maxBodySize() const { return maxBody_; }
  void setMaxBodySize(std::size_t bytes) { maxBody_ = bytes; }
  TNDRDataCompleteBlock completeBlock() const { return complete_; }
  void setCompleteBlock(TNDRDataCompleteBlock b) { complete_ = std::move(b); }
  TNDRErrorBlock errorBlock() const { return error_; }
  void setErrorBlock(TNDRErrorBlock b) { error_ = std::move(b); }
  TNDRProgressBlock progressBlock() const { return progress_; }
  void setProgressBlock(TNDRProgressBlock b) { progress_ = std::move(b); }
  bool hasConnection() const { return connection_ != nullptr; }

 private:
  void StartOnMainThread();
  bool Connect(const std::string& acceptLeaf);
  void Fail(const TNDRError& error);
  void OnResponse(bool hasStatus, long status) override;
  void OnData(const std::uint8_t* data, std::size_t n) override;
  void OnFinished() override;
  void OnFailure(const TNDRError& error) override;
  void OnTrustFailure(int trustResult, bool certificateKnown, const TNDRServerCertificate& cert) override;

  std::string url_;
  TNDRDataCompleteBlock complete_;
  TNDRErrorBlock error_;
  TNDRProgressBlock progress_;
  std::unique_ptr<TNDRTransportConnection> connection_;
  std::vector<std::uint8_t> data_;
  double timeout_ = kTNDRNetworkDefaultTimeoutInterval;
  std::string userAgent_;
  std::size_t maxBody_ = kTNDRNetworkDefaultMaxBodySize;
  bool retriedWithLeaf_ = false;
  mutable std::mutex mu_;
  bool executing_ = false;
  bool finished_ = false;
};

class QVX_EXPORT TNDRNetwork {
 public:
  static TNDRNetwork& sharedInstance();
  ~TNDRNetwork();

  void requestWithURL(const std::string& url, long priority, const std::string& userAgent,
                      TNDRDataCompleteBlock complete, TNDRErrorBlock error, TNDRProgressBlock progress);
  void requestWithURL(const std::string& url, TNDRDataCompleteBlock complete, TNDRErrorBlock error,
                      TNDRProgressBlock progress);
  void requestWithURL(const std::string& url, long priority, TNDRDataCompleteBlock complete, TNDRErrorBlock error,
                      TNDRProgressBlock progress);
  void cancelAllRequests();
  void setLogBlock(TNDRLogBlock block);

  TNDROperationQueue& sharedQueue() { return *queue_; }
  // The running or waiting operation of a URL, if any.
  std::shared_ptr<TNDRNetworkOperation> operationForURL(const std::string& url) const;
  std::size_t operationCount() const;

  // Tests: a fresh queue and no operations.
  void resetForTesting();

 private:
  TNDRNetwork();
  void Forget(const std::string& url, const TNDRNetworkOperation* op);
  std::unique_ptr<TNDROperationQueue> queue_;
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<TNDRNetworkOperation>> operations_;
};
