#pragma once

// The Windows API, without the names it would otherwise define as macros
// (min, max) or leave in that the host does not use.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
