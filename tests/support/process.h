// Child processes for tests that change what a process may do (limits,
// users) without touching the test program itself.  POSIX only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// All of `bytes` to descriptor `fd`, again after an interruption; false
// when the descriptor fails.
bool WriteAllTo(int fd, std::string_view bytes);

// Everything descriptor `fd` gives until its end.
std::string ReadAllFrom(int fd);

// Runs `session` in a child process and returns what it returns.  `setup`
// runs in the child first: it may set resource limits or drop privileges
// without touching the test process.
std::string InChild(const std::function<void()>& setup,
                    const std::function<std::string()>& session);

// Makes the directory "shared" that everyone may write, with the sticky bit
// (as /tmp or a class share), and enters it.
void EnterSharedDirectory();

// For InChild: run as an unprivileged user, so that file permissions apply
// even when the tests run as root.
void BecomeNobody();

// For InChild and RunProgram: become `uid` with primary group `gid` and the
// supplementary groups `extra` (none by default).  Needs root.
std::function<void()> AsUser(unsigned uid, unsigned gid, std::vector<unsigned> extra = {});

// Runs `act` as AsUser(uid, gid) in a child process: files it makes are
// that user's.
void DoAs(unsigned uid, unsigned gid, const std::function<void()>& act);
