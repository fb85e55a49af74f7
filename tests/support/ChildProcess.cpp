/*
 * Runs a program from the executable's directory as a child, with its stdout and stderr on pipes.
 * Collect polls both pipes and appends what arrives to two text buffers. The WaitFor methods
 * repeat Collect until the text shows up or time runs out. Running reaps the child without
 * blocking and records its exit status, and Wait polls it, kills it past the limit, then drains
 * the pipes.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "common/text/Intl.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TChildProcess::TChildProcess(const std::string& Name, const std::vector<std::string>& Args,
                             const std::map<std::string, std::string>& Env) {
  int out[2], err[2];
  // O_CLOEXEC keeps the pipe ends out of the exec'd program; the dup2 copies on fds 1 and 2 do not
  // inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  const std::string path = varkon::ExecutableDir() + "/" + Name;
  FPid = fork();
  if (FPid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    // An empty value removes the variable rather than setting it to an empty string.
    for (const auto& [k, v] : Env) {
      if (v.empty()) {
        unsetenv(k.c_str());
      } else {
        setenv(k.c_str(), v.c_str(), 1);
      }
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // 127 is reached only if execv fails; _exit skips the copied parent's destructors and atexit
    // handlers.
    _exit(127);
  }
  // The parent drops the write ends, so a read sees end of file once the child's copies close.
  close(out[1]);
  close(err[1]);
  FOut = out[0];
  FErr = err[0];
}

TChildProcess::~TChildProcess() {
  if (FPid > 0 && !FEnded) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  if (FOut >= 0) close(FOut);
  if (FErr >= 0) close(FErr);
}

bool TChildProcess::Collect(int Ms) {
  pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
  if (FOut < 0 && FErr < 0) return false;
  // A timeout counts as "still open"; false means both pipes are already closed.
  if (poll(fds, 2, Ms) <= 0) return true;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? FOutText : FErrText).append(buffer, static_cast<std::size_t>(n));
    } else {
      // End of file or a read error closes that pipe and marks it -1, which poll then ignores.
      close(fds[i].fd);
      (i == 0 ? FOut : FErr) = -1;
    }
  }
  return true;
}

bool TChildProcess::WaitFor(const std::string& Text, const std::string& Where, int LimitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(LimitMs);
  while (Where.find(Text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // The text is checked once more, since the last Collect may have brought it.
    if (left <= 0 || !Collect(static_cast<int>(left))) return Where.find(Text) != std::string::npos;
  }
  return true;
}

bool TChildProcess::WaitForErr(const std::string& Text, int LimitMs) {
  return WaitFor(Text, FErrText, LimitMs);
}

bool TChildProcess::WaitForOut(const std::string& Text, int LimitMs) {
  return WaitFor(Text, FOutText, LimitMs);
}

void TChildProcess::Signal(int Number) {
  if (FPid > 0 && !FEnded) kill(FPid, Number);
}

bool TChildProcess::Running() {
  if (FPid <= 0 || FEnded) return false;
  int status = 0;
  if (waitpid(FPid, &status, WNOHANG) == FPid) {
    FEnded = true;
    // A child ended by a signal reports -1.
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

int TChildProcess::Wait(int LimitMs) {
  if (FPid <= 0) return -1;
  const auto end = Clock::now() + std::chrono::milliseconds(LimitMs);
  while (Running()) {
    if (Clock::now() > end) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FEnded = true;
      FStatus = -1;
      break;
    }
    // With both pipes closed Collect returns at once, so this sleep keeps the loop from spinning.
    if (!Collect(20)) usleep(20000);
  }
  // What it wrote last; bounded, in case something it started holds the pipes.
  for (int i = 0; i < 100 && (FOut >= 0 || FErr >= 0); ++i) Collect(10);
  return FStatus;
}

const std::string& TChildProcess::Out() {
  // Zero timeout: takes only what is already waiting.
  Collect(0);
  return FOutText;
}

const std::string& TChildProcess::Err() {
  Collect(0);
  return FErrText;
}
