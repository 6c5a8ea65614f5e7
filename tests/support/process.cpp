/*
 * Runs test code in a forked child and brings its answer back as text through a pipe. Setups run
 * in the child alone, so they may give up root for good; one that cannot ends the child with
 * status 3, which fails InChild's check.
 */
#include "support/process.h"

#include "support/fd_console.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

bool WriteAllTo(int fd, std::string_view bytes) { return WriteFd(&fd, bytes.data(), bytes.size()); }

std::string ReadAllFrom(int fd) {
  std::string all;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return all;
    all.append(buf, static_cast<std::size_t>(n));
  }
}

std::string InChild(const std::function<void()>& setup,
                    const std::function<std::string()>& session) {
  int out[2];
  if (pipe(out) != 0) return "(no pipe)";
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    setup();
    WriteAllTo(out[1], session());
    _exit(0);
  }
  // While the parent held this end open, ReadAllFrom would never meet the end of the pipe.
  close(out[1]);
  // Read before waiting: a child with more to write than the pipe holds blocks until someone
  // reads.
  std::string result = ReadAllFrom(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return result;
}

void BecomeNobody() {
  if (geteuid() != 0) return;
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
}

std::function<void()> AsUser(unsigned uid, unsigned gid, std::vector<unsigned> extra) {
  return [=] {
    std::vector<gid_t> groups(extra.begin(), extra.end());
    // setuid comes last, because the calls before it need the rights it gives up.
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
      _exit(3);
    }
  };
}

void DoAs(unsigned uid, unsigned gid, const std::function<void()>& act) {
  InChild(AsUser(uid, gid), [&] {
    act();
    return std::string();
  });
}

void EnterSharedDirectory() {
  ASSERT_EQ(mkdir("shared", 0777), 0);
  // The umask cuts the mode given to mkdir, but not this one.
  ASSERT_EQ(chmod("shared", 01777), 0);
  ASSERT_EQ(chdir("shared"), 0);
}
