// Makes the styled controls known to form reading by their class names (the standard controls
// they build on are registered too).
#pragma once

void RegisterStyledControls();
