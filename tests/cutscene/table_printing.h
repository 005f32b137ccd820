/*
 * PrintTo overloads that GoogleTest finds through argument-dependent lookup, so they have to stay
 * in the namespace of the types they print. The record's overload passes its actors to the actor's
 * own, so an actor looks the same alone and inside a record.
 */
#pragma once

#include <ostream>

#include "cutscene/table.h"

// Readable test failures for the table's items.
namespace quindle {

inline void PrintTo(const ActorEntry& actor, std::ostream* out) {
  *out << "{frameOffset " << actor.frameOffset << ", objectSlot " << actor.objectSlot
       << ", meshCount " << actor.meshCount << "}";
}

inline void PrintTo(const TableEntry& entry, std::ostream* out) {
  *out << "{recordOffset " << entry.recordOffset << ", secondWord " << entry.secondWord << "}";
}

inline void PrintTo(const CutSceneRecord& record, std::ostream* out) {
  *out << "{actorCount " << record.actorCount << ", frameCount " << record.frameCount << ", values";
  for (const std::int32_t value : record.values) *out << " " << value;
  *out << ", " << record.actorEntries.size() << " actor entries";
  for (const ActorEntry& actor : record.actorEntries) {
    *out << " ";
    PrintTo(actor, out);
  }
  *out << "}";
}

}  // namespace quindle
