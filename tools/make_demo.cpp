// Writes the demo data set into the folder given as its one argument: a plain table
// "cutseq.bin", its package "cutseq.pak" and an object-ID file "Orvane4Objects.dat". Every
// name in it is invented; the data set is for trying Quindle without game files.

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "common/text.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace {

using quindle::ActorEntry;
using quindle::Bytes;
using quindle::CutSceneRecord;

// The objects of the newest game version; older versions know fewer of them.
const std::vector<std::string> kObjectNames = {
    "Lantern Keeper", "Mill Wheel",  "Ferry Bell", "Orchard Gate", "Weather Vane", "Clock Tower",
    "Stone Bridge",   "Market Cart", "Beekeeper",  "Rope Swing",   "Signal Fire",  "Well Bucket",
    "Harbour Crane",  "Scarecrow",   "Loom",       "Paper Kite",   "Wind Chime",   "Garden Bench",
    "Rain Barrel",    "Paper Boat",  "Night Moth", "Shepherd",     "Ferryman",     "Lighthouse",
};

const std::vector<std::string> kMeshNames = {
    "Body",  "Head", "Left Arm", "Right Arm", "Left Leg", "Right Leg", "Lamp",
    "Wheel", "Rope", "Bell",     "Gate Post", "Sail",     "Roof",      "Base",
};

// The cut-scenes that have no actors ("Empty" in the viewer's list), besides those after the
// 30 that a package holds: the viewer never shows cut-scenes 31 to 44 of a package, so in the
// demo they are Empty, and both files check clean.
const std::set<int> kEmptyCutScenes = {5, 12, 23};

std::vector<std::string> FirstNames(std::size_t count) {
  return {kObjectNames.begin(), kObjectNames.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Values are small invented numbers that differ by version and slot.
std::vector<std::uint32_t> ValuesFor(int version, std::size_t count) {
  std::vector<std::uint32_t> values;
  values.reserve(count);
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    values.push_back(static_cast<std::uint32_t>(version) * 1000 + 10 * slot + 1);
  }
  return values;
}

std::string ObjectIdFile() {
  quindle::testing::ObjectIdFileContent content;
  // Version 4 names every object; the oldest versions the first few.
  content.objectNames[0] = FirstNames(8);
  content.objectNames[1] = FirstNames(12);
  content.objectNames[2] = FirstNames(16);  // stored upper-cased by the loader
  content.objectNames[3] = FirstNames(kObjectNames.size());
  content.objectNames[4] = FirstNames(kObjectNames.size());
  // The newest version's names carry a mark, so that the viewer's choice of column shows.
  for (std::string& name : content.objectNames[4]) name += " (v5)";
  content.meshNames = kMeshNames;
  for (int version : {1, 2, 3, 5}) {
    content.objectValues[version - 1] = ValuesFor(version, content.objectNames[version - 1].size());
  }
  return quindle::testing::ObjectIdFileBytes(content);
}

// Cut-scene number's record: a few actors of the objects known to both versions 4 and 5, the
// first cut-scene with a camera that plays no object (slot -1).
CutSceneRecord DemoRecord(int number) {
  CutSceneRecord record;
  const auto objectCount = static_cast<int>(kObjectNames.size());
  record.frameCount = static_cast<std::int16_t>(120 + 45 * (number % 9));
  record.values = {number * 16, 25, 3 + number % 4, 1 + number % 12, 0};
  if (kEmptyCutScenes.contains(number) || number > quindle::kPackageRecordCount) return record;
  const int actorCount = 1 + (number * 7) % 5;
  for (int i = 0; i < actorCount; ++i) {
    ActorEntry actor;
    actor.frameOffset = 30 * i + 5 * (number % 3);
    actor.objectSlot = static_cast<std::int16_t>((number * 5 + i * 3) % objectCount);
    actor.meshCount = static_cast<std::int16_t>(1 + (number + i) % 6);
    record.actorEntries.push_back(actor);
  }
  if (number == 1) record.actorEntries.front().objectSlot = -1;
  record.actorCount = static_cast<std::int16_t>(record.actorEntries.size());
  return record;
}

Bytes DemoTable() {
  quindle::testing::TableBuilder table;
  table.SetHeader("DEMO0001");
  for (int number = 1; number <= quindle::kTableEntryCount; ++number) {
    table.AppendRecord(number, DemoRecord(number));
  }
  return table.bytes();
}

bool Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (auto written = quindle::WriteFileAtomically(path, bytes); !written) {
    std::cerr << "make_demo: " << quindle::DescribeIoFailure(written.error()) << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "make_demo: cannot create " << quindle::PathText(folder) << ": " << error.message()
              << '\n';
    return 1;
  }
  const Bytes table = DemoTable();
  const std::string objects = ObjectIdFile();
  const bool written =
      Write(folder / "cutseq.bin", table) &&
      Write(folder / "cutseq.pak", quindle::testing::PackageOf(table, 9)) &&
      Write(folder / quindle::kObjectIdFileName,
            std::span(reinterpret_cast<const std::uint8_t*>(objects.data()), objects.size()));
  return written ? 0 : 1;
}
