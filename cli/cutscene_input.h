#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "common/io.h"
#include "common/result.h"
#include "cutscene/cutscene_file.h"

namespace quindle::cli {

// How the package that input holds differs from the table it declares, as check reports it
// ("package: the compressed stream is cut short ..."): nothing for a package that unpacks
// exactly, and where there is no stream to look at (the unpacking then says why). The input is
// read again from its start afterwards.
std::vector<std::string> PackageDamage(const RandomAccessFile& input);

// Each line of damage as a warning on err, naming the input as check's lines do.
void WarnOfPackageDamage(std::ostream& err, const std::filesystem::path& path,
                         const std::vector<std::string>& damage);

// Whether input looks like a package: it holds a zlib stream after its first 4 bytes that runs
// to its end and check value, which a plain table never does.
bool LooksLikePackage(const RandomAccessFile& input);

// A warning on err where the input at path looks like a JSON document instead of the table or
// package that the command reads.
void WarnIfDocument(std::ostream& err, const std::filesystem::path& path,
                    const RandomAccessFile& input);

// The input at path (a file, a stream, "-" for standard input) read as the viewer reads a chosen
// file (cutscene/cutscene_file.h): its kind from its name, a package unpacked in memory, the
// header and the records of its kind. Failures name the input as ReportedInputPath does. A
// damaged package is read all the same, as the viewer reads it, with its damage as warnings on
// err, and so is a JSON document, with WarnIfDocument's warning.
Result<CutSceneFile, ToolFailure> ReadCutSceneInput(const std::filesystem::path& path,
                                                    std::ostream& err);

}  // namespace quindle::cli
