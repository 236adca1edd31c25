// The console's site-settings procedures, every one behind the staff check:
//
//   settings.getAll → {auditMode, customerServiceEnabled, adsEnabled,
//       adsHomeEnabled, adsDetailEnabled, agentEnabled, rows, cardLayout}
//   settings.toggleAudit | toggleCustomerService | toggleAdsEnabled |
//       toggleAdsHome | toggleAdsDetail | toggleAgent {enabled}
//       → {success, enabled}
//   settings.set {key, value} → {success, kept}
//   settings.delete {key} → {success, deleted}
//   settings.setCardLayout {cards: [{group, keys}]} → {success}
//   settings.getProxyConfig → {enabled, pool, cooldownMs, maxFailures,
//       cf1106MaxRetries, scopes, source}
//   settings.setProxyConfig {enabled, pool, cooldownMs, maxFailures,
//       cf1106MaxRetries, scopes} → {success}
//   settings.getSupportIntegrationConfig → {telegram, lark}
//   settings.setSupportIntegrationConfig {telegram, lark} → {success}
#pragma once

#include <memory>

#include "rpc/router.hpp"

namespace lumora::shop {

struct OrderRuntime;

void register_site_settings_procedures(rpc::Router& router,
                                       const std::shared_ptr<const OrderRuntime>& runtime);

}  // namespace lumora::shop
