// Stands in for the Windows SDK's <windows.h> in the Windows build check: the
// MinGW header, plus the min and max macros that the SDK defines (MinGW's C++
// library suppresses them, so code that trips over them would pass unseen).
#include_next <windows.h>
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
