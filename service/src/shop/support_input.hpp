// What the chat's procedures read from their input, checked once here.
// Every refusal is an rpc::Error BAD_REQUEST whose message the page shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rpc/input_reader.hpp"
#include "store/database.hpp"

namespace lumora::shop {

// Generous next to the 32 characters a real session id has.
inline constexpr std::size_t kMaxSessionIdChars = 64;
inline constexpr std::size_t kMaxMessageChars = 4000;
inline constexpr std::size_t kMaxImageUrlChars = 256;
inline constexpr std::size_t kMaxPagePathChars = 2048;

// The sessionId field: required text.
std::string session_id_of(const rpc::InputReader& in);

// The email field, normalised; nothing when absent or blank, BAD_REQUEST
// when it is no address.
std::optional<std::string> chat_email_of(const rpc::InputReader& in);

// The chat speaks Chinese to Chinese pages and English to every other.
std::string chat_locale(std::string_view asked);
std::string chat_locale_of(const rpc::InputReader& in);

// pageContext {path} as the JSON text kept with the session; nothing when
// absent.
std::optional<std::string> page_context_of(const rpc::InputReader& in);

// The text without surrounding whitespace; nothing when it is longer than
// kMaxMessageChars characters.
std::optional<std::string> trimmed_message(std::string_view text);

// The content field as trimmed_message makes it (BAD_REQUEST when too long);
// may be empty.
std::string message_content_of(const rpc::InputReader& in);

// Whether the URL is that of a picture uploaded to this session (the path
// the upload answered, nothing else).
bool is_own_picture(store::Database& db, std::string_view session_id, std::string_view url);

}  // namespace lumora::shop
