/*
 * Fills catalogue texts with arguments and sends them as one line to the person at the terminal.
 * WriteFilled walks the texts and lets the next StatusArg write itself at each "{}"; SayStatus
 * puts that between a flush of standard output and one of the finished line. The arguments only
 * point at the caller's bytes and numbers, which must live until the call returns.
 */
#include "console/status.h"

#include "base/decimal.h"
#include "charset/gbk.h"
#include "charset/text.h"
#include "os/os.h"

void StatusArg::WriteTo(Output& out) const {
  switch (kind_) {
    case Kind::kBytes:
      out.Write(bytes_);
      return;
    case Kind::kNumber: {
      // The longest 64-bit number takes 20 characters with its sign.
      char digits[24];
      out.Write(std::string_view(digits, DecimalOf(number_, digits)));
      return;
    }
    case Kind::kNumbers: {
      // With five records three numbers are written, then the closing text; with three, no closing
      // text follows.
      const long long named = number_ < 3 ? number_ : 3;
      for (long long i = 0; i < named; ++i) {
        if (i > 0) out.Write(text::Get(text::kNumbersComma));
        char digits[24];
        out.Write(std::string_view(digits, DecimalOf(numbers_[i], digits)));
      }
      if (number_ > named) out.Write(text::Get(text::kNumbersMore));
      return;
    }
    case Kind::kPath:
    case Kind::kName: {
      char full[4096];
      char shown[4096];
      const char* path = bytes_.data();
      // When no full path can be had, the path stays as it was given.
      if (kind_ == Kind::kPath && os::FullPath(path, full, sizeof full)) path = full;
      // A path too long to show so is shown as its bytes.
      const bool made = charset::PathAsGbk(path, shown, sizeof shown);
      out.Write(made ? std::string_view(shown) : std::string_view(path));
      return;
    }
  }
}

void WriteFilled(Output& out, std::span<const text::Id> pieces, std::span<const StatusArg> args) {
  auto next = args.begin();
  for (text::Id id : pieces) {
    const std::string_view text = text::Get(id);
    for (std::size_t at = 0; at < text.size();) {
      // Once the arguments are used up, a further "{}" is written as it stands.
      if (text.compare(at, 2, "{}") == 0 && next != args.end()) {
        (next++)->WriteTo(out);
        at += 2;
        continue;
      }
      // A GBK lead byte takes its trail byte along, which may look like '{'.
      const int len = charset::GbkLength(reinterpret_cast<const unsigned char*>(text.data() + at),
                                         text.size() - at);
      // Whatever is not a two-byte character goes out as one byte, so the loop moves on even over
      // bytes that are no GBK.
      const std::size_t bytes = len == 2 ? 2 : 1;
      out.Write(text.substr(at, bytes));
      at += bytes;
    }
  }
}

void SayStatus(Console& io, std::span<const text::Id> pieces, std::span<const StatusArg> args) {
  if (io.status == nullptr) return;
  io.out.Flush();
  Output& err = *io.status;
  WriteFilled(err, pieces, args);
  err.Put('\n');
  err.Flush();
}
