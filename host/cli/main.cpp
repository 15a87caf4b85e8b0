// The host start-up: the command line and the PC, then the program.
#include "host/cli/cli.hpp"

int main(int argc, char** argv) { return hostmain(argc, argv); }
