#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iosfwd>

// "cutseq build": a table's JSON document built back into the table or package it describes.
namespace quindle::cli {

enum class BuildKind {
  FromName,  // a package when the output's name ends in ".pak", else a plain table
  Table,
  Package,
};

struct BuildOptions {
  std::filesystem::path document;  // "-": standard input
  std::filesystem::path output;    // "-": standard output
  BuildKind kind = BuildKind::FromName;
  bool printTemplate = false;  // print a starting document instead of building
};

// Builds and writes the output whole, or writes nothing and reports one line on err; gives the
// tool's exit code. Standard output is out.
int RunBuild(const BuildOptions& options, std::ostream& out, std::ostream& err);

}  // namespace quindle::cli
