#pragma once

// What the window logic's tests share: the logic over a recording front end, an in-memory store
// and folders of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io.h"
#include "common/text.h"
#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "tests/viewer/recording_front_end.h"
#include "testsupport/files.h"
#include "testsupport/memory_registry.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"
#include "viewer/quindle_frm.h"

namespace quindle::testing {

// The variable that names the user's cache folder.
#ifdef _WIN32
constexpr const char* kCacheVariable = "LOCALAPPDATA";
#else
constexpr const char* kCacheVariable = "XDG_CACHE_HOME";
#endif

struct ViewerFixture {
  // The logic's program folder is the fixture's own, or programFolder where given.
  explicit ViewerFixture(const std::filesystem::path& programFolder = {})
      : logic(store, frontEnd, programFolder.empty() ? program.path() : programFolder) {}

  // Writes the sample object-ID file into the data folder and names it in the store.
  void UseSampleObjectIds() {
    const std::filesystem::path file = data / kObjectIdFileName;
    WriteFileBytes(file, SampleObjectIdFile());
    ASSERT_EQ(StoreObjectIdFilePath(store, TextFromPath(file)), ERROR_SUCCESS);
  }
  // Does that, and has the dialog answer with the sample table, plain or packed.
  void AnswerWithSampleTable(bool package) {
    UseSampleObjectIds();
    frontEnd.Answer(package ? WriteData("cutseq.pak", PackageOf(SampleTable(), 9))
                            : WriteData("cutseq.bin", SampleTable()));
  }
  std::filesystem::path WriteData(const std::string& name, const Bytes& bytes) {
    std::filesystem::path file = data / name;
    WriteFileBytes(file, bytes);
    return file;
  }

  TempDir program;
  TempDir data;
  MemoryRegistry store;
  RecordingFrontEnd frontEnd;
  Quindle_Frm logic;
};

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The rows of CutSceneList for the sample table: the cut-scenes whose actor count is not 0 by
// number, the rest "Empty".
inline std::vector<std::string> SampleRows(int count) {
  std::vector<std::string> rows;
  for (int number = 1; number <= count; ++number) {
    const bool listed =
        number == 1 || number == 3 || number == 4 || number == 5 || number == 30 || number == 44;
    rows.push_back(listed ? "CutScene " + std::to_string(number) : "Empty");
  }
  return rows;
}

}  // namespace quindle::testing
