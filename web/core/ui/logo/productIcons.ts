// Which picture a product gets when the service names none: membership redemption codes by their
// exact title, then the platform (and its type), then words in the title, else a person.

/** Names `ProductIcon` draws; any other name is drawn as a generic person. */
export const PRODUCT_ICON_NAMES = [
  'instagram',
  'telegram',
  'twitter',
  'tiktok',
  'facebook',
  'gmail',
  'reddit',
  'linkedin',
  'vk',
  'discord',
  'steam',
  'gamepad',
  'envelope',
  'snapchat',
  'twitch',
  'pinterest',
  'quora',
  'yelp',
  'odnoklassniki',
  'iqiyi',
  'tencent-video',
  'netease-music',
  'baidu-pan',
  'zhihu',
  'chatgpt',
  'microsoft',
  'apple',
  'youtube',
] as const;

export type ProductIconName = (typeof PRODUCT_ICON_NAMES)[number];

export const FALLBACK_ICON = 'user-circle';

const REDEMPTION_CODES: Record<string, string> = {
  爱奇艺会员兑换码: 'iqiyi',
  腾讯视频会员兑换码: 'tencent-video',
  网易云音乐会员兑换码: 'netease-music',
  百度网盘会员兑换码: 'baidu-pan',
  知乎盐选会员兑换码: 'zhihu',
};

interface PlatformIcons {
  icon: string;
  subcategories?: Record<string, string>;
}

const PLATFORMS: Record<string, PlatformIcons> = {
  instagram: { icon: 'instagram' },
  telegram: { icon: 'telegram' },
  twitter: { icon: 'twitter' },
  tiktok: { icon: 'tiktok' },
  facebook: { icon: 'facebook' },
  gmail: { icon: 'gmail' },
  reddit: { icon: 'reddit' },
  linkedin: { icon: 'linkedin' },
  vk: { icon: 'vk' },
  odnoklassniki: { icon: 'odnoklassniki' },
  games: { icon: 'gamepad', subcategories: { Discord: 'discord', Steam: 'steam' } },
  'other-accounts': {
    icon: FALLBACK_ICON,
    subcategories: {
      Snapchat: 'snapchat',
      Twitch: 'twitch',
      Yelp: 'yelp',
      Quora: 'quora',
      Pinterest: 'pinterest',
      'AI accounts': 'robot',
      Marketplace: 'store',
    },
  },
  'other-emails': { icon: 'envelope' },
};

// Tried in this order; the first keyword found in the lower-cased title decides.
const TITLE_KEYWORDS: ReadonlyArray<readonly [icon: string, words: readonly string[]]> = [
  ['telegram', ['telegram', '电报']],
  ['twitter', ['twitter', '推特']],
  ['tiktok', ['tiktok', '抖音']],
  ['instagram', ['instagram']],
  ['facebook', ['facebook', '脸书']],
  ['discord', ['discord']],
  ['twitch', ['twitch']],
  ['gmail', ['gmail']],
  ['steam', ['steam']],
  ['reddit', ['reddit']],
  ['linkedin', ['linkedin', '领英']],
  ['pinterest', ['pinterest']],
  ['snapchat', ['snapchat']],
  ['quora', ['quora']],
  ['yelp', ['yelp']],
  ['chatgpt', ['chatgpt', 'openai']],
  ['microsoft', ['microsoft', '微软', 'outlook']],
  ['apple', ['apple', '苹果', 'icloud']],
];

type Text = string | null | undefined;

/** The icon name for a product without one of its own. */
export function resolveProductIcon(title: Text, category?: Text, subcategory?: Text): string {
  if (title && Object.hasOwn(REDEMPTION_CODES, title)) return REDEMPTION_CODES[title];

  const platform = category && Object.hasOwn(PLATFORMS, category) ? PLATFORMS[category] : null;
  if (platform) {
    const sub = platform.subcategories;
    if (subcategory && sub && Object.hasOwn(sub, subcategory)) return sub[subcategory];
    return platform.icon;
  }

  const lower = (title ?? '').toLowerCase();
  if (lower) {
    for (const [icon, words] of TITLE_KEYWORDS) {
      if (words.some((word) => lower.includes(word))) return icon;
    }
  }
  return FALLBACK_ICON;
}
