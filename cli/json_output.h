#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "cutscene/cutscene_file.h"
#include "cutscene/table_image.h"
#include "objectid/objectid.h"
#include "view/view.h"

// The tool's JSON documents. Texts are decoded through Windows-1252; keys keep the order given.
namespace quindle::cli {

using Json = nlohmann::ordered_json;

// {"kind", "gameVersion", "recordCount", "header", "entries": [44], "records": [recordCount],
//  "fileLength", "uncovered": [{"offset", "base64"}]}; for a package, the unpacked table's. Each
// record holds "number", its fields and its "actors", and the viewer's texts under "view"
// ("row" and "captions"), and so does each actor.
Json CutSceneFileJson(const CutSceneFile& file, const std::vector<CutSceneView>& views,
                      std::vector<UncoveredRun> uncovered);

// {"objectNames": [5 x 501], "meshNames": [81], "objectValues": [5 x 501]}, version 1 first.
Json ObjectTablesJson(const ObjectIdTables& tables);

}  // namespace quindle::cli
