#pragma once
// The pictures compiled into the program.
#include <QIcon>
#include <QImage>

namespace bs {

// A bitmap of the program's resources (":/" + name) as a 32-bit raster image; a null image
// when the resource is missing.
QImage LoadBitmap(const char* name);

// The program's icon in all its sizes.
QIcon ProgramIcon();

} // namespace bs
