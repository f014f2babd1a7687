/*
 * Works out which file contents a power cut could leave after a recorded run of disk operations,
 * and checks that opening such a directory recovers it. The constructor replays the names to give
 * each file a number, finds the sync that makes each operation durable, and numbers the possible
 * states one after another by stretch, prefix and variant. Decode turns a state number back into
 * that choice, and State replays the chosen operations over the starting files.
 * RecoverSampledStates puts sampled states on disk in turn, and needs an exact picture of the
 * scratch folder between them.
 */
#include "platform/storage/power_cut.h"

#include "platform/storage/reader_lock.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <fstream>
#include <iterator>
#include <utility>

namespace kav {

namespace fs = std::filesystem;

namespace {

bool IsSync(const DiskOp& op) { return op.kind == DiskOp::kSync || op.kind == DiskOp::kSyncDir; }

bool ChangesNames(const DiskOp& op) {
  return op.kind == DiskOp::kCreate || op.kind == DiskOp::kRename || op.kind == DiskOp::kUnlink;
}

// Renames every name under the folder `from` to the same name under `to`
// (a folder renamed: the model knows only the files in it). False when no
// name lies under `from`.
bool RenameFolder(std::map<std::string, size_t>& names, const std::string& from,
                  const std::string& to) {
  // With the slash, renaming "a" leaves "ab/x" alone. The map is sorted, so the names under the
  // folder are neighbours and the walk can stop at the first that does not match.
  const std::string prefix = from + "/";
  std::vector<std::pair<std::string, size_t>> moved;
  for (auto it = names.lower_bound(prefix); it != names.end() && it->first.starts_with(prefix);) {
    moved.emplace_back(to + "/" + it->first.substr(prefix.size()), it->second);
    it = names.erase(it);
  }
  // Added only after the walk, so that the loop cannot meet a name it has just put in.
  for (auto& [name, inode] : moved) names[name] = inode;
  return !moved.empty();
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A name without a slash counts as made durable only by a directory sync whose path is ".".
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

size_t PowerCutSampleSize() { return std::getenv("KAV_POWER_CUT_FULL") ? 4000 : 300; }

fs::path PowerCutScratchDir() {
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "kav-power-cut-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern becomes the folder's name. The second try
  // covers a /dev/shm that exists but refuses a new folder.
  if (::mkdtemp(pattern.data()) == nullptr) {
    pattern = (fs::temp_directory_path() / "kav-power-cut-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
  }
  return pattern;
}

FileImages ReadFileImages(const fs::path& root) {
  FileImages files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Folders are not recorded, so an empty one makes no difference when images are compared.
    if (!entry.is_regular_file()) continue;
    // The readers' lock file holds nothing and is made by the first change.
    if (entry.path().filename() == kReaderLockFile) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().lexically_relative(root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void WriteFileImages(const fs::path& root, const FileImages& files, const FileImages& now) {
  fs::create_directories(root);
  // Removal comes first, so that a file "a" is gone before "a/b" needs a folder of that name. A
  // file on disk that `now` does not list stays there.
  for (const auto& [name, bytes] : now) {
    if (!files.count(name)) fs::remove(root / name);
  }
  for (const auto& [name, bytes] : files) {
    if (auto it = now.find(name); it != now.end() && it->second == bytes) continue;
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

PowerCutStates::PowerCutStates(FileImages before, std::vector<DiskOp> ops)
    : before_(std::move(before)), ops_(std::move(ops)) {
  // The file each operation acts on, as the program saw the names.
  std::map<std::string, size_t> names;
  size_t files = 0;
  // Starting files are numbered in map order from 0. State numbers them the same way, and the two
  // must agree for inode_ to point at the right content.
  for (const auto& [name, bytes] : before_) names[name] = files++;
  inode_.resize(ops_.size());
  folder_rename_.assign(ops_.size(), false);
  for (size_t k = 0; k < ops_.size(); ++k) {
    const DiskOp& op = ops_[k];
    if (op.kind == DiskOp::kSyncDir) continue;
    // A name that is no known file but has files under it is a folder. With nothing under it, it
    // is handled as a file below.
    if (op.kind == DiskOp::kRename && !names.count(op.path) &&
        RenameFolder(names, op.path, op.to)) {
      inode_[k] = files++;  // the folder's own, acted on by nothing else
      folder_rename_[k] = true;
      continue;
    }
    // A fresh number even when the name is taken: later writes and syncs belong to the new file,
    // not to the one it replaced.
    if (op.kind == DiskOp::kCreate) names[op.path] = files++;
    auto it = names.find(op.path);
    if (it == names.end()) it = names.emplace(op.path, files++).first;
    inode_[k] = it->second;
    if (op.kind == DiskOp::kRename) {
      names[op.to] = inode_[k];
      names.erase(op.path);
    } else if (op.kind == DiskOp::kUnlink) {
      names.erase(op.path);
    }
  }

  // When each operation becomes durable.
  durable_at_.assign(ops_.size(), ops_.size());
  // Takes the first later sync that covers the operation. For create a/x (0), write a/x (1), sync
  // a/x (2), syncdir a (3), the create is durable at 3 and the write at 2. An operation that no
  // sync covers keeps ops_.size().
  for (size_t k = 0; k < ops_.size(); ++k) {
    if (IsSync(ops_[k])) continue;
    for (size_t j = k + 1; j < ops_.size(); ++j) {
      const DiskOp& sync = ops_[j];
      const bool covers =
          ChangesNames(ops_[k])
              ? sync.kind == DiskOp::kSyncDir && sync.path == ParentOf(ops_[k].kind == DiskOp::kRename
                                                                          ? ops_[k].to
                                                                          : ops_[k].path)
              : sync.kind == DiskOp::kSync && inode_[j] == inode_[k];
      if (covers) {
        durable_at_[k] = j;
        break;
      }
    }
  }

  // One stretch before each sync, and one after the last.
  size_t begin = 0;
  for (size_t end = 0; end <= ops_.size(); ++end) {
    if (end < ops_.size() && !IsSync(ops_[end])) continue;
    Stretch s;
    s.durable_before = begin;
    // Looks back over all earlier operations, not just this stretch. In the example above the
    // stretches have pending {0, 1}, then {0} because the create still waits for its directory,
    // then none.
    for (size_t k = 0; k < end; ++k) {
      if (!IsSync(ops_[k]) && durable_at_[k] >= begin) s.pending.push_back(k);
    }
    size_t state = 0, tearable = 0;
    for (size_t p = 0; p <= s.pending.size(); ++p) {
      if (p > 0 && Tearable(s.pending[p - 1])) ++tearable;
      s.first.push_back(state);
      // A prefix of p operations has one whole state, p with one dropped and one for each tearable
      // write. With pending {0, 1} and a write of two bytes or more that is 1 + 2 + 4 = 7 states,
      // so `first` is 0, 1, 3, 7.
      state += 1 + p + tearable;
    }
    s.first.push_back(state);
    stretch_first_.push_back(total_);
    total_ += state;
    stretches_.push_back(std::move(s));
    begin = end + 1;
  }
}

bool PowerCutStates::Tearable(size_t op) const {
  // Half of a one-byte write is nothing, which would repeat the state where it is dropped.
  return ops_[op].kind == DiskOp::kWrite && ops_[op].data.size() >= 2;
}

// Needs i < size(). In the example, state 5 falls in the first stretch, whose last prefix starts
// at 3, so p = 2 and the offset is 2: the write (position 1) is dropped. State 6 has offset 3,
// past the drops, and is the same write torn.
PowerCutStates::Choice PowerCutStates::Decode(size_t i) const {
  const size_t s = static_cast<size_t>(
      std::upper_bound(stretch_first_.begin(), stretch_first_.end(), i) - stretch_first_.begin() -
      1);
  const Stretch& stretch = stretches_[s];
  const size_t local = i - stretch_first_[s];
  const size_t p = static_cast<size_t>(
      std::upper_bound(stretch.first.begin(), stretch.first.end(), local) - stretch.first.begin() -
      1);
  size_t offset = local - stretch.first[p];
  if (offset == 0) return {&stretch, p, 0, 0};
  if (offset <= p) return {&stretch, p, 1, offset - 1};
  offset -= p + 1;
  for (size_t q = 0; q < p; ++q) {
    if (!Tearable(stretch.pending[q])) continue;
    if (offset == 0) return {&stretch, p, 2, q};
    --offset;
  }
  return {&stretch, p, 0, 0};  // not reached: the counts above agree
}

FileImages PowerCutStates::State(size_t i) const {
  const Choice c = Decode(i);
  std::vector<int> mode(ops_.size(), 0);  // 0 absent, 1 whole, 2 torn
  for (size_t k = 0; k < ops_.size(); ++k) {
    // The exact opposite of the test that fills `pending`, so an operation is either certain or up
    // to the choice, never both.
    if (!IsSync(ops_[k]) && durable_at_[k] < c.stretch->durable_before) mode[k] = 1;
  }
  for (size_t q = 0; q < c.prefix; ++q) {
    const size_t k = c.stretch->pending[q];
    mode[k] = c.variant != 0 && q == c.which ? (c.variant == 1 ? 0 : 2) : 1;
  }

  std::map<std::string, size_t> names;
  std::map<size_t, std::string> content;
  size_t files = 0;
  for (const auto& [name, bytes] : before_) {
    names[name] = files;
    content[files++] = bytes;
  }
  // Replayed in the order issued, since a pending operation may come before a durable one.
  for (size_t k = 0; k < ops_.size(); ++k) {
    if (mode[k] == 0) continue;
    const DiskOp& op = ops_[k];
    const size_t inode = inode_[k];
    switch (op.kind) {
      case DiskOp::kCreate:
        content[inode].clear();
        names[op.path] = inode;
        break;
      case DiskOp::kWrite: {
        // If the create was dropped, the bytes still gather under the file's number, but no name
        // leads to them unless a later rename gives one.
        std::string& bytes = content[inode];
        // A torn write of 5 bytes keeps the first 2.
        const size_t length = mode[k] == 2 ? op.data.size() / 2 : op.data.size();
        // When an earlier write is absent, the gap before this one reads as zeros.
        if (bytes.size() < op.offset + length) bytes.resize(op.offset + length, '\0');
        std::copy_n(op.data.data(), length, bytes.begin() + static_cast<long>(op.offset));
        break;
      }
      case DiskOp::kTruncate:
        content[inode].resize(op.offset, '\0');
        break;
      case DiskOp::kRename:
        if (folder_rename_[k]) {
          RenameFolder(names, op.path, op.to);
          break;
        }
        if (auto it = names.find(op.path); it != names.end() && it->second == inode) names.erase(it);
        // The new name is set even when the old one is absent, as after a dropped create.
        names[op.to] = inode;
        break;
      case DiskOp::kUnlink:
        // The name goes only if it still means this file. When the create that replaced an older
        // file was dropped, the name still leads to the older one, which must stay.
        if (auto it = names.find(op.path); it != names.end() && it->second == inode) names.erase(it);
        break;
      case DiskOp::kSync:
      case DiskOp::kSyncDir:
        break;
    }
  }
  FileImages out;
  for (const auto& [name, inode] : names) out[name] = content[inode];
  return out;
}

std::string PowerCutStates::Describe(size_t i) const {
  const Choice c = Decode(i);
  const auto name = [this](size_t k) {
    // Indexed by the operation's kind, so the order here must follow that of the enumeration.
    static constexpr const char* kKinds[] = {"create", "write", "truncate", "sync",
                                             "rename", "unlink", "syncdir"};
    const DiskOp& op = ops_[k];
    std::string text = "#" + std::to_string(k) + " " + kKinds[op.kind] + " " + op.path;
    if (op.kind == DiskOp::kRename) text += " -> " + op.to;
    if (op.kind == DiskOp::kWrite) {
      text += " @" + std::to_string(op.offset) + "+" + std::to_string(op.data.size());
    }
    return text;
  };
  // Operations before the printed index can still be pending, as the create is in the example's
  // second stretch.
  std::string text = "state " + std::to_string(i) + ": durable up to op " +
                     std::to_string(c.stretch->durable_before) + ", then " +
                     std::to_string(c.prefix) + " of " + std::to_string(c.stretch->pending.size()) +
                     " pending";
  if (c.prefix > 0) text += " (last " + name(c.stretch->pending[c.prefix - 1]) + ")";
  if (c.variant != 0) {
    text += c.variant == 1 ? ", dropped " : ", torn ";
    text += name(c.stretch->pending[c.which]);
  }
  return text;
}

std::vector<size_t> PowerCutStates::Sample(size_t n) const {
  std::vector<size_t> picked;
  if (n >= total_) {
    for (size_t i = 0; i < total_; ++i) picked.push_back(i);
    return picked;
  }
  if (n == 0) return picked;
  for (size_t j = 0; j < n; ++j) {
    // Runs from 0 to the last state: 3 of 11 gives 0, 5, 10. A single pick takes the last, which
    // also avoids dividing by zero.
    picked.push_back(n == 1 ? total_ - 1 : j * (total_ - 1) / (n - 1));
  }
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  return picked;
}

PowerCutTally RecoverSampledStates(const PowerCutStates& states, const FileImages& before,
                                   const FileImages& after,
                                   const std::function<bool(size_t, const DataDir&)>& check) {
  PowerCutTally tally;
  const fs::path cut = PowerCutScratchDir();
  FileImages on_disk;
  for (size_t i : states.Sample(PowerCutSampleSize())) {
    WriteFileImages(cut, states.State(i), on_disk);
    const DataDir reopened(cut);
    // Opening may have changed files, and the next WriteFileImages skips whatever it believes is
    // already right, so the folder is read again.
    on_disk = ReadFileImages(cut);
    // When `before` and `after` are equal, the state counts as before.
    if (on_disk == before) {
      ++tally.as_before;
    } else if (on_disk == after) {
      ++tally.as_after;
    } else {
      // The loop ends here, so `neither` holds at most one entry and `check` does not see this
      // state.
      tally.neither.push_back(states.Describe(i));
      break;
    }
    if (check) {
      const bool go_on = check(i, reopened);
      on_disk = ReadFileImages(cut);  // the check may have written (a rebuilt index)
      if (!go_on) break;
    }
  }
  fs::remove_all(cut);
  return tally;
}

}  // namespace kav
