#pragma once

// Routes ThisMessageBox of the data layer to the toolkit's modal box.
void InstallMessageBoxes();
