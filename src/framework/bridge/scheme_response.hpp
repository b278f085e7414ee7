#pragma once
// The response to a request of the page scheme.
#include <webkit2/webkit2.h>

#include <string>

namespace wh {

// Answers the request with the body, taken over; the policy, when given, as the page's
// Content-Security-Policy.
void finish_scheme_request(WebKitURISchemeRequest* request, GBytes* body, const char* type,
                           int status, const char* reason, const std::string* policy);

}  // namespace wh
