// The shell is built below this library and cannot call its dialogs: the
// program hands it the ones it asks through hooks.
#pragma once

// Registers the area dialog (PointCoordinatesDialog), the greyscale
// converter of the colour pictures (GreyscaleConverterDialog) and the point editor
// (MultiPointDialog) of the picture canvases, and the dialogs of the main
// frame's phase shifting.
// Called once before the toolkit starts.
void RegisterParameterDialogs();
