// Installs what plays a page's build steps (the group's own Animating over
// the entry-effect engine) and its slide transitions (the renderer's
// TransitSlide), and what makes picture bullets. Only what plays builds
// and transitions links these.
#pragma once

void PDRegisterPagePlayers();
// The build steps' player alone: slide transitions stay as they are.
void PDRegisterBuildStepPlayer();
// Only what plays slide transitions; what plays build steps stays as it is.
void PDRegisterTransitionPlayer();
