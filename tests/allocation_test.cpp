// Every allocation a session makes fails in turn, where allocations really
// happen: this test program replaces the C library's malloc family (and so
// operator new, which calls it).  Whatever fails, the session goes on to its
// end, says so once, and the files are as they were or as meant.
//
// Built only without the sanitizers, which bring their own allocator.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/gbk.h"
#include "console/console.h"
#include "console/terminal.h"
#include "list/delete.h"
#include "list/node.h"
#include "list/order.h"
#include "menu/menu.h"
#include "support/fake_terminal.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/turns.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

bool counting = false;
long calls = 0;
long fail_at = 0;

bool Refuse() {
  if (!counting) return false;
  if (++calls != fail_at) return false;
  errno = ENOMEM;
  return true;
}

// Bytes held from the heap by the whole test program, to see memory given
// back.
long long held = 0;

void* Held(void* p) {
  if (p != nullptr) held += static_cast<long long>(malloc_usable_size(p));
  return p;
}

}  // namespace

extern "C" {
void* malloc(std::size_t n) { return Refuse() ? nullptr : Held(__libc_malloc(n)); }
void* calloc(std::size_t n, std::size_t size) {
  return Refuse() ? nullptr : Held(__libc_calloc(n, size));
}
void* realloc(void* p, std::size_t n) {
  if (Refuse()) return nullptr;
  const auto before = static_cast<long long>(malloc_usable_size(p));
  void* q = __libc_realloc(p, n);
  if (q != nullptr || n == 0) held -= before;
  return Held(q);
}
void* memalign(std::size_t align, std::size_t n) {
  return Refuse() ? nullptr : Held(__libc_memalign(align, n));
}
void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  void* p = memalign(align, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  held -= static_cast<long long>(malloc_usable_size(p));
  __libc_free(p);
}
}

namespace {

// The system's converters between GBK and UTF-8 are refused, as for want of
// memory for them, while this is set.
bool refuse_converters = false;

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  using Open = iconv_t (*)(const char*, const char*);
  static const auto system_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  if (refuse_converters) {
    errno = ENOMEM;
    return reinterpret_cast<iconv_t>(-1);
  }
  return system_open(to, from);
}

namespace {

// The session's output, and with `status` its status lines, as a terminal
// shows them; `fail` is the allocation to refuse (0: none).  Returns the
// number of allocations the session made.
long RunCounted(const std::string& input, long fail, std::string* out,
                std::string* status = nullptr) {
  Console io(input);
  io.out.Reserve(1 << 24);  // the test's own buffers must not allocate meanwhile
  Output said;
  said.Reserve(1 << 16);
  if (status != nullptr) io.status = &said;
  calls = 0;
  fail_at = fail;
  counting = true;
  RunMenu(io);
  io.out.Flush();
  said.Flush();
  counting = false;
  *out = io.out.collected();
  if (status != nullptr) *status = said.collected();
  return calls;
}

// `session` with each of its `total` allocations refused in turn, each time
// on the students file `students` put back, as old as a file can be that a
// load's numbers are kept for; `check` is given the output and the
// allocation refused.
void RunEachRefused(const std::string& session, const std::string& students, long total,
                    const std::function<void(const std::string& out, long k)>& check) {
  for (long k = 1; k <= total; ++k) {
    PutFile(kTxt, students);
    WaitPastTheStampsResolution();
    std::string out;
    RunCounted(session, k, &out);
    check(out, k);
  }
}

class Allocations : public InTempDir {};

TEST_F(Allocations, EveryAllocationOfASessionMayFail) {
  std::string students;
  // Enough records for several blocks of the record arena.
  for (int i = 0; i < 100000; ++i) students += R(std::to_string(i * 7 % 100003), "S");
  const std::string session = "1 4 9 2 " + MakeList({"5 E", "4 F", "9000 G"}) +
                              "1 3\n8 X 1 20 90\n3 Y 1 20 91\n0\n"  // ordered build
                              "8 2 8 1 3 2 7 Z 1 20 70 6 2 1 4 2 0";
  // Each time as old as a file can be that the load's numbers are kept for:
  // the sessions allocate the same.
  PutFile(kTxt, students);
  WaitPastTheStampsResolution();
  std::string baseline;
  // Once first: the record arena keeps a block from one session to the next.
  RunCounted(session, 0, &baseline);
  PutFile(kTxt, students);
  WaitPastTheStampsResolution();
  const long total = RunCounted(session, 0, &baseline);
  ASSERT_GT(total, 6) << "record blocks, the sort and the set of numbers all allocate";
  const std::string after = *GetFile(kTxt);
  const std::string no_memory = Gbk("内存不足");
  ASSERT_EQ(CountOf(baseline, no_memory), 0u);
  long silent = 0;
  RunEachRefused(session, students, total, [&](const std::string& out, long k) {
    std::string now = *GetFile(kTxt);
    // Memory that only saves time (the file's numbers kept for the append)
    // may be refused without a word, and then nothing shows it.
    if (CountOf(out, no_memory) == 0) {
      EXPECT_BYTES(baseline, out) << "allocation " << k << " of " << total;
      EXPECT_TRUE(now == after) << "allocation " << k;
      ++silent;
      return;
    }
    EXPECT_EQ(CountOf(out, no_memory), 1u) << "allocation " << k << " of " << total;
    EXPECT_TRUE(now == students || now == after) << "allocation " << k;
  });
  // Only the numbers kept at the load: their array, grown a few times.
  EXPECT_LE(silent, 8);
}

// Rows typed by hand, shorter than the program's, grow the array of the
// numbers a load keeps: here at the file's last row.  That growth refused,
// nothing of the file is known, and the append reads the file for its
// numbers as though it had never been loaded; it writes the new record
// alone, as when nothing fails.
TEST_F(Allocations, AnAppendAfterTheKeptNumbersRanOutOfMemoryStillKnowsTheFilesNumbers) {
  // 23 rows of 13 bytes: the first array, made for 299 bytes, holds 22.
  std::string students;
  for (int id = 10; id < 33; ++id) students += std::to_string(id) + " A 1 20 90\n";
  const std::string session = "1 4 3 1 7 N 1 20 80 1 8 2 0";
  const std::string after = students + R("7", "N");
  const std::string no_memory = Gbk("内存不足");
  PutFile(kTxt, students);
  WaitPastTheStampsResolution();
  std::string baseline;
  const long total = RunCounted(session, 0, &baseline);
  ASSERT_EQ(*GetFile(kTxt), after);
  long silent = 0;
  RunEachRefused(session, students, total, [&](const std::string& out, long k) {
    if (CountOf(out, no_memory) != 0) return;
    ++silent;
    EXPECT_EQ(*GetFile(kTxt), after) << "allocation " << k << " of " << total;
  });
  EXPECT_GE(silent, 1) << "the growth of the kept numbers is refused without a word";
}

// A build at a terminal keeps a table of its numbers, to tell of one typed
// again; that memory only saves walking the list, so its refusal, at any
// growth, costs only that line: standard output is as ever, with no word of
// memory, and the records are all there.
TEST_F(Allocations, TheTableOfABuildsNumbersOnlyCostsItsLine) {
  std::string session = "1 2\n";
  for (int i = 1; i <= 300; ++i) session += std::to_string(i) + " N 1 20 80\n";
  session += "1 Again 1 20 80\n0\n2 0";
  auto run = [&](long fail, std::string* status) {
    std::string out;
    const long made = RunCounted(session, fail, &out, status);
    return std::make_pair(made, out);
  };
  std::string all_said;
  const auto [total, baseline] = run(0, &all_said);
  const std::string again = Gbk("学号1已有记录");
  ASSERT_EQ(CountOf(all_said, again), 1u) << Utf8(all_said);
  // Whether the table gave up when allocation k was refused.
  auto gave_up = [&](long k) {
    std::string said;
    const std::string out = run(k, &said).second;
    if (CountOf(out, Gbk("内存不足")) != 0) return false;  // a record block, told as ever
    EXPECT_BYTES(baseline, out) << "allocation " << k << " of " << total;
    if (said == all_said) return false;
    // The table gave up: its line is all that is missing.
    std::string expected = all_said;
    const std::size_t at = expected.find(again);
    expected.erase(at, expected.find('\n', at) + 1 - at);
    EXPECT_BYTES(expected, said) << "allocation " << k;
    return true;
  };
  long without = 0;
  for (long k = 1; k <= total; ++k) {
    // And it gives back what it took, whichever growth was refused.
    const long long before = held;
    without += gave_up(k);
    EXPECT_EQ(held, before) << "allocation " << k;
  }
  // The table's first array and each time it grows.
  EXPECT_GE(without, 4);
}

// At a terminal an append says which records it skipped and why, from the
// file read once more.  That memory serves only the status line: whichever
// allocation is refused, the session ends as ever and the file gets the one
// new record or, told so, nothing.
TEST_F(Allocations, TellingWhatAnAppendSkippedMayMeetAnyAllocationFailing) {
  const std::string students = R("1", "A") + R("2", "B") + R("3", "C");
  // The three records of the file, and a fourth after them.
  const std::string session = "1 4 3 1 4 D 1 20 80 4 8 2 0";
  const std::string after = students + R("4", "D");
  auto run = [&](long fail, std::string* out) {
    PutFile(kTxt, students);
    WaitPastTheStampsResolution();
    std::string said;
    return RunCounted(session, fail, out, &said);
  };
  std::string baseline;
  const long total = run(0, &baseline);
  ASSERT_EQ(*GetFile(kTxt), after);
  const std::string no_memory = Gbk("内存不足");
  for (long k = 1; k <= total; ++k) {
    std::string out;
    run(k, &out);
    const std::string now = *GetFile(kTxt);
    if (CountOf(out, no_memory) == 0) {
      EXPECT_BYTES(baseline, out) << "allocation " << k << " of " << total;
      EXPECT_TRUE(now == after) << "allocation " << k;
    } else {
      EXPECT_EQ(CountOf(out, no_memory), 1u) << "allocation " << k << " of " << total;
      EXPECT_TRUE(now == students || now == after) << "allocation " << k;
    }
  }
}

// The converters are opened once, when a file or a name first needs one,
// and may be refused then: a load of a UTF-8 file says so once and loads
// nothing it could not read; an append to a UTF-8 file whose names need
// converting says so once and writes nothing.
TEST_F(Allocations, AConverterRefusedIsToldOnceAndTheFileIsAsItWas) {
  struct Case {
    const char* what;
    std::string file;
    std::string session;
    std::string message;
  } const cases[] = {
      {"a load", "1001 张伟 1 19 88\n1002 李四 0 20 59\n", "1 4 2 0",
       Gbk("内存不足，只载入了此前的记录\n")},
      {"an append",
       "\xEF\xBB\xBF"
       "1001 Li 1 19 88\n",
       MakeList({Gbk("2001 李雷").c_str()}) + "8 2 0", Gbk("内存不足，未追加任何记录\n")},
  };
  const std::string zhang = Gbk("张");
  // The test's own conversions (Gbk, Utf8) are made while none is refused.
  refuse_converters = true;
  char probe[8];
  std::size_t made;
  const bool opened = charset::Utf8Of(zhang, probe, &made) == charset::Answer::kFound;
  std::vector<std::pair<std::string, std::optional<std::string>>> got;
  if (!opened) {
    for (const Case& c : cases) {
      PutFile(kTxt, c.file);
      const std::string out = RunSession(c.session);
      got.emplace_back(out, GetFile(kTxt));
    }
  }
  refuse_converters = false;
  if (opened) GTEST_SKIP() << "an earlier test in this process opened the converters";
  for (std::size_t k = 0; k < got.size(); ++k) {
    const Case& c = cases[k];
    const std::string& out = got[k].first;
    EXPECT_EQ(CountOf(out, Gbk("内存不足")), 1u) << c.what << "\n" << Utf8(out);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << Utf8(out);
    EXPECT_EQ(CountOf(out, Gbk("无法写入")), 0u) << c.what << "\n" << Utf8(out);
    EXPECT_EQ(got[k].second, c.file) << c.what;
  }
}

// A UTF-8 students file, loaded and appended to while allocations fail.
// The converters that its characters need are opened once, by the first
// such file, and may be refused then: the session says so once and goes
// on.  Each run fails a later allocation, until one fails none.
TEST_F(Allocations, AUtf8FileMayMeetAnyAllocationFailing) {
  const std::string utf8 =
      "1001 张伟 1 19 88\n1002 欧阳娜娜 0 20 59.5\n1003 阿依古丽·买买提 0 19 75\n";
  const std::string session = "1 4 2 3 2 " + Gbk("2001 李雷 1 20 80 ") + "8 2 1 4 2 0";
  struct Run {
    std::string out;
    std::string file;
  };
  std::vector<Run> runs;
  for (long k = 1;; ++k) {
    PutFile(kTxt, utf8);
    WaitPastTheStampsResolution();
    Run run;
    const long total = RunCounted(session, k, &run.out);
    run.file = *GetFile(kTxt);
    runs.push_back(run);
    if (k > total) break;
  }
  const Run& whole = runs.back();
  ASSERT_EQ(whole.file, utf8 + "  2001      李雷        1       20    80.00\n");
  const std::string no_memory = Gbk("内存不足");
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
    const Run& r = runs[k];
    if (CountOf(r.out, no_memory) == 0) {
      EXPECT_BYTES(whole.out, r.out) << "allocation " << k + 1;
    } else {
      EXPECT_EQ(CountOf(r.out, no_memory), 1u) << "allocation " << k + 1;
    }
    EXPECT_TRUE(r.file == utf8 || r.file == whole.file) << "allocation " << k + 1;
  }
}

}  // namespace

namespace {

// The conversions of a UTF-8 terminal, set up and used while allocations
// fail: the session still runs to its end, converted or, where the
// converter could not be had, in GBK.
TEST(TerminalAllocations, ConvertingNeverEndsTheProgram) {
  long total = -1;
  for (long k = 0; total < 0 || k <= total; ++k) {
    FakeTerminal s;
    s.chunk = 1 << 16;
    s.typed = "1 2\n1 陈静 0 20 90\n2 笑😀 1 19 80\n0\n2 -1 0\n";
    s.screen.reserve(1 << 20);
    TerminalInput in(FakeTerminal::Read, &s);
    TerminalOutput out(FakeTerminal::Write, &s);
    calls = 0;
    fail_at = k;
    counting = true;
    bool converting = in.Open("UTF-8");
    out.Open("UTF-8");
    {
      Console io(converting ? TerminalInput::Read : FakeTerminal::Read,
                 converting ? static_cast<void*>(&in) : &s, TerminalOutput::Write, &out);
      io.in.marks_unconvertible = converting;
      RunMenu(io);
    }
    counting = false;
    if (k == 0) total = calls;
    // The last prompt, converted or not, and the end.
    const std::string shown = s.screen;
    EXPECT_TRUE(shown.ends_with("请输入菜单序列:\n") || shown.ends_with(Gbk("请输入菜单序列:\n")))
        << "allocation " << k;
  }
  EXPECT_GT(total, 0) << "opening a converter allocates";
}

}  // namespace

namespace {

// A list whose numbers never fall is sorted already, repeated numbers and
// all: the exchange sort would swap nothing, and finding that out takes no
// memory.  Every allocation is refused meanwhile.
TEST(SortAllocations, AListAlreadyInOrderNeedsNoMemory) {
  const std::vector<int32_t> shapes[] = {
      {1, 1, 2, 2, 2, 3, 9, 9}, {5, 5, 5, 5}, {-3, 0, 7, 8, 100}, {4}, {INT32_MIN, INT32_MIN, 0}};
  for (const std::vector<int32_t>& ids : shapes) {
    node* head = nullptr;
    node* rear = nullptr;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      node* r = NewNode();
      ASSERT_NE(r, nullptr);
      r->id = ids[i];
      r->age = static_cast<int32_t>(i);
      (head == nullptr ? head : rear->next) = r;
      rear = r;
    }
    calls = 0;
    fail_at = 1;
    counting = true;
    const bool sorted = order(head);
    counting = false;
    EXPECT_TRUE(sorted) << ids.size() << " records from " << ids[0];
    EXPECT_EQ(calls, 0) << ids.size() << " records from " << ids[0];
    std::size_t i = 0;
    for (const node* r = head; r != nullptr; r = r->next, ++i) {
      EXPECT_EQ(r->id, ids[i]);
      EXPECT_EQ(r->age, static_cast<int32_t>(i)) << "records stay where they were";
    }
    DeleteWhole(head);
  }
}

// An append reads the numbers of a file whose rows are shorter than the
// program writes them (typed by hand, "1 A 1 20 80"), more than its size
// promised: the array that holds them grows, and each one it outgrew goes
// back, so that a session gives back all it took for them.
TEST_F(Allocations, AnAppendGivesBackWhatItTookForTheFilesNumbers) {
  std::string students;
  for (int i = 1; i <= 100000; ++i) students += std::to_string(i) + " S 1 20 80\n";
  const std::string append = MakeList({"200000 N"}) + "8 2 0";
  PutFile(kTxt, students);
  RunSession(append);  // what a first session keeps for later ones
  PutFile(kTxt, students);
  const long long before = held;
  RunSession(append);
  EXPECT_LT(held - before, 64 << 10) << "the numbers of 100000 rows take 400 KB";
  EXPECT_EQ(GetFile(kTxt), students + R("200000", "N"));
}

// The numbers a load keeps for a later append are of no use once the file
// changes: a clear, before it empties the file, gives them back.
TEST_F(Allocations, TheNumbersALoadKeptGoBackOnceTheFileChanges) {
  std::string students;
  for (int i = 1; i <= 100000; ++i) students += R(std::to_string(i), "S");
  PutFile(kTxt, students);
  // Old enough for the load to keep its numbers.
  WaitPastTheStampsResolution();
  long long loaded = 0;
  Turns session;
  session.turns = {
      {nullptr, "1 4\n"},
      {[&] { loaded = held; }, "8 3\n"},
      {[&] { EXPECT_LT(held, loaded - 300000) << "the numbers of 100000 rows take 400 KB"; },
       "0\n"},
  };
  session.Run();
  EXPECT_EQ(GetFile(kTxt), "");
}

// Records come from blocks of 2 MiB, which go back to the system, all but
// one, when the last record is gone: the list destroyed, or its records
// released one by one as a new list replaces it, and the last deleted by
// position or by number.
TEST_F(Allocations, RecordBlocksGoBackWhenTheLastRecordIsGone) {
  std::string students;
  // Records for three blocks.
  for (int i = 0; i < 100000; ++i) students += R(std::to_string(i), "S");
  PutFile(kTxt, students);
  // Each up to the last record gone; a 0 then ends the session.
  const char* sessions[] = {
      "1 4 7 ",
      "1 4 1 2 5 N 1 20 80 0 4 1 1 ",
      "1 4 1 2 5 N 1 20 80 0 4 2 5 ",
      "1 4 1 4 1 2 5 N 1 20 80 0 4 2 5 ",
  };
  RunSession(sessions[0]);  // the block kept for later lists is taken once
  for (const char* session : sessions) {
    const long long before = held;
    // Not only at the session's end, which gives back every block anyway:
    // the blocks go back while the session goes on.
    long long gone = 0;
    Turns turns;
    turns.turns = {{nullptr, session}, {[&] { gone = held; }, "0\n"}};
    turns.Run();
    // Below the three blocks, above what a session holds besides: the block
    // kept for later lists, buffers, and the 400 KB of numbers a load keeps
    // when the file is older than the stamps' resolution.
    EXPECT_LT(gone - before, 5 << 20) << session << ": the blocks stay until the session ends";
    EXPECT_LT(held - before, 1 << 20) << session << ": the blocks of 100000 records stay";
  }
  // A file read twice, as GBK until a character of three bytes says UTF-8:
  // the records of the first reading go back before the second, and once
  // the list is destroyed the session holds no more than it must.
  std::string twice;
  for (int i = 0; i < 100000; ++i) twice += std::to_string(i) + " é 1 20 80\n";
  twice += "100000 张伟 1 20 80\n";
  PutFile(kTxt, twice);
  const long long before = held;
  long long destroyed = 0;
  Turns session;
  session.turns = {{nullptr, "1 4 7 "}, {[&] { destroyed = held; }, "0\n"}};
  session.Run();
  // The block kept for later lists and the numbers kept for an append, 2.7
  // MiB; the first reading's records would hold 4 MiB more.
  EXPECT_LT(destroyed - before, 4 << 20) << "the blocks of the first reading's records stay";
}

// A record taken while the heap refuses the next allocation; `calls` then
// tells whether it asked for one.
node* NewNodeRefusingTheHeap() {
  calls = 0;
  fail_at = 1;
  counting = true;
  node* r = NewNode();
  counting = false;
  return r;
}

// The block kept when the last record of a list is gone, released one by
// one or as a whole list, holds the next list's first records: with the
// heap exhausted meanwhile, a record can still be typed into a new list.
TEST(RecordAllocations, TheBlockKeptForTheNextListNeedsNoMemory) {
  for (const bool whole : {false, true}) {
    RecordArena arena;
    ArenaInUse in_use(arena);
    node* head = nullptr;
    for (int i = 0; i < 3; ++i) {
      node* r = NewNode();
      ASSERT_NE(r, nullptr);
      r->next = head;
      head = r;
    }
    if (whole) {
      FreeList(head);
    } else {
      while (head != nullptr) {
        node* next = head->next;
        FreeNode(head);
        head = next;
      }
    }
    node* next_list = NewNodeRefusingTheHeap();
    EXPECT_NE(next_list, nullptr) << (whole ? "list released whole" : "records one by one");
    EXPECT_EQ(calls, 0) << (whole ? "list released whole" : "records one by one");
    FreeNode(next_list);
  }
}

// A record given back is the next one taken: with its block full and the
// heap exhausted, a record deleted still makes room for one typed after it.
TEST(RecordAllocations, ARecordGivenBackIsTheNextOneTaken) {
  RecordArena arena;
  ArenaInUse in_use(arena);
  node* head = NewNode();
  ASSERT_NE(head, nullptr);
  // Records until the block is full: the next one needs memory, refused.
  for (;;) {
    node* r = NewNodeRefusingTheHeap();
    if (r == nullptr) break;
    r->next = head;
    head = r;
  }
  ASSERT_EQ(calls, 1) << "a record refused with no allocation asked";
  node* rest = head->next;
  FreeNode(head);
  head = rest;
  node* again = NewNodeRefusingTheHeap();
  EXPECT_NE(again, nullptr) << "the record given back is not taken again";
  EXPECT_EQ(calls, 0);
  FreeNode(again);
  FreeList(head);
}

// What a typed quit is told of the records the file lacks rests on memory
// that only saves time: the hashes kept at a load and at an append, the
// append's sorting out of what it skipped, the quit's comparison.  Whichever
// of them is refused, the quit still asks before losing a record, naming
// the records where it can and in its general line where it cannot; and each
// gives back what it took.
TEST_F(Allocations, AQuitAsksBeforeLosingRecordsWhateverSpareMemoryIsRefused) {
  // Loaded, one typed and appended (the file's two found there as they
  // are), then one more typed, which only the quit would lose.
  const std::string session = "1 4 3 2 2001 N 1 20 80 8 2 3 2 2002 M 1 20 80 0 0";
  long long kept = 0;  // what the last session did not give back
  auto run = [&](long fail, std::string* status) {
    PutFile(kTxt, R("1", "A") + R("2", "B"));
    Console io(session);
    io.typed = true;
    io.out.Reserve(1 << 24);
    Output said;
    said.Reserve(1 << 16);
    io.status = &said;
    const long long before = held;
    calls = 0;
    fail_at = fail;
    counting = true;
    RunMenu(io);
    counting = false;
    kept = held - before;
    io.out.Flush();
    said.Flush();
    *status = said.collected();
    return std::make_pair(calls, io.out.collected());
  };
  const std::string ending = Gbk("；再输入0即退出，不保存\n");
  const std::string only_the_last = Gbk("链表中有1条记录不在学生文件中：学号2002") + ending;
  // The append could not tell what it skipped: nothing it wrote counts.
  const std::string both_typed = Gbk("链表中有2条记录不在学生文件中：学号2001、2002") + ending;
  const std::string unnamed = Gbk("链表自上次载入或保存以来的改动没有保存") + ending;
  std::string all_said;
  run(0, &all_said);  // once first, as the sessions below will have it
  const auto [total, baseline] = run(0, &all_said);
  EXPECT_EQ(kept, 0);
  ASSERT_EQ(CountOf(all_said, only_the_last), 1u) << Utf8(all_said);
  long named_both = 0;
  long general = 0;
  for (long k = 1; k <= total; ++k) {
    std::string said;
    const std::string out = run(k, &said).second;
    EXPECT_EQ(kept, 0) << "allocation " << k;
    if (CountOf(out, Gbk("内存不足")) != 0) continue;  // told as ever
    EXPECT_BYTES(baseline, out) << "allocation " << k << " of " << total;
    ASSERT_EQ(CountOf(said, ending), 1u) << "allocation " << k << ": " << Utf8(said);
    const std::size_t end = said.find(ending) + ending.size();
    const std::size_t start = said.rfind('\n', end - ending.size()) + 1;
    const std::string asked = said.substr(start, end - start);
    EXPECT_TRUE(asked == only_the_last || asked == both_typed || asked == unnamed)
        << "allocation " << k << ": " << Utf8(asked);
    named_both += asked == both_typed;
    general += asked == unnamed;
  }
  EXPECT_GE(named_both, 1) << "the append's sorting out allocates";
  EXPECT_GE(general, 1) << "the hashes and the comparison allocate";
}

}  // namespace
