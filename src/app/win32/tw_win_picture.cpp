/*
 * Turns picture data and icon resources into GDI bitmaps and image-list entries for the windows.
 * DecodePicture has Decode read the data through WIC into premultiplied BGRA pixels, shrunk to fit
 * a box, then blends them over a background colour into a top-down DIB from MakeDib.
 * AddResourcePicture copies an icon resource's 32-bit image straight into an image list when its
 * size matches, and otherwise adds the icon from ResourceIcon. All WIC work shares one factory,
 * made on first use and kept for the rest of the process.
 */
#include "app/win32/tw_win_picture.h"

#include <wincodec.h>

#include <cstring>
#include <vector>

namespace {

// A COM pointer that releases itself.
template <class T>
class TCom {
 public:
  TCom() = default;
  ~TCom() {
    if (F) F->Release();
  }
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;
  // Hands out the address of the held pointer so that COM out-parameters fill it; nothing held is
  // released first, so it is used only on an empty TCom.
  T** operator&() { return &F; }
  T* operator->() const { return F; }
  T* Get() const { return F; }
  explicit operator bool() const { return F != nullptr; }

 private:
  T* F = nullptr;
};

IWICImagingFactory* Factory() {
  // The lambda runs once per process, so a failed CoCreateInstance, for example before COM is
  // initialized on the thread, is kept as nullptr and never retried.
  static IWICImagingFactory* F = [] {
    IWICImagingFactory* P = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&P))))
      return static_cast<IWICImagingFactory*>(nullptr);
    return P;
  }();
  return F;
}

// Decodes Data into 32-bit premultiplied BGRA pixels, scaled down to fit
// MaxWidth x MaxHeight. False when it is no picture.
bool Decode(const BYTE* Data, size_t Size, int MaxWidth, int MaxHeight, std::vector<BYTE>& Pixels,
            UINT& Width, UINT& Height) {
  IWICImagingFactory* F = Factory();
  // Size is cast to DWORD below; the limit keeps that cast exact.
  if (!F || Size == 0 || Size > 0x7FFFFFFF) return false;
  TCom<IWICStream> Stream;
  if (FAILED(F->CreateStream(&Stream)) ||
      FAILED(Stream->InitializeFromMemory(const_cast<BYTE*>(Data), static_cast<DWORD>(Size))))
    return false;
  // A PNG goes straight to its decoder: asking the factory to find one reads every
  // decoder's registration first, which costs more than the decoding.
  static const BYTE PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TCom<IWICBitmapDecoder> Decoder;
  // Three outcomes: a PNG whose decoder is made but rejects the stream fails here; a PNG whose
  // decoder cannot be made leaves Decoder empty; any other data also leaves it empty, and the
  // factory then searches for a decoder.
  if (Size >= sizeof PngSignature && std::memcmp(Data, PngSignature, sizeof PngSignature) == 0 &&
      SUCCEEDED(CoCreateInstance(CLSID_WICPngDecoder, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICBitmapDecoder, reinterpret_cast<void**>(&Decoder))) &&
      FAILED(Decoder->Initialize(Stream.Get(), WICDecodeMetadataCacheOnDemand)))
    return false;
  if (!Decoder && FAILED(F->CreateDecoderFromStream(Stream.Get(), nullptr,
                                                    WICDecodeMetadataCacheOnDemand, &Decoder)))
    return false;
  TCom<IWICBitmapFrameDecode> Frame;
  // Only the first frame is used, for example of a multi-frame GIF or TIFF.
  if (FAILED(Decoder->GetFrame(0, &Frame))) return false;
  UINT W = 0, H = 0;
  if (FAILED(Frame->GetSize(&W, &H)) || W == 0 || H == 0) return false;
  IWICBitmapSource* Source = Frame.Get();
  TCom<IWICBitmapScaler> Scaler;
  // Only shrinking happens. Example: 800x400 into 200x200 gives Fit = min(0.25, 0.5) = 0.25 and so
  // 200x100; a 100x50 picture keeps its size.
  if (static_cast<int>(W) > MaxWidth || static_cast<int>(H) > MaxHeight) {
    // Fitted, the proportions kept.
    const double Fit =
        std::min(static_cast<double>(MaxWidth) / W, static_cast<double>(MaxHeight) / H);
    // Rounded to the nearest pixel, and never below 1, so a very thin picture keeps at least one
    // row or column.
    const UINT NW = std::max<UINT>(1, static_cast<UINT>(W * Fit + 0.5));
    const UINT NH = std::max<UINT>(1, static_cast<UINT>(H * Fit + 0.5));
    if (FAILED(F->CreateBitmapScaler(&Scaler)) ||
        FAILED(Scaler->Initialize(Source, NW, NH, WICBitmapInterpolationModeFant)))
      return false;
    Source = Scaler.Get();
    W = NW;
    H = NH;
  }
  TCom<IWICFormatConverter> Converter;
  if (FAILED(F->CreateFormatConverter(&Converter)) ||
      FAILED(Converter->Initialize(Source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return false;
  // Rows are W * 4 bytes with no padding, matching the stride passed to CopyPixels.
  Pixels.assign(static_cast<size_t>(W) * H * 4, 0);
  if (FAILED(
          Converter->CopyPixels(nullptr, W * 4, static_cast<UINT>(Pixels.size()), Pixels.data())))
    return false;
  Width = W;
  Height = H;
  return true;
}

}  // namespace

HBITMAP DecodePicture(const std::string& Data, COLORREF Background, int MaxWidth, int MaxHeight,
                      std::string& Why) {
  std::vector<BYTE> Pixels;
  UINT W = 0, H = 0;
  if (!Decode(reinterpret_cast<const BYTE*>(Data.data()), Data.size(), MaxWidth, MaxHeight, Pixels,
              W, H)) {
    Why = "The file is not a picture that can be shown.";
    return nullptr;
  }
  void* Bits = nullptr;
  // MakeDib gives a top-down 32-bit DIB with the same row order and stride as Pixels, so the loop
  // below can copy byte for byte.
  HBITMAP Bitmap = MakeDib(static_cast<int>(W), static_cast<int>(H), &Bits);
  if (!Bitmap) {
    Why = "Not enough memory for the picture.";
    return nullptr;
  }
  // Drawn over the background here: a static control shows no transparency.
  const unsigned Bg[3] = {GetBValue(Background), GetGValue(Background), GetRValue(Background)};
  BYTE* Out = static_cast<BYTE*>(Bits);
  for (size_t I = 0; I < Pixels.size(); I += 4) {
    const unsigned A = Pixels[I + 3];
    for (int C = 0; C < 3; ++C)
      Out[I + static_cast<size_t>(C)] =
          static_cast<BYTE>(Pixels[I + static_cast<size_t>(C)] + Bg[C] * (255 - A) / 255);
    // The alpha byte is cleared, since the result is shown as an opaque bitmap.
    Out[I + 3] = 0;
  }
  return Bitmap;
}

HICON ResourceIcon(int Id, int Size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(Id), IMAGE_ICON,
                                       Size, Size, LR_DEFAULTCOLOR));
}

bool AddResourcePicture(HIMAGELIST List, int Id, int Size) {
  // The icon's plain bitmap of exactly this size is copied in as it is; making an icon
  // of it first and adding that costs several times as much.
  const HINSTANCE Instance = GetModuleHandleW(nullptr);
  // RT_GROUP_ICON and RT_ICON, for the wide calls.
  const LPCWSTR IconGroupType = MAKEINTRESOURCEW(14), IconType = MAKEINTRESOURCEW(3);
  int Entry = 0;
  // LookupIconIdFromDirectoryEx picks the group entry that best fits Size and returns its RT_ICON
  // id, or 0 when none fits.
  if (HRSRC Group = FindResourceW(Instance, MAKEINTRESOURCEW(Id), IconGroupType)) {
    if (auto* Directory = static_cast<BYTE*>(LockResource(LoadResource(Instance, Group))))
      Entry = LookupIconIdFromDirectoryEx(Directory, TRUE, Size, Size, LR_DEFAULTCOLOR);
  }
  const HRSRC Found = Entry ? FindResourceW(Instance, MAKEINTRESOURCEW(Entry), IconType) : nullptr;
  const auto* Bits =
      Found ? static_cast<const BYTE*>(LockResource(LoadResource(Instance, Found))) : nullptr;
  const size_t PixelBytes = static_cast<size_t>(Size) * static_cast<size_t>(Size) * 4;
  BITMAPINFOHEADER Header{};
  // The header is read only when the resource holds it plus a full Size x Size 32-bit image;
  // otherwise Header stays zeroed and the test below fails.
  if (Bits && SizeofResource(Instance, Found) >= sizeof Header + PixelBytes)
    std::memcpy(&Header, Bits, sizeof Header);
  // An icon image's header counts its colour rows and its mask rows, hence twice Size. Only
  // uncompressed 32-bit images of exactly Size take this path.
  if (Header.biSize == sizeof Header && Header.biWidth == Size && Header.biHeight == 2 * Size &&
      Header.biBitCount == 32 && Header.biCompression == BI_RGB) {
    void* Pixels = nullptr;
    BITMAPINFO Info{};
    Info.bmiHeader = Header;
    // A positive height keeps the icon's bottom-up row order, so the colour rows are copied as
    // they are and the mask after them is left out.
    Info.bmiHeader.biHeight = Size;
    Info.bmiHeader.biSizeImage = 0;
    if (HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Pixels, nullptr, 0)) {
      std::memcpy(Pixels, Bits + sizeof Header, PixelBytes);
      const int At = ImageList_Add(List, Bitmap, nullptr);
      DeleteObject(Bitmap);
      return At >= 0;
    }
  }
  // Another form or size: through an icon, scaled by the system.
  HICON Icon = ResourceIcon(Id, Size);
  const int At = ImageList_AddIcon(List, Icon);
  if (Icon) DestroyIcon(Icon);
  return Icon && At >= 0;
}

HBITMAP MakeDib(int Width, int Height, void** Bits) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = Width;
  Info.bmiHeader.biHeight = -Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, Bits, nullptr, 0);
}

SIZE BitmapSize(HBITMAP Bitmap) {
  BITMAP B{};
  // A null handle, or one GetObjectW cannot read, gives 0 x 0.
  if (!Bitmap || !GetObjectW(Bitmap, sizeof B, &B)) return SIZE{0, 0};
  return SIZE{B.bmWidth, B.bmHeight};
}
