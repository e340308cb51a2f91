// The Windows windows' pictures: the drive pictures copied from the resources into an
// image list, and pictures decoded from a file's bytes (the logo).
#include <gtest/gtest.h>

#include "app/win32/tw_win_api.h"
// After the Windows headers.
#include <objbase.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/win32/tw_win_picture.h"

namespace {

constexpr COLORREF kBack = RGB(10, 200, 30);

// The pixels (0x00RRGGBB) of what Draw paints over a Width x Height field of kBack.
template <class TDraw>
std::vector<unsigned> Painted(int Width, int Height, TDraw Draw) {
  void* Bits = nullptr;
  HDC Dc = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = MakeDib(Width, Height, &Bits);
  HGDIOBJ Old = SelectObject(Dc, Bitmap);
  HBRUSH Brush = CreateSolidBrush(kBack);
  RECT All{0, 0, Width, Height};
  FillRect(Dc, &All, Brush);
  DeleteObject(Brush);
  Draw(Dc);
  GdiFlush();
  std::vector<unsigned> Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height));
  std::memcpy(Pixels.data(), Bits, Pixels.size() * 4);
  SelectObject(Dc, Old);
  DeleteObject(Bitmap);
  DeleteDC(Dc);
  for (unsigned& P : Pixels) P &= 0xFFFFFFu;
  return Pixels;
}

constexpr unsigned kBackPixel = (10u << 16) | (200u << 8) | 30u;

// Both ways into the list, the copied bitmap (a size the resources hold) and the icon
// the system scales (one they do not), give one picture each of the size asked for,
// drawn with its transparent corners left clear.
TEST(WinPictures, DrivePicturesGoIntoTheListAtTheSizeAskedFor) {
  const int Ids[] = {TW_PIC_DRIVE_FIXED, TW_PIC_DRIVE_OTHER, TW_PIC_DRIVE_REMOVABLE};
  for (const int Size : {64, 96, 50}) {
    SCOPED_TRACE(Size);
    HIMAGELIST List = ImageList_Create(Size, Size, ILC_COLOR32, 3, 0);
    ASSERT_TRUE(List);
    for (const int Id : Ids) EXPECT_TRUE(AddResourcePicture(List, Id, Size)) << Id;
    EXPECT_FALSE(AddResourcePicture(List, 9999, Size));
    ASSERT_EQ(ImageList_GetImageCount(List), 3);
    int W = 0, H = 0;
    ImageList_GetIconSize(List, &W, &H);
    EXPECT_EQ(W, Size);
    EXPECT_EQ(H, Size);
    for (int I = 0; I < 3; ++I) {
      const std::vector<unsigned> Pixels =
          Painted(Size, Size, [&](HDC Dc) { ImageList_Draw(List, I, Dc, 0, 0, ILD_NORMAL); });
      EXPECT_EQ(Pixels.front(), kBackPixel) << "picture " << I;
      size_t Drawn = 0;
      for (unsigned P : Pixels) Drawn += P != kBackPixel;
      EXPECT_GT(Drawn, Pixels.size() / 4) << "picture " << I;
      // Drawn as the system draws the same picture as an icon, within rounding.
      HICON Icon = ResourceIcon(Ids[I], Size);
      const std::vector<unsigned> AsIcon = Painted(Size, Size, [&](HDC Dc) {
        DrawIconEx(Dc, 0, 0, Icon, Size, Size, 0, nullptr, DI_NORMAL);
      });
      DestroyIcon(Icon);
      size_t Far = 0;
      for (size_t P = 0; P < Pixels.size(); ++P)
        for (int Shift : {0, 8, 16})
          Far += std::abs(static_cast<int>((Pixels[P] >> Shift) & 0xFF) -
                          static_cast<int>((AsIcon[P] >> Shift) & 0xFF)) > 2;
      EXPECT_EQ(Far, 0u) << "picture " << I;
    }
    ImageList_Destroy(List);
  }
}

std::string ReadProgramFile(const char* Name) {
  wchar_t Path[MAX_PATH];
  const DWORD N = GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring P(Path, N);
  P = P.substr(0, P.find_last_of(L'\\') + 1) + std::wstring(Name, Name + std::strlen(Name));
  std::string Data;
  HANDLE F =
      CreateFileW(P.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (F == INVALID_HANDLE_VALUE) return Data;
  char Buf[65536];
  DWORD Got = 0;
  while (ReadFile(F, Buf, sizeof Buf, &Got, nullptr) && Got > 0) Data.append(Buf, Got);
  CloseHandle(F);
  return Data;
}

// A 2 x 2 picture as a BMP file: blue and white above red and green (rows bottom-up).
std::string SmallBmp() {
  const unsigned char Rows[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  BITMAPFILEHEADER File{};
  BITMAPINFOHEADER Info{};
  File.bfType = 0x4D42;
  File.bfOffBits = sizeof File + sizeof Info;
  File.bfSize = File.bfOffBits + sizeof Rows;
  Info.biSize = sizeof Info;
  Info.biWidth = 2;
  Info.biHeight = 2;
  Info.biPlanes = 1;
  Info.biBitCount = 24;
  std::string Data(reinterpret_cast<const char*>(&File), sizeof File);
  Data.append(reinterpret_cast<const char*>(&Info), sizeof Info);
  Data.append(reinterpret_cast<const char*>(Rows), sizeof Rows);
  return Data;
}

class WinDecode : public ::testing::Test {
 protected:
  void SetUp() override { FCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
  void TearDown() override {
    if (FCom) CoUninitialize();
  }
  bool FCom = false;
};

// The PNG goes to its decoder directly, any other kind is found by the system; both fit
// the size asked for, the proportions kept; what is no picture, even behind a PNG's
// signature, gives none and says why.
TEST_F(WinDecode, PicturesOfEachKindDecodeAndNonPicturesSayWhy) {
  const std::string Logo = ReadProgramFile("logo.png");
  ASSERT_GT(Logo.size(), 8u);
  ASSERT_EQ(Logo.compare(1, 3, "PNG"), 0);
  struct TCase {
    const char* Name;
    std::string Data;
    int Max;
    SIZE Expected;
  };
  const TCase Cases[] = {
      {"logo", Logo, 256, {256, 256}},
      {"logo fitted", Logo, 64, {64, 64}},
      {"bmp", SmallBmp(), 256, {2, 2}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Why;
    HBITMAP B = DecodePicture(C.Data, GetSysColor(COLOR_BTNFACE), C.Max, C.Max, Why);
    ASSERT_TRUE(B) << Why;
    const SIZE S = BitmapSize(B);
    EXPECT_EQ(S.cx, C.Expected.cx);
    EXPECT_EQ(S.cy, C.Expected.cy);
    DeleteObject(B);
  }
  // The BMP's pixels come through in their places.
  std::string Why;
  HBITMAP B = DecodePicture(SmallBmp(), kBack, 8, 8, Why);
  ASSERT_TRUE(B) << Why;
  const std::vector<unsigned> Pixels = Painted(2, 2, [&](HDC Dc) {
    HDC Src = CreateCompatibleDC(Dc);
    HGDIOBJ Old = SelectObject(Src, B);
    BitBlt(Dc, 0, 0, 2, 2, Src, 0, 0, SRCCOPY);
    SelectObject(Src, Old);
    DeleteDC(Src);
  });
  EXPECT_EQ(Pixels, (std::vector<unsigned>{0x0000FFu, 0xFFFFFFu, 0xFF0000u, 0x00FF00u}));
  DeleteObject(B);

  std::string Broken = Logo.substr(0, 8) + std::string(200, 'x');
  for (const std::string& Bad : {Broken, std::string("not a picture"), std::string()}) {
    Why.clear();
    EXPECT_EQ(DecodePicture(Bad, kBack, 256, 256, Why), nullptr);
    EXPECT_FALSE(Why.empty());
  }
}

}  // namespace
