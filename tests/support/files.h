// Fixtures for the students file and the export file.
#pragma once

#include <functional>
#include <optional>
#include <string>

inline constexpr char kTxt[] = "Student_information.txt";
inline constexpr char kCsv[] = "Student_information.csv";

void PutFile(const std::string& path, const std::string& bytes);
// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> GetFile(const std::string& path);
// Names in the working directory, sorted.
std::string ListDir();

// Runs `session` in a child process and returns what it returns.  `setup`
// runs in the child first: it may set resource limits or drop privileges
// without touching the test process.
std::string InChild(const std::function<void()>& setup,
                    const std::function<std::string()>& session);

// For InChild: run as an unprivileged user, so that file permissions apply
// even when the tests run as root.
void BecomeNobody();
