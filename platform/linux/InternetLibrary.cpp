// Keeps libcurl in the process for good once the module has loaded it.
//
// curl looks names up on a thread of its own, and when a request gives up
// before the lookup ends (a slow name server outlasting the connect
// time-out), it leaves that thread to finish by itself inside libcurl. A
// host that then unloaded the module would unload libcurl with it (unless
// the host uses libcurl too) under the running thread, and the process
// would die. So at load the module marks libcurl never to be unloaded
// (RTLD_NODELETE); it also spares a host that loads and unloads the module
// often the reloading of libcurl and the libraries under it (about 30 at
// every load, measured). The module itself still leaves the process when
// the host unloads it.
#include <curl/curl.h>
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void KeepLibcurlLoaded() {
  Dl_info library;
  if (!dladdr(reinterpret_cast<void*>(&curl_easy_init), &library) || !library.dli_fname) return;
  if (void* handle = dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
    dlclose(handle);
}

}  // namespace
