// The viewer's answers to the embedded objects' runtime: the module's
// application and page view for the page and the session, the UI bridge
// for the media questions. The module's session view becomes the
// runtime's too, so nodes reach the engine and the recorder.
#pragma once

#include <memory>

class CPDMod;

// Links the module with the runtime until the returned handle goes.
std::shared_ptr<void> PDLinkCommApp(CPDMod& mod);
