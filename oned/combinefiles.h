// Combine and Average 1D-Data Files, a command of the main frame.
#pragma once

// Registers the command with the main frame.
void RegisterCombineFiles();
