// The nine exports of the module. Each runs to completion on the caller's
// thread and keeps no state; texts go out through CopyToHost, bounded by the
// capacity that the host passes after each buffer.
#include "billing/AccountState.h"
#include "module/FixedAddresses.h"
#include "module/HostCopy.h"
#include "module/ModuleChoices.h"
#include "module/ModuleInstance.h"
#include "module/resources/resource_ids.h"
#include "module/vorn_module.h"
#include "text/StringHelpers.h"

extern "C" {

// Gives the host its C entry points: the icon and menu from the module's resources, the texts that
// describe it, the payment pages behind menu commands, and the account query. Functions that fill
// text buffers answer VORN_TRUE whatever was copied, except the account query, whose answer
// follows its outcome. Icon and menu handles pass to the host, which destroys them after use.
void* VORN_CALL GetModuleIcon(void) {
  // Loaded without LR_SHARED, so each call makes an icon of its own that the host may destroy.
  // Adding that flag would break RunIcon, which calls DestroyIcon.
  return platform::LoadImageA(ModuleInstanceHandle(), IDI_MODULE_ICON,
                              platform::IMAGE_ICON, 16, 16,
                              platform::LR_DEFAULTCOLOR);
}

void* VORN_CALL GetModuleMenu(void) {
  return platform::LoadMenuA(ModuleInstanceHandle(), IDM_CONTEXT_MENU);
}

int32_t VORN_CALL ProcessContextMenuCommand(uint32_t commandId, uint32_t,
                                            uint32_t, uint32_t) {
  // A command without a page opens nothing. The result is 0 either way, so the host cannot tell
  // the two apart.
  if (const char* page = PaymentPageFor(commandId)) {
    platform::ShellExecuteA(nullptr, module::ShellVerb, page, nullptr, nullptr,
                            platform::SW_SHOWMAXIMIZED);
  }
  return 0;
}

int32_t VORN_CALL GetModuleInfo(char* moduleName, uint32_t moduleNameCapacity,
                                char* moduleGuid, uint32_t moduleGuidCapacity,
                                char* moduleDescription,
                                uint32_t moduleDescriptionCapacity) {
  // Loaded once and used twice: as an output of its own and as the argument that fills the
  // description's format.
  const Text name = LoadModuleString(ModuleInstanceHandle(), IDS_MODULE_NAME);
  CopyToHost(moduleName, moduleNameCapacity, name);
  CopyToHost(moduleGuid, moduleGuidCapacity, module::ModuleGuidText);
  const Text format =
      LoadModuleString(ModuleInstanceHandle(), IDS_MODULE_DESCRIPTION);
  CopyToHost(moduleDescription, moduleDescriptionCapacity,
             FormatText(format, {name}));
  return VORN_TRUE;
}

int32_t VORN_CALL GetModuleHints(char* loginHint, uint32_t loginHintCapacity,
                                 char* passwordHint,
                                 uint32_t passwordHintCapacity,
                                 char* recoveryUrl,
                                 uint32_t recoveryUrlCapacity) {
  CopyToHost(loginHint, loginHintCapacity,
             LoadModuleString(ModuleInstanceHandle(), IDS_LOGIN_HINT));
  CopyToHost(passwordHint, passwordHintCapacity,
             LoadModuleString(ModuleInstanceHandle(), IDS_PASSWORD_HINT));
  // The hints come from string resources, but this address is a constant, so that it changes
  // together with the provider's hosts.
  CopyToHost(recoveryUrl, recoveryUrlCapacity, module::RecoveryPage);
  return VORN_TRUE;
}

int32_t VORN_CALL GetAccountState(const char* login, const char* password,
                                  double* money, double* overdraft,
                                  double* active, double* minutes,
                                  char* tariff, uint32_t tariffCapacity,
                                  int32_t* tariffDays,
                                  int32_t* tariffDaysLeft, char* errorText,
                                  uint32_t errorTextCapacity, uint32_t) {
  // Filled by position, so the order must match the fields of HostOutputs. The four double
  // pointers share one type, and swapping two of them would still compile.
  const HostOutputs outputs{money,      overdraft,      active,
                            minutes,    tariff,         tariffCapacity,
                            tariffDays, tariffDaysLeft, errorText,
                            errorTextCapacity};
  // A null login or password is passed on as an empty string, so the query does not have to handle
  // null.
  return RunAccountStateQuery(login ? login : "", password ? password : "",
                              outputs)
             ? VORN_TRUE
             : VORN_FALSE;
}

int32_t VORN_CALL GetAccountURLAndPostData(const char* login,
                                           const char* password, char* url,
                                           uint32_t urlCapacity,
                                           char* postData,
                                           uint32_t postDataCapacity) {
  // The page depends on the login alone, while the post data takes the password too.
  CopyToHost(url, urlCapacity, SignInPageFor(login));
  CopyToHost(postData, postDataCapacity, SignInPostData(login, password));
  return VORN_TRUE;
}

// Does nothing, so no other export can depend on its having been called.
int32_t VORN_CALL InitModule(uint32_t) { return 0; }

// Releases nothing: handles already given out stay with the host.
int32_t VORN_CALL UnloadModule(void) { return 0; }

}  // extern "C"
