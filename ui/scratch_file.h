#pragma once

#include <filesystem>
#include <string_view>

// Where the viewer puts the scratch file that holds an unpacked package. Free of the window, so
// that the choice can be tested on its own.
namespace quindle {

inline constexpr const char* kScratchFileName = "CutSeq.bin.tmp";

// The user's cache folder for the viewer, from the values of XDG_CACHE_HOME and HOME:
// "$XDG_CACHE_HOME/quindle", or "$HOME/.cache/quindle" where XDG_CACHE_HOME is empty or not an
// absolute path. Empty when neither gives an absolute folder.
std::filesystem::path UserCacheFolder(std::string_view xdgCacheHome, std::string_view home);

// The scratch file's path: beside the executable in programFolder where this process can create
// files there, and otherwise in the user's cache folder (from the environment), which is made
// when missing. Where no folder can be made the path is still given, so that writing the file
// then fails and names it.
std::filesystem::path ScratchFilePath(const std::filesystem::path& programFolder);

}  // namespace quindle
