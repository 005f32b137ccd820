#include "win32/window_font.h"

#include <string_view>

#include "viewer/layout.h"
#include "win32/resource_ids.h"

// Last: its macros take names that the headers above use.
#include <windows.h>

namespace quindle {
namespace {

constexpr int kListRowPixels = 11;
constexpr int kWindowFontPixels = 8;
constexpr int kTextFontPixelsAt100 = 9;

// Below 125 %, where smoothed strokes would read faint.
bool DrawnUnsmoothed(int dotsPerInch) { return dotsPerInch < 120; }

// The em of the window's font at dotsPerInch, in pixels.
int WindowFontPixels(int dotsPerInch, FontRole role) {
  if (DrawnUnsmoothed(dotsPerInch) && role == FontRole::Text) return kTextFontPixelsAt100;
  // Rounded down, as every place of the layout is.
  return kWindowFontPixels * dotsPerInch / kBaseDotsPerInch;
}

// The module whose resources hold the face: the program itself, or the test program that
// links this library and its resource.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

bool RegisterFromResources() {
  const HMODULE module = ThisModule();
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(QUINDLE_FONT_RESOURCE), RT_RCDATA);
  if (found == nullptr) return false;
  HGLOBAL loaded = ::LoadResource(module, found);
  const DWORD size = ::SizeofResource(module, found);
  void* bytes = loaded == nullptr ? nullptr : ::LockResource(loaded);
  if (bytes == nullptr || size == 0) return false;
  // The system copies the face; the resource stays mapped with the program anyway.
  DWORD faces = 0;
  return ::AddFontMemResourceEx(bytes, size, nullptr, &faces) != nullptr && faces > 0;
}

}  // namespace

bool RegisterWindowFace() {
  static const bool registered = RegisterFromResources();
  return registered;
}

int ListRowPixels(int dotsPerInch) { return kListRowPixels * dotsPerInch / kBaseDotsPerInch; }

FontHandle CreateWindowFont(int dotsPerInch, FontRole role) {
  RegisterWindowFace();
  LOGFONTW font{};
  // A negative height asks for the em's height, as a pixel size does elsewhere.
  font.lfHeight = -WindowFontPixels(dotsPerInch, role);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  font.lfQuality = DrawnUnsmoothed(dotsPerInch) ? NONANTIALIASED_QUALITY : CLEARTYPE_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::wstring_view(kWindowFontFace).copy(font.lfFaceName, LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&font);
}

}  // namespace quindle
