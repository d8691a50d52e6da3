// The shell is built below this library and cannot call its dialogs: the
// program hands it the ones it asks through hooks.
#pragma once

// Registers the area dialog (PointCoordinatesDialog) and the point editor
// (MultiPointDialog) of the picture canvases.
// Called once before the toolkit starts.
void RegisterParameterDialogs();
