/*
 * Builds the JSON for a cut-scene file and for the object-ID tables. Records and actors carry
 * their raw values and, under "view", the texts that the viewer makes of them, so a reader can set
 * one against the other. Names, captions and the header pass through TextJson, as JSON needs
 * UTF-8.
 */
#include "cli/json_output.h"

#include <utility>

#include "cli/base64.h"
#include "common/text.h"

namespace quindle::cli {
namespace {

Json TextJson(std::string_view text) { return Utf8FromText(text); }

// The raw numbers come from the entry that the view carries, so no separate lookup can pair an
// actor with the wrong texts. An actor without a row text gets null.
Json ActorJson(const ActorView& actor) {
  return Json{{"frameOffset", actor.entry.frameOffset},
              {"objectSlot", actor.entry.objectSlot},
              {"meshCount", actor.entry.meshCount},
              {"view",
               {{"row", actor.row ? TextJson(*actor.row) : Json(nullptr)},
                {"captions",
                 {{"NumMeshes", TextJson(actor.numMeshes)},
                  {"FrameOffset", TextJson(actor.frameOffset)}}}}}};
}

// record and view must belong to the same cut-scene: the number and the actors come from the view,
// the other raw values from the record.
Json RecordJson(const CutSceneRecord& record, const CutSceneView& view) {
  Json actors = Json::array();
  for (const ActorView& actor : view.actors) actors.push_back(ActorJson(actor));
  return Json{{"number", view.number},
              {"actorCount", record.actorCount},
              {"frameCount", record.frameCount},
              {"values", record.values},
              {"actors", std::move(actors)},
              {"view",
               {{"row", TextJson(view.row)},
                {"captions",
                 {{"NumItems", TextJson(view.numItems)},
                  {"NumFrames", TextJson(view.numFrames)},
                  {"SoundTrack", TextJson(view.soundTrack)}}}}}};
}

}  // namespace

// views decides which records are written and in what order. uncovered is taken by value because
// the loop empties it, so a caller that is done with its runs can move them in.
Json CutSceneFileJson(const CutSceneFile& file, const std::vector<CutSceneView>& views,
                      std::vector<UncoveredRun> uncovered) {
  Json entries = Json::array();
  // Writes the whole offset table, whatever recordCount says.
  for (const TableEntry& entry : file.table.entries) {
    entries.push_back({{"recordOffset", entry.recordOffset}, {"secondWord", entry.secondWord}});
  }
  Json records = Json::array();
  for (const CutSceneView& view : views) {
    records.push_back(RecordJson(file.table.record(view.number), view));
  }
  Json runs = Json::array();
  for (UncoveredRun& run : uncovered) {
    // Each text is moved in, and each run let go once it is text: a long file's bytes are held
    // once as bytes or as text, never twice over.
    Json each = Json::object();
    each["offset"] = run.offset;
    each["base64"] = Base64FromBytes(run.bytes);
    run.bytes = {};
    runs.push_back(std::move(each));
  }
  return Json{{"kind", file.kind.isPackage ? "package" : "table"},
              {"gameVersion", file.kind.gameVersion},
              {"recordCount", file.table.recordCount},
              {"header", TextJson(file.table.header)},
              {"entries", std::move(entries)},
              {"records", std::move(records)},
              {"fileLength", file.data->Size()},
              {"uncovered", std::move(runs)}};
}

Json ObjectTablesJson(const ObjectIdTables& tables) {
  Json objectNames = Json::array();
  for (const auto& column : tables.objectNames) {
    Json names = Json::array();
    // Empty names are written too, so a name's position in the array stays its index in the
    // column.
    for (const std::string& name : column) names.push_back(TextJson(name));
    objectNames.push_back(std::move(names));
  }
  Json meshNames = Json::array();
  for (const std::string& name : tables.meshNames) meshNames.push_back(TextJson(name));
  return Json{{"objectNames", std::move(objectNames)},
              {"meshNames", std::move(meshNames)},
              {"objectValues", tables.objectValues}};
}

}  // namespace quindle::cli
