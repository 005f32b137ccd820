// Editing in the Qt window: the keys, the context menus and the double click that reach the
// commands, the form dialog and its reasons, the title's mark, the question before closing, and
// the names that the accessibility bus reads.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "common/little_endian.h"
#include "qt/edit_form_dialog.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/real_dialogs.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {
namespace {

// Gives the name that assistive tools would read for object. An object without an accessible
// interface yields an empty string, so a single isEmpty() check catches both a missing interface
// and a missing name.
QString Spoken(QObject* object) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// A key pressed on the window, as the window system hands it on to the control that has the
// keyboard's focus: the Menu key opens a context menu there.
void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // A widget has a window handle only once its native window has been created, so window must be a
  // top-level one that has been shown.
  QVERIFY(window->windowHandle() != nullptr);
  QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(key), modifiers);
}

// Gives the keyboard back to window, as the window manager does when a dialog closes.
void Reactivate(QWidget* window) {
  // This only asks for activation, which arrives later through the event loop; keys sent before
  // then could miss the control that should have the focus.
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
}

// What the context menu that open shows holds ("-" for a separator, " (off)" after an item
// that is disabled), and where it showed; the menu is closed again. The watch ends with the
// call, so that nothing of it is left for later.
QStringList MenuShownBy(const std::function<void()>& open, QPoint* at = nullptr,
                        const std::function<void(QMenu*)>& answer = {}) {
  QStringList shown;
  QTimer watch;
  // The result is returned as soon as open() returns, so the menu has to be read while open() is
  // still running, inside the menu's own event loop. A timer can do that.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // No menu on screen yet: the timer keeps running and looks again 10 ms later.
    if (menu == nullptr || !menu->isVisible()) return;
    // Stopped before anything else, since answer may choose an item that starts another event
    // loop, in which a running timer would fire again and add to shown.
    watch.stop();
    // The first entry is the menu's object name; its items follow in order.
    shown << menu->objectName();
    for (QAction* item : menu->actions()) {
      shown << (item->isSeparator() ? "-" : item->text() + (item->isEnabled() ? "" : " (off)"));
    }
    if (at != nullptr) *at = menu->pos();
    // An answer takes over the closing of the menu, for instance by pressing Return on an item.
    // Without one the menu is closed here, so that open() can return.
    if (answer) {
      answer(menu);
    } else {
      menu->close();
    }
  });
  watch.start(10);
  open();
  return shown;
}

}  // namespace

// Drives edits through keys, menus and forms and checks their effect in three places: the window's
// rows and captions, the title, and the bytes of the opened file. A DialogScript holds what to do
// in a form; it is filled before the key or click that opens the form, and Finish(script) follows
// that input. Keys go through Press to whichever control has the focus, so the window must be
// active first, which Open and Reactivate see to. Each test has its own fixture, dropped by
// cleanup.
class EditingTest : public QObject {
  Q_OBJECT

 private:
  void Open(bool package = false) {
    fixture_ = std::make_unique<WindowFixture>();
    fixture_->AnswerWithSampleTable(package);
    QCOMPARE(fixture_->Show(), QString());
    // Being on screen is not enough for these tests: their keys go to the focused control, and
    // there is none until the window is active.
    fixture_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture_->window.get()));
  }

  QListWidget* cutScenes() const { return fixture_->list("CutSceneList"); }
  QListWidget* actors() const { return fixture_->list("Actors"); }
  QString title() const { return fixture_->window->windowTitle(); }
  // The file that the window has open. Reading it back tells whether an edit was saved or is only
  // held in memory.
  std::filesystem::path opened() const { return fixture_->data / "cutseq.bin"; }

  std::unique_ptr<WindowFixture> fixture_;

 private slots:
  void cleanup() { fixture_.reset(); }

  // From the keyboard alone: a cut-scene and an actor chosen, the actor's form opened with F2,
  // its object found by typing part of its name, taken with Enter, and saved with Ctrl+S.
  void actorsObjectChangedWithTheKeyboardAlone() {
    Open();
    QVERIFY(cutScenes()->hasFocus());
    Press(fixture_->window.get(), Qt::Key_Down);  // cut-scene 1
    Press(fixture_->window.get(), Qt::Key_Tab);
    QVERIFY(actors()->hasFocus());
    Press(fixture_->window.get(), Qt::Key_Down);  // actor 0, Lara5
    QCOMPARE(SelectedRow(actors()), 0);

    // Filled before F2 is pressed, so that the step is ready when the form appears.
    DialogScript script;
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      QCOMPARE(form->windowTitle(), QString("Cut-scene 1, actor 1"));
      auto* object = qobject_cast<QComboBox*>(form->editor(0));
      QVERIFY(object != nullptr);
      // The focus comes to the field only after the form is active, so typing has to wait for it.
      QVERIFY(QTest::qWaitFor([&] { return object->lineEdit()->hasFocus(); }));
      QCOMPARE(object->currentText(), QString("Lara5 (slot 0)"));
      QTest::keyClicks(object->lineEdit(), QString::fromUtf8("gu"));  // over the selected text
      QAbstractItemView* popup = object->completer()->popup();
      QVERIFY(QTest::qWaitFor([&] { return popup->isVisible(); }));
      // "gu" in lower case must find exactly one entry, Guérard5, so the search ignores case.
      QCOMPARE(popup->model()->rowCount(), 1);
      // The popup opens with no entry chosen; Down marks the first one, and the Return after it
      // takes that entry into the field.
      QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, Qt::Key_Return);
      QCOMPARE(object->currentText(), QString::fromUtf8("Guérard5 (slot 1)"));
      QVERIFY(form->reason(0)->text().isEmpty());
      // The Return in the popup only completed the text. This second one, in the field itself,
      // accepts the form.
      QTest::keyClick(object->lineEdit(), Qt::Key_Return);
    });
    Press(fixture_->window.get(), Qt::Key_F2);
    Finish(script);
    Reactivate(fixture_->window.get());
    // The row shows the new name at once and stays selected, while the star in the title says that
    // the file is not saved yet.
    QCOMPARE(fixture_->rows("Actors").front(), QString::fromUtf8("Guérard5"));
    QCOMPARE(SelectedRow(actors()), 0);
    QCOMPARE(title(), QString("*Cutseq editor"));

    Press(fixture_->window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(title(), QString("Cutseq editor"));
    Bytes expected = SampleTable();
    // Saving may change nothing but this 16-bit number, at offset 360 + 24 + 4 = 388, which
    // becomes 1, the slot of Guérard5. Comparing the whole file shows that all other bytes stay as
    // they were.
    little_endian::PutInt16(expected, 360 + 24 + 4, 1);
    QCOMPARE(FileContent(opened()), AsByteArray(expected));
  }

  void refusedValueIsShownAtItsFieldAndChangesNothing() {
    Open();
    ClickRow(cutScenes(), 0);
    DialogScript script;
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      auto* frames = qobject_cast<QLineEdit*>(form->editor(0));
      QVERIFY(frames != nullptr);
      QVERIFY(QTest::qWaitFor([&] { return frames->hasFocus(); }));
      QCOMPARE(frames->text(), QString("120"));
      auto* ok = form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      QVERIFY(ok->isEnabled());
      // Replaces the 120, which must be selected when the field gets the focus; otherwise the
      // reason would not name 40000 alone.
      QTest::keyClicks(frames, "40000");
      // The field holds a signed 16-bit number, so 40000 is over the upper limit of 32767.
      QCOMPARE(form->reason(0)->text(), QString("40000 is outside -32768..32767"));
      // The same reason is also the field's accessible description, so that it reaches someone who
      // cannot see the text beside the field.
      QCOMPARE(frames->accessibleDescription(), QString("40000 is outside -32768..32767"));
      QVERIFY(!ok->isEnabled());
      QTest::keyClick(frames, Qt::Key_Return);  // refused: the form stays
      QVERIFY(form->isVisible());
      // After the first typing the cursor stands behind 40000 with nothing selected; without
      // selectAll the text would become "40000many".
      frames->selectAll();
      QTest::keyClicks(frames, "many");
      QCOMPARE(form->reason(0)->text(), QString("\"many\" is not a number"));
      QTest::keyClick(frames, Qt::Key_Escape);
    });
    Press(fixture_->window.get(), Qt::Key_F2);
    Finish(script);
    // Nothing may be left of the refused values: the old caption, no star, no step to undo, and
    // the file as it was.
    QCOMPARE(fixture_->caption("NumFrames"), QString(" 120 frames"));
    QCOMPARE(title(), QString("Cutseq editor"));
    QVERIFY(!fixture_->window->action(EditCommand::Undo)->isEnabled());
    QCOMPARE(FileContent(opened()), AsByteArray(SampleTable()));
  }

  void theKeysUndoRedoAndTheTitleMarksWhatIsNotSaved() {
    Open();
    ClickRow(cutScenes(), 0);
    ClickRow(actors(), 0);
    Press(fixture_->window.get(), Qt::Key_Delete);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"None", "Last5"}));
    QCOMPARE(title(), QString("*Cutseq editor"));
    Press(fixture_->window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Lara5", "None", "Last5"}));
    // Undoing the only change brings back the saved state, so the star goes. The mark follows the
    // difference from the file, not the fact that something was edited.
    QCOMPARE(title(), QString("Cutseq editor"));
    // Redo has two keys, Ctrl+Shift+Z here and Ctrl+Y below, and both must give the same rows.
    Press(fixture_->window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"None", "Last5"}));
    Press(fixture_->window.get(), Qt::Key_Z, Qt::ControlModifier);
    Press(fixture_->window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"None", "Last5"}));
    // The selection is on the actor that moved up into the removed one's place.
    QCOMPARE(SelectedRow(actors()), 0);
    // Alt+Down swaps the selected actor with the one below. The selection goes along with the
    // actor, from row 0 to row 1.
    Press(fixture_->window.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Last5", "None"}));
    QCOMPARE(SelectedRow(actors()), 1);
    // The new actor starts without an object, hence "None", and is selected at once.
    Press(fixture_->window.get(), Qt::Key_Insert);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Last5", "None", "None"}));
    QCOMPARE(SelectedRow(actors()), 2);
    // Three actors, less the one deleted, plus the one inserted, make 3 again.
    QCOMPARE(fixture_->caption("NumItems"), QString(" 3 items"));
  }

  void contextMenusOfferTheCommandsToTheMouseAndTheKeyboard() {
    Open();
    ClickRow(cutScenes(), 0);
    // The Menu key opens it under the selected row (the window system sends a context menu
    // event of the keyboard for that key); Shift+F10 as well.
    const std::function<void()> openers[] = {
        [] {
          // Both positions are left at their default, so the menu can find its place only from the
          // selected row, which the position check below relies on.
          QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
          QApplication::sendEvent(QApplication::focusWidget(), &menuKey);
        },
        [this] { Press(fixture_->window.get(), Qt::Key_F10, Qt::ShiftModifier); },
    };
    for (const auto& open : openers) {
      Reactivate(fixture_->window.get());
      cutScenes()->setFocus();
      QVERIFY(QTest::qWaitFor([&] { return cutScenes()->hasFocus(); }));
      QPoint at;
      // Nothing has been edited yet, so Undo, Redo and Save are off, while Save As is offered all
      // the same.
      QCOMPARE(MenuShownBy(open, &at),
               (QStringList{"CutSceneListMenu", "&Edit Cut-Scene...", "&Add Actor", "-",
                            "&Undo (off)", "&Redo (off)", "-", "&Save (off)", "Sa&ve As..."}));
      const QRect row = cutScenes()->visualItemRect(cutScenes()->item(0));
      // The menu's corner belongs at the lower left of the row. visualItemRect is in viewport
      // coordinates, so the viewport, not the list, must map it to the screen.
      QCOMPARE(at, cutScenes()->viewport()->mapToGlobal(row.bottomLeft()));
    }

    // The right button on an actor, and Enter on an item of the menu.
    ClickRow(actors(), 1);
    // Queued already here, because the menu's first item opens the actor's form while MenuShownBy
    // is still running.
    DialogScript script;
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      QCOMPARE(form->windowTitle(), QString("Cut-scene 1, actor 2"));
      QTest::keyClick(form, Qt::Key_Escape);
    });
    const QRect row = actors()->visualItemRect(actors()->item(1));
    const QStringList shown = MenuShownBy(
        [&] {
          QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row.center(),
                                       actors()->viewport()->mapToGlobal(row.center()));
          // Mouse events reach an item view through its viewport, so the click is sent there and
          // its position is relative to it.
          QApplication::sendEvent(actors()->viewport(), &rightClick);
        },
        nullptr,
        [](QMenu* menu) {
          // Down marks the first item, "&Edit Actor...", and Return chooses it, which also closes
          // the menu.
          QTest::keyClick(menu, Qt::Key_Down);
          QTest::keyClick(menu, Qt::Key_Return);
        });
    // Actor row 1 is the middle one of three, so both moves are possible and neither is marked
    // "(off)".
    QCOMPARE(shown, (QStringList{"ActorsMenu", "&Edit Actor...", "&Add Actor", "Re&move Actor",
                                 "Move Actor U&p", "Move Actor Do&wn", "-", "&Undo (off)",
                                 "&Redo (off)", "-", "&Save (off)", "Sa&ve As..."}));
    Finish(script);
  }

  void doubleClickOnARowEditsIt() {
    Open();
    ClickRow(cutScenes(), 4);
    DialogScript script;
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      QCOMPARE(form->windowTitle(), QString("Cut-scene 5"));
      auto* sound = qobject_cast<QLineEdit*>(form->editor(1));
      // Field 1 is not the one that starts with the focus, so its old text is selected here to
      // make sure that "-9" replaces it.
      sound->selectAll();
      QTest::keyClicks(sound, "-9");
      QTest::keyClick(sound, Qt::Key_Return);
    });
    const QRect row = cutScenes()->visualItemRect(cutScenes()->item(4));
    QTest::mouseDClick(cutScenes()->viewport(), Qt::LeftButton, {}, row.center());
    Finish(script);
    QCOMPARE(fixture_->caption("SoundTrack"), QString("SoundTrack-9"));
  }

  void closingWithUnsavedChangesAsksAndKeepsTheWindowOrCloses() {
    Open();
    ClickRow(cutScenes(), 0);
    ClickRow(actors(), 0);
    Press(fixture_->window.get(), Qt::Key_Delete);

    // Answers are given by button position, in the order &Save, &Discard, &Go Back, and must be
    // set before close(), which asks the question.
    fixture_->messages.Press(2);  // Go Back
    // close() returns false when the window refuses to close, as it must after Go Back.
    QVERIFY(!fixture_->window->close());
    QVERIFY(fixture_->window->isVisible());
    const ScriptedMessages::Message& question = fixture_->messages.messages().back();
    QCOMPARE(question.title, QString("Quindle"));
    QCOMPARE(question.buttons, (QStringList{"&Save", "&Discard", "&Go Back"}));
    // The summary compares actors by position, counted from 1. Removing the first of three
    // therefore reads as actor 1 taking the values of the old actor 2, actor 2 those of the old
    // actor 3, and actor 3 being removed.
    QCOMPARE(question.text,
             QString("Save the changes to cutseq.bin before closing?\n"
                     "\ncut-scene 1: actorCount 3 -> 2"
                     "\ncut-scene 1: actor 1 changed: frameOffset 250 -> -7, objectSlot 0 "
                     "\"Lara5\" -> -1 \"None\", meshCount 2 -> -3"
                     "\ncut-scene 1: actor 2 changed: frameOffset -7 -> 0, objectSlot -1 "
                     "\"None\" -> 500 \"Last5\", meshCount -3 -> 0"
                     "\ncut-scene 1: actor 3 \"Last5\" removed: frameOffset 0, objectSlot 500, "
                     "meshCount 0"
                     "\nuncovered bytes 404..405 differ (all 2)"));
    // Asking and going back must not have written anything.
    QCOMPARE(FileContent(opened()), AsByteArray(SampleTable()));

    fixture_->messages.Press(0);  // Save
    QVERIFY(fixture_->window->close());
    QVERIFY(!fixture_->logic->tableFileIsOpen());
    // The saved file keeps its size although an actor is gone; only its content differs.
    QCOMPARE(FileContent(opened()).size(), static_cast<qsizetype>(SampleTable().size()));
    QVERIFY(FileContent(opened()) != AsByteArray(SampleTable()));
  }

  void everyControlIsNamedForTheAccessibilityBus() {
    Open();
    // Goes through the layout and command tables themselves, so a control or command added there
    // is checked without a change to this test.
    for (const ControlLayout& entry : kWindowLayout) {
      QWidget* control = fixture_->window->widget(entry.control);
      QVERIFY2(!Spoken(control).isEmpty(), entry.name.data());
    }
    for (const EditCommandEntry& entry : kEditCommands) {
      QAction* command = fixture_->window->action(entry.command);
      QCOMPARE(command->objectName(),
               QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
      QVERIFY(!command->text().isEmpty());
    }
    // This actor's object has an empty name; the form's controls must have their spoken names all
    // the same.
    ClickRow(cutScenes(), 4);
    ClickRow(actors(), 0);
    DialogScript script;
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      auto* object = qobject_cast<QComboBox*>(form->editor(0));
      // In an editable combo box the focus is in the inner line edit, so that one needs a name of
      // its own.
      QCOMPARE(Spoken(object->lineEdit()), QString("Object"));
      // Its caption is its label, for the bus as for the access key.
      const auto labels =
          QAccessible::queryAccessibleInterface(object)->relations(QAccessible::Label);
      // Accepts the caption with or without the mark of its access key; one matching label is
      // enough.
      QVERIFY(std::any_of(labels.begin(), labels.end(), [](const auto& relation) {
        return relation.first->text(QAccessible::Name) == "&Object" ||
               relation.first->text(QAccessible::Name) == "Object";
      }));
      QCOMPARE(Spoken(form->editor(1)), QString("Mesh count"));
      QCOMPARE(Spoken(form->editor(2)), QString("Frame offset"));
      QCOMPARE(Spoken(form->reason(1)), QString("Mesh count reason"));
      // Covers the buttons that the form does not list as editors, such as OK. Hidden ones are
      // passed over, since nobody can reach them.
      for (QWidget* control : form->findChildren<QWidget*>()) {
        if (control->isVisible() && qobject_cast<QAbstractButton*>(control) != nullptr) {
          QVERIFY2(!Spoken(control).isEmpty(), qPrintable(control->metaObject()->className()));
        }
      }
      QTest::keyClick(form, Qt::Key_Escape);
    });
    Press(fixture_->window.get(), Qt::Key_F2);
    Finish(script);
  }

  // Rows that change keep the list where it was scrolled: the cut-scene edited stays in view.
  void editedRowsKeepTheListWhereItWasScrolled() {
    Open();
    ClickRow(cutScenes(), 43);
    const int scrolled = cutScenes()->verticalScrollBar()->value();
    // Makes sure that the list really is scrolled: at 0 the comparison below would also hold for a
    // list that jumps back to the top.
    QVERIFY(scrolled > 0);
    ClickRow(actors(), 0);
    // Changes the actor count of cut-scene 43, the last row. A list filled anew from scratch would
    // lose its scroll position here.
    Press(fixture_->window.get(), Qt::Key_Delete);
    QCOMPARE(cutScenes()->verticalScrollBar()->value(), scrolled);
    QCOMPARE(SelectedRow(cutScenes()), 43);
  }
};

QUINDLE_QT_SUITE(EditingTest);

}  // namespace quindle::testing
#include "editing_test.moc"
