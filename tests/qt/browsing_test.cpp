// Selecting cut-scenes and actors with the mouse and the keyboard, and the captions and rows
// that the selections give.

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <utility>
#include <vector>

#include "objectid/objectid.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {

// Drives the window as a user would and compares what it then shows. Each test builds a fresh
// WindowFixture, through Open or by hand, sends clicks and keys to the cut-scene and actor lists,
// and then reads selection, captions and rows back through the same fixture. Expected values rest
// on the sample table: 44 cut-scenes when plain, 30 when packed. A slot ending in _data feeds rows
// to the slot of the same name, which runs once for each. The private helpers above the slots are
// not run as tests.
class BrowsingTest : public QObject {
  Q_OBJECT

 private:
  // Opens the sample table, plain or packed, and waits until the window is on screen.
  void Open(bool package) {
    fixture_ = std::make_unique<WindowFixture>();
    // The answer has to be in place before Show, which opens the window on it; an empty string
    // from Show stands for success.
    fixture_->AnswerWithSampleTable(package);
    QCOMPARE(fixture_->Show(), QString());
  }

  // These helpers look the control up through fixture_ on each call, so they can be used only once
  // a fixture exists, and a list pointer must not be kept beyond cleanup.
  QListWidget* cutScenes() const { return fixture_->list("CutSceneList"); }
  QListWidget* actors() const { return fixture_->list("Actors"); }
  QString caption(const char* name) const { return fixture_->caption(name); }

  // Owns the window and its surroundings for one test; null before Open and after cleanup.
  std::unique_ptr<WindowFixture> fixture_;

 private slots:
  // Qt Test calls this after every test function and every data row, passed or failed, so no
  // window or selection is carried into the next one.
  void cleanup() { fixture_.reset(); }

  void cutSceneSelectedWithTheMouse_data() {
    // Names and types here must match the QFETCH lines of the test. In the expected texts a number
    // that is not negative has a space where the minus would stand: 12 gives "SoundTrack 12", -1
    // gives "SoundTrack-1".
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("soundTrack");
    QTest::addColumn<QStringList>("actorRows");
    QTest::newRow("first row, named and unnamed actors")
        << 0 << " 3 items"
        << " 120 frames"
        << "SoundTrack 12" << QStringList{"Lara5", "None", "Last5"};
    QTest::newRow("an Empty row") << 1 << " 0 items"
                                  << " 5 frames"
                                  << "SoundTrack-1" << QStringList{};
    // The caption shows the stored count as it is, -3, while the actor list stays empty.
    QTest::newRow("negative counts") << 2 << "-3 items"
                                     << "-2 frames"
                                     << "SoundTrack-5" << QStringList{};
    // Here too caption and list part: the caption says 150, yet no actor row is shown.
    QTest::newRow("count of 150") << 3 << " 150 items"
                                  << " 9 frames"
                                  << "SoundTrack 0" << QStringList{};
    // Three ways a slot can show: a slot whose name is empty gives an empty row, slot 900 lies
    // past the last slot, 500, and is shown by its number, and the accented name must arrive as
    // proper Unicode, hence fromUtf8.
    QTest::newRow("empty name, unknown slot, Windows-1252 name")
        << 4 << " 3 items"
        << " 64 frames"
        << "SoundTrack 7" << QStringList{"", "Unknown slot 900", QString::fromUtf8("Guérard5")};
    // Row 43 is the last of 44, since rows count from 0.
    QTest::newRow("last row") << 43 << " 2 items"
                              << " 44 frames"
                              << "SoundTrack 44" << QStringList{"Last5", "Lara5"};
  }
  void cutSceneSelectedWithTheMouse() {
    QFETCH(int, row);
    QFETCH(QString, items);
    QFETCH(QString, frames);
    QFETCH(QString, soundTrack);
    QFETCH(QStringList, actorRows);
    Open(false);

    ClickRow(cutScenes(), row);
    QCOMPARE(SelectedRow(cutScenes()), row);
    QCOMPARE(caption("NumItems"), items);
    QCOMPARE(caption("NumFrames"), frames);
    QCOMPARE(caption("SoundTrack"), soundTrack);
    QCOMPARE(fixture_->rows("Actors"), actorRows);
    // Filling the actor list selects none of its rows, so the two actor captions still hold their
    // starting texts. "0 meshes" differs from the " 0" that a selected actor with no meshes gives,
    // which lets the test tell the two apart.
    QCOMPARE(SelectedRow(actors()), -1);
    QCOMPARE(caption("NumMeshes"), QString("0 meshes"));
    QCOMPARE(caption("FrameOffset"), QString("FrameOffset 0"));
  }

  void cutSceneSelectedWithTheKeyboard() {
    Open(false);
    // Starts from a selected row on purpose: with none selected the first Down would select row 0,
    // and the two presses below would end on row 1 instead of 2.
    ClickRow(cutScenes(), 0);

    QTest::keyClick(cutScenes(), Qt::Key_Down);
    QTest::keyClick(cutScenes(), Qt::Key_Down);
    QCOMPARE(SelectedRow(cutScenes()), 2);
    QCOMPARE(caption("NumItems"), QString("-3 items"));
    QCOMPARE(caption("SoundTrack"), QString("SoundTrack-5"));
    QTest::keyClick(cutScenes(), Qt::Key_Up);
    QCOMPARE(SelectedRow(cutScenes()), 1);
    QCOMPARE(caption("NumItems"), QString(" 0 items"));
    QCOMPARE(caption("NumFrames"), QString(" 5 frames"));
    // End and Home jump over the rows between, and the actor list has to be refilled for the row
    // reached: two actors for row 43, three for row 0.
    QTest::keyClick(cutScenes(), Qt::Key_End);
    QCOMPARE(SelectedRow(cutScenes()), 43);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Last5", "Lara5"}));
    QTest::keyClick(cutScenes(), Qt::Key_Home);
    QCOMPARE(caption("NumFrames"), QString(" 120 frames"));
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Lara5", "None", "Last5"}));
  }

  void actorSelected_data() {
    QTest::addColumn<int>("cutSceneRow");
    QTest::addColumn<int>("actorRow");
    // Once an actor is selected the mesh caption is the bare number, without the word "meshes" of
    // the starting text.
    QTest::addColumn<QString>("meshes");
    QTest::addColumn<QString>("frameOffset");
    QTest::newRow("named actor") << 0 << 0 << " 2"
                                 << " FrameOffset 250";
    QTest::newRow("no object, negative numbers") << 0 << 1 << "-3"
                                                 << " FrameOffset-7";
    // Zeros must still replace the starting texts: "0 meshes" becomes " 0" and "FrameOffset 0"
    // gains a leading space.
    QTest::newRow("zeros") << 0 << 2 << " 0"
                           << " FrameOffset 0";
    QTest::newRow("row with an empty name") << 4 << 0 << " 1"
                                            << " FrameOffset 10";
    QTest::newRow("unknown slot") << 4 << 1 << " 4"
                                  << " FrameOffset 20";
    // An unknown slot must not shift the rows after it: row 2 still gives the numbers of the third
    // actor.
    QTest::newRow("row after the unknown slot") << 4 << 2 << " 5"
                                                << " FrameOffset 30";
  }
  void actorSelected() {
    QFETCH(int, cutSceneRow);
    QFETCH(int, actorRow);
    QFETCH(QString, meshes);
    QFETCH(QString, frameOffset);
    Open(false);
    ClickRow(cutScenes(), cutSceneRow);
    // Taken before the actor is clicked, so that the comparison below shows that choosing an actor
    // leaves the cut-scene's captions alone.
    const QString items = caption("NumItems");

    ClickRow(actors(), actorRow);
    QCOMPARE(caption("NumMeshes"), meshes);
    QCOMPARE(caption("FrameOffset"), frameOffset);
    QCOMPARE(caption("NumItems"), items);

    // The same by keyboard, coming from the row above or below.
    ClickRow(actors(), actorRow == 0 ? 1 : actorRow - 1);
    // Row 0 is reached with Up from row 1, any other row with Down from the one above; row 2, for
    // example, from row 1. This needs at least two actors, and cut-scenes 0 and 4 have three each.
    QTest::keyClick(actors(), actorRow == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(SelectedRow(actors()), actorRow);
    QCOMPARE(caption("NumMeshes"), meshes);
    QCOMPARE(caption("FrameOffset"), frameOffset);
  }

  // The actor captions keep the last actor's values across a change of cut-scene, also to one
  // with fewer actors than the selected row.
  void actorCaptionsStayUntilAnActorIsSelected() {
    Open(false);
    ClickRow(cutScenes(), 0);
    ClickRow(actors(), 2);
    // A second actor is clicked so that the captions kept below, -3 and -7, must come from the
    // last selection and not from the first.
    ClickRow(actors(), 1);

    // Cut-scene 29 has a single actor, so the row selected before, 1, does not exist in the new
    // list.
    ClickRow(cutScenes(), 29);
    QCOMPARE(fixture_->rows("Actors"), QStringList{QString::fromUtf8("Guérard5")});
    QCOMPARE(SelectedRow(actors()), -1);
    QCOMPARE(caption("NumMeshes"), QString("-3"));
    QCOMPARE(caption("FrameOffset"), QString(" FrameOffset-7"));
    QCOMPARE(caption("NumItems"), QString(" 1 items"));

    // The next selection reads from the new cut-scene: its only actor has 1 mesh and frame offset
    // 300.
    ClickRow(actors(), 0);
    QCOMPARE(caption("NumMeshes"), QString(" 1"));
    QCOMPARE(caption("FrameOffset"), QString(" FrameOffset 300"));
  }

  // The user cannot take the selection away: Ctrl+click and Ctrl+Space on the selected row
  // leave it selected, and the captions stand for it.
  void selectionCannotBeEmptied_data() {
    QTest::addColumn<bool>("space");
    QTest::newRow("Ctrl+click") << false;
    QTest::newRow("Ctrl+Space") << true;
  }
  void selectionCannotBeEmptied() {
    QFETCH(bool, space);
    Open(false);
    ClickRow(cutScenes(), 0);
    ClickRow(actors(), 1);
    for (QListWidget* list : {cutScenes(), actors()}) {
      // Row 0 for the cut-scenes and row 1 for the actors, as clicked above.
      const int selected = SelectedRow(list);
      if (space) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
      } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(selected)).center());
      }
      QCOMPARE(SelectedRow(list), selected);
      // Selection and current row are separate in Qt, so both are checked: a row can be current
      // without being selected.
      QCOMPARE(list->currentRow(), selected);
    }
    QCOMPARE(caption("NumItems"), QString(" 3 items"));
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Lara5", "None", "Last5"}));
    QCOMPARE(caption("NumMeshes"), QString("-3"));

    // Ctrl+click on another row still selects that one.
    QTest::mouseClick(cutScenes()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cutScenes()->visualItemRect(cutScenes()->item(4)).center());
    QCOMPARE(SelectedRow(cutScenes()), 4);
    QCOMPARE(caption("SoundTrack"), QString("SoundTrack 7"));
  }

  // A selection that the program takes away changes no caption.
  void clearingTheSelectionChangesNothing() {
    Open(false);
    ClickRow(cutScenes(), 0);
    ClickRow(actors(), 0);
    cutScenes()->clearSelection();
    QCOMPARE(SelectedRow(cutScenes()), -1);
    QCOMPARE(caption("NumItems"), QString(" 3 items"));
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Lara5", "None", "Last5"}));

    // The same for the actor list: the mesh caption keeps the 2 of the row that was selected.
    actors()->clearSelection();
    QCOMPARE(SelectedRow(actors()), -1);
    QCOMPARE(caption("NumMeshes"), QString(" 2"));
  }

  // On a list without a selected row the first movement key selects a row of its own: the
  // first, or the last for End; the list's keyboard cursor alone does not count.
  void firstKeySelectsTheFirstRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("last");
    // Only End goes to the last row. Up and Page Up have nowhere to go from the top and must
    // select the first row all the same.
    QTest::newRow("Down") << int(Qt::Key_Down) << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << false;
    QTest::newRow("End") << int(Qt::Key_End) << true;
  }
  void firstKeySelectsTheFirstRow() {
    QFETCH(int, key);
    QFETCH(bool, last);
    Open(false);
    QtWindow* window = fixture_->window.get();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check has to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), cutScenes());
    QCOMPARE(SelectedRow(cutScenes()), -1);

    QTest::keyClick(cutScenes(), Qt::Key(key));
    const int cutSceneRow = last ? 43 : 0;
    QCOMPARE(SelectedRow(cutScenes()), cutSceneRow);
    QCOMPARE(cutScenes()->currentRow(), cutSceneRow);
    QCOMPARE(caption("NumFrames"), QString(last ? " 44 frames" : " 120 frames"));
    // Then on from there as usual.
    QTest::keyClick(cutScenes(), last ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(SelectedRow(cutScenes()), last ? 42 : 1);

    // The actors after each refill, with the mesh counts of their rows.
    const std::vector<std::pair<int, QStringList>> cutScenesWithActors{{43, {" 44", " 45"}},
                                                                       {0, {" 2", "-3", " 0"}}};
    // The list now stands on row 42 or 1, so clicking 43 and then 0 changes the cut-scene each
    // time and refills the actors without a selection.
    for (const auto& [row, meshes] : cutScenesWithActors) {
      ClickRow(cutScenes(), row);
      // Tab moves on from the control that has the focus, so the click before it must have brought
      // the focus back to the cut-scene list, also in the second round, which starts with the
      // focus on the actors.
      QTest::keyClick(window, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), actors());
      QCOMPARE(SelectedRow(actors()), -1);
      QTest::keyClick(actors(), Qt::Key(key));
      // For End this is the last actor: row 1 with " 45" in cut-scene 43, row 2 with " 0" in
      // cut-scene 0. The other keys give row 0.
      const int actorRow = last ? int(meshes.size()) - 1 : 0;
      QCOMPARE(SelectedRow(actors()), actorRow);
      QCOMPARE(caption("NumMeshes"), meshes[actorRow]);
    }
  }

  // Without a selected cut-scene an actor row gives nothing.
  void actorWithoutACutSceneChangesNothing() {
    Open(false);
    ClickRow(cutScenes(), 0);
    // The actor rows stay listed after this, so there is still a row to click.
    cutScenes()->clearSelection();
    ClickRow(actors(), 0);
    QCOMPARE(SelectedRow(actors()), 0);
    // The row is selected, but with no cut-scene to look it up in, the captions keep their
    // starting texts.
    QCOMPARE(caption("NumMeshes"), QString("0 meshes"));
    QCOMPARE(caption("FrameOffset"), QString("FrameOffset 0"));
  }

  // The packed table has fewer cut-scenes, and its actors take their names from another version's
  // list: row 0 reads "Lara4" and "Last4" where the plain table gives "Lara5" and "Last5".
  void packageActorsAreNamedFromVersion4() {
    Open(true);
    QCOMPARE(cutScenes()->count(), 30);
    ClickRow(cutScenes(), 0);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{"Lara4", "None", "Last4"}));
    ClickRow(cutScenes(), 29);
    QCOMPARE(caption("NumItems"), QString(" 1 items"));
    QCOMPARE(caption("SoundTrack"), QString("SoundTrack 30"));
    QCOMPARE(fixture_->rows("Actors"), QStringList{"Guerard4"});
  }

  // A name too long for the list shows cut short, and whole as the row's tooltip; a row that
  // shows whole has none.
  void aRowCutShortShowsItsWholeTextAsItsTooltip() {
    const QString longName = "Beekeeper of the Northern Orchards, second of the three sisters";
    ObjectIdFileContent names;
    // Versions count from 1 and the array from 0, hence 5 - 1. All slots but slot 0 keep an empty
    // name, which is why the third actor, in slot 500, shows as an empty row below.
    names.objectNames[5 - 1].resize(kObjectSlotCount);
    names.objectNames[5 - 1][0] = longName.toStdString();
    // Built by hand instead of with Open, because the object names must be written and their path
    // stored before Show.
    fixture_ = std::make_unique<WindowFixture>();
    const std::filesystem::path objectIds = fixture_->data / kObjectIdFileName;
    WriteFileBytes(objectIds, ObjectIdFileBytes(names));
    QCOMPARE(StoreObjectIdFilePath(*fixture_->store, objectIds.string()), ERROR_SUCCESS);
    fixture_->dialog.Answer(fixture_->WriteData("cutseq.bin", SampleTable()));
    QCOMPARE(fixture_->Show(), QString());
    ClickRow(cutScenes(), 0);
    QCOMPARE(fixture_->rows("Actors"), (QStringList{longName, "None", ""}));
    // A precondition of the test: if the name fitted into the list, the row would not be cut and
    // no tooltip would be due.
    QVERIFY(QFontMetrics(actors()->font()).horizontalAdvance(longName) > actors()->width());

    const auto tooltipOf = [this](int row) {
      const QPoint place = actors()->visualItemRect(actors()->item(row)).center();
      // Sent straight to the viewport, so the test need not rest the mouse there and wait for the
      // tooltip's delay.
      QHelpEvent help(QEvent::ToolTip, place, actors()->viewport()->mapToGlobal(place));
      QApplication::sendEvent(actors()->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The row without a tooltip is asked first, so that no tooltip of row 0 can still be on screen
    // when its absence is checked.
    QCOMPARE(tooltipOf(1), QString());
    QCOMPARE(tooltipOf(0), longName);
  }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included in that file, as below;
// without it the class's meta-object would be undefined.
QUINDLE_QT_SUITE(BrowsingTest);

}  // namespace quindle::testing
#include "browsing_test.moc"
