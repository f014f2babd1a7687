/*
 * Holds the delivered table layouts to rules stated separately from them: the limits of the DBF
 * format, a written-out list of expected fields, and the widths that values need when one table
 * feeds another. The later tests join those layouts to the list of ledger tables, where a code
 * leads to a template, a permanent index key and a country. FieldOf and KeyFields bridge the two,
 * since the names in a key must turn up as fields of the table's template. A changed layout or
 * ledger table therefore has to agree with several tests here at once.
 */
#include "ledger/layouts.h"

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ledger/file_set.h"
#include "platform/storage/data_dir.h"
#include "platform/values/error.h"

namespace kav {
namespace {

// Scans the fields in order and returns a pointer into the layout itself, so the result lives only
// as long as the layout does. The comparison is exact, so a lower-case name finds nothing, and an
// absent field gives null.
const FieldDef* FieldOf(const TableLayout& t, std::string_view name) {
  for (const FieldDef& f : t.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

TEST(LayoutsTest, EveryFieldIsAValidDbfField) {
  for (const TableLayout& t : DeliveredLayouts()) {
    SCOPED_TRACE(t.name);
    EXPECT_FALSE(t.fields.empty());
    EXPECT_LE(t.name.size(), 8u);
    std::set<std::string> names;
    // Starts at 1 because a DBF record has a one-byte deletion flag ahead of its fields. ABLTMPLT,
    // for example, comes to 1 + 8 + 3 + 15 = 27 bytes.
    int record_length = 1;
    for (const FieldDef& f : t.fields) {
      SCOPED_TRACE(f.name);
      EXPECT_TRUE(names.insert(f.name).second) << "duplicate field";
      // An assertion rather than an expectation, because the first character is read below. A
      // failure ends the whole test, leaving later tables unchecked.
      ASSERT_FALSE(f.name.empty());
      // A DBF header gives a field name eleven bytes including the terminating zero, which leaves
      // ten characters.
      EXPECT_LE(f.name.size(), 10u);
      // The cast matters because std::isupper is undefined for negative values, which a plain char
      // can have.
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(f.name[0])));
      for (char c : f.name) {
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)) || c == '_');
      }
      switch (f.type) {
        case FieldType::kChar:
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 254);
          EXPECT_EQ(f.decimals, 0);
          break;
        case FieldType::kNumeric:
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 19);
          // The point takes one place and a digit must stand before it. With 2 decimals the least
          // width is 4, enough for 9.99.
          if (f.decimals > 0) {
            EXPECT_GE(f.width, f.decimals + 2);
          }
          break;
        case FieldType::kDate:
          // DBF stores a date as eight digits, YYYYMMDD.
          EXPECT_EQ(f.width, 8);
          break;
        case FieldType::kLogical:
          EXPECT_EQ(f.width, 1);
          break;
        default:
          ADD_FAILURE() << "unknown type";
      }
      record_length += f.width;
    }
    // The file header keeps the record length in two bytes, so 65535 is the largest it can state.
    EXPECT_LT(record_length, 65536);
  }
}

// Field name, type, width (or the least width), decimals, as the ledger's
// record layouts and the settings tables fix them.
struct Expected {
  const char* name;
  FieldType type;
  int width;
  int decimals = 0;
  // Turns the width into a lower bound. It is the last member of a positional initializer, so the
  // rows that set it must also spell out their decimals, even when these are 0.
  bool at_least = false;
};
constexpr FieldType kC = FieldType::kChar, kN = FieldType::kNumeric, kD = FieldType::kDate,
                    kL = FieldType::kLogical;

// The table is built on the first call and shared afterwards. The map orders the tables by name,
// but each vector keeps the order written here, and that order is itself checked.
const std::map<std::string, std::vector<Expected>>& FixedLayouts() {
  static const std::map<std::string, std::vector<Expected>> kFixed = {
      {"SYSTEM",
       {{"SYSID", kN, 2, 0, true},
        {"SYSTITLE", kC, 1, 0, true},
        {"SYSMAXPER", kN, 2, 0, true},
        {"SYSFIRSTPD", kD, 8},
        {"SYSPERSIZE", kN, 2, 0, true},
        {"SYSPERTYPE", kC, 1},
        {"SYSUPDATE", kD, 8},
        {"SYSLPDATE", kD, 8},
        {"SYSUNPOST", kN, 4, 0, true},
        {"SYSBUDGET", kN, 4, 2, true},
        {"SYSLBATID", kN, 1, 0, true},
        {"SYSMANPW", kC, 128}}},
      {"ACCTMPLT",
       {{"ACCNUMBER", kC, 8},
        {"ACCDESCRIP", kC, 25},
        {"ACCTYPE", kC, 1},
        {"ACCREPLVL", kC, 1},
        {"ACCBUDACC", kC, 8},
        // Balances are never reset: wide enough for years of a big turnover.
        {"ACCBAL", kN, 15, 2}}},
      {"ABLTMPLT", {{"ABLACC", kC, 8}, {"ABLPER", kN, 3}, {"ABLV", kN, 15, 2}}},
      {"BATTMPLT",
       {{"BATID", kN, 4, 0, true},
        {"BATTYPE", kC, 1},
        {"BATDATE", kD, 8},
        {"BATDATEPST", kD, 8},
        {"BATPOST", kL, 1},
        {"BATCLOSED", kL, 1}}},
      {"TRNTMPLT",
       {{"TRNLEDGER", kC, 2},
        {"TRNBATCHID", kN, 4, 0, true},
        {"TRNTYPE", kC, 1},
        {"TRNDATE", kD, 8},
        {"TRNREF", kC, 6},
        {"TRNBANK", kN, 2},
        {"TRNNARR1", kC, 25},
        {"TRNNARR2", kC, 20},
        {"TRNACC", kC, 8},
        {"TRNAMT", kN, 11, 2}}},
      {"BKYTMPLT",
       {{"BKYTRNTYPE", kC, 1},
        {"BKYBATCHID", kN, 4, 0, true},
        {"BKYBDATE", kD, 8},
        {"BKYBANKID", kN, 2},
        {"BKYBANKACC", kC, 8},
        {"BKYBANKDES", kC, 36}}},
      {"RPLTMPLT", {{"RPLID", kC, 1}, {"RPLDESCRIP", kC, 30}}},
      {"BNKTMPLT",
       {{"BNKID", kN, 2},
        {"BNKDESCRIP", kC, 25},
        {"BNKACCINT", kC, 8},
        {"BNKACCEXT", kC, 7},
        {"BNKSORT", kC, 7, 0, true},
        {"BNKUNPCHK", kN, 11, 2, true},
        {"BNKUNPDEP", kN, 11, 2, true}}},
      {"CHKTMPLT",
       {{"CHKBANK", kN, 2}, {"CHKFIRST", kN, 6}, {"CHKLAST", kN, 6}, {"CHKMAP", kC, 250}}},
      {"BRFTMPLT",
       {{"BRFBANK", kN, 2},
        {"BRFREF", kC, 6},
        {"BRFNARR", kC, 25},
        {"BRFDATE", kD, 8},
        {"BRFAMT", kN, 11, 2},
        {"BRFPRESENT", kL, 1}}},
      {"PASTMPLT", {{"PASSWORD", kC, 128}, {"PASACCESSA", kC, 34}}},
      {"ENVIRON",
       {{"ENVBRIT", kL, 1},
        {"ENVPRT", kN, 1, 0, true},
        {"ENVPAGE", kN, 2, 0, true},
        {"ENVCONAME", kC, 1, 0, true},
        {"ENVDOLLAR", kC, 1, 0, true},
        {"ENVCOL1", kC, 14, 0, true},
        {"ENVCOL2", kC, 14, 0, true},
        {"ENVCOL3", kC, 14, 0, true},
        {"ENVCOL4", kC, 14, 0, true},
        {"ENVCOL5", kC, 14, 0, true},
        {"ENVCOL1M", kC, 14, 0, true},
        {"ENVCOL2M", kC, 14, 0, true},
        {"ENVCOL3M", kC, 14, 0, true},
        {"ENVCOL4M", kC, 14, 0, true},
        {"ENVCOL5M", kC, 14, 0, true}}},
      {"PRINTERS",
       {{"PRI_NAME", kC, 1, 0, true},
        {"PRI_PBLK", kC, 15},
        {"PRI_PRED", kC, 15},
        {"PRI_PGRN", kC, 15},
        {"PRI_PBLU", kC, 15},
        {"PRI_PCOM", kC, 15},
        {"PRI_PEXP", kC, 15},
        {"PRI_PBOLD", kC, 15},
        {"PRI_XPCOM", kC, 15},
        {"PRI_XPEXP", kC, 15},
        {"PRI_XPBOLD", kC, 15},
        {"PRI_DOLLAR", kC, 15}}},
  };
  return kFixed;
}

TEST(LayoutsTest, FixedLayoutsHaveExactlyTheirFieldsInOrder) {
  for (const auto& [name, expected] : FixedLayouts()) {
    SCOPED_TRACE(name);
    const TableLayout& t = LayoutOf(name);
    // The loop indexes both lists with the same i, so unequal lengths must stop the test first.
    // This is also what catches a field added at the end of a layout.
    ASSERT_EQ(t.fields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Expected& e = expected[i];
      const FieldDef& f = t.fields[i];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(f.name, e.name);
      EXPECT_EQ(f.type, e.type);
      EXPECT_EQ(f.decimals, e.decimals);
      // BATID, listed as at least 4, passes with a width of 4 or 6 and fails with 3. ACCNUMBER,
      // listed as exactly 8, fails with 9.
      if (e.at_least) {
        EXPECT_GE(f.width, e.width);
      } else {
        EXPECT_EQ(f.width, e.width);
      }
    }
  }
}

TEST(LayoutsTest, ValuesCopiedBetweenTablesFitTheirTarget) {
  // The source comes first and the target second. The order matters because the width check below
  // runs in one direction only.
  struct Pair {
    const char *from_table, *from_field, *to_table, *to_field;
  };
  for (const Pair& p : {
           Pair{"BATTMPLT", "BATID", "TRNTMPLT", "TRNBATCHID"},
           Pair{"BATTMPLT", "BATID", "BKYTMPLT", "BKYBATCHID"},
           Pair{"BUDPXB", "ACCBAL", "ACCTMPLT", "ACCBAL"},
           Pair{"BUDPXB", "ACCNUMBER", "ACCTMPLT", "ACCNUMBER"},
           Pair{"NAMPXB", "SYSTITLE", "SYSTEM", "SYSTITLE"},
           Pair{"NAMPXB", "SYSBUDGET", "SYSTEM", "SYSBUDGET"},
           Pair{"TRNTMPLT", "TRNAMT", "BRFTMPLT", "BRFAMT"},
           Pair{"TRNTMPLT", "TRNREF", "BRFTMPLT", "BRFREF"},
           Pair{"TRNTMPLT", "TRNNARR1", "BRFTMPLT", "BRFNARR"},
           Pair{"ACCTMPLT", "ACCBAL", "ABLTMPLT", "ABLV"},
       }) {
    SCOPED_TRACE(std::string(p.to_table) + "." + p.to_field);
    const FieldDef* from = FieldOf(LayoutOf(p.from_table), p.from_field);
    const FieldDef* to = FieldOf(LayoutOf(p.to_table), p.to_field);
    // Both pointers are dereferenced below, so a misspelt or removed field has to end the test
    // here.
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(from->type, to->type);
    EXPECT_EQ(from->decimals, to->decimals);
    // The target may be wider but not narrower, or a large value would not fit. Widening TRNAMT
    // from 11 to 12 therefore means widening BRFAMT as well.
    EXPECT_LE(from->width, to->width);
  }
}

TEST(LayoutsTest, StagingTablesHoldTheImportedFields) {
  const TableLayout& nam = LayoutOf("NAMPXB");
  EXPECT_NE(FieldOf(nam, "SYSTITLE"), nullptr);
  EXPECT_NE(FieldOf(nam, "SYSBUDGET"), nullptr);
  const TableLayout& bud = LayoutOf("BUDPXB");
  // Guards the access to the first field on the next line, whose position in the layout is checked
  // as well as its presence.
  ASSERT_FALSE(bud.fields.empty());
  EXPECT_EQ(bud.fields[0].name, "ACCNUMBER");
  EXPECT_NE(FieldOf(bud, "ACCBAL"), nullptr);
  // Every further field is carried into the budget chart by name.
  for (const FieldDef& f : bud.fields) EXPECT_NE(FieldOf(LayoutOf("ACCTMPLT"), f.name), nullptr);
}

TEST(LayoutsTest, LedgerTablesAreTheFileSetWithTheirTemplates) {
  // These sets hold views, not copies, so the codes and template names must have storage that
  // outlasts the loops filling them.
  std::set<std::string_view> file_set;
  for (const FileNameField& f : FileNameFields()) file_set.insert(f.code);
  std::set<std::string_view> ledger;
  std::set<std::string_view> used_templates;
  for (const LedgerTable& t : LedgerTables()) {
    SCOPED_TRACE(std::string(t.code));
    EXPECT_TRUE(ledger.insert(t.code).second);
    // API is the one ledger table without a template. Skipping it here keeps its empty name out of
    // the suffix and layout checks.
    if (t.code == "API") {
      EXPECT_TRUE(t.template_name.empty());
      continue;
    }
    EXPECT_TRUE(t.template_name.ends_with("TMPLT"));
    EXPECT_NE(FindLayout(t.template_name), nullptr);
    used_templates.insert(t.template_name);
  }
  // Equality works both ways: a file code without a ledger table fails, and so does a ledger table
  // without a file code.
  EXPECT_EQ(ledger, file_set);
  EXPECT_EQ(LedgerTables().back().code, "API");
  // Every delivered template makes at least one ledger table.
  for (const TableLayout& t : DeliveredLayouts()) {
    if (t.name.ends_with("TMPLT")) {
      EXPECT_TRUE(used_templates.count(t.name)) << t.name;
    }
  }
}

TEST(LayoutsTest, TemplatesMarkedForRecordsAndCountries) {
  std::set<std::string_view> with_records;
  for (const LedgerTable& t : LedgerTables()) {
    if (t.with_records) with_records.insert(t.code);
  }
  // The whole set is compared, so marking or unmarking a table with with_records means changing
  // this list too.
  EXPECT_EQ(with_records, (std::set<std::string_view>{"PSL", "PSC", "PSI", "LAB", "TAX", "TXS",
                                                      "CHL", "SRL", "TCL", "COV", "CSC"}));
  EXPECT_EQ(FindLedgerTable("TAX")->country, "061");
  EXPECT_EQ(FindLedgerTable("TCL")->country, "064");
  EXPECT_EQ(FindLedgerTable("ACC")->country, "");
}

// The lower-case field names a key expression refers to.
std::vector<std::string> KeyFields(std::string_view key) {
  // A match must begin with a letter, which keeps the widths and decimals inside STR out of the
  // result.
  static const std::regex kWord("[a-z][a-z0-9_]*");
  std::vector<std::string> fields;
  // The regex iterator works on std::string iterators and keeps referring to the text, so this
  // copy must live through the loop.
  std::string text(key);
  for (std::sregex_iterator it(text.begin(), text.end(), kWord), end; it != end; ++it) {
    std::string w = it->str();
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fields.push_back(w);
  }
  return fields;
}

TEST(LayoutsTest, PermanentIndexesAreTheThirteenWithTheirKeys) {
  std::map<std::string_view, std::string_view> keys;
  for (const LedgerTable& t : LedgerTables()) {
    if (t.index_key.empty()) continue;
    keys[t.code] = t.index_key;
    std::vector<std::string> fields = KeyFields(t.index_key);
    // Without this check a key that yields no names would pass, as the loop below would have
    // nothing to test.
    EXPECT_FALSE(fields.empty()) << t.index_key;
    for (const std::string& f : fields) {
      EXPECT_NE(FieldOf(LayoutOf(t.template_name), f), nullptr) << t.code << ": " << t.index_key;
    }
  }
  // Direct debits are found by bank and narration in upper case, so their
  // index has that key from the start, not only after a rebuild.
  const std::map<std::string_view, std::string_view> kKeys = {
      {"ACC", "accnumber"},
      {"BUD", "accnumber"},
      {"ABL", "ablacc+STR(ablper,3,0)"},
      {"BAT", "batid"},
      {"EMP", "empcode"},
      {"TSW", "tmsempl"},
      {"BDS", "budnumber+STR(budperiod,3,0)"},
      {"LOC", "loccode"},
      {"DBN", "dbnacc"},
      {"BRC", "STR(brfbank,2,0)+brfref"},
      {"BRD", "STR(brfbank,2,0)+brfref"},
      {"BRB", "STR(brfbank,2,0)+UPPER(brfnarr)"},
      // The history's lines by batch, kept as runs (PermanentRunIndex).
      {"TRN", "trnbatchid"},
  };
  // Comparing whole maps catches a missing index, an extra one and a changed key alike.
  EXPECT_EQ(keys, kKeys);
}

TEST(LayoutsTest, TheDataDirectoryKnowsEachPermanentIndexByItsFileName) {
  for (const LedgerTable& t : LedgerTables()) {
    // The key depends on the code and not on the number after it, so 001 and 012 must agree. For a
    // table without a permanent index both sides are empty.
    EXPECT_EQ(PermanentIndexKey(std::string(t.code) + "001"), t.index_key) << t.code;
    EXPECT_EQ(PermanentIndexKey(std::string(t.code) + "012"), t.index_key) << t.code;
  }
  // Only a known code followed by exactly three digits counts: ACC0011 has one digit too many and
  // ACCX01 a letter in place of one.
  for (const char* other : {"TEMP", "TEMP1", "ACC", "ACC0011", "ACCX01", "SYSTEM", ""}) {
    EXPECT_EQ(PermanentIndexKey(other), "") << other;
  }
  DataDir dir("/nowhere");
  EXPECT_EQ(dir.KnownIndexKey("ACC001"), "");  // a directory told nothing knows nothing
  // The directory takes its keys from the function handed over here, so this must come before any
  // lookup that expects one.
  dir.KnowIndexKeys(&PermanentIndexKey);
  // KnownIndexKey accepts looser names than PermanentIndexKey is tested with: lower case, an
  // extension and surrounding spaces do not matter. A name with a folder in front, as in the last
  // case, gets no key.
  EXPECT_EQ(dir.KnownIndexKey("acc001.idx"), "accnumber");
  EXPECT_EQ(dir.KnownIndexKey(" BRB001 "), "STR(brfbank,2,0)+UPPER(brfnarr)");
  EXPECT_EQ(dir.KnownIndexKey("TEMP"), "");
  EXPECT_EQ(dir.KnownIndexKey("OLD\\ACC001"), "");
}

TEST(LayoutsTest, ADirectDebitIsSoughtByBankAndUpperCaseNarration) {
  // The result must match the BRB key STR(brfbank,2,0)+UPPER(brfnarr) character for character, so
  // bank 3 is padded to two places.
  EXPECT_EQ(DirectDebitSeek(3, "Wages June"), " 3WAGES JUNE");
  // Upper-casing only a to z would leave \x82 as it is, and the seek would miss the entry.
  EXPECT_EQ(DirectDebitSeek(12, "caf\x82"), "12CAF\x90");  // e acute, as UPPER makes it
}

TEST(LayoutsTest, CompanionFieldsTheLedgerUsesExist) {
  struct Use {
    const char *table, *field;
  };
  for (const Use& u :
       {Use{"EMPTMPLT", "EMPCODE"}, Use{"EMPTMPLT", "EMPBANK"}, Use{"TMSTMPLT", "TMSEMPL"},
        Use{"SUPTMPLT", "SUPID"}, Use{"SUPTMPLT", "SUPDESCRIP"}, Use{"SUPTMPLT", "SUPAMTOS0"},
        Use{"SUPTMPLT", "SUPAMTOS1"}, Use{"SUPTMPLT", "SUPAMTOS2"}, Use{"SUPTMPLT", "SUPAMTOS3"},
        Use{"SUPTMPLT", "SUPAMTOS4"}}) {
    EXPECT_NE(FieldOf(LayoutOf(u.table), u.field), nullptr) << u.table << "." << u.field;
  }
  // The ageing columns shift into each other, so they must be alike.
  const TableLayout& sup = LayoutOf("SUPTMPLT");
  // Each column is measured against SUPAMTOS0, which makes all five equal in width.
  for (const char* f : {"SUPAMTOS1", "SUPAMTOS2", "SUPAMTOS3", "SUPAMTOS4"}) {
    EXPECT_EQ(FieldOf(sup, f)->width, FieldOf(sup, "SUPAMTOS0")->width);
  }
}

TEST(LayoutsTest, LookupByTemplateCodeOrTableNameWhateverTheCase) {
  const TableLayout* acc = FindLayout("ACCTMPLT");
  ASSERT_NE(acc, nullptr);
  // Compares addresses, so every spelling must lead to the one stored layout and not to an equal
  // copy.
  EXPECT_EQ(FindLayout("acctmplt"), acc);
  EXPECT_EQ(FindLayout("ACC"), acc);
  // Several ledger tables can share a template: BUD is laid out as ACC is, and below ATN uses
  // TRNTMPLT and DEB uses SUPTMPLT.
  EXPECT_EQ(FindLayout("BUD001"), acc);
  EXPECT_EQ(FindLayout("acc099"), acc);
  EXPECT_EQ(&LayoutOf("ATN001"), FindLayout("TRNTMPLT"));
  EXPECT_EQ(&LayoutOf("DEB001"), FindLayout("SUPTMPLT"));
  EXPECT_EQ(&LayoutOf("environ"), FindLayout("ENVIRON"));
  // API is a ledger table but has no template, so there is no layout to find.
  EXPECT_EQ(FindLayout("API001"), nullptr);
  EXPECT_EQ(FindLayout("ACC1"), nullptr);
  EXPECT_EQ(FindLayout("ACCXYZ"), nullptr);
  EXPECT_EQ(FindLayout(""), nullptr);
  // LayoutOf throws where FindLayout returns null, which is why callers can use its reference
  // without a check.
  EXPECT_THROW(LayoutOf("NOSUCH"), KavError);
}

}  // namespace
}  // namespace kav
