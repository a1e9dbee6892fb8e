// Makes the standard controls known to form reading by their class names.
#pragma once

void RegisterStandardControls();
