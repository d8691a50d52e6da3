// The command families of the image and 2D-data window, each defined in
// its own source file of imaging/ and listed in imaging/commandtable.cpp.
#pragma once

#include "imaging/command.h"

// 2251, 2252, 2253, 2551, 2552, 3530, 24105: arm a two-window operation.
const CommandFamily& ArmingFamily();
// 9130, 9610, 9620, 9630, 9700: unwrap in one step into a new phase window.
const CommandFamily& OneStepUnwrapFamily();
// 14110 to 14700: convolution, median and the other filters of the area.
const CommandFamily& FilterFamily();
// 6100 to 6830 and 6910 to 6940: the 2D-FFT commands and the Fresnel
// transformation.
const CommandFamily& FFTFamily();
// 8900, 8910, 9110, 9120, 9200, 9310, 9320, 9410, 9420, 9500, 9510, 9520,
// 9530: spatial phase shifting, step functions and phase conversions.
const CommandFamily& PhaseFamily();
// 2211 to 2214, 2221 to 2223, 2231 to 2234, 9800, 9900: constants,
// invalid values, modulus, shifts to zero, tilt removal, derivatives.
const CommandFamily& ArithmeticFamily();
// 10600: the histogram of the image's grey values in a histogram window.
const CommandFamily& InformationFamily();
// 2240, 2553, 2700, 3310 to 3420: resize, rescale, clip, turns and mirrors.
const CommandFamily& GeometryFamily();
// 10300, 10400, 10500, 10700, 10800: extreme values, sum, average, masked
// points and residues, reported in a box and the protocol.
const CommandFamily& StatisticsFamily();
// 24110 to 24820: load, save, draw, compute and mirror the window's mask.
const CommandFamily& MaskFamily();
// 2110, 2121 to 2124, 2130, 2140, 2160, 2170, 2180: brightness, contrast,
// equalisation, quantisation, inversion, remapping, squaring and the
// fields of an interlaced image.
const CommandFamily& IntensityFamily();
// 1701 to 1705: the data kind of 2D data changed in place.
const CommandFamily& KindFamily();
// 3500, 3510, 3520, 3540, 13000: display mapping, palette and range,
// the range extended and the palette inverted.
const CommandFamily& DisplayFamily();
// 1610, 1620, 1630: a window converted or copied into an image, a
// picture or 2D data.
const CommandFamily& ConversionFamily();
// 2560, 2635, 5100, 5600, 7100, 10110, 10120, 10410, 10420, 10650: values at
// points, the selection typed, line profiles, projections and sums.
const CommandFamily& PointAndLineFamily();
// 16100, 16200, 16300, 16400, 16666: the line centres of spectral lines
// and the Sellmeier line and area fits.
const CommandFamily& HooksFamily();
