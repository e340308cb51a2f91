#include "app/win32/tw_win_picture.h"

#include <wincodec.h>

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
  T** operator&() { return &F; }
  T* operator->() const { return F; }
  T* Get() const { return F; }
  explicit operator bool() const { return F != nullptr; }

 private:
  T* F = nullptr;
};

IWICImagingFactory* Factory() {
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
  if (!F || Size == 0 || Size > 0x7FFFFFFF) return false;
  TCom<IWICStream> Stream;
  if (FAILED(F->CreateStream(&Stream)) ||
      FAILED(Stream->InitializeFromMemory(const_cast<BYTE*>(Data), static_cast<DWORD>(Size))))
    return false;
  TCom<IWICBitmapDecoder> Decoder;
  if (FAILED(F->CreateDecoderFromStream(Stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                        &Decoder)))
    return false;
  TCom<IWICBitmapFrameDecode> Frame;
  if (FAILED(Decoder->GetFrame(0, &Frame))) return false;
  UINT W = 0, H = 0;
  if (FAILED(Frame->GetSize(&W, &H)) || W == 0 || H == 0) return false;
  IWICBitmapSource* Source = Frame.Get();
  TCom<IWICBitmapScaler> Scaler;
  if (static_cast<int>(W) > MaxWidth || static_cast<int>(H) > MaxHeight) {
    // Fitted, the proportions kept.
    const double Fit =
        std::min(static_cast<double>(MaxWidth) / W, static_cast<double>(MaxHeight) / H);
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
  Pixels.assign(static_cast<size_t>(W) * H * 4, 0);
  if (FAILED(
          Converter->CopyPixels(nullptr, W * 4, static_cast<UINT>(Pixels.size()), Pixels.data())))
    return false;
  Width = W;
  Height = H;
  return true;
}

// A top-down 32-bit bitmap with Bits for its pixels.
HBITMAP MakeDib(UINT Width, UINT Height, void** Bits) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = static_cast<LONG>(Width);
  Info.bmiHeader.biHeight = -static_cast<LONG>(Height);
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, Bits, nullptr, 0);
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
  HBITMAP Bitmap = MakeDib(W, H, &Bits);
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
    Out[I + 3] = 0;
  }
  return Bitmap;
}

HICON ResourceIcon(int Id, int Size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(Id), IMAGE_ICON,
                                       Size, Size, LR_DEFAULTCOLOR));
}

SIZE BitmapSize(HBITMAP Bitmap) {
  BITMAP B{};
  if (!Bitmap || !GetObjectW(Bitmap, sizeof B, &B)) return SIZE{0, 0};
  return SIZE{B.bmWidth, B.bmHeight};
}
