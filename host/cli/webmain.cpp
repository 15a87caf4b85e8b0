// The browser edition's start-up: the page's key script, then the command
// line the page made of its parameters; the page learns when the run is
// over (a refused option ends it before anything starts, with its message).
#include "host/cli/cli.hpp"
#include "host/frontend/frontend.hpp"

int main(int argc, char** argv) {
  if (!pagescript()) {
    pagedone(2);
    return 2;
  }
  const int status = hostmain(argc, argv);
  pagedone(status);
  return status;
}
