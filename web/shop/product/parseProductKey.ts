/** What the `:id` of a product address points at. */
export type ProductKey =
  { kind: 'shop'; id: number } | { kind: 'partner'; id: number } | { kind: 'notFound' };

const NOT_FOUND: ProductKey = { kind: 'notFound' };

// After a prefix the key is read leniently, the way links shared around tend to look ("d-12x",
// "d- 12"): blanks and a sign may lead, anything after the digits is ignored.
function leadingInteger(text: string): number | null {
  const value = Number.parseInt(text, 10);
  return Number.isSafeInteger(value) ? value : null;
}

/**
 * Reads a product key: "d-" + number is a shop product, "a-" + number a partner product, and a
 * bare number in its canonical spelling ("12", "-3", never "012" or "+12") is a shop product too.
 */
export function parseProductKey(key: string): ProductKey {
  const prefix = key.slice(0, 2);
  if (prefix === 'd-' || prefix === 'a-') {
    const id = leadingInteger(key.slice(2));
    if (id === null) return NOT_FOUND;
    return { kind: prefix === 'd-' ? 'shop' : 'partner', id };
  }
  const id = leadingInteger(key);
  // A bare number must be written exactly as the number prints, so "012", "12.0" and "+12"
  // stay unknown instead of quietly opening product 12.
  if (id === null || String(id) !== key) return NOT_FOUND;
  return { kind: 'shop', id };
}
