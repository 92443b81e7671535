// A WML deck shown as a phone showed it: every card rendered into the page, one shown at a time,
// with its tasks, variables and events handed to the gateway's page runtime as data. Text from
// the deck only ever reaches the page escaped; every address goes back through the gateway.
#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <vector>

#include "gateway/pages.h"

namespace gateway {
namespace {

bool Is(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::optional<std::string> MaybeAttr(const xmlNode* node, const char* name) {
  for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
    if (xmlStrcasecmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0) continue;
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
  }
  return std::nullopt;
}

std::string Attr(const xmlNode* node, const char* name) {
  return MaybeAttr(node, name).value_or(std::string());
}

// One piece of a text with variables: literal text, or a reference with its conversion.
struct Piece {
  bool variable = false;
  std::string text;        // the literal, or the variable's name
  std::string conversion;  // "e", "n", "u" or empty
};

bool NameStart(char c) { return g_ascii_isalpha(c) || c == '_'; }
bool NameChar(char c) { return g_ascii_isalnum(c) || c == '_'; }

// $$, $name, $(name) and $(name:conversion), as the runtime reads them too.
std::vector<Piece> SplitVariables(std::string_view text) {
  std::vector<Piece> pieces;
  auto literal = [&](std::string_view part) {
    if (pieces.empty() || pieces.back().variable) pieces.push_back({});
    pieces.back().text += part;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto dollar = text.find('$', i);
    if (dollar == std::string_view::npos) {
      literal(text.substr(i));
      break;
    }
    literal(text.substr(i, dollar - i));
    i = dollar + 1;
    if (i < text.size() && text[i] == '$') {
      literal("$");
      ++i;
    } else if (i < text.size() && text[i] == '(') {
      const auto close = text.find(')', i);
      std::string_view inner =
          text.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
      const auto colon = inner.find(':');
      std::string name = Trim(inner.substr(0, colon));
      if (close == std::string_view::npos || name.empty() || !NameStart(name[0])) {
        literal("$");
        continue;
      }
      std::string conversion;
      if (colon != std::string_view::npos) {
        conversion = AsciiLower(Trim(inner.substr(colon + 1)).substr(0, 1));
      }
      pieces.push_back({true, std::move(name), std::move(conversion)});
      i = close + 1;
    } else if (i < text.size() && NameStart(text[i])) {
      std::size_t end = i;
      while (end < text.size() && NameChar(text[end])) ++end;
      pieces.push_back({true, std::string(text.substr(i, end - i)), {}});
      i = end;
    } else {
      literal("$");
    }
  }
  return pieces;
}

bool HasVariables(std::string_view text) {
  for (const Piece& piece : SplitVariables(text)) {
    if (piece.variable) return true;
  }
  return false;
}

// The text as it reads before any variable is set.
std::string WithoutVariables(std::string_view text) {
  std::string out;
  for (const Piece& piece : SplitVariables(text)) {
    if (!piece.variable) out += piece.text;
  }
  return out;
}

// Text content as a phone collapses it.
std::string CollapsedText(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text;
  bool space = false;
  for (const char* c = content ? reinterpret_cast<const char*>(content) : ""; *c; ++c) {
    if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
      space = !text.empty();
    } else {
      if (space) text += ' ';
      space = false;
      text += *c;
    }
  }
  xmlFree(content);
  return text;
}

// The entities phones knew besides XML's own; a deck that names others shows them as text.
std::string EntityText(std::string_view name) {
  if (name == "nbsp") return "\xC2\xA0";
  if (name == "shy") return "\xC2\xAD";
  return "&" + std::string(name) + ";";
}

// Stray ampersands (unescaped in query strings) and the WML DTD's entities, fixed before the
// parser sees them, as the phones' lenient parsers read them.
std::string MendEntities(std::string_view deck) {
  std::string out;
  out.reserve(deck.size() + 64);
  for (std::size_t i = 0; i < deck.size(); ++i) {
    if (deck[i] != '&') {
      out += deck[i];
      continue;
    }
    std::size_t end = i + 1;
    if (end < deck.size() && deck[end] == '#') ++end;
    while (end < deck.size() && end - i < 12 && g_ascii_isalnum(deck[end])) ++end;
    const std::string_view name = deck.substr(i + 1, end - i - 1);
    const bool reference = end < deck.size() && deck[end] == ';' && !name.empty();
    if (reference && (name == "nbsp" || name == "shy")) {
      out += name == "nbsp" ? "&#160;" : "&#173;";
      i = end;
    } else if (reference && (name[0] == '#' || name == "amp" || name == "lt" || name == "gt" ||
                             name == "quot" || name == "apos")) {
      out += '&';
    } else {
      out += "&amp;";
    }
  }
  return out;
}

// Text from the deck with its variable references as places the runtime fills.
std::string TextHtml(std::string_view text) {
  std::string out;
  for (const Piece& piece : SplitVariables(text)) {
    if (!piece.variable) {
      out += EscapeHtml(piece.text);
    } else {
      out += "<span class=\"zw-var\" data-var=\"" + EscapeHtml(piece.text) + "\" data-conv=\"" +
             EscapeHtml(piece.conversion) + "\"></span>";
    }
  }
  return out;
}

// `name="value"` for a deck value: shown as it reads without variables, and kept whole in a
// data attribute for the runtime when it has any.
std::string ValueAttributes(const char* name, std::string_view value) {
  std::string out = std::string(" ") + name + "=\"" + EscapeHtml(WithoutVariables(value)) + "\"";
  if (HasVariables(value)) out += std::string(" data-") + name + "=\"" + EscapeHtml(value) + "\"";
  return out;
}

bool IsTask(const xmlNode* node) {
  return Is(node, "go") || Is(node, "prev") || Is(node, "refresh") || Is(node, "noop");
}

const xmlNode* TaskIn(const xmlNode* node) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (IsTask(child)) return child;
  }
  return nullptr;
}

constexpr std::string_view kBack = "javascript:history.go(-1);";

class DeckRenderer {
 public:
  explicit DeckRenderer(const OriginAnswer& answer)
      : answer_(answer), deck_(answer.address.substr(0, answer.address.find('#'))) {}

  std::string Render(const xmlNode* wml);

 private:
  struct Do {
    std::string name;
    std::string html;  // empty for a noop, which hides the key
  };
  struct CardState {
    std::vector<Do> dos;
    std::string mode;  // "nowrap" once a paragraph asked for it, until one asks for "wrap"
  };

  int AddTask(const xmlNode* task);
  int AddHrefTask(std::string_view href);
  std::string LinkHtml(int task, const std::string& inner, std::string_view href,
                       const char* cls) const;
  void Children(const xmlNode* node, std::string& out);
  void Element(const xmlNode* node, std::string& out);
  void Input(const xmlNode* node, std::string& out);
  void Select(const xmlNode* node, std::string& out);
  void Options(const xmlNode* node, std::string& out);
  void Image(const xmlNode* node, std::string& out);
  Do DoKey(const xmlNode* node);
  std::map<std::string, int> Events(const xmlNode* owner);
  std::string Card(const xmlNode* card, bool shown, std::string& json);

  const OriginAnswer& answer_;
  std::string deck_;
  struct Task {
    std::string json;
    std::string href;  // the link it follows without the runtime; empty for none
    bool inert;        // a go to an address the gateway does not fetch
  };
  std::vector<Task> tasks_;
  std::vector<Do> templateDos_;
  std::map<std::string, int> templateEvents_;
  CardState* card_ = nullptr;
};

int DeckRenderer::AddTask(const xmlNode* task) {
  std::string json =
      "{\"kind\":" + JsonString(AsciiLower(reinterpret_cast<const char*>(task->name)));
  std::string href;
  std::string fields;
  std::string setvars;
  for (const xmlNode* child = task->children; child; child = child->next) {
    std::string& list = Is(child, "postfield") ? fields : setvars;
    if (!Is(child, "postfield") && !Is(child, "setvar")) continue;
    if (!list.empty()) list += ',';
    list += "[" + JsonString(Attr(child, "name")) + "," + JsonString(Attr(child, "value")) + "]";
  }
  if (Is(task, "go")) {
    const std::string target = Attr(task, "href");
    json += ",\"href\":" + JsonString(target);
    json += ",\"method\":" +
            JsonString(AsciiLower(Trim(Attr(task, "method"))) == "post" ? "post" : "get");
    json += ",\"fields\":[" + fields + "]";
    href = GatewayAddress(deck_, WithoutVariables(target));
  } else if (Is(task, "prev")) {
    href = kBack;
  } else if (Is(task, "refresh")) {
    href = GatewayAddress(deck_, "");
  }
  json += ",\"setvars\":[" + setvars + "]}";
  const bool inert = Is(task, "go") && href.empty();
  tasks_.push_back({std::move(json), std::move(href), inert});
  return static_cast<int>(tasks_.size()) - 1;
}

int DeckRenderer::AddHrefTask(std::string_view target) {
  std::string href = GatewayAddress(deck_, WithoutVariables(target));
  const bool inert = href.empty();
  tasks_.push_back({"{\"kind\":\"go\",\"href\":" + JsonString(target) +
                        ",\"method\":\"get\",\"fields\":[],\"setvars\":[]}",
                    std::move(href), inert});
  return static_cast<int>(tasks_.size()) - 1;
}

// A link for a task: through the gateway when it goes anywhere, shown but inert when its address
// is not one the gateway fetches (wtai:, mailto:, javascript:, ...).
std::string DeckRenderer::LinkHtml(int task, const std::string& inner, std::string_view shown,
                                   const char* cls) const {
  const std::string href = task < 0 ? std::string() : tasks_[task].href;
  std::string out = std::string("<a class=\"") + cls;
  if (task >= 0 && tasks_[task].inert) {
    return out + " zw-inert\" title=\"" + EscapeHtml(shown) + "\">" + inner + "</a>";
  }
  out += "\"";
  if (!href.empty()) out += " href=\"" + EscapeHtml(href) + "\"";
  if (task >= 0) out += " data-task=\"" + std::to_string(task) + "\"";
  return out + ">" + inner + "</a>";
}

void DeckRenderer::Children(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    switch (child->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        out += TextHtml(reinterpret_cast<const char*>(child->content));
        break;
      case XML_ENTITY_REF_NODE:
        out += EscapeHtml(EntityText(reinterpret_cast<const char*>(child->name)));
        break;
      case XML_ELEMENT_NODE:
        Element(child, out);
        break;
      default:
        break;
    }
  }
}

void DeckRenderer::Element(const xmlNode* node, std::string& out) {
  static const char* const kStyles[] = {"b", "i", "u", "em", "strong", "big", "small", "pre"};
  for (const char* style : kStyles) {
    if (Is(node, style)) {
      out += std::string("<") + style + ">";
      Children(node, out);
      out += std::string("</") + style + ">";
      return;
    }
  }
  if (Is(node, "p")) {
    const std::string align = AsciiLower(Trim(Attr(node, "align")));
    if (auto mode = MaybeAttr(node, "mode")) card_->mode = AsciiLower(Trim(*mode));
    out += "<p class=\"zw-p";
    if (card_->mode == "nowrap") out += " zw-nowrap";
    out += "\"";
    if (align == "center" || align == "right" || align == "left") {
      out += " style=\"text-align:" + align + "\"";
    }
    out += ">";
    Children(node, out);
    out += "</p>";
  } else if (Is(node, "br")) {
    out += "<br>";
  } else if (Is(node, "a")) {
    std::string inner;
    Children(node, inner);
    const std::string href = Attr(node, "href");
    out += LinkHtml(AddHrefTask(href), inner, href, "zw-link");
  } else if (Is(node, "anchor")) {
    std::string inner;
    Children(node, inner);
    const xmlNode* task = TaskIn(node);
    out += LinkHtml(task ? AddTask(task) : -1, inner, task ? Attr(task, "href") : "", "zw-link");
  } else if (Is(node, "do")) {
    card_->dos.push_back(DoKey(node));
  } else if (Is(node, "input")) {
    Input(node, out);
  } else if (Is(node, "select")) {
    Select(node, out);
  } else if (Is(node, "img")) {
    Image(node, out);
  } else if (Is(node, "fieldset")) {
    out += "<fieldset class=\"zw-fieldset\">";
    if (auto title = MaybeAttr(node, "title")) out += "<legend>" + TextHtml(*title) + "</legend>";
    Children(node, out);
    out += "</fieldset>";
  } else if (Is(node, "table")) {
    out += "<table class=\"zw-table\"";
    if (auto columns = MaybeAttr(node, "columns")) {
      out += " data-columns=\"" + EscapeHtml(Trim(*columns)) + "\"";
    }
    out += ">";
    Children(node, out);
    out += "</table>";
  } else if (Is(node, "tr") || Is(node, "td")) {
    const std::string tag = Is(node, "tr") ? "tr" : "td";
    out += "<" + tag + ">";
    Children(node, out);
    out += "</" + tag + ">";
  } else if (IsTask(node) || Is(node, "onevent") || Is(node, "timer") || Is(node, "setvar") ||
             Is(node, "postfield") || Is(node, "head") || Is(node, "template") ||
             Is(node, "option") || Is(node, "optgroup")) {
    // Tasks and events act rather than show; options only show inside a select.
  } else {
    // An element phones did not know: its content still shows.
    Children(node, out);
  }
}

void DeckRenderer::Input(const xmlNode* node, std::string& out) {
  const bool password = AsciiLower(Trim(Attr(node, "type"))) == "password";
  out += std::string("<input class=\"zw-input\" type=\"") + (password ? "password" : "text") +
         "\" data-name=\"" + EscapeHtml(Trim(Attr(node, "name"))) + "\"";
  const std::string value = Attr(node, "value");
  out += " value=\"" + EscapeHtml(WithoutVariables(value)) + "\" data-value=\"" +
         EscapeHtml(value) + "\"";
  if (auto format = MaybeAttr(node, "format")) {
    out += " data-format=\"" + EscapeHtml(Trim(*format)) + "\"";
  }
  if (AsciiLower(Trim(Attr(node, "emptyok"))) == "true") out += " data-emptyok=\"true\"";
  const std::string maxLength = Trim(Attr(node, "maxlength"));
  if (!maxLength.empty() && maxLength.find_first_not_of("0123456789") == std::string::npos) {
    out += " maxlength=\"" + maxLength + "\"";
  }
  const std::string size = Trim(Attr(node, "size"));
  if (!size.empty() && size.find_first_not_of("0123456789") == std::string::npos) {
    out += " size=\"" + size + "\"";
  }
  if (auto title = MaybeAttr(node, "title")) out += ValueAttributes("title", *title);
  out += ">";
}

void DeckRenderer::Select(const xmlNode* node, std::string& out) {
  out += "<select class=\"zw-select\"";
  for (const char* name : {"name", "iname"}) {
    if (auto value = MaybeAttr(node, name)) {
      out += std::string(" data-") + name + "=\"" + EscapeHtml(Trim(*value)) + "\"";
    }
  }
  for (const char* name : {"value", "ivalue"}) {
    if (auto value = MaybeAttr(node, name)) {
      out += std::string(" data-") + name + "=\"" + EscapeHtml(*value) + "\"";
    }
  }
  if (AsciiLower(Trim(Attr(node, "multiple"))) == "true") out += " multiple";
  if (auto title = MaybeAttr(node, "title")) out += ValueAttributes("title", *title);
  out += ">";
  Options(node, out);
  out += "</select>";
}

void DeckRenderer::Options(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (Is(child, "optgroup")) {
      out += "<optgroup label=\"" + EscapeHtml(WithoutVariables(Attr(child, "title"))) + "\">";
      Options(child, out);
      out += "</optgroup>";
    } else if (Is(child, "option")) {
      int task = -1;
      if (auto onpick = MaybeAttr(child, "onpick")) task = AddHrefTask(*onpick);
      for (const xmlNode* event = child->children; event; event = event->next) {
        const xmlNode* eventTask = Is(event, "onevent") ? TaskIn(event) : nullptr;
        if (eventTask && AsciiLower(Trim(Attr(event, "type"))) == "onpick")
          task = AddTask(eventTask);
      }
      std::string text;
      for (const xmlNode* part = child->children; part; part = part->next) {
        if (part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) {
          text += reinterpret_cast<const char*>(part->content);
        } else if (part->type == XML_ELEMENT_NODE && !Is(part, "onevent")) {
          text += CollapsedText(part);
        }
      }
      text = Trim(text);
      out += "<option" + ValueAttributes("value", Attr(child, "value"));
      if (task >= 0) out += " data-task=\"" + std::to_string(task) + "\"";
      if (HasVariables(text)) out += " data-text=\"" + EscapeHtml(text) + "\"";
      out += ">" + EscapeHtml(WithoutVariables(text)) + "</option>";
    }
  }
}

void DeckRenderer::Image(const xmlNode* node, std::string& out) {
  const std::string alt = Attr(node, "alt");
  const std::string src = Attr(node, "src");
  const std::string target = GatewayAddress(deck_, WithoutVariables(src));
  if (Trim(src).empty() || target.empty()) {
    // No picture to fetch (a phone's built-in localsrc icon among them): its text shows instead.
    out += "<span class=\"zw-alt\">" + TextHtml(alt) + "</span>";
    return;
  }
  out += "<img src=\"" + EscapeHtml(target) + "\"";
  if (HasVariables(src)) out += " data-src=\"" + EscapeHtml(src) + "\"";
  out += ValueAttributes("alt", alt);
  for (const char* size : {"width", "height"}) {
    const std::string value = Trim(Attr(node, size));
    if (!value.empty() && value.find_first_not_of("0123456789%") == std::string::npos) {
      out += std::string(" ") + size + "=\"" + value + "\"";
    }
  }
  out += ">";
}

DeckRenderer::Do DeckRenderer::DoKey(const xmlNode* node) {
  const std::string type = AsciiLower(Trim(Attr(node, "type")));
  Do key;
  key.name = MaybeAttr(node, "name").value_or(type);
  const xmlNode* task = TaskIn(node);
  if (!task || Is(task, "noop")) return key;
  std::string label = Trim(Attr(node, "label"));
  if (label.empty()) {
    static const std::map<std::string, std::string> kLabels = {
        {"accept", "确定"}, {"prev", "返回"},    {"help", "帮助"},
        {"reset", "重置"},  {"options", "选项"}, {"delete", "删除"}};
    const auto known = kLabels.find(type);
    label = known != kLabels.end() ? known->second : type.empty() ? "确定" : type;
  }
  key.html = LinkHtml(AddTask(task), TextHtml(label), Attr(task, "href"), "zw-do-key");
  return key;
}

// The intrinsic events of a card or the template: from onevent elements, else from the
// onenterforward, onenterbackward and ontimer attributes.
std::map<std::string, int> DeckRenderer::Events(const xmlNode* owner) {
  std::map<std::string, int> events;
  for (const char* name : {"onenterforward", "onenterbackward", "ontimer"}) {
    if (auto href = MaybeAttr(owner, name); href && !Trim(*href).empty()) {
      events[name] = AddHrefTask(*href);
    }
  }
  for (const xmlNode* child = owner->children; child; child = child->next) {
    const xmlNode* task = Is(child, "onevent") ? TaskIn(child) : nullptr;
    if (task) events[AsciiLower(Trim(Attr(child, "type")))] = AddTask(task);
  }
  return events;
}

std::string DeckRenderer::Card(const xmlNode* card, bool shown, std::string& json) {
  CardState state;
  card_ = &state;
  std::map<std::string, int> events = Events(card);
  for (const auto& [type, task] : templateEvents_) events.emplace(type, task);
  std::string body;
  Children(card, body);

  // The card's own keys, then the template's that no key of the card shadows by name.
  std::vector<Do> keys = state.dos;
  for (const Do& key : templateDos_) {
    bool shadowed = false;
    for (const Do& own : state.dos) shadowed = shadowed || own.name == key.name;
    if (!shadowed) keys.push_back(key);
  }
  std::string keyHtml;
  for (const Do& key : keys) keyHtml += key.html;

  const std::string id = Trim(Attr(card, "id"));
  std::string html = "<section class=\"zw-card\" data-card=\"" + EscapeHtml(id) + "\"";
  if (!shown) html += " hidden";
  html += ">" + body;
  if (!keyHtml.empty()) html += "<div class=\"zw-do\">" + keyHtml + "</div>";
  html += "</section>";

  json += "{\"id\":" + JsonString(id) + ",\"title\":" + JsonString(Attr(card, "title"));
  json += ",\"newcontext\":";
  json += AsciiLower(Trim(Attr(card, "newcontext"))) == "true" ? "true" : "false";
  for (const char* name : {"onenterforward", "onenterbackward", "ontimer"}) {
    const auto event = events.find(name);
    json += std::string(",\"") + name +
            "\":" + std::to_string(event == events.end() ? -1 : event->second);
  }
  const xmlNode* timer = nullptr;
  for (const xmlNode* child = card->children; child; child = child->next) {
    if (Is(child, "timer")) timer = child;
  }
  if (timer) {
    json += ",\"timer\":{\"name\":" + JsonString(Trim(Attr(timer, "name"))) +
            ",\"value\":" + JsonString(Trim(Attr(timer, "value"))) + "}";
  }
  json += "}";
  card_ = nullptr;
  return html;
}

// Whether the deck's access rules let `referrer` in: its host ends in the domain at a label
// boundary and its path starts with the path at a segment boundary.
bool AccessAllowed(const xmlNode* wml, const std::string& deck, const std::string& referrer) {
  if (referrer.empty()) return true;
  const xmlNode* access = nullptr;
  for (const xmlNode* head = wml->children; head; head = head->next) {
    if (!Is(head, "head")) continue;
    for (const xmlNode* child = head->children; child; child = child->next) {
      if (Is(child, "access")) access = child;
    }
  }
  if (!access) return true;
  GUri* deckUri = g_uri_parse(deck.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  GUri* fromUri = g_uri_parse(referrer.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  bool allowed = false;
  if (deckUri && fromUri && g_uri_get_host(fromUri)) {
    std::string domain = AsciiLower(Trim(Attr(access, "domain")));
    while (domain.starts_with('.')) domain.erase(0, 1);
    if (domain.empty()) domain = AsciiLower(g_uri_get_host(deckUri) ? g_uri_get_host(deckUri) : "");
    std::string path = Trim(Attr(access, "path"));
    if (path.empty()) path = "/";
    const std::string host = AsciiLower(g_uri_get_host(fromUri));
    const std::string fromPath = *g_uri_get_path(fromUri) ? g_uri_get_path(fromUri) : "/";
    const bool domainOk =
        host == domain || (host.size() > domain.size() && host.ends_with("." + domain));
    const bool pathOk =
        fromPath.starts_with(path) &&
        (fromPath.size() == path.size() || path.ends_with("/") || fromPath[path.size()] == '/');
    allowed = domainOk && pathOk;
  }
  if (deckUri) g_uri_unref(deckUri);
  if (fromUri) g_uri_unref(fromUri);
  return allowed;
}

std::string DeckRenderer::Render(const xmlNode* wml) {
  for (const xmlNode* child = wml->children; child; child = child->next) {
    if (!Is(child, "template")) continue;
    templateEvents_ = Events(child);
    CardState state;
    card_ = &state;
    for (const xmlNode* key = child->children; key; key = key->next) {
      if (Is(key, "do")) templateDos_.push_back(DoKey(key));
    }
    card_ = nullptr;
  }
  std::string cards;
  std::string cardsJson;
  std::string firstTitle;
  bool first = true;
  for (const xmlNode* child = wml->children; child; child = child->next) {
    if (!Is(child, "card")) continue;
    if (!first) cardsJson += ',';
    if (first) firstTitle = Trim(WithoutVariables(Attr(child, "title")));
    cards += Card(child, first, cardsJson);
    first = false;
  }
  if (first) return ErrorPage("无法显示", "这个 WML 页面里没有卡片。", answer_.address);

  std::string tasks;
  for (const Task& task : tasks_) tasks += (tasks.empty() ? "" : ",") + task.json;
  const std::string json = "{\"address\":" + JsonString(deck_) +
                           ",\"gateway\":" + JsonString(kGatewayPath) + ",\"tasks\":[" + tasks +
                           "],\"cards\":[" + cardsJson + "]}";
  return PhonePage(firstTitle.empty() ? answer_.address : firstTitle, cards, json);
}

}  // namespace

std::string WmlPage(const OriginAnswer& answer, std::string_view deck) {
  const std::string mended = MendEntities(deck);
  // No network, no DTD and no entity expansion: a deck cannot make the gateway fetch or grow.
  XmlDoc doc(xmlReadMemory(mended.data(), static_cast<int>(mended.size()), answer.address.c_str(),
                           "UTF-8",
                           XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR |
                               XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!Is(root, "wml")) {
    return ErrorPage("无法显示", "这个 WML 页面有错误，无法显示。", answer.address);
  }
  const std::string deckAddress = answer.address.substr(0, answer.address.find('#'));
  if (!AccessAllowed(root, deckAddress, answer.referrer)) {
    return ErrorPage("禁止访问", "这个页面不允许从上一个页面进入。", answer.address);
  }
  return DeckRenderer(answer).Render(root);
}

}  // namespace gateway
