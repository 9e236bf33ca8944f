// A web page a shared page opened in a window of its own ("PD Web
// Document"): its window with one web view, the page title, the frame and
// resource status texts and the resource counts behind them. The shared
// document controller opens and keeps these windows. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "embedded/inlayplayer/web/pd_web_view.h"
#include "platform/ui/window.h"

inline constexpr char kPDWebDocumentType[] = "PD Web Document";

class CPDWebDocument : public CPDWebFrameLoadDelegate,
                       public CPDWebResourceLoadDelegate,
                       public CPDWebUIDelegate {
 public:
  CPDWebDocument();
  ~CPDWebDocument() override;

  CPDWebView* webView() const { return webView_; }
  platform::ui::Window* window() const { return window_.get(); }
  std::string windowNibName() const { return "PDWebDocument"; }

  // Builds the window and its web view (what the interface file held), then
  // windowControllerDidLoadNib.
  void makeWindowControllers();
  void windowControllerDidLoadNib();
  void showWindows();
  void close();

  void loadURL(const std::string& url);
  void setURLToLoad(const std::string& url) { URLToLoad_ = url; }
  void connectURL(const std::string& senderText) { loadURL(senderText); }
  void goToHistoryItem(const std::string& itemURL) { loadURL(itemURL); }
  bool readFromURL_ofType_error(const std::string& url, const std::string& type);
  bool readFromFile_ofType(const std::string& path, const std::string& type);
  std::string dataRepresentationOfType(const std::string& type);

  void updateWindow();
  void updateResourceStatus();

  const std::string& docTitle() const { return docTitle_; }
  const std::string& frameStatus() const { return frameStatus_; }
  const std::string& resourceStatus() const { return resourceStatus_; }
  const std::string& url() const { return url_; }
  int32_t resourceCount() const { return resourceCount_; }
  int32_t resourceFailedCount() const { return resourceFailedCount_; }
  int32_t resourceCompletedCount() const { return resourceCompletedCount_; }

  // Frame-load delegate.
  void webView_didStartProvisionalLoadForFrame(CPDWebView*, bool mainFrame) override;
  void webView_didReceiveTitle_forFrame(CPDWebView*, const std::string& title, bool mainFrame) override;
  void webView_didFinishLoadForFrame(CPDWebView*, bool mainFrame) override;
  void webView_didFailProvisionalLoadWithError_forFrame(CPDWebView*, const std::string& error,
                                                        bool mainFrame) override;
  // Resource-load delegate.
  int webView_identifierForInitialRequest(CPDWebView*, const std::string& url) override;
  void webView_resource_willSendRequest(CPDWebView*, int id) override;
  void webView_resource_didFailLoadingWithError(CPDWebView*, int id, const std::string& error) override;
  void webView_resource_didFinishLoadingFromDataSource(CPDWebView*, int id) override;
  // UI delegate.
  CPDWebView* webView_createWebViewWithRequest(CPDWebView*, const std::string& url) override;
  void webViewShow(CPDWebView* sender) override;

 private:
  std::unique_ptr<platform::ui::Window> window_;
  CPDWebView* webView_ = nullptr;  // in the window's content view
  std::string docTitle_;
  std::string frameStatus_;
  std::string resourceStatus_;
  std::string url_;
  std::string requested_url_;
  std::string URLToLoad_;
  int32_t resourceCount_ = 0;
  int32_t resourceFailedCount_ = 0;
  int32_t resourceCompletedCount_ = 0;
};

// The host's documents of type "PD Web Document".
class CPDWebDocumentController {
 public:
  static CPDWebDocumentController& Shared();

  // A new untitled document of that type, its window made; null for another
  // type.
  CPDWebDocument* openUntitledDocumentOfType(const std::string& type);
  CPDWebDocument* documentForWebView(const CPDWebView* view) const;
  const std::vector<std::unique_ptr<CPDWebDocument>>& documents() const { return documents_; }
  void closeDocument(CPDWebDocument* doc);
  // Closes every document.
  void ResetForTesting();

  // The address a window opened without one starts at.
  const std::string& startAddress() const { return start_address_; }
  void setStartAddress(const std::string& url) { start_address_ = url; }

 private:
  std::vector<std::unique_ptr<CPDWebDocument>> documents_;
  std::string start_address_ = "about:blank";
};

// Both the document and the player's window controller open a page's new
// window the same way: a new document whose web view loads the request.
CPDWebView* OpenWebDocumentForRequest(const std::string& url);
// The document owning sender's window shows its windows.
void ShowWebDocumentOf(CPDWebView* sender);
