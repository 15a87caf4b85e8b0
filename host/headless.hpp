// The headless front end.
#pragma once
#include "host/host.hpp"

struct headlessfrontend : frontend {
  bool waitkey() override;
  void pollkeys() override;
};
