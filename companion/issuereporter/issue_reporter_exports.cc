// The bundle's three exports, looked up by name by the progress window.
#include "companion/issuereporter/issue_reporter.h"
#include "platform/base/export.h"

extern "C" {

QVX_EXPORT void ShowIssueReporterDialog() { SharedIssueReporterController().showWindow(); }

QVX_EXPORT void SetTndClientVersion(const char* text) {
  TndClientVersionKeeper::sharedInstance().setClientVersion(text != nullptr ? text : "");
}

QVX_EXPORT void SetTndClientLanguage(const char* text) {
  TndClientVersionKeeper::sharedInstance().setClientLanguage(text != nullptr ? text : "");
}

}  // extern "C"
