// A change to several tables of one data directory that happens whole or not
// at all: saving a reference, closing a batch, posting, end of period.
//
//   {
//     Transaction t(dir);
//     ... change tables and indexes of dir ...
//     t.Commit();
//   }  // left without Commit (an early return, a KavError): every file is
//      // restored to what it was when the Transaction began
//
// The original bytes of each file are kept in a rollback journal in the data
// directory (docs/journal_format.md); a journal left behind by a program that
// died is rolled back when the directory is next opened.
#pragma once

#include <filesystem>
#include <memory>

namespace kav {

class Journal;

class Transaction {
 public:
  // Writes out the pending changes of every open table of the data directory
  // `root`, then starts
  // the journal. Throws KavError when the journal cannot be written or when
  // another program holds a journal in the directory. A Transaction begun
  // while another is alive on the same directory joins it: its Commit does
  // nothing, and ending it without Commit rolls the whole change back.
  explicit Transaction(const std::filesystem::path& root);
  // The same for the data directory `dir` (a DataDir, or whatever names its
  // root()), so that the journal need not know how a directory names files.
  template <typename Directory>
  explicit Transaction(const Directory& dir) : Transaction(std::filesystem::path(dir.root())) {}
  ~Transaction();  // without Commit: rolls back, and reloads the open tables
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Writes every pending change of the directory's open tables and indexes,
  // makes the files durable and removes the journal. Throws KavError when
  // something cannot be written (the destructor then rolls back), or when a
  // joined Transaction already rolled the change back.
  void Commit();

  // Writes the pending changes of every open table and index under `dir` as
  // one change, journaled like a Transaction, so that a power cut part-way
  // leaves the files as they were before these writes. Inside a Transaction
  // of the directory they are only written: its Commit decides. Throws
  // KavError, after rolling the writes back, when they cannot be made.
  static void CommitPendingChanges(const std::filesystem::path& dir);

 private:
  // `write_pending_first`: the pending changes are written before the
  // journal starts (they are not part of the change) rather than within it.
  Transaction(const std::filesystem::path& canonical_root, bool write_pending_first);
  void RollBackNow();

  std::filesystem::path root_;
  std::unique_ptr<Journal> journal_;  // null when joined to an outer one
  Transaction* outer_ = nullptr;
  bool done_ = false;
};

// The journal's file name in the data directory.
inline constexpr const char* kJournalFileName = "KAVTRANS.JNL";

// Rolls back a journal that a program which died left in `root`. Returns true
// when there was one. Does nothing while a Transaction of this program, or
// another live program, holds the journal. Called by DataDir.
bool RecoverJournal(const std::filesystem::path& root);

}  // namespace kav
