// Pictures of the Windows windows: the logo from its file beside the program, decoded by
// the Windows Imaging Component; the button and drive icons from the program's resources
// (icons of plain bitmaps in several sizes, rendered from SVG at build time).
#pragma once

#include "app/win32/tw_win_api.h"

#include <string>

// Resource ids (ICON) of the pictures; the program's icon is ICON 1.
enum TTWPictureId {
  TW_PIC_RUN = 101,
  TW_PIC_CANCEL = 102,
  TW_PIC_OPTIONS = 103,
  TW_PIC_CLOSE = 104,
  TW_PIC_DRIVE_FIXED = 110,
  TW_PIC_DRIVE_OTHER = 111,
  TW_PIC_DRIVE_REMOVABLE = 112,
};

// A picture file's bytes as a bitmap drawn over Background, scaled down to fit
// MaxWidth x MaxHeight when it is larger. Null when the data is no picture (Why says so).
HBITMAP DecodePicture(const std::string& Data, COLORREF Background, int MaxWidth, int MaxHeight,
                      std::string& Why);
// A picture of the resources as an icon of Size x Size pixels (its nearest size, scaled
// when it has no such size); null when missing.
HICON ResourceIcon(int Id, int Size);
// Adds the picture Id of the resources to List (32-bit colour with alpha, no mask), at
// Size x Size pixels; false when it could not.
bool AddResourcePicture(HIMAGELIST List, int Id, int Size);
// A top-down 32-bit bitmap of Width x Height pixels, Bits pointing at them; null when
// there is no memory for it.
HBITMAP MakeDib(int Width, int Height, void** Bits);
// The size of a bitmap.
SIZE BitmapSize(HBITMAP Bitmap);
