// The two chat services through which the shop reaches its staff (Telegram
// and Lark): their credentials and chats, kept in the settings table.
#pragma once

#include "rpc/input_reader.hpp"
#include "store/database.hpp"
#include "wire/value.hpp"

namespace lumora::shop {

inline constexpr std::size_t kMaxIntegrationFieldChars = 4'096;
inline constexpr std::string_view kOfflineDetail = "演示环境不连接外部服务";

// settings.getSupportIntegrationConfig: {telegram, lark}, each with
// `configured` (credentials and a support chat are set), its text fields as
// stored and its secrets as secret_tail() ("" when unset).
wire::Value support_integration_value(store::Database& db);

// settings.setSupportIntegrationConfig: {telegram, lark} as typed. Texts are
// trimmed and stored (blank clears); a blank or masked secret keeps the
// stored one, any other text replaces it. One transaction.
wire::Value set_support_integration(store::Database& db, const rpc::InputReader& in);

// POST /api/admin/support-im-test: {lark, telegram}, each {configured, ok,
// target, detail, code?}. The chat services are outside this machine, so a
// configured channel answers ok false with code "offline" rather than
// pretending a message went out.
wire::Value support_integration_test(store::Database& db);

}  // namespace lumora::shop
