#include "ui/window_texts.h"

#include <string>

#include "common/text.h"

namespace quindle {
namespace {

QString FailureText(const char* what, const std::string& description) {
  return QString::fromUtf8(what) + "\n\n" + QString::fromStdString(description);
}

}  // namespace

QString QStringFromText(std::string_view text) {
  return QString::fromStdString(Utf8FromText(text));
}

// The control characters (C0, DEL and C1, among them the five bytes that Windows-1252 leaves
// unassigned) and the backslash show as the escapes that cutseq prints, so that every byte has a
// mark that any face can draw.
QString HeaderMessageText(std::string_view header) {
  return QString::fromStdString("Cutseq.bin\n" + VisibleTextKeepingQuotes(header));
}

QString UnpackFailureText(const PakFailure& failure) {
  return FailureText("The package cannot be unpacked.", DescribePakFailure(failure));
}

QString ScratchFileFailureText(const IoFailure& failure) {
  return FailureText("The unpacked table cannot be written to its scratch file.",
                     DescribeIoFailure(failure));
}

QString TableOpenFailureText(const IoFailure& failure) {
  return FailureText("The cut-scene table cannot be opened.", DescribeIoFailure(failure));
}

QString TableReadFailureText(const TableFailure& failure, const std::filesystem::path& tablePath) {
  return FailureText("The cut-scene table cannot be read.",
                     tablePath.string() + ": " + DescribeTableFailure(failure));
}

QString ExportFailureText(const IoFailure& failure) {
  return FailureText("The table was not saved.", DescribeIoFailure(failure));
}

}  // namespace quindle
