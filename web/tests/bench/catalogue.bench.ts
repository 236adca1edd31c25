// The home catalogue's per-keystroke work on a large catalogue — filter, order and page — against
// one plain Array.prototype.filter pass over the same titles, in one run. Prints one JSON line for
// bench/run.mjs, like the seal bench.
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import {
  NO_FILTERS,
  filterCatalogue,
  pageOf,
  prepareCatalogue,
  type CatalogueFilters,
} from '../../shop/home/pipeline';
import { timePerOp } from './timing';

const PLATFORMS = ['telegram', 'twitter', 'tiktok', 'instagram', 'gmail', 'discord', 'reddit'];
const TYPES = ['Aged', 'Fresh', 'Premium', 'Verified'];
const WORDS = ['老号', '新号', '账号', 'Plus', '会员', '邮箱', 'API'];

// A fixed pseudo-random sequence, so every run measures the same catalogue.
function seeded(seed: number) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function catalogue(count: number): CatalogueItem[] {
  const random = seeded(42);
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)];
  const items: CatalogueItem[] = [];
  for (let i = 0; i < count; i++) {
    const platform = pick(PLATFORMS);
    const type = pick(TYPES);
    const partner = random() < 0.4;
    items.push({
      id: `${partner ? 'a' : 'd'}-${Math.floor(random() * 100_000)}`,
      title: `${platform} ${type} ${pick(WORDS)} #${i}`,
      titleEn: random() < 0.7 ? `${platform} ${type} account ${i}` : null,
      category: platform,
      subcategory: type,
      source: partner ? 'accs' : 'shop',
      totalStock: random() < 0.2 ? 0 : Math.floor(random() * 500),
      minPrice: Math.round(random() * 5000) / 100,
      rating: partner ? Math.round(random() * 50) / 10 : 0,
      rejectRate: 0,
    });
  }
  return items;
}

const COUNT = 5_000;
const PAGE_SIZE = 15;
const items = catalogue(COUNT);
// Someone typing "telegram aged" into the search field, with the stock filter on.
const typed = 'telegram aged';
const keystrokes = Array.from({ length: typed.length }, (_, i) => typed.slice(0, i + 1));
const titles = items.map((item) => item.title);

let sink = 0;
const prepare = timePerOp(() => {
  sink += prepareCatalogue(items).items.length;
});
const prepared = prepareCatalogue(items);
const filters: CatalogueFilters = { ...NO_FILTERS, stock: 'in_stock' };

let k = 0;
const keystroke = timePerOp(() => {
  const search = keystrokes[k++ % keystrokes.length];
  const filtered = filterCatalogue(prepared, { ...filters, search });
  sink += pageOf(filtered, 0, PAGE_SIZE).length + filtered.length;
});
let p = 0;
const plainFilter = timePerOp(() => {
  const needle = keystrokes[p++ % keystrokes.length];
  sink += titles.filter((title) => title.includes(needle)).length;
});

if (sink < 0) console.error(sink);
console.log(
  JSON.stringify({
    label: `${COUNT} items`,
    keystroke,
    plainFilter,
    ratio: keystroke / plainFilter,
    prepare,
  }),
);
