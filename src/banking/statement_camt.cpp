/*
 * Turns camt.053 XML into statements whose lines carry signed amounts. ReadCamt053 parses the
 * bytes, checks the root and hands each Stmt to ReadStmt, which takes the account and balances and
 * then lets ReadEntry append lines to the same Statement. ReadEntry fills a base line from the
 * entry and copies it once, or once per transaction, with FillFromTransaction adding what the
 * transaction knows. Faults go to RefuseStatement, which does not return, so a caller gets the
 * whole file or nothing.
 */
#include "banking/statement_camt.h"

#include <string>
#include <vector>

#include "banking/statement_text.h"
#include "banking/statement_xml.h"

namespace kav {
namespace {

// Ends in a dot so that whatever version follows matches by prefix, as in camt.053.001.02.
constexpr std::string_view kNamespace = "urn:iso:std:iso:20022:tech:xsd:camt.053.";

// For text that ends up in a Statement; codes, dates and amounts are compared or parsed from
// XmlText without conversion.
std::string Text(const xmlNode* node) { return ToCp437(XmlText(node), Charset::kUtf8); }

// Dt (YYYY-MM-DD) or DtTm (YYYY-MM-DDThh:mm:ss) under `parent`.
std::optional<Date> CamtDate(const xmlNode* parent) {
  // An absent date gives nullopt so that the caller can try another element; one that is present
  // but malformed is refused below.
  if (!parent) return std::nullopt;
  const xmlNode* node = XmlChild(parent, "Dt");
  if (!node) node = XmlChild(parent, "DtTm");
  if (!node) return std::nullopt;
  const std::string text = XmlText(node);
  const std::string_view t = text;
  std::optional<Date> day;
  // Only the first ten characters count: 2024-03-05T10:15:00 gives 2024, 3 and 5, and the time is
  // dropped.
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    day = CheckedDate(DigitsValue(t.substr(0, 4)), DigitsValue(t.substr(5, 2)),
                      DigitsValue(t.substr(8, 2)));
  }
  if (!day) RefuseStatement(XmlLine(node), "date \"" + text.substr(0, 24) + "\" is no date");
  return day;
}

// Amt, signed by CdtDbtInd (CRDT in, DBIT out) found beside it in `holder`
// or, failing that, in `fallback`.
Money SignedAmount(const xmlNode* amt, const xmlNode* holder, const xmlNode* fallback) {
  const std::string text = XmlText(amt);
  const std::optional<Money> amount = ParseAmount(text, '.');
  // The direction comes from CdtDbtInd alone. A minus sign here would cancel against DBIT and turn
  // -5.00 into 5.00 of money in.
  if (!amount || amount->IsNegative()) {
    RefuseStatement(XmlLine(amt), "amount \"" + text.substr(0, 20) + "\" is not an amount");
  }
  std::string sign = XmlText(XmlChild(holder, "CdtDbtInd"));
  // Lets a transaction without its own indicator take the entry's. Entries and balances are read
  // with a null fallback, so they must state theirs.
  if (sign.empty()) sign = XmlText(XmlChild(fallback, "CdtDbtInd"));
  if (sign == "CRDT") return *amount;
  if (sign == "DBIT") return -*amount;
  RefuseStatement(XmlLine(holder), "CdtDbtInd missing or not CRDT or DBIT");
}

// The amount of one transaction of a batched entry: Amt (version 4 on) or
// AmtDtls/TxAmt/Amt; null when it states none.
const xmlNode* TransactionAmount(const xmlNode* tx) {
  if (const xmlNode* amt = XmlChild(tx, "Amt")) return amt;
  return XmlPath(tx, {"AmtDtls", "TxAmt", "Amt"});
}

std::string Remittance(const xmlNode* tx) {
  std::string text;
  const xmlNode* rmt = XmlChild(tx, "RmtInf");
  for (const xmlNode* u : XmlChildren(rmt, "Ustrd")) text = JoinText(text, Text(u));
  for (const xmlNode* s : XmlChildren(rmt, "Strd")) {
    text = JoinText(text, Text(XmlPath(s, {"CdtrRefInf", "Ref"})));
  }
  return text;
}

// The other party's name: the debtor of money in, the creditor of money out.
std::string Party(const xmlNode* tx, bool in) {
  const xmlNode* who = XmlPath(tx, {"RltdPties", in ? "Dbtr" : "Cdtr"});
  if (const xmlNode* name = XmlChild(who, "Nm")) return Text(name);
  return Text(XmlPath(who, {"Pty", "Nm"}));  // version 8 on
}

// Needs l.amount already signed, because the sign picks the debtor or the creditor as the other
// party. The text is replaced, while the reference is left alone when the transaction gives none.
void FillFromTransaction(StatementLine& l, const xmlNode* tx) {
  const xmlNode* refs = XmlChild(tx, "Refs");
  std::string end_to_end = Text(XmlChild(refs, "EndToEndId"));
  // ISO 20022 messages carry this filler when the payer gave no reference; it must not pass for a
  // real one.
  if (end_to_end == "NOTPROVIDED") end_to_end.clear();
  if (!end_to_end.empty()) l.reference = end_to_end;
  for (char c : XmlText(XmlChild(refs, "ChqNb"))) {
    if (c >= '0' && c <= '9') l.cheque.push_back(c);
  }
  l.text = JoinText(Party(tx, !l.amount.IsNegative()), Remittance(tx));
  l.text = JoinText(l.text, Text(XmlChild(tx, "AddtlTxInf")));
}

// Appends no line for a pending or informational entry, one for a plain entry, and one per
// transaction for a batch that can be split.
void ReadEntry(const xmlNode* ntry, Statement& st) {
  // Only booked entries are on the statement; pending ones may still change.
  std::string status = XmlText(XmlChild(ntry, "Sts"));
  // The status may stand in Sts itself or in a Cd below it. An entry with no status is read as
  // booked.
  if (status.empty()) status = XmlText(XmlPath(ntry, {"Sts", "Cd"}));
  if (status == "PDNG" || status == "INFO") return;

  StatementLine base;
  base.source_line = XmlLine(ntry);
  const xmlNode* amt = XmlChild(ntry, "Amt");
  if (!amt) RefuseStatement(XmlLine(ntry), "entry without Amt");
  base.amount = SignedAmount(amt, ntry, nullptr);
  std::optional<Date> day = CamtDate(XmlChild(ntry, "BookgDt"));
  // Reached when BookgDt is absent or holds no date element; a malformed booking date has been
  // refused already.
  if (!day) day = CamtDate(XmlChild(ntry, "ValDt"));
  if (!day) RefuseStatement(XmlLine(ntry), "entry without BookgDt");
  base.date = *day;
  base.bank_id = Text(XmlChild(ntry, "AcctSvcrRef"));
  const std::string entry_text = Text(XmlChild(ntry, "AddtlNtryInf"));

  // Gathered over all NtryDtls, so that the sum below covers the entire entry.
  std::vector<const xmlNode*> txs;
  for (const xmlNode* d : XmlChildren(ntry, "NtryDtls")) {
    for (const xmlNode* tx : XmlChildren(d, "TxDtls")) txs.push_back(tx);
  }
  // A batch is split when every transaction states its amount and they add
  // up to the entry; otherwise the entry is one line.
  bool split = txs.size() > 1;
  Money sum;
  for (const xmlNode* tx : txs) {
    const xmlNode* tx_amt = TransactionAmount(tx);
    if (!tx_amt) {
      split = false;
      break;
    }
    // Take a DBIT entry of 300.00 whose transactions carry no sign of their own: 100.00 and 200.00
    // add up to -300.00 and are split, 100.00 and 150.00 give -250.00 and stay one line of
    // -300.00. Either way the lines add up to the entry.
    sum += SignedAmount(tx_amt, tx, ntry);
  }
  if (split && sum != base.amount) split = false;
  if (!split) {
    StatementLine l = base;
    // With several transactions left unsplit, no single one describes the line, so it keeps the
    // entry's text only.
    if (txs.size() == 1) FillFromTransaction(l, txs.front());
    if (l.text.empty()) l.text = entry_text;
    st.lines.push_back(std::move(l));
    return;
  }
  for (size_t i = 0; i < txs.size(); ++i) {
    StatementLine l = base;
    l.source_line = XmlLine(txs[i]);
    l.amount = SignedAmount(TransactionAmount(txs[i]), txs[i], ntry);
    std::string own_ref = Text(XmlPath(txs[i], {"Refs", "AcctSvcrRef"}));
    // Lines of one batch would otherwise share the entry's id: ABC becomes ABC/1, ABC/2 and so on.
    l.bank_id = own_ref.empty() ? base.bank_id + "/" + std::to_string(i + 1) : own_ref;
    FillFromTransaction(l, txs[i]);
    if (l.text.empty()) l.text = entry_text;
    st.lines.push_back(std::move(l));
  }
}

Statement ReadStmt(const xmlNode* stmt) {
  Statement st;
  const xmlNode* id = XmlPath(stmt, {"Acct", "Id"});
  st.account = Text(XmlChild(id, "IBAN"));
  if (st.account.empty()) st.account = Text(XmlPath(id, {"Othr", "Id"}));
  st.bank_code = Text(XmlPath(stmt, {"Acct", "Svcr", "FinInstnId", "BIC"}));
  // Later versions of the message renamed BIC to BICFI.
  if (st.bank_code.empty())
    st.bank_code = Text(XmlPath(stmt, {"Acct", "Svcr", "FinInstnId", "BICFI"}));
  for (const xmlNode* bal : XmlChildren(stmt, "Bal")) {
    const xmlNode* kind = XmlPath(bal, {"Tp", "CdOrPrtry"});
    std::string code = XmlText(XmlChild(kind, "Cd"));
    if (code.empty()) code = XmlText(XmlChild(kind, "Prtry"));
    // Only the booked opening and closing balances are kept; should a code occur twice, the last
    // one stands.
    if (code != "CLBD" && code != "OPBD") continue;
    const xmlNode* amt = XmlChild(bal, "Amt");
    if (!amt) RefuseStatement(XmlLine(bal), "balance without Amt");
    const Money amount = SignedAmount(amt, bal, nullptr);
    if (code == "OPBD") {
      st.opening = amount;
    } else {
      st.closing = amount;
      // The Dt of the balance is itself the parent in which CamtDate looks for Dt or DtTm.
      if (std::optional<Date> day = CamtDate(XmlChild(bal, "Dt"))) st.closing_date = *day;
    }
  }
  for (const xmlNode* ntry : XmlChildren(stmt, "Ntry")) ReadEntry(ntry, st);
  return st;
}

}  // namespace

bool LooksLikeCamt053(std::string_view bytes) {
  return bytes.substr(0, 4096).find(kNamespace) != std::string_view::npos;
}

StatementFile ReadCamt053(std::string_view bytes) {
  // The nodes used below belong to `doc`, which must live until the last Stmt is read; the
  // statements keep strings, not nodes.
  const XmlDocument doc = XmlDocument::Parse(WithoutBom(bytes));
  const xmlNode* root = doc.root();
  const char* ns = root->ns && root->ns->href ? reinterpret_cast<const char*>(root->ns->href) : "";
  // Stricter than LooksLikeCamt053, which accepts the namespace anywhere in the first 4096 bytes:
  // here it must be the root element's own.
  if (XmlName(root) != "Document" ||
      std::string_view(ns).substr(0, kNamespace.size()) != kNamespace) {
    RefuseStatement(XmlLine(root), "not a camt.053 statement");
  }
  StatementFile file;
  file.format = StatementFormat::kCamt053;
  for (const xmlNode* stmt : XmlChildren(XmlChild(root, "BkToCstmrStmt"), "Stmt")) {
    file.statements.push_back(ReadStmt(stmt));
  }
  if (file.statements.empty()) RefuseStatement(XmlLine(root), "no statement in the file");
  return file;
}

}  // namespace kav
