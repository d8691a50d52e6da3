#pragma once

// Hands the main frame the makers of the 1D windows it opens from files,
// and the image window the makers of the 1D windows it opens.
void RegisterOneDWindows();
