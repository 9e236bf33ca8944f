// The web page engine over WebKitGTK (GTK 3): a web view placed over its
// window's drawing, one user content manager for the user scripts, style
// sheets and script message handlers, and every navigation, new window
// and download put to the owner first. Nothing is kept between runs (an
// ephemeral session). UseWebKitEngine makes it the engine of web views
// made while GTK runs. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/web_view.h"

namespace platform::ui {

std::unique_ptr<WebPage> CreateWebKitWebPage();
void UseWebKitEngine();
// From the next RestrictRequests on, the engine is given rules that do not
// compile (fail true), as a damaged list would be; false restores them.
void FailRequestRulesForTesting(bool fail);

// The resident memory each page's web process may take: one that reaches
// it is killed, and its page told (process_ended, over the bound).
uint64_t WebProcessMemoryBound();
void SetWebProcessMemoryBoundForTesting(uint64_t bytes);

// Pages for a program whose windows are offscreen: the web view lays the
// page out in an offscreen toolkit window and hands a picture of it
// (Picture) after each load and resize; while one lives, a timer on the
// current run loop lets the toolkit's main context run. They need a
// display for the web engine's processes: CanShowOffscreenWebPages starts
// the toolkit on one (once; on a private virtual display when the program
// has none) and says whether it could.
bool CanShowOffscreenWebPages();
std::unique_ptr<WebPage> CreateOffscreenWebKitWebPage();

}  // namespace platform::ui
