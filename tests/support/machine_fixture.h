// The fixtures most tests start from: the machine at power-on on a scripted
// host, with graphics up or not, and back to power-on after each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/video.h"
#include "support/scripted_host.h"

namespace testing_host {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(host); }
  void TearDown() override { platform::ResetMachine(); }

  ScriptedHost host;
};

// Graphics up on a screen of host.power_on_color (set it in the
// constructor for another colour than black).
class GraphicsUpTest : public MachineTest {
 protected:
  void SetUp() override {
    PowerOnWithGraphics(host);
    ASSERT_TRUE(platform::GraphicsActive());
  }
};

}  // namespace testing_host
