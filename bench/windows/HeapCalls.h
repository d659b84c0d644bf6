// Counts the calls that one loaded module makes into the heap (the C
// runtime's malloc family and kernel32's Heap functions) by pointing its
// import table at counting wrappers. A diagnostic for the bench: how much
// of a check's heap traffic, which every thread shares, is the module's
// own and how much the platform's internet client's.
#pragma once

#include <windows.h>

namespace bench {

// Which counter a module's calls go to; one module per slot.
enum HeapSlot { ModuleSlot = 0, InternetSlot = 1, HeapSlotCount = 2 };

// Redirects the module's heap imports to the slot's counter; the number of
// import entries redirected (0 when it imports none of them).
int CountHeapCalls(HMODULE module, HeapSlot slot);

// The calls counted in a slot so far.
long HeapCallsIn(HeapSlot slot);

}  // namespace bench
