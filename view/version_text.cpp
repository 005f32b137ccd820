/*
 * Joins the given name, QUINDLE_VERSION and fixed licence lines; a caller that prints them adds
 * the last line feed.
 */
#include "view/version_text.h"

namespace quindle {

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + QUINDLE_VERSION +
         "\n"
         "Copyright (c) 2027 The Quindle developers\n"
         "Quindle is free software under the MIT licence; it comes with no warranty.";
}

}  // namespace quindle
