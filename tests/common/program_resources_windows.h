#pragma once

// A Windows program's own resources as its file holds them, for the tests of each program.

#include <string>
#include <vector>

// Last: its macros take names that other headers use.
#include <windows.h>

namespace quindle::testing {

// The bytes of resource name of type of the program's file.
inline std::string ResourceOf(const wchar_t* program, LPCWSTR type, LPCWSTR name) {
  const HMODULE module = ::LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return "<cannot load the program>";
  std::string bytes = "<no such resource>";
  if (const HRSRC resource = ::FindResourceW(module, name, type)) {
    const HGLOBAL loaded = ::LoadResource(module, resource);
    bytes.assign(static_cast<const char*>(::LockResource(loaded)),
                 ::SizeofResource(module, resource));
  }
  ::FreeLibrary(module);
  return bytes;
}

// A field of the program's version information in US English ("ProductVersion").
inline std::wstring VersionText(const std::wstring& program, const wchar_t* field) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  std::vector<char> info(size);
  if (size == 0 || !::GetFileVersionInfoW(program.c_str(), 0, size, info.data())) return L"<none>";
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + field;
  if (!::VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) {
    return L"<none>";
  }
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

}  // namespace quindle::testing
