#include "ui/window_texts.h"

#include <string>

#include "common/text.h"

namespace quindle {
namespace {

constexpr char32_t kFirstControlPicture = U'\u2400';  // U+2400 shows U+0000, and so on to U+001F
constexpr char32_t kDeletePicture = U'\u2421';
constexpr char32_t kReplacementCharacter = U'\uFFFD';

char32_t VisibleCharacter(char32_t codePoint) {
  if (codePoint < 0x20) return kFirstControlPicture + codePoint;
  if (codePoint == 0x7F) return kDeletePicture;
  if (codePoint >= 0x80 && codePoint <= 0x9F) return kReplacementCharacter;
  return codePoint;
}

QString FailureText(const char* what, const std::string& description) {
  return QString::fromUtf8(what) + "\n\n" + QString::fromStdString(description);
}

}  // namespace

QString QStringFromText(std::string_view text) {
  return QString::fromStdString(Utf8FromText(text));
}

QString HeaderMessageText(std::string_view header) {
  std::u32string visible;
  for (const char byte : header) {
    visible += VisibleCharacter(CodePointOfByte(static_cast<unsigned char>(byte)));
  }
  return QStringLiteral("Cutseq.bin\n") +
         QString::fromUcs4(visible.data(), static_cast<qsizetype>(visible.size()));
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
