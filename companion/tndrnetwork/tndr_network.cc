/*
 * Runs each fetch as a queued operation and settles, asking the user where needed, what happens to
 * a refused server certificate. TNDRNetwork maps a URL to its current operation and hands that to
 * a queue, which starts it on the main run loop. The operation opens a transport connection whose
 * callbacks gather the body or lead to an error; both paths end in finish(), which frees the queue
 * slot. The log handler, trust prompt and remembered certificate answers sit in one process-wide
 * object.
 */
#include "companion/tndrnetwork/tndr_network.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <tuple>

#include "platform/base/run_loop.h"
#include "platform/ui/modal.h"

const char* const kTNDRNetworkErrorDomain = "com.brantel.tndrnetwork.ErrorDomain";
const char* const kTNDRNetworkSecurityErrorDomain = "com.brantel.tndrnetwork.SecurityErrorDomain";
const char* const kTNDRNetworkUserActionErrorDomain = "com.brantel.tndrnetwork.UserActionErrorDomain";
const char* const kTNDRPlatformNetErrorDomain = "com.brantel.platform.net.ErrorDomain";
const char* const kTNDRAuthenticationMethodServerTrust = "ServerTrust";

extern "C" const double tndrnetworkVersionNumber = 1.0;
extern "C" const unsigned char tndrnetworkVersionString[] = "@(#)PROGRAM:tndrnetwork  PROJECT:tndrnetwork-1\n";

namespace {

// Measures first and writes second. Measuring uses up an argument list, so it runs on a copy. The
// extra byte takes the terminating zero and is cut off again: for n = 5 the buffer has 6 bytes,
// then 5. A format error gives an empty string.
std::string Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = Format(format, args);
  va_end(args);
  return out;
}

TNDRError MakeError(const char* domain, long code, std::string text) {
  TNDRError e;
  e.domain = domain;
  e.code = code;
  e.localizedDescription = std::move(text);
  return e;
}

#define TNDR_TRACE(op) TNDRNetworkCommon::traceLine(kClass, op, __LINE__)

// The platform's trust panel: the certificate's subject and fingerprint,
// "Continue" (1) or "Cancel".
int PlatformTrustPrompt(const TNDRProtectionSpace& space, const TNDRServerCertificate& cert) {
  platform::ui::AlertSpec spec;
  spec.title = "Verify Certificate";
  spec.message = "The certificate of \"" + space.host + ":" + std::to_string(space.port) +
                 "\" is not trusted.\n\nSubject: " + cert.subject + "\nSHA-256: " + cert.sha256 +
                 "\n\nDo you want to connect anyway?";
  spec.buttons = {"Continue", "Cancel"};
  return platform::ui::RunAlert(spec).button;
}

}  // namespace

// ---------------------------------------------------------------- common

bool TNDRProtectionSpace::operator<(const TNDRProtectionSpace& o) const {
  return std::tie(host, port, protocol, realm, authenticationMethod) <
         std::tie(o.host, o.port, o.protocol, o.realm, o.authenticationMethod);
}

bool TNDRProtectionSpace::operator==(const TNDRProtectionSpace& o) const {
  return std::tie(host, port, protocol, realm, authenticationMethod) ==
         std::tie(o.host, o.port, o.protocol, o.realm, o.authenticationMethod);
}

TNDRNetworkCommon& TNDRNetworkCommon::sharedInstance() {
  static TNDRNetworkCommon* instance = new TNDRNetworkCommon();
  return *instance;
}

void TNDRNetworkCommon::logWithLevel(int level, const char* format, ...) {
  TNDRLogBlock block = sharedInstance().logBlock();
  if (!block) return;
  va_list args;
  va_start(args, format);
  const std::string text = "TNDRNetwork, " + Format(format, args);
  va_end(args);
  block(level, text);
}

void TNDRNetworkCommon::traceLine(const char* className, const char* operation, int line) {
  if (!sharedInstance().logBlock()) return;
  logWithLevel(1, "[%u:%u][%s: %s] line:%d", static_cast<unsigned>(::getpid()),
               static_cast<unsigned>(::syscall(SYS_gettid)), className, operation, line);
}

TNDRLogBlock TNDRNetworkCommon::logBlock() const {
  std::lock_guard<std::mutex> lock(mu_);
  return logBlock_;
}

void TNDRNetworkCommon::setLogBlock(TNDRLogBlock block) {
  std::lock_guard<std::mutex> lock(mu_);
  logBlock_ = std::move(block);
}

void TNDRNetworkCommon::setTrustPrompt(TNDRTrustPrompt prompt) {
  std::lock_guard<std::mutex> lock(mu_);
  prompt_ = std::move(prompt);
}

int TNDRNetworkCommon::runTrustPrompt(const TNDRProtectionSpace& space, const TNDRServerCertificate& cert) {
  // The prompt can block for as long as the user takes, so it is copied out and run unlocked;
  // holding the mutex would stall logging on other threads.
  TNDRTrustPrompt prompt;
  {
    std::lock_guard<std::mutex> lock(mu_);
    prompt = prompt_;
  }
  return prompt ? prompt(space, cert) : PlatformTrustPrompt(space, cert);
}

void TNDRNetworkCommon::resetForTesting() {
  std::lock_guard<std::mutex> lock(mu_);
  logBlock_ = nullptr;
  prompt_ = nullptr;
  trustCache_.clear();
}

// ------------------------------------------------------------- operation

namespace {
constexpr const char* kClass = "TNDRNetworkOperation";
}

TNDRNetworkOperation::TNDRNetworkOperation(std::string url, TNDRDataCompleteBlock complete, TNDRErrorBlock error,
                                           TNDRProgressBlock progress)
    : url_(std::move(url)), complete_(std::move(complete)), error_(std::move(error)), progress_(std::move(progress)) {}

std::shared_ptr<TNDRNetworkOperation> TNDRNetworkOperation::initWithURL(std::string url,
                                                                        TNDRDataCompleteBlock complete,
                                                                        TNDRErrorBlock error,
                                                                        TNDRProgressBlock progress) {
  // Ownership by a shared_ptr is required: start() and cancel() call shared_from_this(), which
  // throws std::bad_weak_ptr on an object without one.
  return std::make_shared<TNDRNetworkOperation>(std::move(url), std::move(complete), std::move(error),
                                                std::move(progress));
}

TNDRNetworkOperation::~TNDRNetworkOperation() {
  // The connection was given a bare pointer to this object as its client, so it must be stopped
  // before the object goes.
  if (connection_) connection_->Cancel();
}

bool TNDRNetworkOperation::isExecuting() const {
  std::lock_guard<std::mutex> lock(mu_);
  return executing_;
}

bool TNDRNetworkOperation::isFinished() const {
  std::lock_guard<std::mutex> lock(mu_);
  return finished_;
}

void TNDRNetworkOperation::start() {
  auto self = std::static_pointer_cast<TNDRNetworkOperation>(shared_from_this());
  platform::RunLoop::Main().PostTask([self] { self->StartOnMainThread(); });
}

void TNDRNetworkOperation::StartOnMainThread() {
  if (isFinished()) return;
  // An operation cancelled while waiting ends here, because the task posted by cancel() passes
  // over operations that are not executing. It must still finish, or its queue slot would stay
  // taken.
  if (isCancelled()) {
    TNDR_TRACE("start");
    finish();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    executing_ = true;
  }
  announce("isExecuting");
  if (!userAgent_.empty()) TNDRNetworkCommon::logWithLevel(2, "Customized User-Agent: %s", userAgent_.c_str());
  if (!Connect(std::string()))
    Fail(MakeError(kTNDRNetworkErrorDomain, 1, Printf("Can not create connection with url: %s", url_.c_str())));
}

bool TNDRNetworkOperation::Connect(const std::string& acceptLeaf) {
  TNDRTransportRequest request;
  request.url = url_;
  request.timeoutInterval = timeout_;
  request.userAgent = userAgent_;
  request.acceptLeafSha256 = acceptLeaf;
  // A retry after a certificate refusal starts with an empty body, so nothing from the first
  // connection can end up in front of it.
  data_.clear();
  connection_ = TNDRCurrentTransport().Start(request, this);
  return connection_ != nullptr;
}

void TNDRNetworkOperation::cancel() {
  // The flag is set at once, on the caller's thread. Fail and OnFinished check it before calling a
  // handler, so a cancelled operation ends without one.
  TNDROperation::cancel();
  auto self = std::static_pointer_cast<TNDRNetworkOperation>(shared_from_this());
  // A running operation ends now: its connection is dropped, so no later
  // callback would come to end it.
  platform::RunLoop::Main().PostTask([self] {
    if (self->isExecuting() && !self->isFinished()) {
      TNDR_TRACE("cancel");
      self->finish();
    }
  });
}

void TNDRNetworkOperation::finish() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (finished_) return;
    executing_ = false;
    finished_ = true;
  }
  // The connection goes before the announcements, because "isFinished" makes the queue drop this
  // operation and start the next.
  if (connection_) {
    connection_->Cancel();
    connection_.reset();
  }
  announce("isExecuting");
  announce("isFinished");
}

void TNDRNetworkOperation::Fail(const TNDRError& error) {
  if (isFinished()) return;
  // The error handler and finish() can both lead owners to let go of this operation; the reference
  // keeps it alive to the end.
  auto keep = shared_from_this();
  if (!isCancelled() && error_) error_(error);
  finish();
}

void TNDRNetworkOperation::OnResponse(bool hasStatus, long status) {
  if (isFinished()) return;
  if (isCancelled()) {
    TNDRNetworkCommon::logWithLevel(2, "Queued web operation canceled: %s", url_.c_str());
    finish();
    return;
  }
  // A response without a status is only logged; the body that follows is collected as usual.
  if (!hasStatus) {
    TNDRNetworkCommon::logWithLevel(8, "Can not get status code from response: %s", url_.c_str());
    return;
  }
  // Only 200 carries the resource. A proxy's 407 body is its own refusal
  // page, not what was asked for.
  if (status == 200) return;
  TNDR_TRACE("didReceiveResponse");
  Fail(MakeError(kTNDRNetworkErrorDomain, 1,
                 Printf("NSURLResponse status code unexpected: %li, url: %s", status, url_.c_str())));
}

void TNDRNetworkOperation::OnData(const std::uint8_t* data, std::size_t n) {
  if (isFinished()) return;
  if (isCancelled()) {
    TNDR_TRACE("didReceiveData");
    finish();
    return;
  }
  // Compared by subtraction, since data_.size() + n could wrap; testing n first keeps maxBody_ - n
  // from going below zero. With a limit of 100 and 90 bytes held, 10 more pass (90 > 90 is false)
  // and 11 fail (90 > 89).
  if (n > maxBody_ || data_.size() > maxBody_ - n) {
    Fail(MakeError(kTNDRNetworkErrorDomain, 1,
                   Printf("Response body larger than %zu bytes, url: %s", maxBody_, url_.c_str())));
    return;
  }
  data_.insert(data_.end(), data, data + n);
  if (progress_) {
    auto keep = shared_from_this();
    // Both counts are the size of this piece, not a running total, and the expected size is passed
    // as 0.
    progress_(static_cast<double>(n), static_cast<double>(n), 0.0);
  }
}

void TNDRNetworkOperation::OnFinished() {
  if (isFinished()) return;
  auto keep = shared_from_this();
  // The handler gets data_ by reference and before finish(), so the bytes are valid during the
  // call and isFinished() is still false.
  if (!isCancelled() && complete_) complete_(data_);
  finish();
}

void TNDRNetworkOperation::OnFailure(const TNDRError& error) {
  if (isFinished()) return;
  TNDR_TRACE("didFailWithError");
  Fail(error);
}

// The connection has already failed when this is called, so accepting the certificate means
// connecting a second time with its fingerprint, not resuming the first attempt.
void TNDRNetworkOperation::OnTrustFailure(int trustResult, bool certificateKnown, const TNDRServerCertificate& cert) {
  if (isFinished()) return;
  auto keep = shared_from_this();
  TNDR_TRACE("canAuthenticateAgainstProtectionSpace");
  TNDRNetworkCommon::logWithLevel(2, "URL for challenge: %s", url_.c_str());
  if (!certificateKnown) {
    Fail(MakeError(kTNDRNetworkSecurityErrorDomain, 2, "Evaluate trust for certificate failed."));
    return;
  }
  TNDRNetworkCommon::logWithLevel(2, "SSL Challenge Result: %i", trustResult);
  // A leaf taken once and refused again (the server changed it between
  // the two connections) is not asked about in a loop.
  if (trustResult != 5 || retriedWithLeaf_) {
    Fail(MakeError(kTNDRNetworkSecurityErrorDomain, 2,
                   Printf("Evaluate certificate trust type not accepted: %i.", trustResult)));
    return;
  }
  const TNDRProtectionSpace space{cert.host, cert.port, "https", "", kTNDRAuthenticationMethodServerTrust};
  auto& cache = TNDRNetworkCommon::sharedInstance().sharedTrustCache();
  auto it = cache.find(space);
  bool accepted = false;
  // A remembered NO is tested without the fingerprint, so it refuses later certificates of this
  // space too. A YES counts only for the same sha256: after YES for A, a server that presents B
  // brings up the question again, and the new answer replaces the old.
  if (it != cache.end() && it->second.answer == "NO") {
    TNDR_TRACE("didReceiveAuthenticationChallenge");
  } else if (it != cache.end() && it->second.answer == "YES" && it->second.sha256 == cert.sha256) {
    TNDR_TRACE("didReceiveAuthenticationChallenge");
    accepted = true;
  } else {
    // No answer yet, or one given for another certificate.
    TNDR_TRACE("didReceiveAuthenticationChallenge");
    TNDRNetworkCommon::logWithLevel(2, "Ask user to confirm. URL:%s", url_.c_str());
    const int answer = TNDRNetworkCommon::sharedInstance().runTrustPrompt(space, cert);
    accepted = answer == 1;
    TNDRNetworkCommon::sharedInstance().sharedTrustCache()[space] = {accepted ? "YES" : "NO", cert.sha256};
    // The operation may have been cancelled or ended while the prompt was up. The answer is stored
    // before this check, so it still serves later requests.
    if (isFinished()) return;
    if (isCancelled()) {
      finish();
      return;
    }
  }
  if (!accepted) {
    Fail(MakeError(kTNDRNetworkUserActionErrorDomain, 1, "User canceled the certificate trust process."));
    return;
  }
  // Set before reconnecting, so a second refusal fails instead of asking again. The old connection
  // is cancelled first so that it cannot report into the new attempt.
  retriedWithLeaf_ = true;
  if (connection_) connection_->Cancel();
  if (!Connect(cert.sha256))
    Fail(MakeError(kTNDRNetworkErrorDomain, 1, Printf("Can not create connection with url: %s", url_.c_str())));
}

// --------------------------------------------------------------- network

#undef TNDR_TRACE
#define TNDR_TRACE(op) TNDRNetworkCommon::traceLine("TNDRNetwork", op, __LINE__)

TNDRNetwork& TNDRNetwork::sharedInstance() {
  // Never deleted: the handlers built in requestWithURL hold a bare this and rely on it.
  static TNDRNetwork* instance = new TNDRNetwork();
  return *instance;
}

TNDRNetwork::TNDRNetwork() : queue_(std::make_unique<TNDROperationQueue>(kTNDRNetworkDefaultMaxConcurrent)) {}

TNDRNetwork::~TNDRNetwork() {
  queue_->cancelAllOperations();
  std::lock_guard<std::mutex> lock(mu_);
  operations_.clear();
}

void TNDRNetwork::requestWithURL(const std::string& url, TNDRDataCompleteBlock complete, TNDRErrorBlock error,
                                 TNDRProgressBlock progress) {
  requestWithURL(url, 0, std::string(), std::move(complete), std::move(error), std::move(progress));
}

void TNDRNetwork::requestWithURL(const std::string& url, long priority, TNDRDataCompleteBlock complete,
                                 TNDRErrorBlock error, TNDRProgressBlock progress) {
  requestWithURL(url, priority, std::string(), std::move(complete), std::move(error), std::move(progress));
}

void TNDRNetwork::requestWithURL(const std::string& url, long priority, const std::string& userAgent,
                                 TNDRDataCompleteBlock complete, TNDRErrorBlock error, TNDRProgressBlock progress) {
  if (url.empty()) {
    // Called directly on the caller's thread, before this method returns; no operation is created.
    if (error) error(MakeError(kTNDRNetworkErrorDomain, 0, "Request URL nil"));
    return;
  }
  std::shared_ptr<TNDRNetworkOperation> replaced;
  {
    // The map holds one operation per URL, so a new request pushes out the old one. It is removed
    // under the lock and cancelled after the lock is released.
    std::lock_guard<std::mutex> lock(mu_);
    auto it = operations_.find(url);
    if (it != operations_.end()) {
      replaced = it->second;
      operations_.erase(it);
    }
  }
  if (replaced) {
    TNDR_TRACE("requestWithURL");
    replaced->cancel();
  }
  // Created without its complete and error handlers, since they need its address. They hold a bare
  // pointer because a shared one would make the operation own itself.
  auto op = std::make_shared<TNDRNetworkOperation>(url, nullptr, nullptr, std::move(progress));
  TNDRNetworkOperation* raw = op.get();
  op->setCompleteBlock([this, url, raw, complete](const std::vector<std::uint8_t>& data) {
    // Forgotten before the caller's handler runs, so a handler that requests the same URL again
    // does not find and cancel the operation that is just completing.
    Forget(url, raw);
    if (complete) complete(data);
  });
  op->setErrorBlock([this, url, raw, error](const TNDRError& e) {
    TNDR_TRACE("errorBlock");
    Forget(url, raw);
    if (error) error(e);
  });
  if (priority != 0) {
    op->setQueuePriority(priority);
    TNDRNetworkCommon::logWithLevel(2, "Request queue priority: %i", static_cast<int>(priority));
  }
  if (!userAgent.empty()) op->setUserAgent(userAgent);
  {
    // Entered in the map before the queue gets it; the other way round it could finish on the main
    // thread first and its entry would then stay.
    std::lock_guard<std::mutex> lock(mu_);
    operations_[url] = op;
  }
  queue_->addOperation(op);
}

void TNDRNetwork::Forget(const std::string& url, const TNDRNetworkOperation* op) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = operations_.find(url);
  // The address is compared because the URL may belong to a newer operation by now: if B replaced
  // A, a late call for A leaves B in place.
  if (it != operations_.end() && it->second.get() == op) operations_.erase(it);
}

void TNDRNetwork::cancelAllRequests() {
  TNDR_TRACE("cancelAllRequests");
  // Cancelled operations call no handler and so do not reach Forget; the map is emptied here
  // instead.
  queue_->cancelAllOperations();
  std::lock_guard<std::mutex> lock(mu_);
  operations_.clear();
}

void TNDRNetwork::setLogBlock(TNDRLogBlock block) { TNDRNetworkCommon::sharedInstance().setLogBlock(std::move(block)); }

std::shared_ptr<TNDRNetworkOperation> TNDRNetwork::operationForURL(const std::string& url) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = operations_.find(url);
  return it == operations_.end() ? nullptr : it->second;
}

std::size_t TNDRNetwork::operationCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return operations_.size();
}

void TNDRNetwork::resetForTesting() {
  queue_->cancelAllOperations();
  {
    std::lock_guard<std::mutex> lock(mu_);
    operations_.clear();
  }
  queue_ = std::make_unique<TNDROperationQueue>(kTNDRNetworkDefaultMaxConcurrent);
}
