// Turns what a WAP origin answered into the HTML page that the browser shows: the phone screen in
// the middle of a 980 x 980 page, soft keys that step back, reload and forward, and every link,
// form and image pointing back through the gateway.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gateway {

// Every address in a converted page goes back through the gateway: kGatewayPath + absolute address.
inline constexpr std::string_view kGatewayPath = "/dir/";

// What an origin answered for one address.
struct OriginAnswer {
  std::string address;      // absolute http(s) address of the answer, after redirects
  std::string contentType;  // the Content-Type header as sent, parameters included; may be empty
  std::string body;         // the bytes as received
  std::string referrer;     // absolute address of the deck that led here; empty when typed
};

// The page for an answer: WML as text or as WBXML, XHTML or HTML, in the charset the answer
// declares. An answer that is none of these, or that nothing can be recovered from, gives an
// error page. The page is UTF-8 HTML.
std::string ConvertAnswer(const OriginAnswer& answer);

// The phone screen with a short error card: `title` becomes the page title, `message` and
// `address` are shown as text.
std::string ErrorPage(std::string_view title, std::string_view message, std::string_view address);

// kGatewayPath + `reference` resolved against the absolute address `base`; empty when the result
// is not an http or https address.
std::string GatewayAddress(std::string_view base, std::string_view reference);

// The gateway's own script that every WML page carries, the same bytes in every page.
const std::string& PageRuntime();

// The bundled demo site's answer for `address` when it names the demo host, whatever the network.
std::optional<OriginAnswer> DemoAnswer(std::string_view address);

// The demo site's host: needs no network and is the default start site.
inline constexpr std::string_view kDemoHost = "wap.zelvanowap.example";

}  // namespace gateway
