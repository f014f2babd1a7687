// The names of a ledger's tables. FALIASES turns a ledger number into the 47
// bare table names (three-letter code + three-digit suffix, no directory, no
// extension) that every procedure opens; no procedure spells a name itself.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kav {

// One member per file-name variable, in the order FALIASES sets them.
struct FileNames {
  std::string ACCFILE, BUDFILE, BATFILE, TRNFILE, BKYFILE, RPLFILE, BNKFILE, CHKFILE, ABLFILE,
      PASFILE, EFCFILE, AOSFILE, AGNFILE, EMTFILE, EMPFILE, SADFILE, TSWFILE, TMSFILE, PSLFILE,
      PSIFILE, LABFILE, TAXFILE, TXSFILE, PSCFILE, ADHFILE, BDSFILE, LOCFILE, DLBFILE, DBNFILE,
      FRGFILE, SUPFILE, STXFILE, ORDFILE, INVFILE, IVTFILE, CHLFILE, SRLFILE, BRCFILE, BRDFILE,
      BRBFILE, COVFILE, CSCFILE, CSIFILE, TCLFILE, DEBFILE, APIFILE, ATNFILE;
  // The system table is one per data directory, not per ledger.
  std::string SYSFILE = "SYSTEM";

  // The name held for a table code ("ACC" gives ACCFILE's value); empty when
  // the code is not one of the 47.
  const std::string& ByCode(std::string_view code) const;
};

// A file-name variable: its table code and the member that holds its name.
struct FileNameField {
  std::string_view code;      // "ACC"
  std::string_view variable;  // "ACCFILE"
  std::string FileNames::*member;
};
inline constexpr int kLedgerTableCount = 47;
// The 47 variables in FALIASES order.
const std::array<FileNameField, kLedgerTableCount>& FileNameFields();

// The three-character suffix of ledger `PID`: "00" + one digit below 10,
// otherwise "0" + two digits (1 gives "001", 10 gives "010"). Ledger numbers
// are 1 to 99; others follow the same rule and are not checked.
std::string LedgerSuffix(int PID);

// Every file name of ledger `PID`: code + LedgerSuffix(PID) (ACC001 ...).
FileNames FALIASES(int PID);

}  // namespace kav
