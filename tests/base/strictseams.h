// Tests without a display in which every box and file dialog must be
// scripted: an unscripted one fails the test, and every scripted answer
// must be used by its end.
#pragma once

#include "base/seams.h"

#include <gtest/gtest.h>

#include <string>

inline void BeginStrictSeams()
{
    ResetSeams();
    SetSeamFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    SetStrictScripting(true);
}

inline void EndStrictSeams()
{
    EXPECT_EQ(0u, PendingScriptedBoxes()) << "scripted boxes left unused";
    EXPECT_EQ(0u, PendingScriptedFileDialogs()) << "scripted dialogs left unused";
    SetStrictScripting(false);
    ResetSeams();
}
