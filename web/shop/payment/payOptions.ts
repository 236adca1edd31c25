import type { PayOption } from '../../core/rpc/contract/nowpayments';

export interface PayOptionGroup {
  key: string;
  titleZh: string;
  titleEn: string;
  order: number;
  options: PayOption[];
}

interface KnownNetwork {
  key: string;
  title: string;
  order: number;
  aliases: readonly string[];
}

const KNOWN_NETWORKS: readonly KnownNetwork[] = [
  { key: 'tron', title: 'Tron · TRC20', order: 1, aliases: ['trx', 'tron', 'trc20'] },
  { key: 'ethereum', title: 'Ethereum · ERC20', order: 2, aliases: ['eth', 'erc20', 'ethereum'] },
  { key: 'bsc', title: 'BNB Chain · BEP20', order: 3, aliases: ['bsc', 'bep20', 'bnb'] },
  { key: 'solana', title: 'Solana', order: 4, aliases: ['sol', 'solana'] },
  { key: 'bitcoin', title: 'Bitcoin', order: 5, aliases: ['btc', 'bitcoin'] },
  { key: 'litecoin', title: 'Litecoin', order: 6, aliases: ['ltc', 'litecoin'] },
  { key: 'polygon', title: 'Polygon', order: 7, aliases: ['matic', 'pol', 'polygon'] },
];

// When the service leaves the network out, the currency code usually names it. Token suffixes
// come before coin names so that "usdterc20" is read as Ethereum and not as anything in "usdt".
const CODE_FRAGMENTS: ReadonlyArray<readonly [string, string]> = [
  ['trc20', 'tron'],
  ['erc20', 'ethereum'],
  ['bep20', 'bsc'],
  ['matic', 'polygon'],
  ['trx', 'tron'],
  ['bsc', 'bsc'],
  ['sol', 'solana'],
  ['ltc', 'litecoin'],
  ['btc', 'bitcoin'],
  ['eth', 'ethereum'],
];

// Networks we do not know sort after the known ones, in the order the service lists them.
const OTHER_ORDER = 90;

function knownGroupKey(option: PayOption): string | undefined {
  const network = (option.network ?? '').trim().toLowerCase();
  const byAlias = KNOWN_NETWORKS.find((known) => known.aliases.includes(network));
  if (byAlias) return byAlias.key;
  const code = option.value.toLowerCase();
  return CODE_FRAGMENTS.find(([fragment]) => code.includes(fragment))?.[1];
}

/** The currencies by network, in display order; options keep the service's order inside a group. */
export function groupPayOptions(options: readonly PayOption[]): PayOptionGroup[] {
  const groups = new Map<string, PayOptionGroup>();
  for (const option of options) {
    const knownKey = knownGroupKey(option);
    const known = KNOWN_NETWORKS.find((network) => network.key === knownKey);
    const key = known ? known.key : (option.network ?? '').trim() || option.value;
    let group = groups.get(key);
    if (!group) {
      const title = known ? known.title : key.toUpperCase();
      group = {
        key,
        titleZh: title,
        titleEn: title,
        order: known ? known.order : OTHER_ORDER,
        options: [],
      };
      groups.set(key, group);
    }
    group.options.push(option);
  }
  // Array sort is stable, so equal orders keep the order in which the groups were first met.
  return [...groups.values()].sort((a, b) => a.order - b.order);
}

/** Whether an order of this many dollars is too small for the currency. */
export function isPayOptionDisabled(option: PayOption, totalUsd: number): boolean {
  return totalUsd < option.minUsd;
}

/** The minimum shown beside a currency: "≥$" and whole dollars, rounded up. */
export function payOptionMinimumText(option: PayOption): string {
  return `≥$${Math.ceil(option.minUsd)}`;
}
