#pragma once

#include <string>
#include <string_view>

#include "common/io.h"
#include "cutscene/cutscene_file.h"

// The texts of the window's message boxes that are made from a header or a failure:
// single-byte texts, in which nothing of a path is lost (TextFromUtf8Escaping).
namespace quindle {

// "Cutseq.bin", a line feed and the 8 header characters. Characters that would not show appear
// escaped as cutseq prints them: "\0", "\t", "\n", "\r", and "\xHH" for the other controls,
// DEL and the five bytes that Windows-1252 leaves unassigned; a backslash appears as "\\".
std::string HeaderMessage(std::string_view header);

// The message for a failure that ends the start-up: what could not be done, a blank line, and
// the failure, which names the file once.
std::string StartUpFailureMessage(const CutSceneFileFailure& failure);

// The message for an export that could not be made: the file and the reason.
std::string ExportFailureMessage(const IoFailure& failure);

}  // namespace quindle
