#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/object_file.h"

// The tool's subcommands. Each adds itself to the parser; when it runs, it writes its output to
// run.out, its failures to run.err and its exit code to run.exitCode. A command whose failures
// have another exit code than kExitFailure sets failureExitCode before it starts, for the
// failures that no command foresees (memory running out).
namespace quindle::cli {

struct CommandRun {
  std::ostream& out;
  std::ostream& err;
  int exitCode = kExitSuccess;
  int failureExitCode = kExitFailure;
};

using AddCommand = void (*)(CLI::App& app, CommandRun& run);

// The options of each command as its parser fills them, and the command itself: output to out,
// failures to err, one line each; each gives the tool's exit code. Inputs may be pipes or "-"
// for standard input; an output file named "-" is standard output itself (see tool_io.h).
struct ListOptions {
  explicit ListOptions(CLI::App& command);
  std::filesystem::path file;
  ObjectFileOption objects;
  bool json = false;
};
int RunList(const ListOptions& options, std::ostream& out, std::ostream& err);

struct CheckOptions {
  explicit CheckOptions(CLI::App& command);
  std::filesystem::path file;
  ObjectFileOption objects;
  bool json = false;
};
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

struct ConversionOptions {
  std::filesystem::path input;
  std::filesystem::path output;
  int level = kDefaultPackLevel;
  // unpack: writes the table of a damaged package too, as the viewer reads it, where it is
  // otherwise refused.
  bool asViewerReads = false;
};
int RunUnpack(const ConversionOptions& options, std::ostream& out, std::ostream& err);
int RunPack(const ConversionOptions& options, std::ostream& out, std::ostream& err);

struct ObjectsOptions {
  std::filesystem::path file;
  bool json = false;
};
int RunObjects(const ObjectsOptions& options, std::ostream& out, std::ostream& err);

// "cutseq build": a table's JSON document built back into the table or package it describes.
enum class BuildKind {
  FromName,  // a package when the output's name ends in ".pak", else a plain table
  Table,
  Package,
};

struct BuildOptions {
  std::filesystem::path document;  // "-": standard input
  std::filesystem::path output;    // "-": standard output
  BuildKind kind = BuildKind::FromName;
  bool compact = false;        // lay the records out anew, with nothing between them
  bool printTemplate = false;  // print a starting document instead of building
};

// Builds and writes the output whole, or writes nothing and reports one line on err; gives the
// tool's exit code. Standard output is out.
int RunBuild(const BuildOptions& options, std::ostream& out, std::ostream& err);

void AddListCommand(CLI::App& app, CommandRun& run);
void AddUnpackCommand(CLI::App& app, CommandRun& run);
void AddPackCommand(CLI::App& app, CommandRun& run);
void AddObjectsCommand(CLI::App& app, CommandRun& run);
void AddCheckCommand(CLI::App& app, CommandRun& run);
void AddBuildCommand(CLI::App& app, CommandRun& run);
void AddDiffCommand(CLI::App& app, CommandRun& run);
void AddSettingsCommand(CLI::App& app, CommandRun& run);

}  // namespace quindle::cli
