#pragma once

#include <filesystem>

// Where the viewer puts the scratch file that holds an unpacked package.
namespace quindle {

inline constexpr const char* kScratchFileName = "CutSeq.bin.tmp";

// The scratch file's path: beside the executable in programFolder where this process can create
// files there, and otherwise in the user's cache folder (UserFolder), which is made when
// missing. Where no folder can be made the path is still given, so that writing the file then
// fails and names it.
std::filesystem::path ScratchFilePath(const std::filesystem::path& programFolder);

}  // namespace quindle
