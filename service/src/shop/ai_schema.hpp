// The tables behind the AI features: the providers of the fail-over chain,
// one usage row per call to a model, and the prompts staff have edited.
//
// A provider's key is kept as typed because every call needs it; it leaves
// the service only towards its own provider, never in a reply. Times are
// milliseconds since the epoch. Costs are kept in millionths of the
// provider's currency, since one call usually costs far less than a cent.
#pragma once

#include <string_view>

namespace lumora::shop {

inline constexpr std::string_view kAiSchemaSql =
    "CREATE TABLE ai_providers ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " base_url TEXT NOT NULL,"
    " models TEXT NOT NULL DEFAULT '[]',"
    " format TEXT NOT NULL CHECK (format IN ('openai', 'anthropic')),"
    " currency TEXT NOT NULL CHECK (currency IN ('$', '¥')),"
    " priority INTEGER NOT NULL DEFAULT 0,"
    " enabled INTEGER NOT NULL DEFAULT 1,"
    " max_failures INTEGER NOT NULL DEFAULT 3,"
    " cooldown_seconds INTEGER NOT NULL DEFAULT 60,"
    " api_key TEXT NOT NULL);"
    // status: 0 running, 1 success, 2 error (what the usage panel shows).
    "CREATE TABLE ai_usage ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " run_id TEXT,"
    " task TEXT,"
    " source TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " status INTEGER NOT NULL CHECK (status IN (0, 1, 2)),"
    " steps INTEGER NOT NULL DEFAULT 1,"
    " source_ip TEXT,"
    " source_country TEXT,"
    " model TEXT NOT NULL DEFAULT '',"
    " provider TEXT NOT NULL DEFAULT '',"
    " input_tokens INTEGER NOT NULL DEFAULT 0,"
    " output_tokens INTEGER NOT NULL DEFAULT 0,"
    " cache_read_tokens INTEGER NOT NULL DEFAULT 0,"
    " cache_write_tokens INTEGER NOT NULL DEFAULT 0,"
    " cost_micros INTEGER NOT NULL DEFAULT 0,"
    " currency TEXT NOT NULL DEFAULT '¥',"
    " duration_ms INTEGER NOT NULL DEFAULT 0,"
    " first_token_ms INTEGER,"
    " error TEXT,"
    " step_prompt TEXT);"
    "CREATE INDEX ai_usage_by_time ON ai_usage(created_at);"
    "CREATE TABLE ai_prompts ("
    " feature TEXT NOT NULL,"
    " locale TEXT NOT NULL CHECK (locale IN ('zh', 'en')),"
    " content TEXT NOT NULL,"
    " PRIMARY KEY (feature, locale)) WITHOUT ROWID;";

}  // namespace lumora::shop
