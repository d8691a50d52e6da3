#pragma once

// Hands the main frame the makers of the 1D windows it opens from files.
void RegisterOneDWindows();
