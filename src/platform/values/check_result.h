// The result of a parse or check that may refuse its input: accepted, or
// refused with one line saying why, which the caller shows or puts into its
// error. The type is [[nodiscard]], so a refusal is never dropped unread.
#pragma once

#include <string>
#include <utility>

namespace kav {

class [[nodiscard]] CheckResult {
 public:
  static CheckResult Accepted() { return CheckResult(); }
  // `why` is one line, said to the user as it stands.
  static CheckResult Refused(std::string why) {
    CheckResult r;
    r.refused_ = true;
    r.why_ = std::move(why);
    return r;
  }

  bool ok() const { return !refused_; }
  // Why the input was refused; "" when it was accepted.
  const std::string& why() const { return why_; }

 private:
  CheckResult() = default;
  bool refused_ = false;
  std::string why_;
};

}  // namespace kav
