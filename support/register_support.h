// Makes the support components that windows carry in their form files (the settings containers
// and the single-instance guard) known to form reading by their class names.
#pragma once

void RegisterSupportComponents();
