#pragma once

// COM, for Linux builds: nothing on Linux needs an apartment, so initialising only counts,
// as Windows does (S_OK the first time on a thread, S_FALSE after that).

#include <windows.h>

#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

#ifdef __cplusplus
extern "C" {
#endif

HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD co_init);
void WINAPI CoUninitialize(void);

#ifdef __cplusplus
}
#endif
