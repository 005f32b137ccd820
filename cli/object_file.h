#pragma once

#include <filesystem>
#include <memory>

#include "common/result.h"
#include "objectid/objectid.h"

namespace quindle::cli {

// Loads the object-ID file at path, any name and folder; the file is never created.
Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> LoadObjectFile(
    const std::filesystem::path& path);

}  // namespace quindle::cli
