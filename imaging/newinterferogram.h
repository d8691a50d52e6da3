// File > New "Interferogram": a synthetic interferogram with noise in a
// new grey image window.
#pragma once

// Registers the maker of the new interferogram window with the main frame.
void RegisterNewInterferogram();
