// Loading the settings from a large store against one parse of the same store file: the loader
// makes seven reads, each of which reads the store again to see other programs' changes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio.h"
#include "settings/settings_mod.h"
#include "settings/store/export_text.h"
#include "settings/store/file_registry.h"
#include "testsupport/files.h"

namespace quindle {
namespace {

constexpr int kValues = 10'000;
constexpr int kValuesPerKey = 100;
constexpr int kViewerValues = 7;  // six folders and the object-ID file

// A store of 10,000 values, the viewer's seven among them, over about a hundred keys, texts and
// binary data alike, written to a temporary file.
class LargeStore {
 public:
  LargeStore() {
    RegistryContent tree;
    bool created = false;
    for (int i = 0; i < kValues - kViewerValues; ++i) {
      const std::string keyName = "Key" + std::to_string(i / kValuesPerKey);
      std::string data = "C:\\Games\\Data\\Folder" + std::to_string(i);
      if (i % 2 == 0) data.push_back('\0');  // half quoted texts, half hex
      tree.Create(HKEY_LOCAL_MACHINE, {"Software", "Vendor", keyName}, created)
          ->SetValue("Value" + std::to_string(i), REG_SZ, Bytes(data.begin(), data.end()));
    }
    RegistryKey* folders =
        tree.Create(HKEY_LOCAL_MACHINE, {"Software", "Osmarin", "Kestrova"}, created);
    for (const char* name : {"DestWADFolder", "SourceWADFolder", "ObjectsFolder", "TextureFolder",
                             "LevelFolder", "Orvane5Folder"}) {
      folders->SetValue(name, REG_SZ, Bytes{'C', ':', '\\'});
    }
    const std::string objects = std::string("/data/Orvane4Objects.dat") + '\0';
    tree.Find(HKEY_LOCAL_MACHINE, {"Software", "Osmarin"})
        ->SetValue("OrvaneObjIDFile", REG_SZ, Bytes(objects.begin(), objects.end()));
    text_ = WriteExportText(tree);
    testing::WriteFileBytes(path(), text_);
  }

  std::filesystem::path path() const { return dir_ / "registry.reg"; }
  const std::string& text() const { return text_; }

 private:
  testing::TempDir dir_;
  std::string text_;
};

const LargeStore& Store() {
  static const LargeStore store;
  return store;
}

// What a start of the viewer does: a fresh registry on the store, and LoadSettings.
void BM_LoadSettings(benchmark::State& state) {
  const LargeStore& store = Store();
  for (auto _ : state) {
    FileRegistry registry(store.path());
    RegisterMod mod(registry, nullptr);
    Settings settings = LoadSettings(mod);
    if (settings.OrvaneObjIDFile != "/data/Orvane4Objects.dat") state.SkipWithError("wrong");
    benchmark::DoNotOptimize(settings);
  }
}
BENCHMARK(BM_LoadSettings);

// One parse of the store file's text, already in memory.
void BM_ParseStore(benchmark::State& state) {
  const LargeStore& store = Store();
  for (auto _ : state) {
    auto tree = ParseExportText(store.text());
    if (!tree) state.SkipWithError("the store does not parse");
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_ParseStore);

}  // namespace
}  // namespace quindle

int main(int argc, char** argv) {
  return quindle::bench::RunAndReportRatios(
      argc, argv,
      {{"LoadSettings on a store of 10,000 values, to one parse of it", "BM_LoadSettings",
        "BM_ParseStore", 10.0}});
}
