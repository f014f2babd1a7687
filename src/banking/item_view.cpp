#include "banking/item_view.h"

#include "ledger/reconciliation_item.h"
#include "platform/values/strval.h"

namespace kav {

bool ItemView::Select(int bank, ItemsShown shown) {
  bank_ = bank;
  shown_ = shown;
  return First();
}

// The walk passes over every item of a bank and reads only what it tests:
// the bank and whether presented.
bool ItemView::OfBank() const {
  return !items_->Eof() && items_->Int(ReconciliationItem::kBankField) == bank_;
}

bool ItemView::InView() const {
  if (!current_) return false;
  switch (shown_) {
    case ItemsShown::kAll:
      return true;
    case ItemsShown::kPresented:
      return items_->Bool(ReconciliationItem::kPresentedField);
    case ItemsShown::kUnpresented:
      return !items_->Bool(ReconciliationItem::kPresentedField);
  }
  return false;
}

bool ItemView::Settle() {
  // The bank's items stand together in the index, so the walk stops at the
  // first item of another bank rather than reading the rest of the table.
  for (current_ = OfBank(); current_; current_ = OfBank()) {
    if (InView()) return true;
    items_->Skip();
  }
  return false;
}

bool ItemView::First() {
  if (!items_->Seek(STR(bank_, 2))) return current_ = false;
  return Settle();
}

bool ItemView::Next() {
  if (!current_) return First();
  items_->Skip();
  return Settle();
}

bool ItemView::Find(std::string_view key) {
  const uint32_t was = items_->RecNo();
  if (items_->Seek(key) && OfBank()) return current_ = true;
  if (current_) items_->Goto(was);
  return false;
}

void ItemView::Return(const Place& place) {
  current_ = place.current;
  if (current_) items_->Goto(place.recno);
}

bool ItemView::StepOn() {
  if (!current_) return false;
  const uint32_t was = items_->RecNo();
  items_->Skip();
  if (OfBank()) return true;
  items_->Goto(was);
  return false;
}

}  // namespace kav
