#include "console/status.h"

#include <charconv>

#include "os/os.h"

void StatusArg::WriteTo(Output& out) const {
  switch (kind_) {
    case Kind::kBytes:
      out.Write(bytes_);
      return;
    case Kind::kNumber: {
      char digits[24];
      auto end = std::to_chars(digits, digits + sizeof digits, number_).ptr;
      out.Write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      return;
    }
    case Kind::kPath:
    case Kind::kName: {
      char shown[4096];
      // A path too long to show so is shown as its bytes.
      const bool made = kind_ == Kind::kPath ? os::DisplayPath(bytes_.data(), shown, sizeof shown)
                                             : os::PathAsGbk(bytes_.data(), shown, sizeof shown);
      out.Write(made ? std::string_view(shown) : bytes_);
      return;
    }
  }
}

void WriteFilled(Output& out, std::initializer_list<text::Id> pieces,
                 std::initializer_list<StatusArg> args) {
  const StatusArg* next = args.begin();
  for (text::Id id : pieces) {
    const std::string_view text = text::Get(id);
    for (std::size_t at = 0; at < text.size();) {
      if (text.compare(at, 2, "{}") == 0 && next != args.end()) {
        (next++)->WriteTo(out);
        at += 2;
        continue;
      }
      // A GBK lead byte takes its trail byte along, which may look like '{'.
      const std::size_t len = static_cast<unsigned char>(text[at]) >= 0x81 ? 2 : 1;
      out.Write(text.substr(at, len));
      at += len;
    }
  }
}

void SayStatus(Console& io, std::initializer_list<text::Id> pieces,
               std::initializer_list<StatusArg> args) {
  if (io.status == nullptr) return;
  io.out.Flush();
  Output& err = *io.status;
  WriteFilled(err, pieces, args);
  err.Put('\n');
  err.Flush();
}
