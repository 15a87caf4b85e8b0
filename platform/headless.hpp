// The headless front end.
#pragma once
#include "platform/host.hpp"

struct headlessfrontend : frontend {
  bool waitkey() override;
  void pollkeys() override;
};
