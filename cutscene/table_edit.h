#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/io.h"
#include "common/result.h"
#include "cutscene/table.h"
#include "cutscene/table_fields.h"
#include "cutscene/table_image.h"

// Editing a table the way the window edits it: one cut-scene's record at a time, in the bytes it
// was read from, together with the other parts that read those bytes or apart from them, with
// every edit undone and redone back to the table as opened. The table is built as "cutseq build"
// builds it, so every byte that no edit touched stays as it was.
namespace quindle {

// Where a record lies, and whether an edit of it fits there (its editor's own measure).
struct InPlaceFit;

// The actor that an added actor starts as: frame offset 0, no object, one mesh.
inline constexpr ActorEntry kNewActor{0, kNoObjectSlot, 1};

// A record to which no actor can be added: its actor list is full (99, the most that is read),
// or its count lists none (below 0 or above 99), so that one more would not be read either.
struct ActorAddRefusal {
  std::int16_t actorCount = 0;

  bool operator==(const ActorAddRefusal&) const = default;
};

// "it has 99 actors, the most that is read"; "its actor count, 150, lists no actors".
std::string DescribeActorAddRefusal(const ActorAddRefusal& refusal);

// record with its frameCount or one of its values set to value. A value the field's range does
// not hold, and any other field, throw std::invalid_argument: the caller checks with FieldNumber.
CutSceneRecord WithRecordField(CutSceneRecord record, TableField field, std::int64_t value);

// record with a field of actor index set to value (checked as for WithRecordField; a field of
// no actor throws too).
CutSceneRecord WithActorField(CutSceneRecord record, std::size_t index, TableField field,
                              std::int64_t value);

// record with actor inserted at index (0 to the actor count); an Empty record (count 0) gets its
// first actor.
Result<CutSceneRecord, ActorAddRefusal> WithActorAdded(CutSceneRecord record, std::size_t index,
                                                       const ActorEntry& actor = kNewActor);

// record without its actor index; its last actor gone, the record is Empty.
CutSceneRecord WithActorRemoved(CutSceneRecord record, std::size_t index);

// record with its actors index and index + 1 in each other's place.
CutSceneRecord WithActorsSwapped(CutSceneRecord record, std::size_t index);

// The parts of a table that read bytes of a cut-scene's record besides the cut-scene itself.
struct Sharers {
  std::vector<int> cutScenes;  // other cut-scenes, ascending
  bool header = false;         // the header's characters
  std::vector<int> entries;    // entries of the offset table (1..44), ascending

  bool empty() const { return cutScenes.empty() && !header && entries.empty(); }
  bool operator==(const Sharers&) const = default;
};

// "cut-scenes 4, 7 to 9 and 12, the header and entries 2 and 3 of the offset table".
std::string DescribeSharers(const Sharers& sharers);

// Numbers in ascending order as a sentence lists them: "4, 7 to 9 and 12", three or more in a
// row as a range.
std::string NumberList(const std::vector<int>& numbers);

// How an edit whose bytes other parts read is made.
enum class SharedEdit {
  // Every part that reads the bytes the edit changes reads the new bytes; a record that must move
  // takes the cut-scenes that read the same record along to its new place.
  Together,
  // The edited cut-scene gets a record of its own after everything else, as "cutseq build" places
  // a record whose recordOffset is null; the others keep reading the bytes as they are.
  OwnCopy,
};

// The edited cut-scene would not read the record it was given: changed in place, its record
// lies over bytes that tell where it is read from (its own entry), so that it reads elsewhere.
struct NotAsGiven {
  int cutSceneNumber = 0;
  std::int32_t recordOffset = 0;  // where it would read its record from

  bool operator==(const NotAsGiven&) const = default;
};

// A copy of its own would change other parts all the same: they read the entry that must then
// point at the copy.
struct OthersChange {
  Sharers parts;

  bool operator==(const OthersChange&) const = default;
};

// An edit that cannot be made: the table it gives cannot be built (a record finds no place
// below the largest offset), an entry of the offset table would hold a negative record offset,
// which the reader cannot go to, the cut-scene would not read what it was given, or a copy of
// its own would change other parts.
using EditFailure = std::variant<BuildFailure, TableFailure, NotAsGiven, OthersChange>;

std::string DescribeEditFailure(const EditFailure& failure);

// What an edit of a cut-scene's record would do, before it is made, found by making it and
// reading the table again.
struct EditPlan {
  bool changes = false;  // false: the record is already so; nothing would change
  // The record does not fit in the bytes it may use (its own, and free zero bytes after it, or
  // the end of the file) and, changed together, moves to a new place after everything else.
  bool moves = false;
  // The parts other than the edited cut-scene that read something else once the edit is made
  // together: those that read the bytes it changes, and the cut-scenes whose entries those are.
  // Where it is empty and nothing is refused, the way of sharing plays no part.
  Sharers shared;
  // Why the edit cannot be made together, or as a copy of its own; both: it is refused.
  std::optional<EditFailure> togetherRefusal;
  std::optional<EditFailure> ownCopyRefusal;
  // Moving together: the cut-scenes of shared that read the same record and move along with it.
  std::vector<int> movingAlong;

  // Whether the way of sharing must be chosen: others change, or only a copy of its own works.
  bool Asks() const { return !shared.empty() || togetherRefusal.has_value(); }
  // Why the edit cannot be made at all, where neither way works.
  std::optional<EditFailure> Refusal() const {
    if (togetherRefusal && ownCopyRefusal) return togetherRefusal;
    return std::nullopt;
  }

  bool operator==(const EditPlan& other) const = default;
};

// What an edit did.
struct EditOutcome {
  bool moved = false;               // the record got a new place
  std::int32_t recordOffset = 0;    // the record's offset now
  std::vector<int> cutScenesMoved;  // moved: every cut-scene now at that place, ascending
  // The other cut-scenes whose records or entries changed with the edit, ascending: those that
  // read the bytes it changed (changed together), or the entry of a record that moved (which a
  // record lying in the offset table may read).
  std::vector<int> alsoChanged;
  // The table was shorter than its header and offset table, and was laid out anew: the header,
  // the 44 entries, then every cut-scene's record in a place of its own.
  bool laidOut = false;

  bool operator==(const EditOutcome&) const = default;
};

// A table being edited: its header, entries and records 1..recordCount as they are now, the
// file's length, and the bytes that no part reads. Every edit is made by writing bytes over the
// table and reading it again, so that every part reads what the bytes then say: the parts that
// the edit would change besides the edited cut-scene are found so, and a byte that the edit does
// not write keeps its value.
class TableEditor {
 public:
  // The content of the table at one moment, to compare with another.
  struct State {
    CutSceneTable table;
    std::uint64_t fileLength = 0;
    // The bytes that no part reads; shared between the states of the undo history.
    std::shared_ptr<const std::vector<UncoveredRun>> uncovered;

    bool operator==(const State&) const;
  };

  // The editor of table as read from file (ReadTableHeader, then ReadCutSceneRecords of
  // table.recordCount records). Reads the bytes that no read covers.
  static Result<TableEditor, IoFailure> Open(const RandomAccessFile& file,
                                             const CutSceneTable& table);

  const CutSceneTable& table() const { return state_.table; }
  std::uint64_t fileLength() const { return state_.fileLength; }
  const State& state() const { return state_; }

  // What giving cut-scene number (1..recordCount) record would do; record keeps the model's
  // invariant (its actor list matches its count).
  EditPlan Plan(int number, const CutSceneRecord& record) const;
  // Gives cut-scene number record, as Plan says, sharing as given where the plan asks. A record
  // that is already so changes nothing and is no edit. On a failure nothing changes.
  Result<EditOutcome, EditFailure> Apply(int number, const CutSceneRecord& record,
                                         SharedEdit sharing);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Undoes the last edit that is done, or does again the first one undone; gives the cut-scene
  // that edit was made to, or nothing where there is none.
  std::optional<int> Undo();
  std::optional<int> Redo();

  // The table as "cutseq build" takes it, and the bytes it builds, for the state now or another.
  TableImage Image() const;
  Result<SparseBytes, BuildFailure> Built() const;
  Result<SparseBytes, BuildFailure> BuiltOf(const State& state) const;

 private:
  struct Step {
    int number = 0;  // the cut-scene edited
    State before;
    State after;
  };

  // An edit made on a copy of the table: the state it gives, what it did, and the parts it
  // changes besides those it writes on purpose; or why it cannot be made.
  struct Trial {
    State state;
    EditOutcome outcome;
    Sharers changes;
    std::optional<EditFailure> failure;
  };

  // What Plan found for the edit it was asked about last, kept for the Apply that follows it.
  struct Prepared {
    std::uint64_t generation = 0;  // of the state it was found for
    int number = 0;
    CutSceneRecord record;
    EditPlan plan;
    std::optional<Trial> together;
    std::optional<Trial> ownCopy;
  };

  explicit TableEditor(State state) : state_(std::move(state)) {}

  Prepared& Prepare(int number, const CutSceneRecord& record) const;

  TableImage ImageOf(const State& state) const;
  Result<SparseBytes, BuildFailure> Build(const State& state) const;
  // The bytes of the state now, built once for each state; none where they do not build.
  const SparseBytesFile* Current() const;
  // The edit of cut-scene number to record, as bytes read again give it: each cut-scene of given
  // must read record; the parts that change besides, but for the record offsets of the entries
  // in written, which the edit sets, are its changes.
  Trial ReadBack(int number, const CutSceneRecord& record, const RandomAccessFile& bytes,
                 const std::vector<int>& given, const std::vector<int>& written,
                 EditOutcome outcome) const;
  // ReadBack of the table's bytes with patches written over them (in order, the later over the
  // earlier), in a file of length bytes; the cut-scenes of written, or number alone, must read
  // record.
  Trial Patched(int number, const CutSceneRecord& record, const std::vector<ByteRun>& patches,
                std::uint64_t length, const std::vector<int>& written, EditOutcome outcome) const;
  Trial InPlace(int number, const CutSceneRecord& record, const InPlaceFit& fit) const;
  Trial Moved(int number, const CutSceneRecord& record, bool together) const;
  Trial LaidOut(int number, const CutSceneRecord& record) const;
  Result<EditOutcome, EditFailure> Commit(int number, Trial trial);

  State state_;
  std::vector<Step> steps_;
  std::size_t done_ = 0;          // the steps that are done; those after them are undone
  std::uint64_t generation_ = 0;  // counts the changes of state_
  mutable std::optional<Prepared> prepared_;
  mutable std::optional<std::pair<std::uint64_t, SparseBytesFile>> built_;  // generation, bytes
};

}  // namespace quindle
