// The browser build's entry: the program on the page's host.
#include "platform/machine.h"
#include "shell/startup.h"
#include "web_host.h"

int main() {
  static hosts::web::WebHost host;
  platform::SetHost(&host);
  host.Start();
  // The exit code is shown by the page; the module stays loaded.
  platform::RunProgram(PulvanetaMain);
  return 0;
}
