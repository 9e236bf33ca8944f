// The web page engine over WebKitGTK (GTK 3): a web view placed over its
// window's drawing, one user content manager for the user scripts, style
// sheets and script message handlers, and every navigation, new window
// and download put to the owner first. Nothing is kept between runs (an
// ephemeral session). UseWebKitEngine makes it the engine of web views
// made while GTK runs. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/web_view.h"

namespace platform::ui {

std::unique_ptr<WebPage> CreateWebKitWebPage();
void UseWebKitEngine();

}  // namespace platform::ui
