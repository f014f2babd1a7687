// The four statement readers on files written the way banks write them:
// OFX in SGML with CRLF and unclosed leaves, OFX 2 in XML, camt.053 with a
// batched entry and two statements, MT940 with multi-line :86: and two
// statements, a CSV export with decimal commas and a debit column. Each must
// give exactly the entries of the file; damaged and hostile files are
// refused with one line naming the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "banking/statement_file.h"
#include "banking/statement_text.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that CRLF and bytes outside ASCII reach the reader unchanged. A missing file
// is reported here by name and then gives an empty string.
std::string Slurp(const std::string& name) {
  std::ifstream in(fs::path(KAV_TEST_DIR) / "statements" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Columns count from 1. Money out and money in have a column each, so the sign comes from the
// column and not from the text: 150,00 in the debit column is read as -15000 cents.
CsvMapping GermanExport() {
  CsvMapping m;
  m.delimiter = ';';
  m.decimal = ',';
  m.skip = 2;
  m.date_column = 1;
  m.date_format = "DD.MM.YYYY";
  m.reference_column = 2;
  m.cheque_column = 3;
  m.text_column = 4;
  m.debit_column = 5;
  m.credit_column = 6;
  return m;
}

// Amounts are signed from the account holder's side, with money out negative.
struct ExpectedLine {
  std::string date;  // YYYYMMDD
  int64_t cents;
  std::string cheque, reference, bank_id, text;
};

// A balance that the format or the file does not give is nullopt, which is different from a
// balance of zero.
struct ExpectedStatement {
  std::string account, bank_code;
  std::optional<int64_t> opening, closing;
  std::string closing_date;
  std::vector<ExpectedLine> lines;
};

struct ReaderCase {
  const char* name;
  const char* file;
  StatementFormat format;
  std::vector<ExpectedStatement> statements;
};

// Keeps GoogleTest's output to the case name instead of a dump of the structure's bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class StatementReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// Runs one file through the common entry point and compares every field of every entry, so an
// entry lost, doubled or given a wrong sign is caught.
TEST_P(StatementReaderTest, GivesEveryEntryOfTheFile) {
  const ReaderCase& c = GetParam();
  const CsvMapping csv = GermanExport();
  // The CSV layout is passed for every file, so the other formats must be recognised from their
  // own bytes although a layout is at hand.
  const StatementRead read = ReadStatementBytes(Slurp(c.file), c.file, &csv);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.file->format, c.format);
  // Fatal, like the check of the line counts below, because the loops index both lists together.
  ASSERT_EQ(read.file->statements.size(), c.statements.size());
  for (size_t s = 0; s < c.statements.size(); ++s) {
    const Statement& got = read.file->statements[s];
    const ExpectedStatement& want = c.statements[s];
    EXPECT_EQ(got.account, want.account) << s;
    EXPECT_EQ(got.bank_code, want.bank_code) << s;
    EXPECT_EQ(got.opening.has_value(), want.opening.has_value()) << s;
    // A balance present on one side only has been reported by the line above; this guard merely
    // avoids reading an empty optional.
    if (got.opening && want.opening) {
      EXPECT_EQ(got.opening->cents(), *want.opening) << s;
    }
    EXPECT_EQ(got.closing.has_value(), want.closing.has_value()) << s;
    if (got.closing && want.closing) {
      EXPECT_EQ(got.closing->cents(), *want.closing) << s;
    }
    // A date that was never set comes out as eight blanks, which is what the CSV case expects.
    EXPECT_EQ(got.closing_date.Dtos(), want.closing_date) << s;
    ASSERT_EQ(got.lines.size(), want.lines.size()) << s;
    for (size_t i = 0; i < want.lines.size(); ++i) {
      const StatementLine& l = got.lines[i];
      const ExpectedLine& w = want.lines[i];
      SCOPED_TRACE("statement " + std::to_string(s) + " line " + std::to_string(i));
      EXPECT_EQ(l.date.Dtos(), w.date);
      EXPECT_EQ(l.amount.cents(), w.cents);
      EXPECT_EQ(l.cheque, w.cheque);
      EXPECT_EQ(l.reference, w.reference);
      EXPECT_EQ(l.bank_id, w.bank_id);
      EXPECT_EQ(l.text, w.text);
      // Source lines count from 1, so 0 would mean that the reader did not record where the entry
      // stood.
      EXPECT_GT(l.source_line, 0);
    }
  }
}

// Where both balances are given, the entries add up between them: 100000 + 20000 + 15000 - 6000 =
// 129000 for the first camt.053 statement, and 1000000 - 15000 + 250050 + 2000 = 1237050 for the
// first MT940 one, whose closing balance opens the next. A batched camt.053 entry yields one line
// per payment, told apart by /1 and /2 after the entry's id. Escapes such as \x82 are code page
// 437 bytes, here an e with an acute accent.
INSTANTIATE_TEST_SUITE_P(
    BanksFiles, StatementReaderTest,
    ::testing::Values(
        ReaderCase{"OfxSgmlWithCrlfAndUnclosedLeaves",
                   "ofx_sgml_crlf.ofx",
                   StatementFormat::kOfx,
                   {{"1234567",
                     "200415",
                     std::nullopt,
                     1034625,
                     "20240131",
                     {{"20240108", -15000, "001043", "", "2024010800001", "CHEQUE 1043"},
                      // CHARSET:1252 text in code page 437, an entity decoded.
                      {"20240112", 250050, "", "DEP17", "2024011200002",
                       "Caf\x82 Mar\x8Cna Deposit & transfer"},
                      {"20240131", -425, "", "", "2024013100003", "ACCOUNT FEE"}}}}},
        ReaderCase{
            "OfxXml",
            "ofx_xml.qfx",
            StatementFormat::kOfx,
            {{"7654321",
              "121000248",
              std::nullopt,
              541001,
              "20240229",
              {{"20240205", -8999, "", "", "F-0205-1", "City Power & Light Monthly electricity"},
               {"20240214", -120000, "2207", "", "F-0214-2", "Cheque 2207 - M\x81ller"}}}}},
        ReaderCase{
            "Camt053BatchedEntryAndTwoStatements",
            "camt053_batched.xml",
            StatementFormat::kCamt053,
            {{"GB29NWBK60161331926819",
              "NWBKGB2L",
              100000,
              129000,
              "20240315",
              {{"20240315", 20000, "", "INV-4711", "NTRY-0315-01/1",
                "Acme Studios Ltd Invoice 4711"},
               {"20240315", 15000, "", "", "NTRY-0315-01/2", "Bj\x94rk Films AB RF18539007547034"},
               {"20240315", -6000, "000512", "", "NTRY-0315-02", ""}}},
             {"00012345",
              "",
              std::nullopt,
              -4210,
              "20240315",
              {{"20240315", -4210, "", "", "B-1", "Bank charges March"}}}}},
        ReaderCase{"Mt940MultiLineTextAndTwoStatements",
                   "mt940_two_statements.sta",
                   StatementFormat::kMt940,
                   {{"1234567",
                     "200415",
                     1000000,
                     1237050,
                     "20240305",
                     {{"20240301", -15000, "001043", "001043", "BK24030101", "CHEQUE 001043"},
                      {"20240304", 250050, "", "DEP17", "BK24030402",
                       "DEPOSIT FROM CUSTOMER ACCOUNT ACME STUDIOS"},
                      // RD: a debit taken back, money in; entry date the day after.
                      {"20240306", 2000, "", "", "", "RETURNED DEBIT"}}},
                    {"1234567",
                     "200415",
                     1237050,
                     1236625,
                     "20240306",
                     // Value date 29 December, entered on 2 January.
                     {{"20240102", -425, "", "", "FEE", "ACCOUNT FEE DECEMBER"}}}}},
        ReaderCase{"CsvDecimalCommaAndDebitColumn",
                   "csv_decimal_comma.csv",
                   StatementFormat::kCsv,
                   {{"",
                     "",
                     std::nullopt,
                     std::nullopt,
                     "        ",
                     {{"20240305", 250050, "", "DEP17", "", "Einzahlung; Bar"},
                      {"20240306", -15000, "001043", "", "", "Scheck 1043"},
                      {"20240307", -425, "", "", "", "Geb\x81hr \"Konto\""}}}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// The message is compared whole, line number included, so a change of wording in a reader has to
// be made here as well.
struct RefusalCase {
  const char* name;
  std::string bytes;
  bool with_csv;
  const char* message;  // the whole line, after "f.dat "
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class StatementRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The refusal is what a user sees, so it must be a single line of at most 79 characters that leads
// to the place in the file.
TEST_P(StatementRefusalTest, IsOneLineNamingFileAndLine) {
  const RefusalCase& c = GetParam();
  const CsvMapping csv = GermanExport();
  // Without a layout, bytes that fit no other format cannot be taken for CSV, and that is a
  // refusal of its own.
  const StatementRead read = ReadStatementBytes(c.bytes, "f.dat", c.with_csv ? &csv : nullptr);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error, std::string("f.dat ") + c.message);
  EXPECT_LE(read.error.size(), 79u);
}

const std::string kCamtHead =
    "<?xml version=\"1.0\"?>\n"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n";

INSTANTIATE_TEST_SUITE_P(
    DamagedAndHostile, StatementRefusalTest,
    ::testing::Values(
        RefusalCase{"BillionLaughs",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
                    " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n]>\n"
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
                    "&lol2;</Document>\n",
                    false, "line 2: XML with a DOCTYPE or entities is not read"},
        RefusalCase{"ExternalEntity",
                    "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n"
                    "<!DOCTYPE OFX [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                    "<OFX><NAME>&x;</NAME></OFX>\n",
                    false, "line 3: XML with a DOCTYPE or entities is not read"},
        RefusalCase{"NoStatement", "OFXHEADER:100\r\n\r\n<OFX>\r\n</OFX>\r\n", false,
                    "line 1: no statement in the file"},
        RefusalCase{"CamtWithoutStmt", kCamtHead + "<BkToCstmrStmt/></Document>\n", false,
                    "line 2: no statement in the file"},
        RefusalCase{
            "OfxAmountDoesNotParse",
            "OFXHEADER:100\n\n<OFX><STMTRS><BANKTRANLIST>\n<STMTTRN>\n"
            "<DTPOSTED>20240101\n<TRNAMT>12.3.4\n</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n",
            false, "line 6: TRNAMT \"12.3.4\" is not an amount"},
        RefusalCase{"OfxDayInNoCalendar",
                    "OFXHEADER:100\n\n<OFX><STMTRS><BANKTRANLIST>\n<STMTTRN>\n"
                    "<DTPOSTED>20240230\n<TRNAMT>1.00\n</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n",
                    false, "line 5: DTPOSTED 20240230 is no date"},
        RefusalCase{"CamtAmountWithComma",
                    kCamtHead +
                        "<BkToCstmrStmt><Stmt>\n<Ntry>\n<Amt Ccy=\"EUR\">1,50</Amt>\n"
                        "<CdtDbtInd>CRDT</CdtDbtInd></Ntry></Stmt></BkToCstmrStmt></Document>\n",
                    false, "line 5: amount \"1,50\" is not an amount"},
        RefusalCase{"CamtIllFormed", kCamtHead + "<BkToCstmrStmt>\n<Stmt></BkToCstmrStmt>\n", false,
                    "line 5: bad XML: Premature end of data in tag BkToCstmrStmt"},
        RefusalCase{"Mt940Month13", ":20:X\n:25:1234567\n:61:241301C1,00NTRFNONREF\n", false,
                    "line 3: date 241301 is no date"},
        RefusalCase{"Mt940YearNotDigits", ":20:X\n:25:1234567\n:61:2X0101C1,00NTRFNONREF\n", false,
                    "line 3: date 2X0101 is no date"},
        RefusalCase{"Mt940AmountDoesNotParse", ":20:X\n:25:1234567\n:61:240101C1.00NTRFNONREF\n",
                    false, "line 3: :61: amount does not parse"},
        RefusalCase{"CsvMappedColumnMissing", "h\nh\n05.03.2024;R;;Text;1,00\n", true,
                    "line 3: column 6 is missing"},
        RefusalCase{"CsvQuoteLeftOpen", "h\nh\n05.03.2024;\"R;;Text;1,00;\n", true,
                    "line 3: a quote is not closed"},
        RefusalCase{"CsvAmountDoesNotParse", "h\nh\n05.03.2024;R;;Text;1.5;\n", true,
                    "line 3: amount \"1.5\" does not parse"},
        // A file's own bytes quoted in the refusal are shown printable.
        RefusalCase{"CsvDateWithBytesNotPrintable",
                    std::string("h\nh\n0") + '\0' + "5.03.2024;R;;Text;1,50;\n", true,
                    "line 3: date \"0?5.03.2024\" is no date of DD.MM.YYYY"},
        RefusalCase{"CamtAmountWithUtf8",
                    kCamtHead +
                        "<BkToCstmrStmt><Stmt>\n<Ntry>\n<Amt Ccy=\"EUR\">1.00\xE2\x82\xAC</Amt>\n"
                        "<CdtDbtInd>CRDT</CdtDbtInd></Ntry></Stmt></BkToCstmrStmt></Document>\n",
                    false, "line 5: amount \"1.00???\" is not an amount"},
        RefusalCase{"CsvDayInNoCalendar", "h\nh\n31.04.2024;R;;Text;1,50;\n", true,
                    "line 3: date \"31.04.2024\" is no date of DD.MM.YYYY"},
        RefusalCase{"CsvWithoutLayout", "05.03.2024;R;;Text;1,50;\n", false,
                    "line 1: not OFX, camt.053 or MT940; no CSV layout"},
        // Files cut short, or with a byte of a tag damaged: refused, never
        // read as a shorter statement or as any bank's.
        RefusalCase{"Mt940CutShort",
                    ":20:X\n:25:1234567\n:60F:C240101EUR0,00\n:61:240102C1,00NTRFNONREF\n"
                    ":86:PAID IN\n",
                    false, "line 1: statement cut short: no closing balance :62F:"},
        RefusalCase{"Mt940CutAfterANewStatementBegins",
                    ":20:X\n:25:1234567\n:61:240102C1,00NTRFNONREF\n-\n:20:Y\n:25:1234567\n:28C:2",
                    false, "line 5: statement cut short: no closing balance :62F:"},
        RefusalCase{"Mt940AccountTagDamaged",
                    ":20:X\n:25\xE4"
                    "1234567\n:60F:C240101EUR0,00\n:61:240102C1,00NTRFNONREF\n"
                    ":62F:C240102EUR1,00\n-\n",
                    false, "line 1: statement without its account :25:"},
        RefusalCase{"OfxCutShort",
                    "OFXHEADER:100\n\n<OFX><STMTRS><BANKACCTFROM><ACCTID>1234567</BANKACCTFROM>\n"
                    "<BANKTRANLIST>\n<STMTTRN>\n<DTPOSTED>20240101\n<TRNAMT>-31",
                    false, "line 3: statement cut short: no </STMTRS>"},
        RefusalCase{"OfxTagNameDamaged",
                    "OFXHEADER:100\n\n<OFX><STMTRS><BANKACCTFROM><ACCTID>1234567</BANKACCTFROM>\n"
                    "<BANKTRANL\xC3ST>\n<STMTTRN>\n<DTPOSTED>20240101\n<TRNAMT>-31.00\n"
                    "</STMTTRN>\n</BANKTRANLIST></STMTRS></OFX>\n",
                    false, "line 9: </BANKTRANLIST> closes no open tag"},
        RefusalCase{"OfxWithoutAccount",
                    "OFXHEADER:100\n\n<OFX><STMTRS><BANKTRANLIST>\n<STMTTRN>\n"
                    "<DTPOSTED>20240101\n<TRNAMT>1.00\n</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n",
                    false, "line 3: statement without its ACCTID"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Tries a long file name with two refusals, one short and one whose words come from the XML
// reader, to show that the name gives way before the message does.
TEST(StatementFileTest, ARefusalFitsATerminalLineAfterTheProgramsName) {
  // "kav-import: " and the refusal in 79 columns, the name shortened in its
  // middle and the words whole, so that what it says still reads.
  const std::string name = "harbour-bank-operating-account-statement-2027-01.csv";
  const StatementRead csv = ReadStatementBytes("05.03.2024;R;;Text;1,50;\n", name, nullptr);
  // Marks this refusal apart from the others, so a caller can tell that a layout is wanted without
  // searching the text; the XML refusal below must leave it unset.
  EXPECT_TRUE(csv.no_csv_layout);
  EXPECT_LE(csv.error.size() + std::string_view("kav-import: ").size(), 79u) << csv.error;
  EXPECT_NE(csv.error.find("no CSV layout"), std::string::npos) << csv.error;
  // The beginning of the name survives the shortening, so the user can still tell which file is
  // meant.
  EXPECT_EQ(csv.error.rfind("harb", 0), 0u) << csv.error;

  std::string deep = kCamtHead;
  // Three hundred open elements and no closing tag, so the reader has to refuse this file.
  for (int i = 0; i < 300; ++i) deep += "<X>";
  const StatementRead xml = ReadStatementBytes(deep, name, nullptr);
  EXPECT_FALSE(xml.no_csv_layout);
  EXPECT_LE(xml.error.size() + std::string_view("kav-import: ").size(), 79u) << xml.error;
  // Skips the name and line number: the text after the first colon and blank is the message
  // proper.
  const std::string_view said = std::string_view(xml.error).substr(xml.error.find(": ") + 2);
  EXPECT_EQ(said.rfind("bad XML", 0), 0u) << xml.error;
  // A message cut to length must end on a word and not on the blank after it.
  EXPECT_NE(said.back(), ' ') << xml.error;
}

// The times 10:20:25 and 11:25:40 contain ":20:" and ":25:", the very tags that open an MT940
// statement. Standing in the middle of a line they must not count, or such an export would go to
// the wrong reader.
TEST(StatementFileTest, TimesInACsvExportAreNoMt940Fields) {
  EXPECT_EQ(StatementFormatOf("Date;Time;Amount;Text\n05.01.2027;10:20:25;-12,50;Coffee\n"
                              "05.01.2027;11:25:40;100,00;Refund\n"),
            StatementFormat::kCsv);
  EXPECT_EQ(StatementFormatOf(":20:X\r\n:25:1234567\r\n"), StatementFormat::kMt940);
  // Here the first tag follows the message's header blocks on the same line, and the file must
  // still be taken for MT940.
  EXPECT_EQ(StatementFormatOf("{1:F01BANKXXXX0000000000}{2:I940BANKXXXXN}{4::20:X\r\n:25:1\r\n"),
            StatementFormat::kMt940);
}

TEST(StatementReaderDialectTest, Mt940TextOverSeveralFieldsAndLinesReadsWhole) {
  // One entry's text in three :86: fields; a structured :86: whose lines
  // break mid-word; a bank's header lines between two messages; a soft
  // hyphen in a date.
  const std::string sta =
      ":20:A\r\n:25:1234567\r\n:60F:C240101EUR0,00\r\n"
      ":61:240102D12,50N044NONREF\r\n:86:RETURNED\r\n:86:NOT AGREED\r\n:86:INVOICE 77\r\n"
      ":61:240103C5,00NTRFNONREF\r\n:86:051?00TRANSFER?20SALARY OCTOB\r\nER?21ACME\r\n"
      ":62F:D240103EUR7,50\r\n-\r\nBANKCODE\r\n940\r\n"
      ":20:B\r\n:25:1234567\r\n:60F:D240103EUR7,50\r\n"
      ":61:240104D1,00NMSCNONREF\r\n:86:PAID 04\xC2\xAD"
      "01\xC2\xAD"
      "2024\r\n"
      ":62F:D240104EUR8,50\r\n:86:STATEMENT NOTE\r\n-\r\n";
  const StatementRead read = ReadStatementBytes(sta, "a.sta", nullptr);
  ASSERT_TRUE(read.ok()) << read.error;
  // The lines "BANKCODE" and "940" between the two messages must neither end up in a text nor
  // start a statement of their own.
  ASSERT_EQ(read.file->statements.size(), 2u);
  const Statement& a = read.file->statements[0];
  ASSERT_EQ(a.lines.size(), 2u);
  // Three :86: fields in a row belong to the one entry before them and are joined with single
  // blanks.
  EXPECT_EQ(a.lines[0].text, "RETURNED NOT AGREED INVOICE 77");
  // Each marker such as ?20 becomes a blank, while a line break inside a structured field is
  // simply removed, so OCTOB and ER join to OCTOBER.
  EXPECT_EQ(a.lines[1].text, "051 TRANSFER SALARY OCTOBER ACME");
  const Statement& b = read.file->statements[1];
  ASSERT_EQ(b.lines.size(), 1u);
  // The two bytes of a soft hyphen become a plain hyphen. The :86: after the closing balance is a
  // note on the statement, so it must not be added to this entry's text.
  EXPECT_EQ(b.lines[0].text, "PAID 04-01-2024");
}

TEST(StatementReaderDialectTest, OfxTransactionsLeftOpenAreEachRead) {
  // An exporter that never closes STMTTRN: each new one closes the last.
  const std::string ofx =
      "OFXHEADER:100\r\n\r\n<OFX><STMTRS><BANKACCTFROM><ACCTID>1234567</BANKACCTFROM>\r\n"
      "<BANKTRANLIST>\r\n"
      "<STMTTRN><DTPOSTED>20240101<TRNAMT>-1.00<FITID>A<NAME>ONE\r\n"
      "<STMTTRN><DTPOSTED>20240102<TRNAMT>-2.00<FITID>B<NAME>TWO\r\n"
      "<STMTTRN><DTPOSTED>20240103<TRNAMT>3.00<FITID>C<NAME>THREE\r\n"
      "</BANKTRANLIST></STMTRS></OFX>\r\n";
  // The three STMTTRN tags are never closed; a reader that waited for the closing tag would lose
  // entries or run them together.
  const StatementRead read = ReadStatementBytes(ofx, "a.ofx", nullptr);
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.file->statements.size(), 1u);
  const std::vector<StatementLine>& lines = read.file->statements[0].lines;
  ASSERT_EQ(lines.size(), 3u);
  // The middle entry is the telling one, as it is opened and closed by its neighbours; -2.00 shows
  // that the third amount did not overwrite it.
  EXPECT_EQ(lines[1].amount.cents(), -200);
  // The last entry has no successor and is completed by the end of the transaction list.
  EXPECT_EQ(lines[2].text, "THREE");
}

TEST(StatementReaderDialectTest, CamtAmountsWithMoreDecimalsThatAreZerosRead) {
  const StatementRead read = ReadStatementBytes(
      kCamtHead +
          "<BkToCstmrStmt><Stmt><Acct><Id><IBAN>GB1</IBAN></Id></Acct>\n"
          "<Ntry><Amt Ccy=\"EUR\">12.3400</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
          "<BookgDt><Dt>2024-01-02</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>\n",
      "a.xml", nullptr);
  ASSERT_TRUE(read.ok()) << read.error;
  // at(0) throws if there is no statement, where an index would read past the end.
  ASSERT_EQ(read.file->statements.at(0).lines.size(), 1u);
  // 12.3400 is 1234 cents, as the extra decimals are zeros, and the DBIT mark, not the amount,
  // supplies the minus sign.
  EXPECT_EQ(read.file->statements[0].lines[0].amount.cents(), -1234);
}

TEST(StatementFileTest, AFileOver64MiBIsRefusedUnread) {
  // The process id keeps test runs at the same time from sharing one file.
  const fs::path path = fs::temp_directory_path() / ("kav-big-" + std::to_string(::getpid()));
  {
    std::ofstream out(path, std::ios::binary);
    // Seeking to the limit and writing one byte gives a file exactly one byte too large, without
    // writing the 64 MiB before it.
    out.seekp(static_cast<std::streamoff>(kMaxStatementBytes));
    out.put('x');
  }
  const StatementRead read = ReadStatementFile(path, nullptr);
  // Removed before the checks, so a failed one does not leave the large file behind.
  fs::remove(path);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error, path.filename().string() + " line 1: larger than 64 MiB");
}

TEST(StatementFileTest, AMissingFileIsRefused) {
  const StatementRead read = ReadStatementFile("/nonexistent/stmt.ofx", nullptr);
  EXPECT_EQ(read.error, "stmt.ofx line 1: cannot be read");
}

// A group character of 0 means that no thousands separator is accepted; an empty cents value means
// that the text must be refused.
struct AmountCase {
  const char* text;
  char decimal, group;
  std::optional<int64_t> cents;
};

// Whatever is not plainly an amount has to give nothing, since a guessed figure would go into the
// ledger.
TEST(StatementTextTest, AmountsParseStrictly) {
  // At most two decimals count, and any further ones must be zeros: 12.3400 is 1234 cents, 12.3401
  // is refused. Either side of the decimal sign may be empty, so "1234," is 123400 and ",5" is 50.
  // Groups need exactly three digits after each separator and at most three before the first, so
  // 1.23,45 and 12345.678,9 are both refused.
  const AmountCase cases[] = {{"12.34", '.', 0, 1234},
                              {"-12.5", '.', 0, -1250},
                              {"+7", '.', 0, 700},
                              {"1.234,56", ',', '.', 123456},
                              {"1234,", ',', 0, 123400},
                              {",5", ',', 0, 50},
                              {"12.345", '.', 0, std::nullopt},
                              {"1e6", '.', 0, std::nullopt},
                              {"(5)", '.', 0, std::nullopt},
                              {"1.23,45", ',', '.', std::nullopt},
                              {"12345.678,9", ',', '.', std::nullopt},
                              {"", '.', 0, std::nullopt},
                              {"-", '.', 0, std::nullopt},
                              {"12345678901234", '.', 0, std::nullopt},
                              {"1 000", '.', 0, std::nullopt},
                              {"12.3400", '.', 0, 1234},
                              {"1.234,5000", ',', '.', 123450},
                              {"12.3401", '.', 0, std::nullopt},
                              {"12.34x0", '.', 0, std::nullopt}};
  for (const AmountCase& c : cases) {
    const std::optional<Money> m = ParseAmount(c.text, c.decimal, c.group);
    EXPECT_EQ(m.has_value(), c.cents.has_value()) << c.text;
    // Compared only when both have a value; a difference in presence has been reported by the line
    // above.
    if (m && c.cents) {
      EXPECT_EQ(m->cents(), *c.cents) << c.text;
    }
  }
}

// The same e with an acute accent arrives as two bytes in UTF-8 and as \xE9 in the other two sets,
// and must become \x82 from each.
TEST(StatementTextTest, TextBecomesCodePage437) {
  // The euro sign has no place in code page 437 and gives one question mark for the character, not
  // one for each of its three bytes. The literal is split before the 5, which the hex escape would
  // otherwise take in.
  EXPECT_EQ(ToCp437("Caf\xC3\xA9 \xE2\x82\xAC"
                    "5",
                    Charset::kUtf8),
            "Caf\x82 ?5");
  // In Windows-1252 the byte \x80 is the euro sign and \x96 a dash, which is turned into a plain
  // hyphen.
  EXPECT_EQ(ToCp437("Caf\xE9 \x80"
                    "5 \x96 x",
                    Charset::kWindows1252),
            "Caf\x82 ?5 - x");
  EXPECT_EQ(ToCp437("\x80\xE9", Charset::kLatin1), "?\x82");
  // Tabs, line ends and runs of blanks shrink to one blank, and those at either end go.
  EXPECT_EQ(ToCp437("  a\t\r\n b  ", Charset::kUtf8), "a b");
  EXPECT_EQ(GuessCharset("Caf\xC3\xA9"), Charset::kUtf8);
  // A lone \xE9 is not valid UTF-8, which is what tells the two sets apart when a file does not
  // name its own.
  EXPECT_EQ(GuessCharset("Caf\xE9"), Charset::kWindows1252);
}

}  // namespace
}  // namespace kav
