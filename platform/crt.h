// The few run-time library functions the program uses, as the platform's
// C library had them: a 15-bit pseudo-random generator (0 to 32767) and the
// calendar time, which on the headless host is a fixed date moving with the
// virtual clock.
#pragma once

#include <cstdint>

constexpr int CRT_RAND_MAX = 32767;

void crt_srand(unsigned seed);
int crt_rand();
int32_t crt_time();
// The current drive and directory, "C:\\PICS"; null when it does not fit
// into size bytes with its terminator.
char* crt_getcwd(char* buffer, int size);
