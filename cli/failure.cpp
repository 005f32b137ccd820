#include "cli/failure.h"

#include <iostream>
#include <limits>

namespace quindle::cli {
namespace {

void WriteErrorLine(std::string_view message) { std::cerr << "cutseq: " << message << std::endl; }

std::string Describe(const IoFailure& failure) { return DescribeIoFailure(failure); }
std::string Describe(const PakFailure& failure) { return DescribePakFailure(failure); }

std::string Describe(const TableReadFailure& failure) {
  const std::string description = DescribeTableFailure(failure.failure);
  // A read failure names its file already; the other failures are about the table's content.
  if (std::holds_alternative<IoFailure>(failure.failure)) return description;
  return failure.path.string() + ": " + description;
}

std::string Describe(const ObjectIdFailure& failure) {
  std::string description = ObjectIdMessage(failure.code);
  if (!failure.detail.empty()) description += " (" + failure.detail + ")";
  return description;
}

std::string Describe(const PackFailure& failure) {
  const std::string prefix = "cannot pack " + failure.path.string() + ": ";
  switch (failure.code) {
    case PackRefusal::EmptyTable:
      return prefix + "it is empty, and a package of size 0 cannot be unpacked";
    case PackRefusal::TableTooLarge:
      return prefix + "it holds " + std::to_string(failure.size) +
             " bytes, more than a package can declare (" +
             std::to_string(std::numeric_limits<std::int32_t>::max()) + ")";
  }
  return prefix + "it cannot be packed";
}

}  // namespace

std::string DescribeToolFailure(const ToolFailure& failure) {
  return std::visit([](const auto& each) { return Describe(each); }, failure);
}

void ReportFailure(const ToolFailure& failure) { WriteErrorLine(DescribeToolFailure(failure)); }

void ReportUsageError(std::string_view message) {
  WriteErrorLine(std::string(message) + " (cutseq --help shows the usage)");
}

int FinishStandardOutput() {
  std::cout.flush();
  if (std::cout) return kExitSuccess;
  WriteErrorLine("cannot write the standard output");
  return kExitFailure;
}

}  // namespace quindle::cli
