// Binding of the module's nine exports through the loader seam, for both
// builds.
#include "host/loader/ModuleExports.h"

#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace loader {
namespace {

// Casts the generic function pointer of FindExport to the export's own
// type; false when the library has no export of that name.
template <typename Export>
bool Bind(Library* library, const char* name, Export* slot,
          std::string* error) {
  const Function found = FindExport(library, name);
  if (found == nullptr) {
    *error = host::Filled(host::Translated("the module has no export {export}"),
                          {{"export", name}});
    return false;
  }
  *slot = reinterpret_cast<Export>(found);
  return true;
}

}  // namespace

bool BindExports(Library* library, VornExports* exports, std::string* error) {
  VornExports bound;
  if (!Bind(library, "GetModuleIcon", &bound.GetModuleIcon, error) ||
      !Bind(library, "GetModuleMenu", &bound.GetModuleMenu, error) ||
      !Bind(library, "ProcessContextMenuCommand",
            &bound.ProcessContextMenuCommand, error) ||
      !Bind(library, "GetModuleInfo", &bound.GetModuleInfo, error) ||
      !Bind(library, "GetModuleHints", &bound.GetModuleHints, error) ||
      !Bind(library, "GetAccountState", &bound.GetAccountState, error) ||
      !Bind(library, "GetAccountURLAndPostData",
            &bound.GetAccountURLAndPostData, error) ||
      !Bind(library, "InitModule", &bound.InitModule, error) ||
      !Bind(library, "UnloadModule", &bound.UnloadModule, error))
    return false;
  *exports = bound;
  return true;
}

Module::~Module() { CloseLibrary(library_); }

bool Module::Open(const std::string& path, std::string* error) {
  return Bound(OpenLibrary(path, error), error);
}

bool Module::OpenDefault(std::string* error) {
  return Bound(OpenDefaultModule(error), error);
}

// Takes over a freshly opened library once its exports are bound.
bool Module::Bound(Library* library, std::string* error) {
  if (library == nullptr) return false;
  const std::string loadedFrom = LibraryPath(library);
  if (!BindExports(library, &exports_, error)) {
    *error = host::Filled(host::Translated("{reason} ({file})"),
                          {{"reason", *error}, {"file", loadedFrom}});
    CloseLibrary(library);
    return false;
  }
  CloseLibrary(library_);
  library_ = library;
  path_ = loadedFrom;
  return true;
}

}  // namespace loader
