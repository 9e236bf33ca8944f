// The shape renderer as the model asks for it: installs the renderer's
// facade as the model's shape renderer.
#pragma once

// Each call replaces the one before, so a second call changes nothing.
void PDInstallShapeRenderer();
