// Framing of the private channel between the program and its web extension, used by both ends.
// Every frame is a fixed header followed by `length` bytes of payload.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::wire {

enum Kind : std::uint8_t {
  // Program to extension: evaluate the payload in the agent's world of page `page`; `serial`
  // comes back in the reply.
  kRequest = 1,
  // Program to extension: the payload is a request to the page agent, as JSON text, handed to
  // its run method as it is (parsed as data, never compiled as script).
  kAgentRequest = 2,
  // Extension to program: a page lives in this process (sent when the page is created or moved
  // here, and for every page when the channel opens).
  kPage = 100,
  // Extension to program: the answer to request `serial`.
  kReply = 101,
  // Extension to program: request `serial` is still being worked on (a long answer made in
  // steps); its answer follows.
  kWorking = 102,
};

// The agent's global, its methods, and what it answers alone while a long answer is not
// finished; the extension then asks it for more.
inline constexpr char kAgentGlobal[] = "zwAgent";
inline constexpr char kRunMethod[] = "run";
inline constexpr char kMoreMethod[] = "more";
inline constexpr char kMoreMark = '\x01';

enum Status : std::uint8_t {
  kAnswered = 0,  // payload: the result as text
  kThrew = 1,     // the script threw
  kNoPage = 2,    // no such page in this process, or it shows no document
};

struct Header {
  std::uint32_t length;
  std::uint8_t kind;
  std::uint8_t status;
  std::uint16_t unused;
  std::uint64_t page;
  std::uint64_t serial;
};
static_assert(sizeof(Header) == 24);

inline void AppendFrame(std::string& out, Kind kind, Status status, std::uint64_t page,
                        std::uint64_t serial, std::string_view payload) {
  Header header{static_cast<std::uint32_t>(payload.size()), kind, status, 0, page, serial};
  out.append(reinterpret_cast<const char*>(&header), sizeof header);
  out.append(payload);
}

// Takes one whole frame from the front of `buffer`, starting at `offset`, which it advances.
inline bool TakeFrame(const std::string& buffer, std::size_t& offset, Header& header,
                      std::string_view& payload) {
  if (buffer.size() - offset < sizeof(Header)) return false;
  std::memcpy(&header, buffer.data() + offset, sizeof header);
  if (buffer.size() - offset - sizeof(Header) < header.length) return false;
  payload = std::string_view(buffer).substr(offset + sizeof(Header), header.length);
  offset += sizeof(Header) + header.length;
  return true;
}

// The user message in which the extension asks for its end of the channel, and the key of the
// agent's world name in the extension's initialisation data.
inline constexpr char kOpenMessage[] = "zw-channel-open";
inline constexpr char kWorldKey[] = "world";

}  // namespace platform::wire
