// The shell is built below this library and cannot call its dialogs: the
// program hands it the ones it asks through hooks.
#pragma once

// Registers the area dialog of the picture canvases (PointCoordinatesDialog).
// Called once before the toolkit starts.
void RegisterParameterDialogs();
