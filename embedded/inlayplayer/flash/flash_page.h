// The two page texts a Flash object loads, how a page is made from them,
// the object's settings, and the trust files that let the video player
// movie of the bundle's resources load local files.
#pragma once

#include <string>

#include "platform/base/export.h"

// Complete pages with one "%@" each, for the movie's absolute URL (Flash
// movie) or the player movie's (Flash video). Their codebase and plugins
// page are filled from the settings when a page is made.
extern "C" QVX_EXPORT const char g_htmlTemplate[];
extern "C" QVX_EXPORT const char g_htmlFLVTemplate[];

// Settings of the Flash object (the bundle's preferences, by these keys).
// The download locations and the settings page are empty unless set, as
// there is no Flash runtime for this system to send a user to.
inline constexpr char kFlashDownloadLocationKey[] = "FlashDownloadLocation";
inline constexpr char kFlashDownloadPageKey[] = "FlashDownloadPage";
inline constexpr char kFlashSettingsPageKey[] = "FlashSettingsPage";
inline constexpr char kFlashTrustFolderKey[] = "FlashTrustFolder";

struct FlashSettings {
  std::string downloadLocation;  // the object's codebase, before "#version=..."
  std::string downloadPage;      // the embed's plugins page
  std::string settingsPage;      // opened when the page asks for a new window
  std::string trustFolder;       // where trust files go
};
// Read now; the trust folder defaults to "FlashPlayerTrust" under the
// application support folder.
FlashSettings ReadFlashSettings();

// & < > " ' as character references, for a text inside an attribute.
std::string EscapeHTMLAttribute(const std::string& text);
// The template with the settings' locations and the escaped URL in place.
std::string MakeFlashPage(const char* pageTemplate, const std::string& url, const FlashSettings& settings);
// Whether the text's last "." starts ".flv", without regard to case.
bool IsFlashVideoURL(const std::string& url);

// The folder is there (made, with mode 0700, as needed): false for an
// empty path or a path that is no folder.
bool createOrVerifyDirectoryPath(const std::string& path);
// The bundle's resource folder; "" when the bundle is not loaded.
std::string FlashResourcesFolder();

// The process-wide counter of trust-file names, initially 1.
int FlashTrustFileCount();
void ResetFlashTrustFileCountForTesting();
// Writes "folder\r\n" into *file under trustFolder: a new "tandorN.cfg"
// when *file is empty (a name that exists is someone else's and is passed
// over), else the file named. Created 0600, never through a symbolic link.
bool WriteFlashTrustFile(const std::string& trustFolder, const std::string& folder, std::string* file);
