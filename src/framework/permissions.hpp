#pragma once
// The check every plug-in request passes before a service runs.
#include <expected>
#include <string>
#include <string_view>

#include "framework/app_context.hpp"

namespace wh {

// Every operation the framework's services know, "<service>|<operation>".
std::span<const std::string_view> permission_catalogue();
// Resolves the grant against the catalogue; an operation it does not know is an error.
std::expected<void, std::string> validate_grant(const Grant& grant);

// Allowed when the request comes from the granted window, from a local page, for a granted
// operation; otherwise "<operation> not allowed".
std::expected<void, std::string> check_plugin_request(const Grant& grant, std::string_view window,
                                                      bool local_page, std::string_view operation);

// Whether the opener may open this URL: one of the grant's patterns matches.
bool opener_url_allowed(const Grant& grant, std::string_view url);

}  // namespace wh
