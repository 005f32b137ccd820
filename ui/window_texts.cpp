#include "ui/window_texts.h"

#include <string>

#include "common/text.h"

namespace quindle {
namespace {

// A header byte as the message shows it: the control characters (C0, DEL and C1, among them the
// five bytes that Windows-1252 leaves unassigned) and the backslash as the escapes that cutseq
// prints, so that every byte has a mark that any face can draw.
std::string VisibleHeaderByte(char byte) {
  switch (byte) {
    case '\0':
      return "\\0";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  const char32_t codePoint = CodePointOfByte(static_cast<unsigned char>(byte));
  if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    return {'\\', 'x', kDigits[value >> 4], kDigits[value & 0x0F]};
  }
  return std::string(1, byte);
}

QString FailureText(const char* what, const std::string& description) {
  return QString::fromUtf8(what) + "\n\n" + QString::fromStdString(description);
}

}  // namespace

QString QStringFromText(std::string_view text) {
  return QString::fromStdString(Utf8FromText(text));
}

QString HeaderMessageText(std::string_view header) {
  std::string visible = "Cutseq.bin\n";
  for (const char byte : header) visible += VisibleHeaderByte(byte);
  return QStringFromText(visible);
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
