#pragma once

#include <string.h>

// 1 (card service) when the login is exactly 10 bytes long, otherwise 0
// (billing web form). A null login counts as empty.
inline int AccountKind(const char* login) {
  return (login && strlen(login) == 10) ? 1 : 0;
}
