// Synthetic interferograms: straight and circular cosine fringes and random
// noise on 8-bit images.
//
// Intensities: with imax not 0 the fringes run from imin to imax; with imax
// 0 they start at imin and have the visibility v = (max - min) / (max + min),
// reaching imin (1 + v) / (1 - v).  Values are clamped to 0..255.  The
// phase shift phi is in degrees.
#pragma once

// Both fringe kernels return a new H x W byte matrix (NewByteMatrix), or
// null when memory runs out or when the parameters give no finite grey
// value: imax 0 with a visibility of 1 (or not a number), or a fringe
// count or phase shift so large (or not a number) that the phase is not
// finite.

// c fringes across the width (direction 0, vertical fringes) or the height
// (direction 1, horizontal fringes): trunc(cos(2 pi c x / W + phi) r + t).
// Another direction leaves the image at 0.
unsigned char** MakeStraightFringes(int w, int h, double c, unsigned char imin,
                                    unsigned char imax, double v, double phi, int direction);

// Rings about the image centre: the phase grows by c pi from the centre to
// the corner pixels, and each value is rounded.  A single pixel has no
// corner distance to lay the fringes out on: null.
unsigned char** MakeCircularFringes(int w, int h, double c, unsigned char imin,
                                    unsigned char imax, double v, double phi);

// Adds uniform noise of amplitude a (absolute grey values, or relative to
// the pixel's value when absolute is 0) to a fraction p of the pixels,
// chosen at random.  -1, before touching the image, unless 0 < p <= 1,
// a >= 0 and, for relative noise, a <= 1; else 0.
int AddNoiseByte(unsigned char** image, int w, int h, double p, double a, int absolute);
