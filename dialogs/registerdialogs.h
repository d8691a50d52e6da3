// The shell is built below this library and cannot call its dialogs: the
// program hands it the ones it asks through hooks.
#pragma once

// Registers the area dialog (PointCoordinatesDialog), the greyscale
// converter of the colour pictures (GreyscaleConverterDialog) and the point editor
// (MultiPointDialog) of the picture canvases, the dialogs of the main
// frame's phase shifting, and the dialog that asks for n files
// (SelectFilesDialog), and the Hooks fit preferences of the main frame.
// Called once before the toolkit starts.
void RegisterParameterDialogs();
