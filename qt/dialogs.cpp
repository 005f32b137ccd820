#include "qt/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "common/text.h"
#include "viewer/front_end.h"

namespace quindle {
namespace {

// "Orvane4 CutScene Data (cutseq.pak)": the form in which Qt's dialog takes a filter. With
// QFileDialog::HideNameFilterDetails the user sees the description alone.
QStringList QtNameFilters(const std::vector<FilterEntry>& entries) {
  QStringList filters;
  for (const FilterEntry& entry : entries) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << QStringFromText(pattern);
    filters << QStringFromText(entry.description) + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

// The share of its screen's width that the dialog may grow to, so that it never covers the
// whole screen.
constexpr double kWidestShareOfTheScreen = 0.8;

// Makes each column of the dialog's detail view but Name as wide as its header and its texts, and
// the dialog wider (up to most of its screen's width, staying on the screen) until Name's texts
// show too. Name takes what is left of the view, whether or not a scroll bar shows beside the
// rows, so only names too long for that are cut.
void FitColumnsToTheirTexts(QFileDialog& dialog, QTreeView& view) {
  QHeaderView* header = view.header();
  const QAbstractItemView& rows = view;  // the column's width hint is public there
  // Each column measures its texts once: a folder's rows are many.
  std::vector<int> needed(static_cast<std::size_t>(header->count()));
  for (int column = 0; column < header->count(); ++column) {
    needed[static_cast<std::size_t>(column)] =
        std::max(header->sectionSizeHint(column), rows.sizeHintForColumn(column));
  }
  const auto neededFor = [&](int column) { return needed[static_cast<std::size_t>(column)]; };
  constexpr int kNames = 0;
  int others = 0;
  for (int column = kNames + 1; column < header->count(); ++column) {
    if (!header->isSectionHidden(column)) others += neededFor(column);
    header->resizeSection(column, neededFor(column));
  }
  // The room that the rows have with a vertical scroll bar beside them.
  const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
  const int room = view.maximumViewportSize().width() - scrollBar;
  const int missing = neededFor(kNames) + others - room;
  const QScreen* screen = dialog.screen();
  if (missing <= 0 || screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const int widest =
      std::max(dialog.width(), static_cast<int>(available.width() * kWidestShareOfTheScreen));
  const int width = std::min(dialog.width() + missing, widest);
  if (width == dialog.width()) return;
  // Grown on both sides, as the dialog was centred, and kept on its screen.
  const int left = std::clamp(dialog.x() - (width - dialog.width()) / 2, available.left(),
                              available.right() + 1 - width);
  dialog.resize(width, dialog.height());
  dialog.move(left, dialog.y());
}

// Qt's dialog sizes its columns for short samples of its own and opens at about 620 pixels, so
// that sizes such as "749 bytes" and types such as "PAK archive" show cut. The columns are fitted
// once the dialog shows, and again whenever its model has read a folder or learnt more about
// its files (it does so in the background), once per burst of such news.
void KeepColumnsFitted(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>();
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (view == nullptr || model == nullptr) return;
  // Name gives way to the other columns, also when a scroll bar comes or the user resizes the
  // dialog.
  view->header()->setStretchLastSection(false);
  view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  auto* fit = new QTimer(&dialog);
  fit->setSingleShot(true);
  fit->setInterval(0);
  QObject::connect(fit, &QTimer::timeout, &dialog,
                   [&dialog, view] { FitColumnsToTheirTexts(dialog, *view); });
  const auto again = [fit] { fit->start(); };
  QObject::connect(model, &QFileSystemModel::directoryLoaded, fit, again);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, again);
  QObject::connect(model, &QAbstractItemModel::dataChanged, fit, again);
  fit->start();  // runs as soon as the dialog's own event loop does, with the dialog shown
}

}  // namespace

namespace {

std::optional<std::filesystem::path> ShowFileDialog(QFileDialog::AcceptMode mode,
                                                    std::string_view filter,
                                                    const std::filesystem::path& initialName) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(mode);
  // Accepts names of files that do not exist yet; the caller creates them.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(QtNameFilters(ParseFilterList(filter)));
  if (!initialName.empty()) dialog.selectFile(QStringFromPath(initialName));
  KeepColumnsFitted(dialog);

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return PathFromQString(dialog.selectedFiles().constFirst());
}

}  // namespace

std::optional<std::filesystem::path> QtStandardFileDialog::ShowOpen(
    std::string_view filter, const std::filesystem::path& initialName) {
  return ShowFileDialog(QFileDialog::AcceptOpen, filter, initialName);
}

std::optional<std::filesystem::path> QtStandardFileDialog::ShowSave(
    std::string_view filter, const std::filesystem::path& initialName) {
  return ShowFileDialog(QFileDialog::AcceptSave, filter, initialName);
}

RunScopedQtSettings::RunScopedQtSettings() {
  if (folder_.isValid()) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
  }
}

namespace {

// A box of text with no icon, titled title.
void SetUpBox(QMessageBox& box, const QString& text, const QString& title) {
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(title);
  // Header characters such as '<' must show as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
}

// The box is only as wide as its text and buttons need, which for a short header leaves the
// title cut in the title bar; a spacer across its grid, once the buttons are in, keeps the
// title's room.
void KeepRoomForTheTitle(QMessageBox& box, const QString& title) {
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(TitleBarWidth(title), 0, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
  }
}

}  // namespace

void QtStandardMessageBoxes::Show(const QString& text, const QString& title) {
  QMessageBox box(QApplication::activeWindow());
  SetUpBox(box, text, title);
  box.setStandardButtons(QMessageBox::Ok);
  KeepRoomForTheTitle(box, title);
  box.exec();
}

std::size_t QtStandardMessageBoxes::Ask(const QString& text, const QString& title,
                                        const QStringList& buttons) {
  QMessageBox box(QApplication::activeWindow());
  SetUpBox(box, text, title);
  std::vector<QAbstractButton*> pressed;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    const bool last = i + 1 == buttons.size();
    QPushButton* button =
        box.addButton(buttons[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    button->setObjectName(QString(buttons[i]).remove('&'));
    pressed.push_back(button);
  }
  if (!pressed.empty()) {
    box.setDefaultButton(static_cast<QPushButton*>(pressed.front()));
    box.setEscapeButton(pressed.back());
  }
  KeepRoomForTheTitle(box, title);
  box.exec();
  const auto found = std::find(pressed.begin(), pressed.end(), box.clickedButton());
  if (found == pressed.end()) return pressed.empty() ? 0 : pressed.size() - 1;
  return static_cast<std::size_t>(found - pressed.begin());
}

int TitleBarWidth(const QString& title) {
  // Window managers draw titles in faces of their own, often larger and bold, beside up to
  // three buttons and an icon; this room is generous for the common desktops.
  constexpr int kButtonsIconAndMargins = 160;
  constexpr double kLargerTitleFace = 1.25;
  QFont font = QApplication::font();
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(title);
  return static_cast<int>(text * kLargerTitleFace) + kButtonsIconAndMargins;
}

QString QStringFromText(std::string_view text) {
  return QString::fromStdString(Utf8FromText(text));
}

std::string TextFromQString(const QString& text) {
  return TextFromUtf8Escaping(text.toStdString());
}

std::filesystem::path PathFromQString(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace quindle
