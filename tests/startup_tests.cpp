#include <gtest/gtest.h>

#include "platform/graph.h"
#include "tests/scripted_host.h"

using testing_host::RunScenario;
using testing_host::ScriptedHost;

TEST(Startup, ExitLinesAndCode) {
  ScriptedHost host;
  EXPECT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.console,
            "Pulvaneta for DOS 0.9\r\n"
            "Naprogramovali K.O.V.programs v roku 1996 [http://kovprograms.sk]\r\n");
}

TEST(Startup, NoGraphicsStopsAtTheFirstDrawing) {
  ScriptedHost host;
  host.window_available = false;
  EXPECT_EQ(RunScenario(host), 1);
  EXPECT_EQ(host.console, "BGI Error: Graphics not initialized (use InitGraph)\r\n");
}
