#pragma once
// The palette bitmaps, drawn in code: 8 bits per pixel over a fixed 256-colour table, written as
// a DIB without a file header (BITMAPINFOHEADER, the full colour table, bottom-up rows).

#include "ResWriter.h"

#include <string>
#include <vector>

namespace Rescomp {

// The pictures the builder can draw: the package's "label", "button" and "speedbutton", the
// runtime's "caption", "panel", "shape", "image" and "glyphbutton", and "plain".
const std::vector<std::string>& PictureKinds();
TBytes DrawPicture(const std::string& Kind, int Width, int Height);

} // namespace Rescomp
