/*
 * Builds a ledger's table names from one list that pairs each table code with the string member
 * holding its name. FALIASES walks the list to fill a FileNames and ByCode walks it again to read
 * one name back, so both agree on which code belongs to which member. SYSFILE is outside the list:
 * it keeps its default, and ByCode cannot reach it.
 */
#include "ledger/file_set.h"

namespace kav {

const std::array<FileNameField, kLedgerTableCount>& FileNameFields() {
  // The array size is fixed, so an entry too many fails to compile, but a missing one leaves a
  // blank entry whose null member pointer FALIASES would then dereference.
  static const std::array<FileNameField, kLedgerTableCount> kFields = {{
      {"ACC", "ACCFILE", &FileNames::ACCFILE}, {"BUD", "BUDFILE", &FileNames::BUDFILE},
      {"BAT", "BATFILE", &FileNames::BATFILE}, {"TRN", "TRNFILE", &FileNames::TRNFILE},
      {"BKY", "BKYFILE", &FileNames::BKYFILE}, {"RPL", "RPLFILE", &FileNames::RPLFILE},
      {"BNK", "BNKFILE", &FileNames::BNKFILE}, {"CHK", "CHKFILE", &FileNames::CHKFILE},
      {"ABL", "ABLFILE", &FileNames::ABLFILE}, {"PAS", "PASFILE", &FileNames::PASFILE},
      {"EFC", "EFCFILE", &FileNames::EFCFILE}, {"AOS", "AOSFILE", &FileNames::AOSFILE},
      {"AGN", "AGNFILE", &FileNames::AGNFILE}, {"EMT", "EMTFILE", &FileNames::EMTFILE},
      {"EMP", "EMPFILE", &FileNames::EMPFILE}, {"SAD", "SADFILE", &FileNames::SADFILE},
      {"TSW", "TSWFILE", &FileNames::TSWFILE}, {"TMS", "TMSFILE", &FileNames::TMSFILE},
      {"PSL", "PSLFILE", &FileNames::PSLFILE}, {"PSI", "PSIFILE", &FileNames::PSIFILE},
      {"LAB", "LABFILE", &FileNames::LABFILE}, {"TAX", "TAXFILE", &FileNames::TAXFILE},
      {"TXS", "TXSFILE", &FileNames::TXSFILE}, {"PSC", "PSCFILE", &FileNames::PSCFILE},
      {"ADH", "ADHFILE", &FileNames::ADHFILE}, {"BDS", "BDSFILE", &FileNames::BDSFILE},
      {"LOC", "LOCFILE", &FileNames::LOCFILE}, {"DLB", "DLBFILE", &FileNames::DLBFILE},
      {"DBN", "DBNFILE", &FileNames::DBNFILE}, {"FRG", "FRGFILE", &FileNames::FRGFILE},
      {"SUP", "SUPFILE", &FileNames::SUPFILE}, {"STX", "STXFILE", &FileNames::STXFILE},
      {"ORD", "ORDFILE", &FileNames::ORDFILE}, {"INV", "INVFILE", &FileNames::INVFILE},
      {"IVT", "IVTFILE", &FileNames::IVTFILE}, {"CHL", "CHLFILE", &FileNames::CHLFILE},
      {"SRL", "SRLFILE", &FileNames::SRLFILE}, {"BRC", "BRCFILE", &FileNames::BRCFILE},
      {"BRD", "BRDFILE", &FileNames::BRDFILE}, {"BRB", "BRBFILE", &FileNames::BRBFILE},
      {"COV", "COVFILE", &FileNames::COVFILE}, {"CSC", "CSCFILE", &FileNames::CSCFILE},
      {"CSI", "CSIFILE", &FileNames::CSIFILE}, {"TCL", "TCLFILE", &FileNames::TCLFILE},
      {"DEB", "DEBFILE", &FileNames::DEBFILE}, {"API", "APIFILE", &FileNames::APIFILE},
      {"ATN", "ATNFILE", &FileNames::ATNFILE},
  }};
  return kFields;
}

const std::string& FileNames::ByCode(std::string_view code) const {
  // Static, so that the reference returned for an unknown code outlives the call.
  static const std::string kNone;
  for (const FileNameField& f : FileNameFields()) {
    // The match is exact, so "acc" finds nothing. The reference points into this object and lasts
    // no longer than it does.
    if (f.code == code) return this->*f.member;
  }
  return kNone;
}

// Nothing is cut to three characters: 100 gives "0100".
std::string LedgerSuffix(int PID) { return (PID < 10 ? "00" : "0") + std::to_string(PID); }

FileNames FALIASES(int PID) {
  const std::string EXT = LedgerSuffix(PID);
  FileNames names;
  for (const FileNameField& f : FileNameFields()) {
    names.*f.member = std::string(f.code) + EXT;
  }
  return names;
}

}  // namespace kav
