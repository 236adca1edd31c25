// Written paths: keys joined with '.', a '.' inside a key written '\.'.

export type PathKey = string | number;

export function escapeKey(key: PathKey): string {
  if (typeof key === 'number') return String(key);
  return key.indexOf('.') < 0 ? key : key.replace(/\./g, '\\.');
}

export function stringifyPath(path: readonly PathKey[]): string {
  return path.map(escapeKey).join('.');
}

/** Splits a written path at unescaped dots; `\.` stands for a dot inside a key. */
export function parsePath(text: string): string[] {
  const keys: string[] = [];
  // Without a backslash nothing is escaped: cut at every dot (cheaper than String.split here,
  // where every annotation of a large document takes this path).
  if (text.indexOf('\\') < 0) {
    let from = 0;
    for (let dot = text.indexOf('.'); dot >= 0; dot = text.indexOf('.', from)) {
      keys.push(text.slice(from, dot));
      from = dot + 1;
    }
    keys.push(text.slice(from));
    return keys;
  }
  let key = '';
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (char === '\\' && text[i + 1] === '.') {
      key += '.';
      i++;
    } else if (char === '.') {
      keys.push(key);
      key = '';
    } else {
      key += char;
    }
  }
  keys.push(key);
  return keys;
}
