// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures compiled into the program. Each picture exists at its normal size and, as
// NAME@2x, at twice the size for screens with a scale factor above 1; the loaders pick the one
// that suits the screens and mark it with its device pixel ratio, so it is drawn at its normal
// size in the windows' coordinates but with all its pixels.
#include <QIcon>
#include <QImage>

namespace bs {

// The pixels per normal pixel of the pictures the program loads: 2 when a screen has a scale
// factor above 1, else 1.
int ArtworkScale();

// A bitmap of the program's resources (":/" + name, or its version for `scale`) as a 32-bit
// raster image for masked drawing; a null image when the resource is missing.
QImage LoadBitmap(const char* name, int scale = ArtworkScale());

// A picture with a transparent background, with its transparency kept.
QImage LoadPicture(const char* name, int scale = ArtworkScale());

// A picture's size in the windows' coordinates (its pixels divided by its pixel ratio).
QSize LogicalSize(const QImage& image);

// The program's icon in all its sizes.
QIcon ProgramIcon();

} // namespace bs
