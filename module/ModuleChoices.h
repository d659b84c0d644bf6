// The decisions behind the exports that need no resource, shell or copy:
// which page a menu command opens and what the sign-in form data holds.
#pragma once

#include <stdint.h>

#include "text/Text.h"

// The payment page of a menu command 40001..40007, or null for any other.
const char* PaymentPageFor(uint32_t commandId);

// The personal-account sign-in page for the login's account kind.
const char* SignInPageFor(const char* login);

// The sign-in form data: login and password inserted unchanged.
Text SignInPostData(const char* login, const char* password);
