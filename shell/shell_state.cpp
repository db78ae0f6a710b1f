// The shell's module state, which the entry sets up.
#include "shell/shell.h"

ShellState Shell;
