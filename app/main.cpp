// The host start-up: the command line and the platform, then the program.
#include "platform/host.hpp"

int main(int argc, char** argv) { return hostmain(argc, argv); }
