// Window 0 on the headless window backend as start-up opens it, and the
// fixture the window, presentation and drag tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/engine_state.h"
#include "graphics/layers.h"
#include "platform/events.h"
#include "platform/window.h"
#include "runtime/report.h"
#include "window/windows.h"

namespace orv::test {

// Window 0 for a game of w x h with a resizable frame and a caption, and
// the layer tree whose display set it shows.
inline void OpenHeadlessMainWindow(int32_t w, int32_t h) {
  Runtime().GameScreenWidth = w;
  Runtime().GameScreenHeight = h;
  Persistence().GameTitle = "title";
  Persistence().ResizableFrame = 1;
  Persistence().CaptionShown = 1;
  ASSERT_EQ(StartWindowRecords(), 0);
  ASSERT_EQ(TakeGameScreenSize(), 0);
  ASSERT_EQ(SetDisplaySize({w, h}), 0);
  ASSERT_EQ(InitMainWindowRecord(), 0);
  ASSERT_EQ(CreateMainWindowStep(), 0);
  ASSERT_EQ(CreateLayerTree(), 0);
}

// A fresh engine, message queue and headless window backend for each test;
// message boxes and notes are kept off the test's output.
class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    platform::ClearMessages();
    platform::ResetHeadlessWindows();
    ResetWindows();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    ResetWindows();
    platform::ClearMessages();
    ResetEngineState();
  }
};

}  // namespace orv::test
