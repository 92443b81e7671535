// The card an origin's password challenge is shown as: the phone screen asking for a user name and
// a password, as the phones' browsers asked.
#include <string>

#include "gateway/pages.h"
#include "gateway/sessions.h"

namespace gateway {

std::string LoginPage(const Challenge& challenge, std::string_view id) {
  std::string card = "<section class=\"zw-card zw-login\"><form method=\"post\" action=\"";
  card += kLoginPath;
  card += "\" autocomplete=\"off\"><p class=\"zw-login-realm\">";
  card += EscapeHtml(challenge.realm.authority);
  if (!challenge.realm.realm.empty()) {
    card += " 的「";
    card += EscapeHtml(challenge.realm.realm);
    card += "」";
  }
  card += "需要登录。</p>";
  if (challenge.refusals > 0) {
    card += "<p class=\"zw-login-refused\">用户名或密码不对，还可以再试 ";
    card += std::to_string(kMaxRefusals - challenge.refusals);
    card += " 次。</p>";
  }
  card += "<input type=\"hidden\" name=\"login\" value=\"";
  card += EscapeHtml(id);
  card +=
      "\"><p>用户名：<br><input class=\"zw-input\" type=\"text\" name=\"user\"></p>"
      "<p>密码：<br><input class=\"zw-input\" type=\"password\" name=\"password\"></p>"
      "<div class=\"zw-do\"><button class=\"zw-login-submit\" type=\"submit\">登录</button></div>"
      "</form></section>";
  return PhonePage("需要登录", card, {});
}

}  // namespace gateway
