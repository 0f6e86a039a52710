#pragma once

// Calls a file, a clock, a thread and a process, and gives errno.
int hostCalls();
