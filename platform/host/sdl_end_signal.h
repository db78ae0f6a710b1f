// SIGTERM (how XScreenSaver ends its modules) and SIGINT end the run at any
// moment. The handler only makes a pipe readable; the event loop watches the
// pipe beside the X connection, so the signal wakes it at once, and one that
// comes before the loop first waits stays readable until it does.
#pragma once

namespace layer {

// Takes the end signals over, once a process; later calls do nothing.
void CatchEndSignals();

// The pipe's read end, readable once an end signal came; -1 where no pipe
// could be made. Catches the signals first.
int EndSignalDescriptor();

// Whether an end signal came.
bool EndSignalled();

}  // namespace layer
