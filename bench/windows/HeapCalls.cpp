// Counting wrappers for the heap imports of one loaded module (Windows only).
#include "bench/windows/HeapCalls.h"

#include <string.h>

#include <atomic>

namespace bench {
namespace {

// Swaps import entries for wrappers that count a call and pass it on. PatchAll pairs each function
// name with its wrapper and the place for its original; Patch walks the module's import table,
// saves the address it finds and stores the wrapper there. From then on a call through that entry
// raises the slot's counter and goes on to the saved function with the same arguments. The
// counters are atomic because a module may call from several threads at once.
std::atomic<long> g_Calls[HeapSlotCount];

// The original function behind each wrapper, per slot.
template <int S>
struct Originals {
  static void*(__cdecl* Malloc)(size_t);
  static void*(__cdecl* Calloc)(size_t, size_t);
  static void*(__cdecl* Realloc)(void*, size_t);
  static void(__cdecl* Free)(void*);
  static char*(__cdecl* StrDup)(const char*);
  static wchar_t*(__cdecl* WcsDup)(const wchar_t*);
  static LPVOID(WINAPI* HeapAllocOf)(HANDLE, DWORD, SIZE_T);
  static LPVOID(WINAPI* HeapReAllocOf)(HANDLE, DWORD, LPVOID, SIZE_T);
  static BOOL(WINAPI* HeapFreeOf)(HANDLE, DWORD, LPVOID);
};
template <int S> void*(__cdecl* Originals<S>::Malloc)(size_t);
template <int S> void*(__cdecl* Originals<S>::Calloc)(size_t, size_t);
template <int S> void*(__cdecl* Originals<S>::Realloc)(void*, size_t);
template <int S> void(__cdecl* Originals<S>::Free)(void*);
template <int S> char*(__cdecl* Originals<S>::StrDup)(const char*);
template <int S> wchar_t*(__cdecl* Originals<S>::WcsDup)(const wchar_t*);
template <int S> LPVOID(WINAPI* Originals<S>::HeapAllocOf)(HANDLE, DWORD, SIZE_T);
template <int S> LPVOID(WINAPI* Originals<S>::HeapReAllocOf)(HANDLE, DWORD, LPVOID, SIZE_T);
template <int S> BOOL(WINAPI* Originals<S>::HeapFreeOf)(HANDLE, DWORD, LPVOID);

// A wrapper must keep the exact signature and calling convention of the function it stands in for,
// which leaves no room to pass a slot. The slot is therefore a template argument, and each slot
// has wrappers and originals of its own. The count goes up before the call is forwarded, so calls
// that fail are counted too.
template <int S>
struct Wrappers : Originals<S> {
  using O = Originals<S>;
  static void* __cdecl Malloc(size_t n) { ++g_Calls[S]; return O::Malloc(n); }
  static void* __cdecl Calloc(size_t c, size_t n) { ++g_Calls[S]; return O::Calloc(c, n); }
  static void* __cdecl Realloc(void* p, size_t n) { ++g_Calls[S]; return O::Realloc(p, n); }
  static void __cdecl Free(void* p) { ++g_Calls[S]; O::Free(p); }
  static char* __cdecl StrDup(const char* s) { ++g_Calls[S]; return O::StrDup(s); }
  static wchar_t* __cdecl WcsDup(const wchar_t* s) { ++g_Calls[S]; return O::WcsDup(s); }
  static LPVOID WINAPI HeapAllocOf(HANDLE h, DWORD f, SIZE_T n) {
    ++g_Calls[S];
    return O::HeapAllocOf(h, f, n);
  }
  static LPVOID WINAPI HeapReAllocOf(HANDLE h, DWORD f, LPVOID p, SIZE_T n) {
    ++g_Calls[S];
    return O::HeapReAllocOf(h, f, p, n);
  }
  static BOOL WINAPI HeapFreeOf(HANDLE h, DWORD f, LPVOID p) {
    ++g_Calls[S];
    return O::HeapFreeOf(h, f, p);
  }
};

struct Hook {
  const char* name;
  void* wrapper;
  void** original;
};

// Points every import entry of `name` in the module at the wrapper.
int Patch(HMODULE module, const Hook& hook) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module without an import directory has nothing to redirect.
  if (!imports.VirtualAddress) return 0;
  int patched = 0;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name; ++d) {
    if (!d->OriginalFirstThunk) continue;  // names unknown once bound
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    // The two arrays run in parallel: names tells what was imported, slots holds the address the
    // loader filled in for it. A zero entry ends the names.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) != 0) continue;
      void* current = reinterpret_cast<void*>(slots->u1.Function);
      // There is one original per name and slot, so the first match sets it and later entries are
      // taken only if they lead to the same function. A second run over a patched module finds the
      // wrapper here and leaves the entry alone.
      if (*hook.original && *hook.original != current) continue;  // another DLL's
      DWORD protection;
      // The table may lie in read-only memory, so the entry is made writable just for the swap.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      *hook.original = current;
      // The original must be stored before this write, since another thread may enter the wrapper
      // as soon as the entry changes.
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook.wrapper);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      ++patched;
    }
  }
  return patched;
}

template <typename F>
Hook HookOf(const char* name, F wrapper, F* original) {
  return {name, reinterpret_cast<void*>(wrapper), reinterpret_cast<void**>(original)};
}

template <int S>
int PatchAll(HMODULE module) {
  using W = Wrappers<S>;
  using O = Originals<S>;
  const Hook hooks[] = {
      HookOf("malloc", &W::Malloc, &O::Malloc),
      HookOf("calloc", &W::Calloc, &O::Calloc),
      HookOf("realloc", &W::Realloc, &O::Realloc),
      HookOf("free", &W::Free, &O::Free),
      HookOf("_strdup", &W::StrDup, &O::StrDup),
      HookOf("_wcsdup", &W::WcsDup, &O::WcsDup),
      HookOf("HeapAlloc", &W::HeapAllocOf, &O::HeapAllocOf),
      HookOf("HeapReAlloc", &W::HeapReAllocOf, &O::HeapReAllocOf),
      HookOf("HeapFree", &W::HeapFreeOf, &O::HeapFreeOf),
  };
  int patched = 0;
  for (const Hook& hook : hooks) patched += Patch(module, hook);
  return patched;
}

}  // namespace

int CountHeapCalls(HMODULE module, HeapSlot slot) {
  if (!module) return 0;
  return slot == ModuleSlot ? PatchAll<ModuleSlot>(module) : PatchAll<InternetSlot>(module);
}

long HeapCallsIn(HeapSlot slot) { return g_Calls[slot]; }

}  // namespace bench
