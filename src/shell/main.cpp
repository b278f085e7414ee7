#include "shell/run.hpp"

// shell_entry
int main(int argc, char** argv) { return wh::run(argc, argv); }
