// Local storage may be missing or throw (private modes, a locked-down web view). Reads fall back
// to "absent" and writes are skipped: none of what the page keeps there is essential.

export function readStorage(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStorage(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // skipped on purpose
  }
}

export function removeStorage(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // skipped on purpose
  }
}
