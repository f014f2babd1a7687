// Import Bank Statement (banking menu I): the user picks a bank and the
// statement file the bank sent, and reviews its lines one by one with the
// items each is matched with and why; confirmed matches are applied in one
// change, every item marked presented through MarkPresented, and the bank's
// reconciliation opens with the statement's closing balance as its
// statement amount, so that its discrepancy shows what is left.
//
// Nothing is marked without the user's word: a proposal is confirmed with C,
// the sure ones all at once with S, and A applies what is confirmed. A
// statement for another account than the bank's is read only once the user
// says it is the bank's. J makes the lines nothing matched (charges,
// interest) into a new open journal batch; nothing is posted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "banking/statement_import.h"
#include "shell/session.h"

namespace kav {

// Runs the import screen until Esc at the choice of bank and file.
void STMTIMP(Session& s);

// The folders whose files the screen lists: the data directory's IMPORT
// folder, then the user's download folder.
std::vector<std::filesystem::path> ImportFolders(const Session& s);

// The screen's state: the bank and file chosen, and for each line of the
// statement the proposal shown and the one confirmed.
struct StatementImport {
  explicit StatementImport(Session& s);
  void Run();

  // The bank and file form; false on Esc. The statement read is reviewed.
  bool ChooseBankAndFile();
  // The review list until Esc (false) or an apply that succeeded (true).
  bool Review();
  // The CSV layout form for THEBANK, kept when accepted; false on Esc.
  bool AskCsvLayout();

  int THEBANK = 0;
  std::string FILENAME = std::string(50, ' ');

 private:
  static constexpr int kNone = -1;     // nothing confirmed
  static constexpr int kRefused = -2;  // the user refused the proposals

  void DrawReview();
  void ShowRow(size_t line);
  void ShowDetail();
  void ShowCounts();
  std::string StateOf(size_t line) const;
  // Confirms proposal `p` of line `line`; false, after the message, when
  // one of its items is confirmed for another line.
  bool Confirm(size_t line, size_t p);
  void ConfirmAllSure();
  bool Apply();
  // The lines nothing matched made into a new open journal batch, each set
  // against an account the user types.
  void Journal();
  void OpenReconciliation();
  std::filesystem::path Resolve(const std::string& typed) const;

  Session& s_;
  std::vector<std::filesystem::path> listed_;
  std::optional<StatementReview> review_;
  std::vector<int> chosen_;    // per line: a proposal, kNone or kRefused
  std::vector<size_t> shown_;  // per line: the proposal shown
  size_t top_ = 0;             // the line on the first row of the list
  size_t cur_ = 0;             // the current line
};

}  // namespace kav
