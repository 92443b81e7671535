// Addresses taken from a deck, resolved against the deck and kept on the gateway.
#include <glib.h>

#include <memory>

#include "gateway/pages.h"

namespace gateway {
namespace {

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// What a URL parser ignores around an address, and the tabs and line breaks it drops inside.
std::string Tidy(std::string_view address) {
  std::string tidy;
  for (char c : address) {
    if (c != '\t' && c != '\n' && c != '\r') tidy += c;
  }
  const auto first = tidy.find_first_not_of(std::string_view("\f\v \x01\x02\x03\x04", 8));
  if (first == std::string::npos) return {};
  const auto last = tidy.find_last_not_of(" \f\v");
  return tidy.substr(first, last - first + 1);
}

bool HasWebScheme(std::string_view address) {
  return g_ascii_strncasecmp(address.data(), "http://", 7) == 0 ||
         g_ascii_strncasecmp(address.data(), "https://", 8) == 0;
}

}  // namespace

std::string ResolveAddress(std::string_view base, std::string_view reference) {
  std::string absoluteBase = Tidy(base);
  if (!absoluteBase.empty() && !HasWebScheme(absoluteBase)) absoluteBase = "http://" + absoluteBase;
  const std::string ref = Tidy(reference);
  GError* error = nullptr;
  GText resolved(g_uri_resolve_relative(absoluteBase.c_str(), ref.c_str(),
                                        GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED),
                                        &error));
  if (!resolved) {
    g_clear_error(&error);
    return {};
  }
  // A web address without a host ("http:x") names nothing to fetch.
  GUri* uri = g_uri_parse(resolved.get(), G_URI_FLAGS_ENCODED, nullptr);
  const bool fetchable =
      uri && HasWebScheme(resolved.get()) && g_uri_get_host(uri) && *g_uri_get_host(uri) != '\0';
  if (uri) g_uri_unref(uri);
  return fetchable ? std::string(resolved.get()) : std::string();
}

std::string GatewayAddress(std::string_view base, std::string_view reference) {
  std::string address = ResolveAddress(base, reference);
  if (address.empty()) return {};
  return std::string(kGatewayPath) + address;
}

}  // namespace gateway
