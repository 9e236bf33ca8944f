/*
 * Opens a window for an address, loads the page in it and turns the web view's events into a
 * title, status texts and counts. A request enters through OpenWebDocumentForRequest, which has
 * the shared controller create a document; making its window sets the document as the web view's
 * three delegates and starts a first load. From then on the web view drives the document: a
 * main-frame start resets the counts, resource events move them, and the page title goes onto the
 * window. The controller owns the documents, so pointers handed out hold only until it drops them.
 */
#include "embedded/inlayplayer/web/pd_web_document.h"

#include <algorithm>
#include <cstdio>

#include "embedded/inlayplayer/inlay_helpers.h"

namespace {
constexpr platform::gfx::Size kWindowSize{800, 600};
}

CPDWebDocument::CPDWebDocument() = default;

// Closing here, while the members are still whole, cuts the page off from this delegate. window_
// is declared first and so destroyed last; a page still reporting by then would write into strings
// already gone.
CPDWebDocument::~CPDWebDocument() {
  if (webView_ != nullptr) webView_->close();
}

void CPDWebDocument::makeWindowControllers() {
  // A second call keeps the window and its page. Until the first one webView_ is null, which is
  // the state the null checks in the other methods test for.
  if (window_) return;
  window_ = platform::ui::Window::Create(kWindowSize, "");
  auto view = std::make_unique<CPDWebView>(
      platform::gfx::Rect(0, 0, kWindowSize.width, kWindowSize.height));
  view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  webView_ = static_cast<CPDWebView*>(window_->content_view().AddSubview(std::move(view)));
  windowControllerDidLoadNib();
}

// The delegates go in before the load, so that even a start reported during the request is
// counted. An address left by setURLToLoad or readFromURL_ofType_error wins over the controller's
// start address and is cleared once used.
void CPDWebDocument::windowControllerDidLoadNib() {
  webView_->setFrameLoadDelegate(this);
  webView_->setUIDelegate(this);
  webView_->setResourceLoadDelegate(this);
  const std::string first =
      URLToLoad_.empty() ? CPDWebDocumentController::Shared().startAddress() : URLToLoad_;
  webView_->mainFrameLoadRequest(first);
  URLToLoad_.clear();
}

void CPDWebDocument::showWindows() {
  if (window_) window_->Show();
}

// Closes the page only: the window and webView_ stay, and a later loadURL is dropped by the closed
// web view. Repeated calls do nothing more.
void CPDWebDocument::close() {
  if (webView_ != nullptr) webView_->close();
}

void CPDWebDocument::loadURL(const std::string& url) {
  if (webView_ != nullptr) webView_->mainFrameLoadRequest(url);
}

// Before the window exists the address waits in URLToLoad_ for windowControllerDidLoadNib. The
// result is true in both cases, since a load that fails is told later through the frame-load
// delegate.
bool CPDWebDocument::readFromURL_ofType_error(const std::string& url, const std::string&) {
  if (webView_ != nullptr) {
    loadURL(url);
  } else {
    URLToLoad_ = url;
  }
  return true;
}

namespace {

// The file address of a path: every byte but the unreserved ones and the
// slashes escaped, so "#", "?" and "%" stay part of the name.
std::string FileAddressOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  // Bytes are read as unsigned so that those above 0x7F give a table index from 0 to 15 after the
  // shift; a negative char would index outside kHex.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // A "#" is 0x23: the high half gives '2', the low half '3', so it becomes "%23". A two-byte
      // UTF-8 letter becomes two such groups.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

bool CPDWebDocument::readFromFile_ofType(const std::string& path, const std::string& type) {
  return readFromURL_ofType_error(FileAddressOf(path), type);
}

std::string CPDWebDocument::dataRepresentationOfType(const std::string&) {
  return webView_ != nullptr ? webView_->pageData() : std::string();
}

void CPDWebDocument::updateWindow() {
  if (!window_) return;
  window_->SetTitle(docTitle_);
}

// Failed resources are taken off the total: with 5 requested, 3 completed and 1 failed the text
// reads "Loaded 3 of 4, 1 resource errors". A translation must keep the same %d fields in the same
// order, and snprintf cuts a text that outgrows the buffer.
void CPDWebDocument::updateResourceStatus() {
  char buffer[256];
  if (resourceFailedCount_ > 0) {
    std::snprintf(buffer, sizeof buffer, InlayLocalized("Loaded %d of %d, %d resource errors").c_str(),
                  resourceCompletedCount_, resourceCount_ - resourceFailedCount_,
                  resourceFailedCount_);
  } else {
    std::snprintf(buffer, sizeof buffer, InlayLocalized("Loaded %d of %d").c_str(),
                  resourceCompletedCount_, resourceCount_);
  }
  resourceStatus_ = buffer;
  if (window_) window_->SetTitle(docTitle_);
  if (webView_ != nullptr) webView_->removeMenu();
}

// A new main-frame load starts the counts over, which also restarts the resource ids at 0. Starts
// in subframes must not pass, or they would wipe the counts of the page around them.
void CPDWebDocument::webView_didStartProvisionalLoadForFrame(CPDWebView* view, bool mainFrame) {
  if (!mainFrame) return;
  resourceCount_ = 0;
  resourceFailedCount_ = 0;
  resourceCompletedCount_ = 0;
  frameStatus_ = InlayLocalized("Loading...");
  url_ = view != nullptr ? view->mainFrameURL() : std::string();
  updateWindow();
}

void CPDWebDocument::webView_didReceiveTitle_forFrame(CPDWebView*, const std::string& title,
                                                      bool mainFrame) {
  if (!mainFrame) return;
  docTitle_ = title;
  updateWindow();
}

void CPDWebDocument::webView_didFinishLoadForFrame(CPDWebView*, bool mainFrame) {
  if (!mainFrame) return;
  frameStatus_.clear();
  updateWindow();
}

void CPDWebDocument::webView_didFailProvisionalLoadWithError_forFrame(CPDWebView*,
                                                                      const std::string& error,
                                                                      bool mainFrame) {
  if (!mainFrame) return;
  // The title is dropped so that the window doesn't go on naming the page before the failed one.
  docTitle_.clear();
  frameStatus_ = error;
  updateWindow();
}

int CPDWebDocument::webView_identifierForInitialRequest(CPDWebView*, const std::string&) {
  // The count before the increment serves as the id, so the first resource gets 0. The engine asks
  // for the id before it announces the request, so the status written then already includes this
  // resource.
  return resourceCount_++;
}

void CPDWebDocument::webView_resource_willSendRequest(CPDWebView*, int) { updateResourceStatus(); }

void CPDWebDocument::webView_resource_didFailLoadingWithError(CPDWebView*, int, const std::string&) {
  ++resourceFailedCount_;
  updateResourceStatus();
}

void CPDWebDocument::webView_resource_didFinishLoadingFromDataSource(CPDWebView*, int) {
  ++resourceCompletedCount_;
  updateResourceStatus();
}

CPDWebView* CPDWebDocument::webView_createWebViewWithRequest(CPDWebView*, const std::string& url) {
  return OpenWebDocumentForRequest(url);
}

void CPDWebDocument::webViewShow(CPDWebView* sender) { ShowWebDocumentOf(sender); }

// ---- the document controller ----------------------------------------------------------

CPDWebDocumentController& CPDWebDocumentController::Shared() {
  static CPDWebDocumentController controller;
  return controller;
}

CPDWebDocument* CPDWebDocumentController::openUntitledDocumentOfType(const std::string& type) {
  if (type != kPDWebDocumentType) return nullptr;
  // The list holds pointers, so a document stays where it is when the vector grows. It is listed
  // before its window is made, so documentForWebView can already find it when the first load
  // begins.
  documents_.push_back(std::make_unique<CPDWebDocument>());
  CPDWebDocument* doc = documents_.back().get();
  doc->makeWindowControllers();
  return doc;
}

CPDWebDocument* CPDWebDocumentController::documentForWebView(const CPDWebView* view) const {
  for (const auto& d : documents_) {
    // A document whose window isn't made has a null web view; without the null check a null view
    // would match it.
    if (view != nullptr && d->webView() == view) return d.get();
  }
  return nullptr;
}

// A null or unlisted pointer is ignored. For a listed one, the document and its window are
// destroyed, and doc must not be used afterwards.
void CPDWebDocumentController::closeDocument(CPDWebDocument* doc) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [doc](const auto& d) { return d.get() == doc; });
  if (it == documents_.end()) return;
  (*it)->close();
  documents_.erase(it);
}

void CPDWebDocumentController::ResetForTesting() {
  for (auto& d : documents_) d->close();
  documents_.clear();
  start_address_ = "about:blank";
}

// Making the document has already requested the start address; loadURL then asks the same web view
// for url. The view returned belongs to the document's window, not to the caller.
CPDWebView* OpenWebDocumentForRequest(const std::string& url) {
  CPDWebDocument* doc = CPDWebDocumentController::Shared().openUntitledDocumentOfType(kPDWebDocumentType);
  if (doc == nullptr) return nullptr;
  doc->showWindows();
  doc->loadURL(url);
  return doc->webView();
}

void ShowWebDocumentOf(CPDWebView* sender) {
  if (CPDWebDocument* doc = CPDWebDocumentController::Shared().documentForWebView(sender)) {
    doc->showWindows();
  }
}
