/*
 * Runs a program until it ends or the time limit passes, and returns its status with all its
 * standard output and error.
 */
#include "support/RunProgram.h"

#include "support/ChildProcess.h"

TProgramResult RunProgram(const std::string& Name, const std::vector<std::string>& Args,
                          const std::map<std::string, std::string>& Env, int TimeLimitMs) {
  TChildProcess child(Name, Args, Env);
  TProgramResult result;
  result.Status = child.Wait(TimeLimitMs);
  result.Out = child.Out();
  result.Err = child.Err();
  return result;
}
