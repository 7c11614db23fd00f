// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/DebugRecorder.h"


// Holds the single recorder shared by the debug library and the tests, created on first use, and
// copies out just its texts in recorded order for comparison.
DebugRecorder &Debug ()
{
  static DebugRecorder Recorder;
  return Recorder;
}

std::vector<std::string> DebugRecorder::Descriptions () const
{
  std::vector<std::string> Result;
  for (auto &Entry : Assertions) {
    Result.push_back (Entry.Description);
  }
  return Result;
}

std::vector<std::string> DebugRecorder::Texts () const
{
  std::vector<std::string> Result;
  for (auto &Entry : Messages) {
    Result.push_back (Entry.Text);
  }
  return Result;
}
