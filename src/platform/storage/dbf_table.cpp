/*
 * Gives callers a cursor over the records of one table file, in record order or in the order of an
 * open index. The state of the cursor lives in Table::Impl, while the bytes belong to a TableImage
 * held by shared pointer. Movements and searches pass through the scanning helpers of Impl, which
 * leave out records hidden by a deletion flag or the filter and settle the position when they find
 * one. Field setters check the name and type first, then do nothing unless a record is current.
 * Changes reach the image through Changing(), which first opens the table's permanent index if
 * that is still waiting.
 */
#include "platform/storage/dbf_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/storage/dbf_format.h"
#include "platform/storage/file_store.h"
#include "platform/storage/index_opening.h"
#include "platform/storage/table_image.h"
#include "platform/storage/table_index.h"
#include "platform/storage/transaction.h"
#include "platform/values/decimal.h"
#include "platform/values/delimited_text.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

// In bytes. A longer line of an import is reported and skipped, and the import goes on.
constexpr size_t kMaxImportLine = 65536;
// Caps the list of an import, which then gets one more entry counting the rest, and that of
// CheckRecords, which tests the cap between records and so may pass it by the bad fields of one
// record.
constexpr size_t kMaxReportedLines = 1000;
// Records an import gathers before it hands them to the table as one append.
constexpr uint32_t kImportBatch = 1024;

// The table or index `name` of `dir`, refused when it is not a file of the
// directory (file_store.h): every file of the ledger that a table writes is
// one its journal sees. An absolute name is none of the ledger's: a work file
// the program keeps in a folder of its own (an index of a report's order).
fs::path LedgerFile(const DataDir& dir, std::string_view name, std::string_view ext) {
  // The trimmed name serves only to look at the first character; Resolve gets the name as it was
  // passed. A leading backslash counts as absolute too.
  const std::string_view named = Trim(name);
  const fs::path path = dir.Resolve(name, ext);
  if (!named.empty() && (named[0] == '/' || named[0] == '\\')) return CanonicalPath(path);
  return FileOfDataDir(path, dir.root());
}

// Upper-cases the name and drops a final .DBF, so that "clients.dbf" and "CLIENTS" both give
// "CLIENTS". The name must be longer than the extension, so a bare ".DBF" is kept and the result
// is not emptied.
std::string BaseName(std::string_view name) {
  std::string n = UpperAscii(name);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DBF") == 0) n.resize(n.size() - 4);
  return n;
}

const char* TypeName(FieldType t) {
  switch (t) {
    case FieldType::kChar:
      return "character";
    case FieldType::kNumeric:
      return "numeric";
    case FieldType::kDate:
      return "date";
    case FieldType::kLogical:
      return "logical";
  }
  // Reached only by a value that is none of the enumerators; the switch has no default.
  return "?";
}

// Makes the raw bytes of a field fit for an error message. A field has no terminating NUL, so its
// width bounds the copy.
std::string Shown(const char* bytes, int width) {
  std::string s(bytes, static_cast<size_t>(width));
  for (char& c : s) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would turn into '?' along with the control characters.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return s;
}

// An empty prefix matches any key. The sizes are compared first, which keeps memcmp from reading
// past a key shorter than the prefix.
bool KeyHasPrefix(std::string_view key, std::string_view prefix) {
  return prefix.size() <= key.size() && std::memcmp(key.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

// What one handle knows: its position, order, filter and open indexes. Several members may move
// recno for a moment so that a predicate can read a record through the Table, and they must put it
// back or settle it afterwards.
struct Table::Impl {
  explicit Impl(const DataDir& d) : dir(d) {}

  DataDir dir;  // where index names are resolved
  // The Table that owns this Impl, passed to filters and conditions. The Impl stays at its address
  // when a Table is moved, so the constructor and both moves must set this again.
  Table* self = nullptr;
  std::string name;
  std::shared_ptr<TableImage> image;
  std::vector<std::shared_ptr<TableIndex>> indexes;
  // 0 means record order; n means indexes[n - 1] controls.
  int order = 0;
  // Records are numbered from 1. SetEof stores count() + 1 here.
  uint32_t recno = 0;
  bool eof = true;
  bool bof = false;
  // The position of the current record in the controlling index, valid
  // while that index's generation is unchanged.
  const TableIndex* pos_index = nullptr;
  uint64_t pos_generation = 0;
  IndexPos pos;
  // An empty function means no filter.
  RecordPredicate filter;
  // The condition of the last Locate, kept for Continue.
  RecordPredicate locate;
  bool show_deleted = false;
  // The table's permanent index when this handle was opened without it: it
  // is opened at the first change, so that its file is written with the
  // table's new fingerprint in the same flush or commit instead of being
  // found stale, and rebuilt, at the next open.
  std::filesystem::path follow_path;
  std::string follow_key;
  // Held apart from `indexes`, so SetOrder cannot select it and it never controls the order.
  std::shared_ptr<TableIndex> followed;
  bool follow_runs = false;

  // The image, about to be changed through this handle.
  TableImage& Changing() {
    // Call this before each change instead of using `image` directly: the followed index has to be
    // open before the table changes under it.
    if (!follow_path.empty() && !followed) {
      // Emptying follow_path first means the opening is tried once per handle, whether it
      // succeeds, fails or finds no file.
      const std::filesystem::path path = std::exchange(follow_path, {});
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0) {
        try {
          followed = OpenTableIndex(path, image, follow_key, follow_runs);
        } catch (const KavError&) {
          // An index that does not fit the table is its opener's to report.
        }
      }
    }
    return *image;
  }

  uint32_t count() const { return image->count(); }
  // The range is tested against the present count as well as the eof flag, because recno can
  // outlive a change that leaves fewer records, such as Pack or Zap.
  bool AtRecord() const { return !eof && recno >= 1 && recno <= count(); }
  // Valid only when AtRecord() holds. The first byte is the deletion flag; fields lie at the
  // offsets of the layout.
  const char* Current() const { return image->record(recno); }
  const std::string& file() const { return image->file_name(); }
  // Null in record order, which is how the other methods choose between walking an index and
  // walking the records.
  TableIndex* Controlling() const { return order > 0 ? indexes[order - 1].get() : nullptr; }

  // Unlike Table::FieldIndex, an unknown name throws here, so callers can use the result as an
  // index straight away.
  int Field(std::string_view field) const {
    int i = image->layout().Find(field);
    if (i < 0) {
      throw KavError(ErrorKind::kDatabase, file(),
                     "field " + UpperAscii(field) + " does not exist");
    }
    return i;
  }
  int FieldOf(std::string_view field, FieldType type) const {
    int i = Field(field);
    const FieldDef& f = image->layout().field(i);
    if (f.type != type) {
      throw KavError(
          ErrorKind::kDatabase, file(),
          "type mismatch: field " + f.name + " is " + TypeName(f.type) + ", not " + TypeName(type));
    }
    return i;
  }

  // Reads from the record at recno without testing the position, so callers check AtRecord() or
  // set recno themselves. Bytes that are no number throw, with the record and the bytes in the
  // message.
  Decimal Number(int field) const {
    const FieldDef& f = image->layout().field(field);
    const char* bytes = Current() + image->layout().offset(field);
    std::optional<Decimal> d = ReadNumericField(bytes, f.width);
    if (!d) {
      throw KavError(ErrorKind::kDatabase, file(),
                     "record " + std::to_string(recno) + ", field " + f.name +
                         ": not a number (\"" + Shown(bytes, f.width) + "\")");
    }
    return *d;
  }

  // Whether record r is visible: not hidden as deleted and meeting the
  // filter, which is evaluated with r made current for the moment.
  bool Visible(uint32_t r) {
    // Tested before the filter, so a filter is not run on a record that is hidden as deleted.
    if (!show_deleted && *image->record(r) == dbf::kDeletedFlag) return false;
    if (!filter) return true;
    uint32_t saved = recno;
    bool saved_eof = eof;
    // The filter reads fields through the Table, and those getters give blanks or zeros at the end
    // of file; both recno and eof must therefore point at r.
    recno = r;
    eof = false;
    bool ok;
    try {
      ok = filter(*self);
    } catch (...) {
      // A filter may throw, for instance on a damaged number; the caller's position must survive
      // that as well.
      recno = saved;
      eof = saved_eof;
      throw;
    }
    recno = saved;
    eof = saved_eof;
    return ok;
  }

  void SetAt(uint32_t r) {
    recno = r;
    eof = false;
    bof = false;
    // The remembered index position belongs to the record just left. Sync looks up the new one
    // when a step needs it.
    pos_index = nullptr;
  }
  void SetAt(uint32_t r, const TableIndex* ix, const IndexPos& p) {
    // Must come first, since the one-argument form clears pos_index, which is set right after it.
    SetAt(r);
    pos_index = ix;
    pos_generation = ix->generation();
    pos = p;
  }
  // Leaves bof alone; callers set or clear it according to how the end was reached.
  void SetEof() {
    eof = true;
    recno = count() + 1;
    pos_index = nullptr;
  }

  // Finds the current record in the index; false when it is not there.
  bool Sync(TableIndex* ix) {
    // The remembered position still holds if it was taken in this same index and the index has
    // kept its generation since.
    if (pos_index == ix && pos_generation == ix->generation()) return true;
    if (!AtRecord()) return false;
    // The key is computed afresh from the record's present bytes, then looked up together with the
    // record number, which tells apart records with equal keys.
    std::string key(static_cast<size_t>(ix->key().width()), ' ');
    ix->key().Evaluate(Current(), recno, file(), key.data());
    if (!ix->Find(key.data(), recno, &pos)) return false;
    pos_index = ix;
    pos_generation = ix->generation();
    return true;
  }

  // From index position p (inclusive) in the given direction, the first
  // visible record meeting `accept`; false when there is none.
  template <typename Accept>
  bool ScanIndex(TableIndex* ix, IndexPos p, bool forward, Accept accept) {
    // `p` is a copy, so a scan that finds nothing leaves the handle's own index position as it
    // was.
    while (true) {
      uint32_t r = ix->RecNo(p);
      // `accept` is called on visible records only. It may move recno to evaluate a condition;
      // SetAt then settles the position on the match.
      if (Visible(r) && accept(r)) {
        SetAt(r, ix, p);
        return true;
      }
      if (!(forward ? ix->Next(&p) : ix->Prev(&p))) return false;
    }
  }

  template <typename Accept>
  bool ScanRecords(uint32_t from, bool forward, Accept accept) {
    // Both bounds are needed in both directions: going back from record 1 gives 0, which ends the
    // loop before the unsigned number could wrap, and going forward ends past count().
    for (uint32_t r = from; r >= 1 && r <= count(); r = forward ? r + 1 : r - 1) {
      if (Visible(r) && accept(r)) {
        SetAt(r);
        return true;
      }
    }
    return false;
  }

  // The first visible record that `accept` takes, in the controlling order. False leaves the
  // position for the caller to settle, usually with SetEof. An index without entries gives false
  // as well.
  template <typename Accept>
  bool First(Accept accept) {
    if (TableIndex* ix = Controlling()) {
      IndexPos p;
      return ix->First(&p) && ScanIndex(ix, p, true, accept);
    }
    return ScanRecords(1, true, accept);
  }

  // The mirror of First: starts at the last entry or record and scans backwards.
  template <typename Accept>
  bool Last(Accept accept) {
    if (TableIndex* ix = Controlling()) {
      IndexPos p;
      return ix->Last(&p) && ScanIndex(ix, p, false, accept);
    }
    return ScanRecords(count(), false, accept);
  }

  // The next (or previous) visible record after the current one.
  template <typename Accept>
  bool Step(bool forward, Accept accept) {
    if (TableIndex* ix = Controlling()) {
      IndexPos p;
      // The walk has to start from the current record's place in the index. If the record is not
      // there, the step fails as it does at the end of the table.
      if (!Sync(ix)) return false;
      // Moves a copy, so that `pos` still describes the current record if there is no neighbour.
      p = pos;
      if (!(forward ? ix->Next(&p) : ix->Prev(&p))) return false;
      return ScanIndex(ix, p, forward, accept);
    }
    if (!forward && recno <= 1) return false;
    // In record order the scan starts at the neighbour: a step forward from record 5 tests 6
    // first, then 7, until one is visible and accepted.
    return ScanRecords(forward ? recno + 1 : recno - 1, forward, accept);
  }

  // Calls `each` with every visible record meeting `cond`, in controlling
  // order, as it is found; the position is kept.
  template <typename Each>
  void ForEachSelected(const RecordPredicate& cond, Each each) {
    const uint32_t saved = recno;
    const bool saved_eof = eof, saved_bof = bof;
    auto meets = [&](uint32_t r) {
      // Without a condition recno is not moved, so `each` must go by the number it is given and
      // not by the table's current record.
      if (!cond) return true;
      recno = r;
      eof = false;
      return cond(*self);
    };
    try {
      if (TableIndex* ix = Controlling()) {
        IndexPos p;
        // Walks the index while `each` runs. Code that changes records should collect its choice
        // first, as ReplaceFor does, because a changed key can move an entry under the walk.
        for (bool ok = ix->First(&p); ok; ok = ix->Next(&p)) {
          uint32_t r = ix->RecNo(p);
          if (Visible(r) && meets(r)) each(r);
        }
      } else {
        for (uint32_t r = 1; r <= count(); ++r) {
          if (Visible(r) && meets(r)) each(r);
        }
      }
    } catch (...) {
      recno = saved;
      eof = saved_eof;
      bof = saved_bof;
      throw;
    }
    recno = saved;
    eof = saved_eof;
    bof = saved_bof;
    // Makes the next step look up the restored record in the index again.
    pos_index = nullptr;
  }

  // Every visible record meeting `cond`, in controlling order; the position
  // is kept.
  std::vector<uint32_t> Select(const RecordPredicate& cond) {
    std::vector<uint32_t> out;
    ForEachSelected(cond, [&out](uint32_t r) { out.push_back(r); });
    return out;
  }

  // Needs a controlling index; the Seek methods test for one first. No key means that the search
  // value does not suit the kind of key the index has, which is an error and not a failed search.
  bool SeekKey(const std::optional<std::string>& key, const char* kind) {
    TableIndex* ix = Controlling();
    if (!key) {
      throw KavError(ErrorKind::kIndex, ix->file_name(),
                     std::string("type mismatch: a ") + kind + " search value for the key \"" +
                         ix->key().text() + "\"");
    }
    IndexPos p;
    bool ok = ix->LowerBound(*key, &p);
    // All keys beginning with the search key stand together from the lower bound on. With keys
    // AA1, AB1, AB2, AC1 and a search for "AB", the walk starts at AB1; if that record is hidden
    // it tries AB2, and AC1 ends it as not found.
    while (ok && KeyHasPrefix(ix->Key(p), *key)) {
      uint32_t r = ix->RecNo(p);
      if (Visible(r)) {
        SetAt(r, ix, p);
        return true;
      }
      ok = ix->Next(&p);
    }
    SetEof();
    bof = false;
    return false;
  }

  void CheckOpen() const {
    if (!image) throw KavError(ErrorKind::kDatabase, "", "no table is open");
  }
};

// The Impl cannot know its Table before this point, so no filter or condition may run on it
// earlier.
Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->self = this; }

Table::Table(Table&& other) noexcept : impl_(std::move(other.impl_)) {
  // Null when `other` had itself been moved from. A moved-from Table has no Impl and can only be
  // destroyed or assigned to.
  if (impl_) impl_->self = this;
}

Table& Table::operator=(Table&& other) noexcept {
  // The test keeps a table assigned to itself unchanged.
  if (this != &other) {
    impl_ = std::move(other.impl_);
    if (impl_) impl_->self = this;
  }
  return *this;
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
Table::~Table() = default;

Table Table::Create(const DataDir& dir, std::string_view name, const Layout& fields) {
  // Comes before any other work, as in CreateFrom, Open, Repair and FlushAllTables: an error held
  // back until now is raised before files are touched.
  RaiseDeferredError();
  Layout checked = fields;
  const std::string base = BaseName(name);
  // The layout is validated before the path is resolved or a file created, so a bad one leaves
  // nothing behind.
  const Refusal valid = ValidateLayout(checked);
  if (valid) throw KavError(ErrorKind::kDatabase, base + ".DBF", valid.message);
  fs::path path = LedgerFile(dir, name, ".DBF");
  auto impl = std::make_unique<Impl>(dir);
  impl->name = base;
  impl->image = TableImage::Create(path, RecordLayout(std::move(checked)), "", 0);
  Table t(std::move(impl));
  // On the new, empty table this sets both eof and bof.
  t.GoTop();
  return t;
}

Table Table::CreateFrom(const DataDir& dir, std::string_view name, Table& source,
                        bool with_records) {
  RaiseDeferredError();
  source.impl_->CheckOpen();
  fs::path path = LedgerFile(dir, name, ".DBF");
  // Checked before any record is read or the new file is created.
  if (path == source.impl_->image->cached_path()) {
    throw KavError(ErrorKind::kDatabase, source.impl_->file(), "cannot be created from itself");
  }
  std::string records;
  uint32_t n = 0;
  const TableImage& src = *source.impl_->image;
  if (with_records) {
    // No condition: every record visible through `source`, in its controlling order. The copy is
    // thus filtered and sorted as the source handle is.
    for (uint32_t r : source.impl_->Select(nullptr)) {
      records.append(src.record(r), src.layout().record_length());
      // The flag is the first byte of the record just appended. With records of 20 bytes, the
      // third append makes 60 bytes and its flag is at 40. Records shown although deleted become
      // live in the copy.
      records[records.size() - src.layout().record_length()] = dbf::kLiveFlag;
      ++n;
    }
  }
  auto impl = std::make_unique<Impl>(dir);
  impl->name = BaseName(name);
  impl->image = TableImage::Create(path, src.layout(), records, n);
  Table t(std::move(impl));
  t.GoTop();
  return t;
}

namespace {
// The newest live DamageWatch of this thread, or null.
thread_local DamageWatch* current_damage_watch = nullptr;
}  // namespace

// Watches nest: the new one remembers the one before it, and only the newest is told about damage.
// They must end in the reverse order of their creation, or the thread's pointer is put back to the
// wrong one.
DamageWatch::DamageWatch(std::function<void(const Table&)> seen)
    : seen_(std::move(seen)), outer_(current_damage_watch) {
  current_damage_watch = this;
}

DamageWatch::~DamageWatch() { current_damage_watch = outer_; }

Table Table::Open(const DataDir& dir, std::string_view name,
                  const std::vector<std::string>& index_files) {
  RaiseDeferredError();
  fs::path path = LedgerFile(dir, name, ".DBF");
  auto impl = std::make_unique<Impl>(dir);
  impl->name = BaseName(name);
  impl->image = TableImage::Open(path);
  // The order of the list matters: it gives the numbers SetOrder takes, and the first index
  // controls after opening.
  for (const std::string& index : index_files) {
    fs::path ipath = LedgerFile(dir, index, ".IDX");
    impl->indexes.push_back(
        OpenTableIndex(ipath, impl->image, dir.KnownIndexKey(index), dir.IsRunIndex(index)));
  }
  impl->order = impl->indexes.empty() ? 0 : 1;
  // Only a table whose name has a key known to the directory has a permanent index to follow.
  if (const std::string_view key = dir.KnownIndexKey(impl->name); !key.empty()) {
    fs::path own = LedgerFile(dir, impl->name, ".IDX");
    // Compared by path and not by name, because the same index can be listed in another spelling
    // or with its extension.
    const bool listed = std::any_of(impl->indexes.begin(), impl->indexes.end(),
                                    [&own](const auto& ix) { return ix->cached_path() == own; });
    if (!listed) {
      impl->follow_path = std::move(own);
      impl->follow_key = std::string(key);
      impl->follow_runs = dir.IsRunIndex(impl->name);
      // A run index is small and vouches for its table's file (run_index.h),
      // so that the table need not be read whole to be trusted: it is opened
      // at once, when its file is there.
      if (impl->follow_runs) {
        struct stat st {};
        // Called only for its effect of opening the followed index; nothing is changed here.
        if (::stat(impl->follow_path.c_str(), &st) == 0) impl->Changing();
      }
    }
  }
  Table t(std::move(impl));
  t.GoTop();
  // Comes after GoTop, so the watch gets a table that is already positioned and can be read.
  if (current_damage_watch != nullptr && !t.Problems().empty()) {
    current_damage_watch->seen_(t);
  }
  return t;
}

const std::string& Table::name() const { return impl_->name; }
const Layout& Table::fields() const { return impl_->image->layout().fields(); }
// Negative when there is no such field.
int Table::FieldIndex(std::string_view field) const { return impl_->image->layout().Find(field); }

void Table::GoTop() {
  Impl& m = *impl_;
  // When no record is visible the table is at both ends at once: eof and bof are true.
  if (!m.First([](uint32_t) { return true; })) {
    m.SetEof();
    m.bof = true;
  }
}

void Table::GoBottom() {
  Impl& m = *impl_;
  if (!m.Last([](uint32_t) { return true; })) {
    m.SetEof();
    m.bof = true;
  }
}

void Table::Goto(uint32_t recno) {
  Impl& m = *impl_;
  // Goes by number alone: a deleted or filtered record can be reached this way. 0 or a number past
  // the last record gives end of file.
  if (recno >= 1 && recno <= m.count()) {
    m.SetAt(recno);
  } else {
    m.SetEof();
    m.bof = false;
  }
}

void Table::Skip(int n) {
  Impl& m = *impl_;
  auto any = [](uint32_t) { return true; };
  if (n > 0) {
    // Skipping forward from the end stays there.
    if (!m.AtRecord()) {
      m.SetEof();
      return;
    }
    // SetEof leaves bof as it is, so without this a skip from the top to past the end could report
    // both ends.
    m.bof = false;
    for (int i = 0; i < n; ++i) {
      if (!m.Step(true, any)) {
        m.SetEof();
        return;
      }
    }
  } else if (n < 0) {
    int steps = -n;
    if (!m.AtRecord()) {
      // Back from the end of file: the last visible record is one step.
      if (!m.Last(any)) {
        m.SetEof();
        m.bof = true;
        return;
      }
      // Landing on the last visible record used up one step. With ten visible records, Skip(-3)
      // from the end lands on 10 and then takes two steps, to 8.
      --steps;
    }
    for (int i = 0; i < steps; ++i) {
      if (!m.Step(false, any)) {
        // Before the first: stay on the first visible record.
        if (!m.First(any)) m.SetEof();
        // Set after First, because SetAt clears it. The table is then on a readable record with
        // Bof() true, which is how a loop going backwards knows when to stop.
        m.bof = true;
        return;
      }
    }
  }
}

// Derived from the position instead of the flag, so a record number beyond a table that has shrunk
// reads as end of file.
bool Table::Eof() const { return !impl_->AtRecord(); }
bool Table::Bof() const { return impl_->bof; }
uint32_t Table::RecNo() const { return impl_->AtRecord() ? impl_->recno : impl_->count() + 1; }
uint32_t Table::RecCount() const { return impl_->count(); }

bool Table::Seek(std::string_view key) {
  Impl& m = *impl_;
  // With an index the search is on its key, whatever the field; without one it falls back to the
  // table's first field. Both match by prefix.
  if (TableIndex* ix = m.Controlling()) return m.SeekKey(ix->key().SeekKey(key), "character");
  // Without an index: the first field, from the top, in record order.
  const FieldDef& f = m.image->layout().field(0);
  if (f.type != FieldType::kChar) {
    throw KavError(ErrorKind::kDatabase, m.file(),
                   "type mismatch: seeking a text in field " + f.name);
  }
  const size_t off = m.image->layout().offset(0);
  // Tests the visible records one after another, so its cost grows with the table. The view is cut
  // to the field's width, which keeps the comparison out of the next field.
  bool found = m.ScanRecords(1, true, [&](uint32_t r) {
    return KeyHasPrefix(std::string_view(m.image->record(r) + off, f.width), key);
  });
  if (!found) m.SetEof();
  return found;
}

// Finds the nearest visible record whose key is not below the number, where Seek requires a match.
// With keys 10, 20 and 30, a search for 15 lands on 20 here and at end of file with Seek. There is
// no fallback without a numeric index.
bool Table::SeekAtOrAfter(double key) {
  Impl& m = *impl_;
  TableIndex* ix = m.Controlling();
  if (ix == nullptr || ix->key().kind() != KeyKind::kNumeric) {
    throw KavError(ErrorKind::kIndex, m.file(), "a numeric index is needed to seek from a number");
  }
  const std::optional<std::string> want = ix->key().SeekKey(key);
  IndexPos p;
  // No search key, no entry at or after it, and nothing visible from there on all end the same
  // way, at end of file.
  if (want && ix->LowerBound(*want, &p) &&
      m.ScanIndex(ix, p, true, [](uint32_t) { return true; })) {
    return true;
  }
  m.SetEof();
  m.bof = false;
  return false;
}

bool Table::Seek(double key) {
  Impl& m = *impl_;
  if (TableIndex* ix = m.Controlling()) return m.SeekKey(ix->key().SeekKey(key), "numeric");
  const FieldDef& f = m.image->layout().field(0);
  if (f.type != FieldType::kNumeric) {
    throw KavError(ErrorKind::kDatabase, m.file(),
                   "type mismatch: seeking a number in field " + f.name);
  }
  // A number that has no decimal form is simply not found; it is not an error.
  std::optional<Decimal> want = Decimal::FromDouble(key);
  bool found = want && m.ScanRecords(1, true, [&](uint32_t r) {
    // Number() reads the record at recno, so r has to be made current first. The match or SetEof
    // settles the position afterwards.
    m.recno = r;
    return CompareDecimal(m.Number(0), *want) == 0;
  });
  if (!found) m.SetEof();
  return found;
}

bool Table::Seek(Date key) {
  Impl& m = *impl_;
  if (TableIndex* ix = m.Controlling()) return m.SeekKey(ix->key().SeekKey(key), "date");
  const FieldDef& f = m.image->layout().field(0);
  if (f.type != FieldType::kDate) {
    throw KavError(ErrorKind::kDatabase, m.file(),
                   "type mismatch: seeking a date in field " + f.name);
  }
  const size_t off = m.image->layout().offset(0);
  bool found = m.ScanRecords(
      1, true, [&](uint32_t r) { return ReadDateField(m.image->record(r) + off) == key; });
  if (!found) m.SetEof();
  return found;
}

bool Table::Locate(RecordPredicate cond) {
  Impl& m = *impl_;
  // Stored before the search because Continue repeats it. The condition stays in force until the
  // next Locate.
  m.locate = std::move(cond);
  auto meets = [&](uint32_t r) {
    if (!m.locate) return true;
    // The condition reads fields through this Table, so the record under test has to be the
    // current one.
    m.recno = r;
    m.eof = false;
    return m.locate(*this);
  };
  if (!m.First(meets)) {
    m.SetEof();
    return false;
  }
  return true;
}

bool Table::Continue() {
  Impl& m = *impl_;
  // At end of file there is nothing to continue from, and the position is left alone.
  if (!m.AtRecord()) return false;
  // Step works out where to start before its first call to this, so moving recno here does not
  // disturb the walk.
  auto meets = [&](uint32_t r) {
    if (!m.locate) return true;
    m.recno = r;
    m.eof = false;
    return m.locate(*this);
  };
  if (!m.Step(true, meets)) {
    m.SetEof();
    return false;
  }
  return true;
}

// Does not move the table: the current record may be one the new filter hides, until the next
// movement.
void Table::SetFilter(RecordPredicate cond) { impl_->filter = std::move(cond); }
void Table::ShowDeleted(bool show) { impl_->show_deleted = show; }

std::string Table::Str(std::string_view field) const {
  const Impl& m = *impl_;
  // Name and type are checked before the position, here and in the other getters, so a wrong field
  // name shows up even on an empty table.
  int i = m.FieldOf(field, FieldType::kChar);
  const FieldDef& f = m.image->layout().field(i);
  // At end of file the result still has the field's full width, as it has on a record, padding
  // included.
  if (!m.AtRecord()) return std::string(static_cast<size_t>(f.width), ' ');
  return std::string(m.Current() + m.image->layout().offset(i), static_cast<size_t>(f.width));
}

Money Table::Cents(std::string_view field) const {
  const Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kNumeric);
  if (!m.AtRecord()) return Money();
  std::optional<Money> money = m.Number(i).ToMoney();
  // The field may hold a valid number that is beyond the range of Money; that is reported, not
  // cut.
  if (!money) {
    throw KavError(ErrorKind::kDatabase, m.file(),
                   "record " + std::to_string(m.recno) + ", field " + UpperAscii(field) +
                       ": number too large");
  }
  return *money;
}

int64_t Table::Int(std::string_view field) const {
  const Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kNumeric);
  if (!m.AtRecord()) return 0;
  return m.Number(i).Truncated();
}

double Table::Num(std::string_view field) const {
  const Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kNumeric);
  if (!m.AtRecord()) return 0;
  return m.Number(i).ToDouble();
}

Date Table::DateOf(std::string_view field) const {
  const Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kDate);
  if (!m.AtRecord()) return Date();
  return ReadDateField(m.Current() + m.image->layout().offset(i));
}

bool Table::Bool(std::string_view field) const {
  const Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kLogical);
  if (!m.AtRecord()) return false;
  return ReadLogicalField(m.Current()[m.image->layout().offset(i)]);
}

bool Table::IsDeleted() const {
  return impl_->AtRecord() && *impl_->Current() == dbf::kDeletedFlag;
}

namespace {

// `shown` gives the value as text, for the message only.
template <typename Shown>
void StoreNumber(Table::Impl& m, std::string_view field, std::optional<Decimal> value,
                 Shown shown) {
  int i = m.FieldOf(field, FieldType::kNumeric);
  // A store with no current record is ignored without an error, and before the value is tested, so
  // even one too large passes quietly here.
  if (!m.AtRecord()) return;
  const FieldDef& f = m.image->layout().field(i);
  char buf[32];
  // The value is written to a buffer first. One that does not fit throws before Changing() is
  // called, so the record keeps its old bytes.
  if (!value || !WriteNumericField(buf, f, *value)) {
    throw KavError(ErrorKind::kDatabase, m.file(),
                   "value " + shown() + " does not fit field " + f.name + " (N " +
                       std::to_string(f.width) + "." + std::to_string(f.decimals) + ")");
  }
  m.Changing().WriteField(m.recno, i, buf);
}

}  // namespace

void Table::SetStr(std::string_view field, std::string_view value) {
  Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kChar);
  if (!m.AtRecord()) return;
  const FieldDef& f = m.image->layout().field(i);
  // Sets the widest character field this method can serve: 256 bytes.
  char buf[256];
  WriteCharField(buf, f.width, value);
  m.Changing().WriteField(m.recno, i, buf);
}

// Tries the conversion in a scratch buffer and stores nothing, so callers can ask before SetMoney
// would throw. It needs no current record.
bool Table::Fits(std::string_view field, Money value) const {
  const Impl& m = *impl_;
  const FieldDef& f = m.image->layout().field(m.FieldOf(field, FieldType::kNumeric));
  char buf[64];
  return WriteNumericField(buf, f, Decimal::FromMoney(value));
}

void Table::SetMoney(std::string_view field, Money value) {
  StoreNumber(*impl_, field, Decimal::FromMoney(value), [&] { return ToString(value); });
}

void Table::SetInt(std::string_view field, int64_t value) {
  StoreNumber(*impl_, field, Decimal::FromInt(value), [&] { return std::to_string(value); });
}

void Table::SetNum(std::string_view field, double value) {
  // The text is built only if the store fails, and for the message alone.
  StoreNumber(*impl_, field, Decimal::FromDouble(value), [&] {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.15g", value);
    return std::string(shown);
  });
}

void Table::SetDate(std::string_view field, Date value) {
  Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kDate);
  if (!m.AtRecord()) return;
  char buf[8];
  WriteDateField(buf, value);
  m.Changing().WriteField(m.recno, i, buf);
}

void Table::SetBool(std::string_view field, bool value) {
  Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kLogical);
  if (!m.AtRecord()) return;
  char buf;
  WriteLogicalField(&buf, value);
  m.Changing().WriteField(m.recno, i, &buf);
}

void Table::AppendBlank() {
  Impl& m = *impl_;
  // The new record becomes current even if the filter would hide it. Its place in the index is
  // looked up at the next step.
  m.SetAt(m.Changing().AppendBlank());
}

void Table::Delete() {
  // Only the flag byte changes: the fields stay, Recall can undo it, and the handle remains on the
  // record although it may now be hidden.
  if (impl_->AtRecord()) impl_->Changing().SetFlag(impl_->recno, dbf::kDeletedFlag);
}

void Table::Recall() {
  if (impl_->AtRecord()) impl_->Changing().SetFlag(impl_->recno, dbf::kLiveFlag);
}

int Table::DeleteFor(RecordPredicate cond) {
  Impl& m = *impl_;
  // Comes first, so a table that refuses changes says so even when no record would match.
  m.image->CheckWritable();
  // The choice is complete before the first flag is set, so the condition sees the table as it
  // was.
  std::vector<uint32_t> chosen = m.Select(cond);
  for (uint32_t r : chosen) m.Changing().SetFlag(r, dbf::kDeletedFlag);
  return static_cast<int>(chosen.size());
}

int Table::ReplaceFor(RecordPredicate cond, const std::function<void(Table&)>& change) {
  Impl& m = *impl_;
  m.image->CheckWritable();
  // In record order the choice is kept as one bit a record, so that a
  // change of every line of a long table does not list them first.
  std::vector<uint32_t> chosen;
  std::vector<bool> chosen_bits;
  int count = 0;
  if (m.Controlling() != nullptr) {
    // `change` may alter the key by which the index is walked, and a record could then be met
    // twice or missed. The numbers are therefore listed beforehand.
    chosen = m.Select(cond);
    count = static_cast<int>(chosen.size());
  } else {
    // One bit more than there are records, because they are numbered from 1: three records take
    // four bits, and bit 0 stays unused.
    chosen_bits.resize(static_cast<size_t>(m.count()) + 1);
    m.ForEachSelected(cond, [&](uint32_t r) {
      chosen_bits[r] = true;
      ++count;
    });
  }
  const uint32_t saved = m.recno;
  const bool saved_eof = m.eof, saved_bof = m.bof;
  auto restore = [&] {
    m.recno = saved;
    m.eof = saved_eof;
    m.bof = saved_bof;
    m.pos_index = nullptr;
  };
  try {
    // Only one of these two loops has work to do, since the container of the other is empty.
    for (uint32_t r : chosen) {
      // Set anew for each record, so `change` may move the table without upsetting the loop.
      // Visibility is not tested again.
      m.SetAt(r);
      change(*this);
    }
    for (uint32_t r = 1; r < chosen_bits.size(); ++r) {
      if (!chosen_bits[r]) continue;
      m.SetAt(r);
      change(*this);
    }
  } catch (...) {
    restore();
    // Only the position is put back; records changed before the failure keep their new values.
    throw;
  }
  restore();
  return count;
}

void Table::Pack() {
  impl_->Changing().Pack();
  // Packing can give records new numbers, so the old position means nothing any more.
  GoTop();
}

void Table::Zap() {
  impl_->Changing().Zap();
  GoTop();
}

void Table::IndexOn(std::string_view key_expr, std::string_view file) {
  Impl& m = *impl_;
  fs::path path = LedgerFile(m.dir, file, ".IDX");
  // A permanent index built on its own key keeps the form the directory
  // gives it.
  const bool runs = m.dir.IsRunIndex(file) && m.dir.KnownIndexKey(file) == key_expr;
  std::shared_ptr<TableIndex> ix = BuildTableIndex(path, m.image, key_expr, runs);
  size_t at = 0;
  // Looks for a slot already holding this index or its path. Reusing it keeps the numbers of the
  // other indexes and avoids a second entry for one file.
  for (; at < m.indexes.size(); ++at) {
    if (m.indexes[at] == ix || m.indexes[at]->cached_path() == path) break;
  }
  if (at == m.indexes.size()) {
    m.indexes.push_back(ix);
  } else {
    m.indexes[at] = ix;
  }
  // The built index takes control. Numbers start from 1: added as the third index, it has at == 2
  // and order 3.
  m.order = static_cast<int>(at) + 1;
  GoTop();
}

std::string Table::ControllingKey() const {
  const TableIndex* ix = impl_->Controlling();
  return ix == nullptr ? std::string() : ix->key().text();
}

void Table::SetOrder(int n) {
  Impl& m = *impl_;
  // 0 is allowed and returns the table to record order.
  if (n < 0 || n > static_cast<int>(m.indexes.size())) {
    throw KavError(ErrorKind::kIndex, m.file(), "no index number " + std::to_string(n));
  }
  m.order = n;
  // The current record stays; only its place must be found again, in the newly chosen index.
  m.pos_index = nullptr;
}

namespace {

// Where a copy of `source` named `name` goes; never onto `source` itself.
fs::path CopyPath(const DataDir& dir, std::string_view name, const TableImage& source) {
  fs::path path = LedgerFile(dir, name, ".DBF");
  if (path == source.cached_path()) {
    throw KavError(ErrorKind::kDatabase, source.file_name(), "cannot be copied onto itself");
  }
  return path;
}

// Writes a new table at `path` of `source`'s layout, empty, then fills it as
// `fill` hands it records: each is copied flagged live into a window's worth
// of records that goes to the table as an append, so that the table layer
// writes the copy as it grows (more than a megabyte pending is written) and
// a copy of the whole history holds a few windows, never the whole copy.
// A copy that fails part-way leaves no table behind.
template <typename Fill>
int StreamCopy(const fs::path& path, const TableImage& source, Fill fill) {
  const size_t length = source.layout().record_length();
  // At least 1, because a record longer than the window would otherwise give 0, a size that the
  // count of gathered records could not reach.
  const uint32_t per_chunk =
      static_cast<uint32_t>(std::max<size_t>(1, TableImage::kDefaultWindowBytes / length));
  std::shared_ptr<TableImage> copy = TableImage::Create(path, source.layout(), "", 0);
  std::string chunk;
  chunk.reserve(static_cast<size_t>(per_chunk) * length);
  uint32_t chunked = 0;
  try {
    fill([&](const char* record) {
      chunk.append(record, length);
      // `put` has just added a whole record, so its flag byte lies one record length before the
      // end.
      chunk[chunk.size() - length] = dbf::kLiveFlag;
      if (++chunked == per_chunk) {
        copy->AppendRecords(chunk.data(), chunked);
        chunk.clear();
        chunked = 0;
      }
    });
    // The remainder that did not fill a chunk.
    if (chunked > 0) copy->AppendRecords(chunk.data(), chunked);
    // Inside the try, so that a failure to write the end of the copy also removes the file.
    copy->WriteBack();
  } catch (...) {
    try {
      EraseFile(path);
    } catch (const KavError&) {
      // The failure that stopped the copy is the one to report.
    }
    copy->Reload();  // the file is gone: nothing of it is left to write
    throw;
  }
  return static_cast<int>(copy->count());
}

}  // namespace

int Table::CopyTo(const DataDir& dir, std::string_view name, RecordPredicate cond) {
  Impl& m = *impl_;
  const fs::path path = CopyPath(dir, name, *m.image);
  const TableImage& source = *m.image;
  return StreamCopy(path, source, [&](const auto& put) {
    // Copies the visible records meeting `cond` in the controlling order. ForEachSelected keeps
    // this table's position.
    m.ForEachSelected(cond, [&](uint32_t r) { put(source.record(r)); });
  });
}

int Table::CopyWhile(const DataDir& dir, std::string_view name, RecordPredicate while_cond,
                     RecordPredicate cond) {
  Impl& m = *impl_;
  const fs::path path = CopyPath(dir, name, *m.image);
  const TableImage& source = *m.image;
  // The copy moves this handle with Skip(), so its position is saved here and put back on success
  // and on failure.
  const uint32_t saved = m.recno;
  const bool saved_eof = m.eof, saved_bof = m.bof;
  auto restore = [&] {
    m.recno = saved;
    m.eof = saved_eof;
    m.bof = saved_bof;
    m.pos_index = nullptr;
  };
  int copied = 0;
  try {
    copied = StreamCopy(path, source, [&](const auto& put) {
      // Starts at the current record and ends at the first one failing while_cond, whereas `cond`
      // only leaves records out. From record 4, with while_cond true up to 9 and `cond` false for
      // 6, five records are copied: 4, 5, 7, 8 and 9.
      for (; !Eof() && while_cond(*this); Skip()) {
        if (!cond || cond(*this)) put(source.record(m.recno));
      }
    });
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return copied;
}

int Table::AppendFrom(Table& source, RecordPredicate cond) {
  Impl& m = *impl_;
  m.image->CheckWritable();
  Impl& s = *source.impl_;
  const RecordLayout& to = m.image->layout();
  const RecordLayout& from = s.image->layout();
  // For each field of this table, the source field that fills it, or -1. Fields are matched by
  // name; one of another type counts as absent.
  std::vector<int> map(to.size(), -1);
  for (size_t i = 0; i < to.size(); ++i) {
    int j = from.Find(to.field(static_cast<int>(i)).name);
    if (j >= 0 && from.field(j).type == to.field(static_cast<int>(i)).type) map[i] = j;
  }
  // Every record is converted before the first is appended: a value that
  // does not fit refuses the whole append.
  std::vector<uint32_t> chosen = s.Select(cond);
  const size_t length = to.record_length();
  // Starts as blanks, so fields without a counterpart in the source stay blank.
  std::string records(chosen.size() * length, ' ');
  for (size_t k = 0; k < chosen.size(); ++k) {
    const char* src = s.image->record(chosen[k]);
    char* dst = records.data() + k * length;
    // Unlike the copies, an append keeps the deletion flag. Deleted records arrive only if the
    // source handle shows them.
    dst[0] = src[0] == dbf::kDeletedFlag ? dbf::kDeletedFlag : dbf::kLiveFlag;
    for (size_t i = 0; i < to.size(); ++i) {
      if (map[i] < 0) continue;
      const FieldDef& tf = to.field(static_cast<int>(i));
      const FieldDef& sf = from.field(map[i]);
      const char* sb = src + from.offset(map[i]);
      char* db = dst + to.offset(static_cast<int>(i));
      switch (tf.type) {
        case FieldType::kChar:
          WriteCharField(db, tf.width, std::string_view(sb, static_cast<size_t>(sf.width)));
          break;
        case FieldType::kNumeric: {
          std::optional<Decimal> d = ReadNumericField(sb, sf.width);
          if (!d) {
            throw KavError(ErrorKind::kDatabase, s.file(),
                           "record " + std::to_string(chosen[k]) + ", field " + sf.name +
                               ": not a number (\"" + Shown(sb, sf.width) + "\")");
          }
          // A blank number reads as zero but is left blank in the target, so the append does not
          // turn an empty field into a written 0.
          bool blank = true;
          for (int b = 0; b < sf.width; ++b) blank &= sb[b] == ' ';
          if (!blank && !WriteNumericField(db, tf, *d)) {
            throw KavError(ErrorKind::kDatabase, m.file(),
                           "value of record " + std::to_string(chosen[k]) + " of " + s.file() +
                               " does not fit field " + tf.name);
          }
          break;
        }
        case FieldType::kDate:
          WriteDateField(db, ReadDateField(sb));
          break;
        case FieldType::kLogical:
          WriteLogicalField(db, ReadLogicalField(*sb));
          break;
      }
    }
  }
  m.Changing().AppendRecords(records.data(), static_cast<uint32_t>(chosen.size()));
  // Ends on the last appended record; when nothing was chosen the position stays.
  if (!chosen.empty()) m.SetAt(m.count());
  return static_cast<int>(chosen.size());
}

namespace {

// One value of an import line into its field; refused with why it cannot be
// stored.
Refusal ImportValue(const FieldDef& f, const DelimitedValue& v, char* dest) {
  // `dest` must come filled with blanks: an empty number or date returns without writing, which
  // leaves the field blank.
  switch (f.type) {
    case FieldType::kChar:
      WriteCharField(dest, f.width, v.text);
      return Refusal();
    case FieldType::kNumeric: {
      std::optional<Decimal> d = ParseDecimal(v.text);
      if (!d) return Refusal("\"" + v.text + "\" is not a number for field " + f.name);
      if (v.text.empty()) return Refusal();  // left blank, which reads as zero
      if (!WriteNumericField(dest, f, *d)) {
        return Refusal(v.text + " does not fit field " + f.name);
      }
      return Refusal();
    }
    case FieldType::kDate: {
      if (v.text.empty()) return Refusal();
      Date d = Date::FromDtos(v.text);
      // Both tests are needed: the text has to be eight characters long and make a date. "240105"
      // is refused for its length alone.
      if (v.text.size() != 8 || d.IsEmpty()) {
        return Refusal("\"" + v.text + "\" is not a date (YYYYMMDD) for field " + f.name);
      }
      WriteDateField(dest, d);
      return Refusal();
    }
    case FieldType::kLogical: {
      // Case does not matter. An empty value is stored as F, while empty numbers and dates stay
      // blank.
      std::string t = UpperAscii(v.text);
      if (t == "T" || t == ".T." || t == "Y") {
        *dest = 'T';
      } else if (t.empty() || t == "F" || t == ".F." || t == "N") {
        *dest = 'F';
      } else {
        return Refusal("\"" + v.text + "\" is not a logical value for field " + f.name);
      }
      return Refusal();
    }
  }
  return Refusal();
}

}  // namespace

ImportReport Table::AppendFromText(const fs::path& file) {
  Impl& m = *impl_;
  // Refused before the text file is opened.
  m.image->CheckWritable();
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    throw KavError(ErrorKind::kDos, file.filename().string(),
                   std::string("cannot read: ") + std::strerror(errno));
  }
  ImportReport report;
  // Counts each refused line, also those past the cap that get no entry of their own.
  size_t refused = 0;
  auto problem = [&](int line, std::string reason) {
    ++refused;
    if (report.problems.size() < kMaxReportedLines) {
      report.problems.push_back({line, std::move(reason)});
    }
  };
  const RecordLayout& layout = m.image->layout();
  const size_t length = layout.record_length();
  std::string batch;
  uint32_t batched = 0;
  // The report grows only after the append has returned, so `appended` never counts records that
  // failed to go in.
  auto flush = [&] {
    m.Changing().AppendRecords(batch.data(), batched);
    report.appended += static_cast<int>(batched);
    batch.clear();
    batched = 0;
  };
  try {
    LineReader reader(in, kMaxImportLine);
    std::string line;
    bool too_long = false;
    std::vector<DelimitedValue> values;
    while (reader.Next(&line, &too_long)) {
      const int n = reader.line_number();
      if (too_long) {
        problem(n, "line longer than " + std::to_string(kMaxImportLine) + " bytes");
        continue;
      }
      if (IsBlank(line)) continue;  // an empty line
      if (line.find('\0') != std::string::npos) {
        problem(n, "line holds NUL bytes");
        continue;
      }
      Refusal parsed = ParseDelimitedLine(line, &values);
      if (parsed) {
        problem(n, parsed.message);
        continue;
      }
      std::string record(length, ' ');
      // Values go to fields by their position in the line. Values beyond the last field are
      // ignored, fields beyond the last value stay blank, and the first bad value refuses the
      // whole line.
      for (size_t i = 0; i < layout.size() && i < values.size() && !parsed; ++i) {
        parsed = ImportValue(layout.field(static_cast<int>(i)), values[i],
                             record.data() + layout.offset(static_cast<int>(i)));
      }
      if (parsed) {
        problem(n, parsed.message);
        continue;
      }
      batch += record;
      if (++batched == kImportBatch) flush();
    }
    // The loop may also have ended on a read error. This is tested before the last flush, so a
    // failed read drops the unfinished batch; batches appended earlier stay with the table.
    if (std::ferror(in)) {
      throw KavError(ErrorKind::kDos, file.filename().string(), "cannot read");
    }
    if (batched > 0) flush();
  } catch (...) {
    std::fclose(in);
    throw;
  }
  std::fclose(in);
  // With 1003 refused lines, 1000 have entries and one more, with line number 0, says "3 more
  // lines refused".
  if (refused > report.problems.size()) {
    report.problems.push_back(
        {0, std::to_string(refused - report.problems.size()) + " more lines refused"});
  }
  if (report.appended > 0) m.SetAt(m.count());
  return report;
}

Money Table::Sum(std::string_view field, RecordPredicate cond) {
  Impl& m = *impl_;
  int i = m.FieldOf(field, FieldType::kNumeric);
  // The loop itself moves only recno and eof, never through SetAt, so bof and the index position
  // need no saving.
  const uint32_t saved = m.recno;
  const bool saved_eof = m.eof;
  int64_t cents = 0;
  try {
    // Goes in record order even under an index, as the order does not affect a sum.
    for (uint32_t r = 1; r <= m.count(); ++r) {
      if (!m.Visible(r)) continue;
      m.recno = r;
      m.eof = false;
      if (cond && !cond(*this)) continue;
      std::optional<Money> v = m.Number(i).ToMoney();
      // Adds in whole cents and reports an overflow of 64 bits instead of wrapping to a wrong
      // total.
      if (!v || __builtin_add_overflow(cents, v->cents(), &cents)) {
        throw KavError(ErrorKind::kDatabase, m.file(),
                       "sum of " + UpperAscii(field) + " too large");
      }
    }
  } catch (...) {
    m.recno = saved;
    m.eof = saved_eof;
    throw;
  }
  m.recno = saved;
  m.eof = saved_eof;
  return Money::FromCents(cents);
}

void Table::Flush() {
  Impl& m = *impl_;
  // The table's file goes first, then each index in `indexes` is written back and synced in turn.
  m.image->Sync();
  for (const auto& ix : m.indexes) {
    ix->WriteBack();
    SyncPath(ix->cached_path());
  }
}

const std::vector<std::string>& Table::Problems() const { return impl_->image->problems(); }

bool Table::IndexRebuiltAtOpen() const {
  return std::any_of(impl_->indexes.begin(), impl_->indexes.end(),
                     [](const auto& ix) { return ix->rebuilt_at_open(); });
}

std::vector<std::string> Table::CheckRecords() const {
  const Impl& m = *impl_;
  // Starts from the damage found in the file's structure, then adds a line for each bad field.
  // Deleted and filtered records are checked as well, and the position is not used.
  std::vector<std::string> out = m.image->problems();
  const RecordLayout& layout = m.image->layout();
  for (uint32_t r = 1; r <= m.count() && out.size() < kMaxReportedLines; ++r) {
    const char* rec = m.image->record(r);
    for (size_t i = 0; i < layout.size(); ++i) {
      const FieldDef& f = layout.field(static_cast<int>(i));
      const char* b = rec + layout.offset(static_cast<int>(i));
      std::string what;
      // Character fields have no test, as any bytes are accepted in them.
      if (f.type == FieldType::kNumeric && !ReadNumericField(b, f.width)) {
        what = "not a number";
      } else if (f.type == FieldType::kDate && !IsValidDateBytes(b)) {
        what = "not a date";
      } else if (f.type == FieldType::kLogical && !IsValidLogicalByte(*b)) {
        what = "not a logical value";
      }
      if (!what.empty()) {
        out.push_back("record " + std::to_string(r) + ", field " + f.name + ": " + what + " (\"" +
                      Shown(b, f.width) + "\")");
      }
    }
  }
  return out;
}

std::vector<std::string> Table::Repair(const DataDir& dir, std::string_view name) {
  RaiseDeferredError();
  fs::path path = LedgerFile(dir, name, ".DBF");
  const std::string file = path.filename().string();
  StoredFile f = StoredFile::Open(path);
  std::string bytes = f.ReadAll(TableImage::kMaxFileSize);
  DbfStructure s;
  // Works on the file's bytes, not through a table handle. A file whose header or descriptors are
  // refused cannot be repaired here, and one without problems is left unwritten.
  const Refusal read = ReadDbfStructure(bytes, &s);
  if (read) throw KavError(ErrorKind::kDatabase, file, read.message);
  if (s.problems.empty()) return {};
  const size_t length = s.layout.record_length();
  // Every record the file holds, to the end or to an end mark where a record
  // would start; a torn last one is completed with blanks.
  std::string records;
  uint32_t count = 0;
  std::vector<std::string> done;
  for (size_t at = s.header_length; at < bytes.size(); at += length) {
    const bool end_mark = static_cast<uint8_t>(bytes[at]) == dbf::kEndOfFile;
    // An end mark where a record would start ends the records once the
    // header's count is reached, or when nothing but it is left.
    if (end_mark && (count >= s.header_count || bytes.size() - at == 1)) break;
    // substr stops at the end of the bytes, so a torn last record comes out shorter than `length`.
    std::string rec = bytes.substr(at, length);
    if (rec.size() < length) {
      done.push_back("record " + std::to_string(count + 1) + " was torn; its missing " +
                     std::to_string(length - rec.size()) + " bytes are now blanks");
      rec.resize(length, ' ');
    }
    if (rec[0] != dbf::kLiveFlag && rec[0] != dbf::kDeletedFlag) {
      done.push_back("record " + std::to_string(count + 1) + " had a bad deletion flag");
      // The flag is lost, so the record is kept as live, which leaves its data in view.
      rec[0] = dbf::kLiveFlag;
    }
    records += rec;
    ++count;
  }
  if (count != s.header_count) {
    done.push_back("record count set from " + std::to_string(s.header_count) + " to " +
                   std::to_string(count));
  }
  // The header stays as it was but for the count.
  std::string out = bytes.substr(0, s.header_length);
  PutRecordCount(out.data(), count);
  out += records;
  out += static_cast<char>(dbf::kEndOfFile);
  ReplaceFile(path, out);
  // A table image already held for this path has the old contents in memory and must read the file
  // again. The cast gives null when there is none.
  if (auto* open = dynamic_cast<TableImage*>(FindCachedFile(path, 0))) open->Reload();
  return done;
}

void FlushAllTables() {
  RaiseDeferredError();
  // Each folder is committed on its own. A commit that throws ends the loop, with the folders
  // after it not yet committed.
  for (const fs::path& folder : FoldersWithPendingChanges()) {
    Transaction::CommitPendingChanges(folder);
  }
}

}  // namespace kav
