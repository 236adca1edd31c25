/** Leading base-10 digits of a version part; a part without them counts as 0. */
function partNumber(part: string): number {
  const digits = /^\d+/.exec(part);
  return digits ? Number(digits[0]) : 0;
}

/** Whether version `a` is newer than `b`: 1.7.10 > 1.7.9, 1.8 = 1.8.0, 1.7.5-beta = 1.7.5. */
export function isNewerVersion(
  a: string | null | undefined,
  b: string | null | undefined,
): boolean {
  if (!a || !b) return false;
  const left = a.split('.').map(partNumber);
  const right = b.split('.').map(partNumber);
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const x = left[i] ?? 0;
    const y = right[i] ?? 0;
    if (x !== y) return x > y;
  }
  return false;
}

/** Three numeric parts for display (1.8 → 1.8.0, 2.0.1.5 → 2.0.1); "—" for nothing. */
export function formatVersion(version: string | null | undefined): string {
  if (!version) return '\u2014';
  const numbers = version
    .split('.')
    .map((part) => Number.parseInt(part, 10))
    .filter((n) => !Number.isNaN(n));
  if (numbers.length === 0) return version;
  while (numbers.length < 3) numbers.push(0);
  return numbers.slice(0, 3).join('.');
}
