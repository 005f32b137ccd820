#pragma once

// The files that the window's tests open, for the logic's suite and each front end's, and a look
// into the settings store that the window leaves behind.

#include <string>

#include "common/io.h"
#include "settings/registry_api.h"

namespace quindle::testing {

// The object-ID file of the window's tests. Version 5 names slots 0, 1 and 500 "Lara5",
// "Gu\xe9rard5" (Windows-1252) and "Last5"; version 4 names them "Lara4", "Guerard4" and
// "Last4". Every other slot, slot 7 among them, has an empty name.
std::string SampleObjectIdFile();

// The table of the window's tests, with the header "\0\0Q<b>\x81\n" and records for cut-scenes
// 1 to 5, 30 and 44 (ActorEntry: frame offset, object slot, mesh count):
//   1: 3 actors, 120 frames, sound track 12: {250, 0, 2}, {-7, -1, -3}, {0, 500, 0}
//   2: 0 actors, 5 frames, sound track -1: "Empty"
//   3: -3 actors, -2 frames, sound track -5: no actor entries
//   4: 150 actors, 9 frames, sound track 0: no actor entries
//   5: 3 actors, 64 frames, sound track 7: {10, 7, 1}, {20, 900, 4}, {30, 1, 5}
//   30: 1 actor, 30 frames, sound track 30: {300, 1, 1}
//   44: 2 actors, 44 frames, sound track 44: {440, 500, 44}, {441, 0, 45}
// Every other entry is zero and so points at the header, whose actor count is 0: "Empty".
Bytes SampleTable();

// The value valueName of "HKEY_LOCAL_MACHINE\<subKey>" as stored, or "(missing)".
std::string StoredValue(RegistryApi& store, const std::string& subKey,
                        const std::string& valueName);

}  // namespace quindle::testing
