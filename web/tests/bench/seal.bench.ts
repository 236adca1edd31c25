// Seal and open of catalogue-like documents against plain JSON handling of
// the same text, in one run. Prints one JSON line per size for bench/run.mjs.
import { openPayload, sealPayload } from '../../core/rpc/seal';
import { stringify } from '../../core/rpc/typedJson';
import { timePerOp } from './timing';

function catalogueItem(i: number) {
  return {
    id: i + 1,
    title: `商品 ${i + 1} · ChatGPT Plus 账号`,
    price: Math.round((i + 1) * 1.25 * 100) / 100,
    stock: i % 4 === 0 ? undefined : i * 10,
    tags: ['ai', `t${i % 3}`],
    createdAt: new Date(1_700_000_000_000 + i * 86_400_000),
    platform: { slug: 'openai', name: 'OpenAI' },
  };
}

function catalogueOf(count: number) {
  const items = [];
  for (let i = 0; i < count; i++) items.push(catalogueItem(i));
  return { rate: 6.7, items };
}

// The smallest catalogue whose text reaches the target. Items grow slowly with their index (longer
// numbers, longer annotation paths), so the count is estimated from the size per item of what was
// built so far, then narrowed by halving between a count known to fall short and one known to
// reach the target: a handful of stringify calls instead of one per item.
function catalogue(targetBytes: number) {
  const sizeOf = (count: number) => stringify(catalogueOf(count)).length;
  let short = 0;
  let count = 16;
  let size = sizeOf(count);
  while (size < targetBytes) {
    short = count;
    count = Math.max(count + 1, Math.ceil((count * targetBytes) / size));
    size = sizeOf(count);
  }
  while (count - short > 1) {
    const middle = (short + count) >> 1;
    if (sizeOf(middle) < targetBytes) short = middle;
    else count = middle;
  }
  return catalogueOf(count);
}

const key = new Uint8Array(32).map((_, i) => i * 7 + 1);
for (const [label, bytes] of [
  ['1 KB', 1_000],
  ['100 KB', 100_000],
  ['1 MB', 1_000_000],
] as const) {
  const value = catalogue(bytes);
  const text = stringify(value);
  const sealed = sealPayload(value, key);
  const seal = timePerOp(() => sealPayload(value, key));
  const open = timePerOp(() => openPayload(sealed, key));
  const plainParse = timePerOp(() => JSON.parse(text));
  const plainStringify = timePerOp(() => JSON.stringify(JSON.parse(text)));
  const openToParse = open / plainParse;
  console.log(
    JSON.stringify({
      label,
      textBytes: text.length,
      seal,
      open,
      plainParse,
      plainStringify,
      openToParse,
    }),
  );
}
