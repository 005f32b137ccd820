/*
 * Builds the window from kWindowLayout and kEditCommands and carries events and requests between
 * Qt and the logic. widgets_ and actions_ are indexed by the values of Control and EditCommand,
 * which makes widget and action plain lookups. The user's events go to logic_'s handlers once
 * SendEventsTo has set it, and are dropped before that. In the other direction the logic calls the
 * overridden methods to fill lists, set captions and ask questions. The methods that change a
 * list's rows or selection block its signals meanwhile, so that the change does not come back as a
 * selection by the user.
 */
#include "qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>

#include "qt/edit_form_dialog.h"
#include "qt/frame_box.h"
#include "qt/push_button.h"
#include "qt/selection_list.h"
#include "qt/window_font.h"
#include "qt/window_icon.h"
#include "viewer/quindle_frm.h"
#include "viewer/texts.h"

namespace quindle {
namespace {

// Qt's logical pixels are those of 100 %: Qt scales them to the screen itself.
QRect PixelsOf(const TwipRect& place) {
  return QRect(Pixels(place.left), Pixels(place.top), Pixels(place.width), Pixels(place.height));
}

// Makes the widget for one entry of the layout as a child of container, which owns it. A Window
// entry gives null, since the window is the QtWindow itself; the constructor skips such entries
// before calling.
QWidget* MakeControl(const ControlLayout& entry, QWidget* container) {
  const QString caption = QStringFromText(entry.caption);
  switch (entry.kind) {
    case ControlKind::Frame:
      return new FrameBox(caption, container);
    case ControlKind::List: {
      auto* list = new SelectionList(container);
      // Rows are named by their number to and from the logic, so the list must keep the order it
      // is given.
      list->setSortingEnabled(false);
      // Lets the view measure one row and use its size for the others.
      list->setUniformItemSizes(true);
      // A list has no caption of its own: the accessibility bus reads its name.
      list->setAccessibleName(
          QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
      return list;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(caption, container);
      // Without this QLabel would guess the format and could read a caption as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::Button: {
      auto* button = new PushButton(caption, container);
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::Window:
      break;
  }
  return nullptr;
}

// The row that the user selected, or none.
std::optional<int> SelectedRow(const QListWidget& list) {
  // The selected items are asked, not the current row: after clearSelection, as in ShowRows, a row
  // can still be current with nothing selected. SelectionList allows a single selection, so the
  // first item is the one.
  const QList<QListWidgetItem*> selected = list.selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return list.row(selected.constFirst());
}

}  // namespace

// CustomizeWindowHint drops the default window hints, so the title bar is asked for a title and a
// close button only. The controls are made first, because the tab order, the selection rules and
// the edit commands all look them up through widget.
QtWindow::QtWindow(QtFileDialog& fileDialog, QtMessageBoxes& messages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      fileDialog_(fileDialog),
      messages_(messages) {
  const ControlLayout& window = LayoutOf(Control::Quindle_Frm);
  setObjectName(QString::fromUtf8(window.name.data(), static_cast<qsizetype>(window.name.size())));
  setWindowTitle(QStringFromText(window.caption));
  setWindowIcon(WindowIcon());
  setFixedSize(PixelsOf(window.place).size());
  setFont(WindowFont());
  // Entered before the loop, where controls that lie directly in the window look up their
  // container.
  widgets_[static_cast<std::size_t>(Control::Quindle_Frm)] = this;

  // Made in the order of the table, which is the tab order: each control's container first.
  for (const ControlLayout& entry : kWindowLayout) {
    if (entry.kind == ControlKind::Window) continue;
    // A container not made yet would be null here and leave the control without a parent, as a
    // window of its own.
    QWidget* control = MakeControl(entry, widget(entry.container));
    control->setObjectName(
        QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
    control->setGeometry(PixelsOf(entry.place));
    control->setEnabled(entry.startsEnabled);
    control->setVisible(entry.startsShown);
    widgets_[static_cast<std::size_t>(entry.control)] = control;
  }

  const std::vector<Control> focusOrder = FocusOrder();
  for (std::size_t i = 1; i < focusOrder.size(); ++i) {
    // Chains the controls in pairs: for A, B, C it sets A before B, then B before C.
    setTabOrder(widget(focusOrder[i - 1]), widget(focusOrder[i]));
  }
  focusFrame_ = new QFocusFrame(this);
  // The connection is kept so that the destructor can cut it. focusOrder is captured by copy, as
  // it is local to this constructor.
  followFocus_ =
      connect(qApp, &QApplication::focusChanged, this, [this, focusOrder](QWidget*, QWidget* now) {
        const bool ours =
            std::any_of(focusOrder.begin(), focusOrder.end(),
                        [this, now](Control control) { return widget(control) == now; });
        // Null hides the frame. That happens when the focus goes to a widget outside the focus
        // order, and when the application loses it, as now is then null and matches no control.
        focusFrame_->setWidget(ours ? now : nullptr);
      });

  for (const Control list : {Control::CutSceneList, Control::Actors}) {
    auto* rows = static_cast<SelectionList*>(widget(list));
    connect(rows, &QListWidget::itemSelectionChanged, this,
            [this, list] { ForwardSelection(list); });
    // logic_ is read when a rule runs, not when it is set, so the rules can be installed before
    // SendEventsTo. Without logic a key gets no row, and the list then moves by itself.
    rows->SetSelectionRules(
        [this, list](ListKey key) -> std::optional<int> {
          if (logic_ == nullptr) return std::nullopt;
          return list == Control::CutSceneList ? logic_->CutSceneList_KeyDown(key)
                                               : logic_->Actors_KeyDown(key);
        },
        [this, list] {
          if (logic_ == nullptr) return;
          if (list == Control::CutSceneList) {
            logic_->CutSceneList_Deselect();
          } else {
            logic_->Actors_Deselect();
          }
        });
  }
  connect(static_cast<QPushButton*>(widget(Control::SaveOrvane5)), &QPushButton::clicked, this,
          [this] {
            if (logic_ != nullptr) logic_->SaveOrvane5_Click();
          });
  MakeEditCommands();
}

void QtWindow::SendEventsTo(Quindle_Frm& logic) {
  // Set before AllowEditing, so that an event raised during that call already finds the logic.
  // Only the address is kept: logic must live as long as the window can raise events.
  logic_ = &logic;
  logic.AllowEditing(*this);
}

// Makes one QAction for each command. Its shortcuts and the context menus share it, so
// EnableCommand switches both at once. It must run after the controls are made, since actions and
// menus are attached to them.
void QtWindow::MakeEditCommands() {
  for (const EditCommandEntry& entry : kEditCommands) {
    auto* command = new QAction(QStringFromText(entry.caption), this);
    command->setObjectName(
        QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
    QList<QKeySequence> keys;
    for (const std::string_view key : entry.keys) {
      // Empty places in keys stand for no shortcut.
      if (!key.empty()) {
        // PortableText reads the key names the same way in each language of the user.
        keys << QKeySequence(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                             QKeySequence::PortableText);
      }
    }
    command->setShortcuts(keys);
    // Off until the logic says that the command applies.
    command->setEnabled(false);
    // A command tied to the window answers its keys wherever the focus is in it. One tied to a
    // list answers only while that list has the focus, so the two lists can use the same key for
    // different commands.
    const bool anywhere = entry.keysWorkIn == Control::Quindle_Frm;
    command->setShortcutContext(anywhere ? Qt::WindowShortcut : Qt::WidgetShortcut);
    // A shortcut works only once its action belongs to a widget, and WidgetShortcut refers to that
    // widget.
    widget(entry.keysWorkIn)->addAction(command);
    connect(command, &QAction::triggered, this, [this, which = entry.command] {
      if (logic_ != nullptr) logic_->EditMenu_Click(which);
    });
    actions_[static_cast<std::size_t>(entry.command)] = command;
  }
  for (const Control list : {Control::CutSceneList, Control::Actors}) {
    auto* rows = static_cast<SelectionList*>(widget(list));
    rows->SetContextMenu([this, list](QPoint at) { OpenContextMenu(list, at); });
    // Calls the logic directly, not through the QAction. A list for which DoubleClickCommand names
    // no command ignores the double click.
    connect(rows, &QListWidget::itemDoubleClicked, this, [this, list] {
      if (logic_ == nullptr) return;
      if (const std::optional<EditCommand> command = DoubleClickCommand(list)) {
        logic_->EditMenu_Click(*command);
      }
    });
  }
}

// Builds the menu anew each time from the entries offered for this list. The actions belong to the
// window, so they outlive the menu, which goes at the end of this call. The point at is in screen
// coordinates.
void QtWindow::OpenContextMenu(Control list, QPoint at) {
  QMenu menu(this);
  menu.setObjectName(QString("%1Menu").arg(widget(list)->objectName()));
  for (const EditCommandEntry& entry : kEditCommands) {
    const bool offered = list == Control::CutSceneList ? entry.inCutSceneMenu : entry.inActorMenu;
    if (!offered) continue;
    // No separator goes above the first entry. The group mark of an entry that is not offered here
    // is skipped with it.
    if (entry.startsGroup && !menu.isEmpty()) menu.addSeparator();
    menu.addAction(action(entry.command));
  }
  menu.exec(at);
}

QAction* QtWindow::action(EditCommand command) const {
  return actions_[static_cast<std::size_t>(command)];
}

QtWindow::~QtWindow() {
  // The controls go before the connection would: their focus must not reach this window then.
  disconnect(followFocus_);
}

// Null for a control that the constructor has not made yet.
QWidget* QtWindow::widget(Control control) const {
  return widgets_[static_cast<std::size_t>(control)];
}

void QtWindow::ForwardSelection(Control list) {
  if (logic_ == nullptr) return;
  // An empty selection is passed on too, as no row, so the handlers must take nullopt.
  const std::optional<int> row = SelectedRow(*static_cast<QListWidget*>(widget(list)));
  if (list == Control::CutSceneList) {
    logic_->CutSceneList_Click(row);
  } else {
    logic_->Actors_Click(row);
  }
}

void QtWindow::SelectRow(Control list, int row) {
  auto* listWidget = static_cast<QListWidget*>(widget(list));
  // Keeps itemSelectionChanged from reaching ForwardSelection. Only the list's own signals are
  // blocked; its model and selection model still notify the view, so the display follows.
  const QSignalBlocker quiet(listWidget);
  listWidget->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  listWidget->scrollToItem(listWidget->item(row));
}

void QtWindow::SetRows(Control list, const std::vector<std::string>& rows) {
  auto* listWidget = static_cast<QListWidget*>(widget(list));
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(rows.size()));
  for (const std::string& row : rows) texts << QStringFromText(row);
  // The program's change of the rows is no selection by the user.
  const QSignalBlocker quiet(listWidget);
  // Clearing drops the selection as well; ShowRows is the one that keeps the scroll position and
  // sets a selection.
  listWidget->clear();
  listWidget->addItems(texts);
}

void QtWindow::SetCaption(Control control, std::string_view caption) {
  const QString text = QStringFromText(caption);
  QWidget* target = widget(control);
  // The casts rest on the same kind by which MakeControl chose the widget's class, so the two
  // switches must agree. A list has no caption to set, and the call does nothing for it.
  switch (LayoutOf(control).kind) {
    case ControlKind::Window:
      setWindowTitle(text);
      break;
    case ControlKind::Frame:
      static_cast<QGroupBox*>(target)->setTitle(text);
      break;
    case ControlKind::Label:
      static_cast<QLabel*>(target)->setText(text);
      break;
    case ControlKind::Button:
      static_cast<QPushButton*>(target)->setText(text);
      break;
    case ControlKind::List:
      break;
  }
}

void QtWindow::EnableAndShow(Control button) {
  widget(button)->setEnabled(true);
  widget(button)->show();
}

std::optional<std::filesystem::path> QtWindow::AskForFile(
    std::string_view filter, const std::filesystem::path& initialName) {
  return fileDialog_.ShowOpen(filter, initialName);
}

void QtWindow::ShowMessage(std::string_view text, std::string_view title) {
  messages_.Show(QStringFromText(text), QStringFromText(title));
}

void QtWindow::ShowWindow() {
  // Takes the first control of the tab order, which must not be empty, so that the window opens
  // with the focus there.
  widget(FocusOrder().front())->setFocus();
  show();
}

std::optional<std::vector<std::string>> QtWindow::ShowForm(const EditForm& form) {
  // Run returns only once the dialog is closed, so form outlives the dialog's reference to it.
  EditFormDialog dialog(form, this);
  return dialog.Run();
}

SharingAnswer QtWindow::AskHowToShare(std::string_view question, std::string_view title) {
  // The answers stand in the order of the buttons below, since the pressed button's index picks
  // one; change both together.
  constexpr std::array<SharingAnswer, 3> kAnswers{SharingAnswer::Together, SharingAnswer::OwnCopy,
                                                  SharingAnswer::Cancel};
  const std::size_t pressed = messages_.Ask(
      QStringFromText(question), QStringFromText(title),
      {QStringFromText(texts::kChangeTogetherButton), QStringFromText(texts::kOwnCopyButton),
       QStringFromText(texts::kCancelButton)});
  // An index past the last button counts as the last answer: 3 becomes min(3, 2) = 2, which is
  // Cancel.
  return kAnswers.at(std::min(pressed, kAnswers.size() - 1));
}

CloseAnswer QtWindow::AskToSaveChanges(std::string_view question, std::string_view title) {
  // Again in the order of the buttons, with GoBack last, so that an index out of range means going
  // back and neither saves nor discards.
  constexpr std::array<CloseAnswer, 3> kAnswers{CloseAnswer::Save, CloseAnswer::Discard,
                                                CloseAnswer::GoBack};
  const std::size_t pressed =
      messages_.Ask(QStringFromText(question), QStringFromText(title),
                    {QStringFromText(texts::kSaveButton), QStringFromText(texts::kDiscardButton),
                     QStringFromText(texts::kGoBackButton)});
  return kAnswers.at(std::min(pressed, kAnswers.size() - 1));
}

bool QtWindow::AskToReplace(std::string_view question, std::string_view title) {
  const std::size_t pressed = messages_.Ask(
      QStringFromText(question), QStringFromText(title),
      {QStringFromText(texts::kReplaceButton), QStringFromText(texts::kCancelButton)});
  // Only the first button agrees; any other index counts as a refusal.
  return pressed == 0;
}

std::optional<std::filesystem::path> QtWindow::AskForSaveFile(
    std::string_view filter, const std::filesystem::path& initialName) {
  return fileDialog_.ShowSave(filter, initialName);
}

void QtWindow::ShowRows(Control list, const std::vector<std::string>& rows,
                        std::optional<int> selected) {
  auto* listWidget = static_cast<QListWidget*>(widget(list));
  const QSignalBlocker quiet(listWidget);
  // Read before the rows change, because clearing the list can move the scroll bar.
  const int scrolled = listWidget->verticalScrollBar()->value();
  // With an unchanged number of rows the items stay and only their texts are replaced, which
  // spares a rebuild. Otherwise the list is filled anew.
  if (static_cast<std::size_t>(listWidget->count()) == rows.size()) {
    for (int row = 0; row < listWidget->count(); ++row) {
      listWidget->item(row)->setText(QStringFromText(rows[static_cast<std::size_t>(row)]));
    }
  } else {
    listWidget->clear();
    for (const std::string& row : rows) listWidget->addItem(QStringFromText(row));
  }
  // Put back before the selection, as SelectRow scrolls to a row that is out of view and must have
  // the last word.
  listWidget->verticalScrollBar()->setValue(scrolled);
  if (selected) {
    SelectRow(list, *selected);
  } else {
    listWidget->clearSelection();
  }
}

void QtWindow::EnableCommand(EditCommand command, bool enabled) {
  action(command)->setEnabled(enabled);
}

void QtWindow::closeEvent(QCloseEvent* event) {
  // Unsaved changes may keep the window open.
  if (logic_ != nullptr && !logic_->Form_QueryUnload()) {
    event->ignore();
    return;
  }
  if (logic_ != nullptr) logic_->Form_Unload();
  event->accept();
}

}  // namespace quindle
