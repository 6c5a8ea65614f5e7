#include "model/generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "support/gbk.h"

std::string RandomSession::Input() const {
  std::string all;
  for (const std::string& s : steps) all += s;
  return all;
}

namespace {

class Gen {
 public:
  Gen(std::mt19937& rng, bool hostile) : rng_(rng), hostile_(hostile) {}

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Sep() {
    static const char* kSeps[] = {" ", " ", " ", "\n", "\t", "\r\n", "  ", "\n\n", " \n", "\v\f"};
    return kSeps[Pick(10)];
  }

  std::string Id() {
    // Ten digits and nine as schools number students, and ten just beyond
    // the range now and then.
    static const int64_t kIds[] = {1,         2,          3,          4,          5,
                                   7,         -1,         -3,         0,          2147483647,
                                   INT32_MIN, 1000000,    2024010001, -999999999, 1000000000,
                                   123456789, 2147483648, -2147483649};
    if (!pool_.empty() && Chance(90)) return std::to_string(PoolId());
    return std::to_string(kIds[Pick(Chance(90) ? 8 : Chance(95) ? 16 : 18)]);
  }

  // Numbers at the edges of 64-bit words, where a set of numbers kept as
  // bits would split them: a multiple of 64 and its neighbours, the next
  // word up, now and then 65536 further.
  void EdgePool() {
    static const int64_t kBases[] = {0,         64,         1 << 16, -64,          -(1 << 16),
                                     INT32_MIN, 2147483520, 999936,  -1000000 - 64};
    const int64_t base =
        Chance(70) ? kBases[Pick(9)] : (static_cast<int64_t>(rng_()) - (int64_t{1} << 31)) & ~63;
    static const int64_t kOffsets[] = {0, 1, 2, 62, 63, 64, 65, 127, -1, -2, -63, -64};
    pool_.clear();
    for (int64_t off : kOffsets) Add(base + off);
    if (Chance(30)) Add(base + 65536 + 64 * Pick(3));
    if (Chance(20)) Add(base - 65536 - 64 * Pick(3));
  }
  int32_t PoolId() { return pool_[static_cast<std::size_t>(Pick(static_cast<int>(pool_.size())))]; }
  int32_t HighestInPool() const { return *std::max_element(pool_.begin(), pool_.end()); }
  std::string SmallInt() {
    static const int32_t kInts[] = {0, 1, 2, 3, -1, -2, -3, 19, 20, 7, 2147483647, -2147483647 - 1};
    return std::to_string(kInts[Pick(12)]);
  }
  // Letters that can never begin a number, an infinity or a NaN.
  std::string Name() {
    static const char kLetters[] = "ABCDGHKLMPQRSTUVWYZabcdghklmpqrstuvwyz_";
    std::string name;
    std::size_t len = 1 + static_cast<std::size_t>(Pick(19));
    while (name.size() < len) {
      if (Chance(40) && name.size() + 2 <= 19) {
        name += static_cast<char>(0xB0 + Pick(0x48));  // a GBK character
        name += static_cast<char>(0xA1 + Pick(0x5E));
      } else {
        name += kLetters[Pick(sizeof kLetters - 1)];
      }
    }
    return name;
  }
  std::string Score() {
    static const char* kScores[] = {
        "90", "59.5", "60",     "-5",       "100.25", "0.125", "12345.678", "1e2",  "59.99", "60.0",
        "0",  "-0",   "3.4e38", "16777216", "0x1p3",  "75.5",  "nan",       "-inf", ".5",    "1"};
    return kScores[Pick(Chance(80) ? 12 : 20)];
  }
  std::string Record(bool with_id = true) {
    std::string r = with_id ? Id() + Sep() : "";
    return r + Name() + Sep() + SmallInt() + Sep() + SmallInt() + Sep() + Score();
  }
  std::string Pos() { return std::to_string(Pick(8) - 1); }

  std::string Junk() {
    switch (Pick(7)) {
      case 0: {
        std::string bytes(1 + static_cast<std::size_t>(Pick(30)), '\0');
        for (char& c : bytes) c = static_cast<char>(rng_());
        return bytes;
      }
      case 1:
        return std::string(static_cast<std::size_t>(1 + Pick(3)), '\0');
      case 2:
        return std::string(static_cast<std::size_t>(10 + Pick(40)), '9');
      case 3:
        return std::string(10000, "xA1"[Pick(3)]);
      case 4:
        return "-";
      case 5:
        return Id() + Sep() + Name();  // a record cut short
      default:
        return "+" + std::to_string(rng_()) + "e";
    }
  }

  // One command and its answers, as a user might type them.
  std::string Step() {
    std::vector<std::string> t;
    switch (Pick(20)) {
      case 0:
      case 1:
      case 2: {  // build from the keyboard
        t = {"1", std::to_string(1 + Pick(3))};
        for (int i = Pick(6); i > 0; --i) t.push_back(Record());
        t.push_back("0");
        break;
      }
      case 3:
        t = {"1", "4"};
        break;
      case 4:
        t = {"1", std::to_string(Pick(3) == 0 ? 0 : 5 + Pick(3))};
        break;
      case 5:
      case 6:
        t = {"3", "1", Record(), Pos()};
        break;
      case 7:
      case 8:
        t = {"3", "2", Record()};
        break;
      case 9:
        t = {"4", "1", Pos()};
        break;
      case 10:
        t = {"4", Chance(80) ? "2" : "0", Id()};
        break;
      case 11:
        t = {"5", Id()};
        break;
      case 12:
        t = {"6", std::to_string(Pick(5))};
        break;
      case 13:
        t = {Chance(50) ? "9" : "7"};
        break;
      case 14:
      case 15:
        t = {"8", std::to_string(Pick(5))};
        break;
      case 16:
        t = {"2"};
        break;
      case 17:
        t = {Chance(50) ? "-1" : std::to_string(10 + Pick(100))};
        break;
      default:
        t = {"2"};
    }
    if (hostile_ && Chance(30)) t.insert(t.begin() + Pick(static_cast<int>(t.size()) + 1), Junk());
    std::string chunk;
    for (const std::string& token : t) chunk += token + Sep();
    return chunk;
  }

  // A students file as an editor may have saved it: in UTF-8 now and then,
  // with a byte-order mark or without.
  std::optional<std::string> StudentsFile() {
    std::optional<std::string> file = GbkStudentsFile();
    if (!file || !Chance(25)) return file;
    std::string utf8 = Utf8(*file);
    if (hostile_ && Chance(30)) {
      // Characters that GBK lacks, a byte that is no UTF-8.
      static const char* kOdd[] = {"\xF0\x9F\x98\x80", "\xED\x95\x9C", "\xC3\xB1", "\xFF"};
      utf8.insert(static_cast<std::size_t>(Pick(static_cast<int>(utf8.size()) + 1)), kOdd[Pick(4)]);
    }
    if (Chance(40)) utf8.insert(0, "\xEF\xBB\xBF");
    return utf8;
  }

  std::optional<std::string> GbkStudentsFile() {
    switch (Pick(hostile_ ? 9 : 6)) {
      case 0:
        return std::nullopt;
      case 1:
        return Chance(50) ? "" : "\n";
      case 5: {  // as a spreadsheet saves it
        std::string csv = Chance(50) ? Gbk("学号,姓名,性别,年龄,成绩\r\n") : "";
        for (int i = 1 + Pick(3); i > 0; --i) {
          csv += Id() + "," + Name() + "," + SmallInt() + "," + SmallInt() + "," + Score() + "\r\n";
        }
        return csv;
      }
      case 7:  // UTF-16, which is not read
        return std::string(Chance(50) ? "\xFF\xFE" : "\xFE\xFF") + std::string("1\0 \0", 4);
      case 6: {  // ends in a record cut short
        std::string rows;
        for (int i = Pick(4); i > 0; --i) rows += Record() + "\n";
        return rows + Id() + Sep() + Name() + (Chance(50) ? Sep() + SmallInt() : "");
      }
      case 8: {
        std::string bad;
        for (int i = Pick(4); i > 0; --i) bad += Record() + Sep();
        return bad + Junk() + Sep() + Record();
      }
      default: {
        std::string file;
        for (int i = Pick(8); i > 0; --i) {
          file += Record() + (Chance(70) ? "\n" : Sep());
        }
        if (!file.empty() && Chance(20)) file.pop_back();  // no final line break
        return file;
      }
    }
  }

  // A row laid out as the program lays it out, or a byte away from that:
  // the name touching the number, a tab for a blank, CR LF or a lone CR, a
  // score without decimals, the next row on the same line.
  std::string LaidOutRow(int32_t id) {
    static const int32_t kSmall[] = {0, 1, 2, -1, 19, 20, 99, 100, -100000, 123456, 1234567};
    static const double kScores[] = {90.5, 59.99, 60, 0, -0.5, 100, 999.99, 1000, 12345.67, -99.99};
    std::string name = Name();
    if (Chance(70)) {
      // At most nine bytes, no character cut in two.
      std::size_t len = 0;
      while (len < name.size()) {
        const std::size_t next = len + (static_cast<unsigned char>(name[len]) >= 0x80 ? 2 : 1);
        if (next > 9) break;
        len = next;
      }
      name.resize(len);
    }
    const double score = kScores[Pick(10)];
    char row[160];
    std::snprintf(row, sizeof row, "%6d %9s   %6d   %6d   %6.*f\n", id, name.c_str(),
                  kSmall[Pick(Chance(80) ? 5 : 11)], kSmall[Pick(Chance(80) ? 7 : 11)],
                  Chance(85) ? 2 : 0, score);
    std::string r = row;
    const std::size_t id_end = r.find(' ', r.find_first_not_of(' '));
    switch (Pick(10)) {
      case 0:  // the name touching the number
        r.erase(id_end, r.find_first_not_of(' ', id_end) - id_end);
        break;
      case 1:
        r[r.rfind(' ', r.size() - 3)] = '\t';
        break;
      case 2:
        r.insert(r.size() - 1, "\r");
        break;
      case 3:
        r.back() = '\r';
        break;
      case 4:
        r.back() = ' ';
        break;
      default:
        break;
    }
    return r;
  }

  // A students file for the sessions about its numbers: laid-out rows, a
  // high number first and then low ones, or rows typed by hand, more of
  // them than their bytes suggest.
  std::string NumbersFile() {
    std::string file;
    switch (Pick(4)) {
      case 0:
        for (int i = 1 + Pick(12); i > 0; --i) file += LaidOutRow(PoolId());
        break;
      case 1:
        file += LaidOutRow(HighestInPool());
        for (int i = 40 + Pick(40); i > 0; --i) file += LaidOutRow(PoolId());
        break;
      default: {
        const bool scattered = Chance(30);
        for (int i = 20 + Pick(200); i > 0; --i) {
          const int32_t id = scattered ? static_cast<int32_t>(rng_()) : PoolId();
          file += std::to_string(id) + " " + Name() + " 1 " + SmallInt() + " " + Score() + "\n";
        }
      }
    }
    // Now and then text that does not read, or a last record cut short:
    // the messages name its line.
    if (Chance(10)) file += Chance(50) ? "x\n" : Id() + " " + Name();
    return file;
  }

  // Sessions about the students file's numbers: mostly a load first, then
  // edits of the list with numbers from the file's, and appends.
  RandomSession NumbersSession() {
    EdgePool();
    RandomSession s;
    s.students = NumbersFile();
    if (Chance(80)) s.steps.push_back("1" + Sep() + "4" + Sep());
    for (int i = 1 + Pick(12); i > 0; --i) s.steps.push_back(Step());
    for (int i = 1 + Pick(3); i > 0; --i) {
      s.steps.insert(s.steps.begin() + Pick(static_cast<int>(s.steps.size()) + 1),
                     "8" + Sep() + "2" + Sep());
    }
    s.steps.push_back("8 2 1 4 2 0\n");
    return s;
  }

  RandomSession Session() {
    RandomSession s;
    s.students = StudentsFile();
    if (Chance(30)) s.exported = "old export\n";
    for (int i = 1 + Pick(25); i > 0; --i) s.steps.push_back(Step());
    if (Chance(50)) s.steps.push_back("0\n");
    return s;
  }

 private:
  void Add(int64_t id) {
    if (id >= INT32_MIN && id <= INT32_MAX) pool_.push_back(static_cast<int32_t>(id));
  }

  std::mt19937& rng_;
  bool hostile_;
  std::vector<int32_t> pool_;  // the session's student numbers, when it has its own
};

}  // namespace

RandomSession WellFormedSession(std::mt19937& rng) { return Gen(rng, false).Session(); }

RandomSession HostileSession(std::mt19937& rng) { return Gen(rng, true).Session(); }

RandomSession FileNumbersSession(std::mt19937& rng) { return Gen(rng, false).NumbersSession(); }
