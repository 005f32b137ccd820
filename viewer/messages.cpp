#include "viewer/messages.h"

#include "common/text.h"
#include "viewer/texts.h"

namespace quindle {
namespace {

std::string FailureMessage(std::string_view headline, const std::string& description) {
  return std::string(headline) + "\n\n" + TextFromUtf8Escaping(description);
}

struct HeadlineOf {
  std::string_view operator()(const IoFailure&) const { return texts::kTableOpenFailed; }
  std::string_view operator()(const PakFailure&) const { return texts::kUnpackFailed; }
  std::string_view operator()(const ScratchFileFailure&) const { return texts::kScratchFileFailed; }
  std::string_view operator()(const TableReadFailure&) const { return texts::kTableReadFailed; }
};

}  // namespace

// The escapes give every byte a mark that any face can draw.
std::string HeaderMessage(std::string_view header) {
  return std::string(texts::kHeaderMessageFile) + "\n" +
         TextFromUtf8Escaping(VisibleTextKeepingQuotes(header));
}

std::string StartUpFailureMessage(const CutSceneFileFailure& failure) {
  return FailureMessage(std::visit(HeadlineOf{}, failure), DescribeCutSceneFileFailure(failure));
}

std::string ExportFailureMessage(const IoFailure& failure) {
  return FailureMessage(texts::kExportFailed, DescribeIoFailure(failure));
}

}  // namespace quindle
