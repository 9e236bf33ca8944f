// The extension's error-log requests and its numbered messages.
#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "platform/base/bundle.h"
#include "platform/base/notification_center.h"

namespace {

constexpr char kTraceQueryName[] = "QUERYWARINGMESSAGENOTIFICTION";
constexpr char kTraceQueryResetKey[] = "RESETTRACES";
constexpr char kTraceQueryAnswerKey[] = "QUERYTRACESKEY";
constexpr size_t kMessageLimit = 4096;

constexpr char kSetupFailed[] = "Setup was unsuccessful. Please restart browser and try again.\n\n\n";

// The warnings and errors the plug-in's trace catcher kept, or "no%20error".
std::string CollectedTraces() {
  std::map<std::string, platform::NotificationValue> reply;
  platform::Notification query;
  query.name = kTraceQueryName;
  query.values[kTraceQueryResetKey] = true;
  query.reply = &reply;
  platform::NotificationCenter::Default().Post(query);
  auto it = reply.find(kTraceQueryAnswerKey);
  if (it != reply.end())
    if (const std::string* text = std::get_if<std::string>(&it->second); text && !text->empty()) return *text;
  return "no%20error";
}

// The first "%d" of format replaced by number; the rest stays as it is.
std::string FillNumber(std::string format, int number) {
  size_t at = format.find("%d");
  if (at != std::string::npos) format.replace(at, 2, std::to_string(number));
  return format;
}

}  // namespace

std::string CGpcExtension::GetGMTTimeForLogEvent() {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm gmt {};
  gmtime_r(&now.tv_sec, &gmt);
  char text[64] = {};
  strftime(text, sizeof text, "%Y-%m-%d-%H:%M:%S-%z", &gmt);
  std::string out(text, strnlen(text, 20));
  return out + std::to_string(now.tv_usec / 1000);
}

bool CGpcExtension::WriteErrorLog(int32_t code, const char* text) {
  MacInfoTrace("CGpcExtension::WriteErrorLog,Begin,errorcode =%d", code);
  try {
    const std::string traces = CollectedTraces();
    const char* logging = GetParam("LoggingURL");
    const char* meeting = GetParam("MeetingID");
    const char* session = GetParam("SessionID");
    if (!logging) {
      MacErrorTrace("CGpcExtension::WriteErrorLog,End,LoggingURL is nil!");
      return false;
    }
    if (!meeting) {
      MacErrorTrace("CGpcExtension::WriteErrorLog,End,MeetingID is nil!");
      return false;
    }
    if (!session) {
      MacErrorTrace("CGpcExtension::WriteErrorLog,End,SessionID is nil!");
      return false;
    }
    MacInfoTrace("CGpcExtension::WriteErrorLog,JMF parameters: %s,%s,%s", logging, meeting, session);
    std::string query = std::string("ConfID=") + meeting + "&SessionID=" + session +
                        "&Module=1&ErrorCode=" + std::to_string(code);
    if (text) query += std::string("&OptInfo1=") + text;
    query += "&OptInfo3=" + traces;

    const std::string base = logging;
    const char last = base.back();
    std::string url;
    if (base.find('?') == std::string::npos) {
      if (last == '&') {
        MacErrorTrace("CGpcExtension::WriteErrorLog,LoggingURL is not right!");
        url = base;
      } else {
        url = base + "?" + query;
      }
    } else if (last == '&' || last == '?') {
      url = base + query;
    } else {
      url = base + "&" + query;
    }
    MacInfoTrace("CGpcExtension::SaveMsgLogToUrl,lpszUrl=%s", url.c_str());
    FetchRequest(url);
    MacInfoTrace("CGpcExtension::WriteErrorLog,End,Save the error message log to [%s] is [%s]", url.c_str(),
                 "SUCCESS");
    return true;
  } catch (...) {
    MacErrorTrace("CGpcExtension::WriteErrorLog,End,Write Log to server fails!");
    return false;
  }
}

bool CGpcExtension::WriteErrorLogForReportDownloadTime() {
  MacInfoTrace("CGpcExtension::WriteErrorLogForReportDownloadTime,Begin");
  try {
    const char* logging = GetParam("LoggingURL");
    const char* meeting = GetParam("MeetingID");
    const char* session = GetParam("SessionID");
    if (!logging || !meeting || !session) {
      MacInfoTrace("CGpcExtension::WriteErrorLogForReportDownloadTime,End,LoggingURL/MeetingID/SessionID is nil!");
      return false;
    }
    MacInfoTrace("CGpcExtension::WriteErrorLogForReportDownloadTime,JMF parameters: %s,%s,%s", logging, meeting,
                 session);
    const std::string url = std::string(logging) + "&ConfID=" + meeting + "&SessionID=" + session +
                            "&Module=1&ErrorCode=1106&OptInfo3=" + GetGMTTimeForLogEvent() +
                            "&RefNum4=" + std::to_string(m_dwDownloadTotal) +
                            "&RefNum5=" + std::to_string(m_dwDownloadTicks);
    MacInfoTrace("CGpcExtension::SaveMsgLogToUrl,lpszUrl=%s", url.c_str());
    FetchRequest(url);
    MacInfoTrace("CGpcExtension::WriteErrorLogForReportDownloadTime,End");
    return true;
  } catch (...) {
    MacInfoTrace("CGpcExtension::WriteErrorLogForReportDownloadTime,End,Write Log to server fails!");
    return false;
  }
}

std::string CGpcExtension::LoadResourceString(int number) const {
  std::string key;
  switch (number) {
    case 1: case 2: case 5: case 23:
      key = std::string(kSetupFailed) + "Error [%d]\n\n";
      break;
    case 6:
      key = std::string(kSetupFailed) + "Error [%d], URL [%s]\n";
      break;
    case 7: case 15: case 17: case 18:
      key = std::string(kSetupFailed) + "Error [%d], File [%s]\n";
      break;
    case 24:
      key = "You already have one meeting in progress. You can start or join a new meeting after you leave the "
            "previous meeting.";
      break;
    default:
      if (number >= 7001 && number <= 7011) {
        key = std::string(kSetupFailed) + "Error [%d], File [%s]\n";
        break;
      }
      MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "FALSE", __FILE__, __LINE__);
  }
  std::string text = key;
  if (!key.empty()) {
    const std::string table = "Localizable_" + GpcExtensionLanguage(*this);
    if (platform::Bundle* bundle = platform::Bundle::FindLoaded(kGpcExtensionIdentifier))
      if (auto localized = bundle->LocalizedString(key, table)) text = *localized;
  }
  if (text.empty()) {
    MacErrorTrace("invalid format string in file[%s], line[%d], nResourceId[%d]", __FILE__, __LINE__, number);
    return "";
  }
  return number == 24 ? text : FillNumber(text, number);
}

void CGpcExtension::ShowMessage(int number, const char* argument) {
  MacInfoTrace("CGpcExtension::ShowMessage,nResourceId=%d", number);
  std::string text = LoadResourceString(number);
  if (!text.empty()) {
    // The table's texts are data: only their one "%s" is filled.
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument ? argument : "");
    if (text.size() >= kMessageLimit) text.resize(kMessageLimit - 1);
  } else {
    MacErrorTrace("CGpcExtension::ShowMessage,can not load resource string!");
    text = std::to_string(number);
  }
  WriteErrorLog(number);
  MacInfoTrace("CGpcExtension::ShowMessage = %s", text.c_str());
  if (m_pGPCInterface && m_pGPCInterface->GpcShowMessage) m_pGPCInterface->GpcShowMessage(m_pGpcCookie, text.c_str());
}

bool CGpcExtension::SaveMsgLogToUrl(const char* url) {
  if (!url) return false;
  MacInfoTrace("CGpcExtension::SaveMsgLogToUrl,lpszUrl=%s", url);
  FetchRequest(url);
  return true;
}

int CGpcExtension::DownloadURLtoFile(const char* /*url*/, const char* /*file*/) { return 0; }

std::string CGpcExtension::GetTitle() const {
  const char* title = GetParam("GpcMessageTitle");
  return title ? title : "Tandor";
}
