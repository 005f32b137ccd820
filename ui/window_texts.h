#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

#include "common/io.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"

// The texts of the window's message boxes, made from single-byte texts and failure values.
namespace quindle {

inline constexpr const char* kProgramTitle = "Quindle";
inline constexpr const char* kObjectIdErrorTitle = "Mirefold error";

// A single-byte text as the window shows it.
QString QStringFromText(std::string_view text);

// "Cutseq.bin", a line feed and the 8 header characters. Characters that would not show appear
// escaped as cutseq prints them: "\0", "\t", "\n", "\r", and "\xHH" for the other controls,
// DEL and the five bytes that Windows-1252 leaves unassigned; a backslash appears as "\\".
QString HeaderMessageText(std::string_view header);

// The messages for failures that end the start-up; each names the file.
QString UnpackFailureText(const PakFailure& failure);
QString ScratchFileFailureText(const IoFailure& failure);
QString TableOpenFailureText(const IoFailure& failure);
QString TableReadFailureText(const TableFailure& failure, const std::filesystem::path& tablePath);

// The message for an export that could not be written: the file and the reason.
QString ExportFailureText(const IoFailure& failure);

}  // namespace quindle
