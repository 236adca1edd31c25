// Which card a raw setting belongs to by default, and the cards' default order.

export const SETTING_GROUPS = [
  'general',
  'feature_flags',
  'email',
  'pay_xunhu',
  'pay_crypto',
  'wallet',
  'external_api',
  'proxy',
  'accs_login',
  'accs_sync',
  'accs_restock',
  'accs_health',
  'buyaccs',
  'sales',
  'support',
  'pet',
  'other',
] as const;

const EXACT: Record<string, string> = {
  admin_email: 'general',
  api_key: 'general',
  public_site_url: 'general',
  audit_mode: 'general',
  agent_enabled: 'general',
  customer_service_enabled: 'feature_flags',
  pipo_pet_enabled: 'feature_flags',
  github_token: 'external_api',
};

// Tried top to bottom, so a narrower prefix ("accs_low_balance_") must come before a wider one
// ("accs_").
const PREFIXES: Array<[string, string[]]> = [
  ['email', ['resend_']],
  ['pay_xunhu', ['xunhu_pay_']],
  ['pay_crypto', ['nowpayments_']],
  ['wallet', ['tron_', 'collection_wallet_', 'testnet_', 'mainnet_', 'blob_']],
  ['external_api', ['exchange_rate_', 'translate_', 'deepseek_', 'capsolver_']],
  ['proxy', ['proxy_']],
  ['accs_login', ['accs_login_', 'playwright_']],
  ['accs_restock', ['accs_restock_']],
  ['accs_health', ['accs_health_', 'accs_low_balance_', 'accs_alert_', 'accs_select_']],
  ['accs_sync', ['accs_']],
  ['buyaccs', ['buyaccs_']],
  ['feature_flags', ['direct_']],
  ['sales', ['sales_']],
  ['support', ['support_', 'kb_', 'web_search_', 'ai_auto_handoff', 'telegram_', 'lark_', 'llm:']],
  ['pet', ['pipo_', 'holiday_copy']],
];

/** The card a key goes to when the saved layout does not place it. */
export function settingGroupOf(rawKey: string): string {
  const key = rawKey.trim();
  const exact = EXACT[key];
  if (exact) return exact;
  for (const [group, prefixes] of PREFIXES) {
    if (prefixes.some((prefix) => key.startsWith(prefix))) return group;
  }
  return 'other';
}

/** Default card order: the known groups in their order, then unknown names alphabetically. */
export function compareGroups(a: string, b: string): number {
  const rank = (group: string) => {
    const at = (SETTING_GROUPS as readonly string[]).indexOf(group);
    return at < 0 ? SETTING_GROUPS.length : at;
  };
  return rank(a) - rank(b) || (a < b ? -1 : a > b ? 1 : 0);
}
