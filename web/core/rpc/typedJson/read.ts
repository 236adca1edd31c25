// Reading: the JSON form first, then every annotation restored in place, then the shared objects
// and cycles put back from the equality map.

import { parsePath, stringifyPath } from './paths';
import { isPlainObject, TYPED_ARRAYS, type TypedArrayName } from './rules';

function validatePath(path: readonly string[]): void {
  if (path.includes('__proto__')) throw new Error('__proto__ is not allowed as a property');
  if (path.includes('prototype')) throw new Error('prototype is not allowed as a property');
  if (path.includes('constructor')) throw new Error('constructor is not allowed as a property');
}

// JSON.parse makes "__proto__" an own data member; plain assignment would instead replace the
// copy's prototype, so that one key is defined rather than assigned.
function copyJson(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(copyJson);
  if (!isPlainObject(value)) return value;
  const copy: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    const member = copyJson(value[key]);
    if (key === '__proto__') {
      Object.defineProperty(copy, key, {
        value: member,
        enumerable: true,
        writable: true,
        configurable: true,
      });
    } else {
      copy[key] = member;
    }
  }
  return copy;
}

function describePath(path: readonly string[]): string {
  return path.length === 0 ? '(root)' : stringifyPath(path);
}

/** Position of one entry of a map: key 0 is its key, key 1 its value. */
class MapEntry {
  readonly map: Map<unknown, unknown>;
  readonly index: number;
  constructor(map: Map<unknown, unknown>, index: number) {
    this.map = map;
    this.index = index;
  }
}

function indexIn(key: string, size: number): number | undefined {
  if (!/^(0|[1-9]\d*)$/.test(key)) return undefined;
  const index = Number(key);
  return index < size ? index : undefined;
}

// Positions are counted through the collection instead of copying it into an array first. An
// entry can be missing only when restoring has merged two keys of a map; reading from the missing
// entry then fails as a TypeError.
function entryAt(map: Map<unknown, unknown>, index: number): [unknown, unknown] | undefined {
  let i = 0;
  for (const entry of map) if (i++ === index) return entry;
  return undefined;
}

function memberAt(set: Set<unknown>, index: number): unknown {
  let i = 0;
  for (const member of set) if (i++ === index) return member;
  return undefined;
}

// One step down a path: key `path[at]` of `node`. Set members and map entries are addressed by
// their position, the way the writer numbered them. The path is there for the message only.
function child(node: unknown, path: readonly string[], at: number): unknown {
  const key = path[at];
  if (typeof node === 'object' && node !== null) {
    // Nearly every step is into an array or object of the JSON form, which is none of the
    // position kinds below, so those are asked about only when the node is something else.
    if (Array.isArray(node) || Object.getPrototypeOf(node) === Object.prototype) {
      if (Object.hasOwn(node, key)) return (node as Record<string, unknown>)[key];
    } else if (node instanceof MapEntry) {
      if (key === '0') return entryAt(node.map, node.index)![0];
      if (key === '1') return entryAt(node.map, node.index)![1];
    } else if (node instanceof Map) {
      const index = indexIn(key, node.size);
      if (index !== undefined) return new MapEntry(node, index);
    } else if (node instanceof Set) {
      const index = indexIn(key, node.size);
      if (index !== undefined) return memberAt(node, index);
    } else if (Object.hasOwn(node, key)) {
      return (node as Record<string, unknown>)[key];
    }
  }
  throw new Error(`Path ${describePath(path.slice(0, at + 1))} does not lead to a value`);
}

function assignChild(node: unknown, key: string, value: unknown, path: readonly string[]): void {
  if (node instanceof MapEntry) {
    if (key === '1') {
      node.map.set(entryAt(node.map, node.index)![0], value);
      return;
    }
    if (key === '0') {
      // Rebuild in place so the map keeps both its identity and its entry order.
      const entries = [...node.map.entries()];
      entries[node.index] = [value, entries[node.index][1]];
      node.map.clear();
      for (const [k, v] of entries) node.map.set(k, v);
      return;
    }
  } else if (node instanceof Set) {
    const index = indexIn(key, node.size);
    if (index !== undefined) {
      const members = [...node];
      members[index] = value;
      node.clear();
      for (const member of members) node.add(member);
      return;
    }
  } else if (Array.isArray(node) || isPlainObject(node)) {
    (node as Record<string, unknown>)[key] = value;
    return;
  }
  throw new Error(`Path ${describePath(path)} cannot be assigned`);
}

/** The node reached by the first `end` keys of `path`. */
function nodeAt(root: unknown, path: readonly string[], end: number): unknown {
  let node = root;
  for (let i = 0; i < end; i++) node = child(node, path, i);
  return node;
}

/** The paths the equality map lists as copies, as a tree of keys. */
class CopyPaths {
  /** Index of the equality group when this very path is listed as a copy. */
  group: number | undefined = undefined;
  next: Map<string, CopyPaths> | undefined = undefined;

  /** The node for one key further down, created when missing. */
  step(key: string): CopyPaths {
    this.next ??= new Map();
    let node = this.next.get(key);
    if (node === undefined) this.next.set(key, (node = new CopyPaths()));
    return node;
  }
}

const pathId = (path: readonly string[]) => JSON.stringify(path);

/**
 * Which positions are copies, whatever path leads to them.
 *
 * The writer lists a copy under the path it walked, and it walks a shared container only where it
 * met it first, which need not be where the equality map keeps it (the shortest path). A set or
 * map that is shared and also holds one of its ancestors is therefore annotated at every one of
 * its positions, while the member cut from the cycle is listed under only one of them. So
 * positions are compared by the place they finally stand for: a path is followed the way the
 * equality map will redirect it, and whatever lies beyond its last redirected prefix is taken
 * from the place that prefix stands for.
 */
class Copies {
  readonly paths = new CopyPaths();
  private readonly groups: EqualityGroup[];
  private placesOfCopies: Set<string> | undefined = undefined;
  private readonly resolving = new Set<number>();

  constructor(groups: EqualityGroup[]) {
    this.groups = groups;
  }

  get isEmpty(): boolean {
    return this.paths.next === undefined;
  }

  /** The path to the place `path` finally stands for. */
  private place(path: readonly string[]): readonly string[] {
    let node: CopyPaths | undefined = this.paths;
    let group: number | undefined;
    let rest = 0;
    for (let i = 0; i < path.length && node !== undefined; i++) {
      node = node.next?.get(path[i]);
      if (node?.group !== undefined) {
        group = node.group;
        rest = i + 1;
      }
    }
    // A group whose representative runs through its own copies has no place; that is reported
    // as an error when the equalities are applied, so here the path is simply taken as written.
    if (group === undefined || this.resolving.has(group)) return path;
    this.resolving.add(group);
    const base = this.place(this.groups[group].representative);
    this.resolving.delete(group);
    return rest === path.length ? base : base.concat(path.slice(rest));
  }

  /** Whether the position below `parent` under `key` is listed as a copy by any of its paths. */
  isCopy(parent: readonly string[], key: string): boolean {
    if (this.placesOfCopies === undefined) {
      this.placesOfCopies = new Set();
      for (const group of this.groups) {
        for (const other of group.others) {
          const last = other.length - 1;
          this.placesOfCopies.add(pathId([...this.place(other.slice(0, last)), other[last]]));
        }
      }
    }
    return this.placesOfCopies.has(pathId([...this.place(parent), key]));
  }
}

/** Stands in for a set member or map key that the equality table replaces afterwards. */
class Pending {}

// A set member or map key that is a copy is replaced once the equalities are applied. Until then
// it is held by a unique stand-in: written as null where a cycle was cut, two of them would
// otherwise merge into one member and shift every position after it. Member i of the set or map
// at `origin` sits at origin.i, the key of entry i at origin.i.0.
function distinctCopies(items: unknown[], origin: string[], copies: Copies, mapKeys: boolean) {
  if (copies.isEmpty) return items;
  return items.map((item, index) => {
    const copy = mapKeys
      ? copies.isCopy([...origin, String(index)], '0')
      : copies.isCopy(origin, String(index));
    return copy ? new Pending() : item;
  });
}

function expectString(json: unknown, type: string): string {
  if (typeof json !== 'string') throw new Error(`${type} annotation on a non-string`);
  return json;
}

function expectArray(json: unknown, type: string): unknown[] {
  if (!Array.isArray(json)) throw new Error(`${type} annotation on a non-array`);
  return json;
}

function restoreValue(type: unknown, json: unknown, origin: string[], copies: Copies): unknown {
  if (Array.isArray(type)) {
    const [tag, name] = type as unknown[];
    switch (tag) {
      case 'typed-array': {
        if (typeof name !== 'string' || !Object.hasOwn(TYPED_ARRAYS, name)) {
          throw new Error('Trying to deserialize unknown typed array');
        }
        // Elements the JSON text could not hold as numbers (a NaN inside a float array is
        // written as null) convert the way the typed array's own constructor converts them.
        const elements = expectArray(json, 'typed array') as number[];
        return new TYPED_ARRAYS[name as TypedArrayName](elements);
      }
      case 'class':
        throw new Error(`Trying to deserialize unknown class '${String(name)}'`);
      case 'symbol':
        throw new Error('Trying to deserialize unknown symbol');
      case 'custom':
        throw new Error('Trying to deserialize unknown custom value');
    }
  } else {
    switch (type) {
      case 'undefined':
        return undefined;
      case 'bigint':
        return BigInt(expectString(json, 'bigint'));
      case 'Date':
        return new Date(expectString(json, 'Date'));
      case 'Error': {
        if (!isPlainObject(json)) throw new Error('Error annotation on a non-object');
        const error = new Error(String(json.message));
        error.name = String(json.name);
        return error;
      }
      case 'regexp': {
        const text = expectString(json, 'regexp');
        const end = text.lastIndexOf('/');
        return new RegExp(text.slice(1, end), text.slice(end + 1));
      }
      case 'set':
        return new Set(distinctCopies(expectArray(json, 'set'), origin, copies, false));
      case 'map': {
        const entries = expectArray(json, 'map').map((entry) => {
          if (!Array.isArray(entry)) throw new Error('map annotation on a non-entry');
          return entry as unknown[];
        });
        const keys = distinctCopies(
          entries.map((entry) => entry[0]),
          origin,
          copies,
          true,
        );
        return new Map(entries.map((entry, index) => [keys[index], entry[1]]));
      }
      case 'number':
        return Number(expectString(json, 'number'));
      case 'URL':
        return new URL(expectString(json, 'URL'));
    }
  }
  throw new Error('Unknown transformation: ' + String(type));
}

/** Restores annotated values in place; `root` changes only when the root itself is annotated. */
class Restorer {
  root: unknown;
  readonly copies: Copies;

  constructor(root: unknown, copies: Copies) {
    this.root = root;
    this.copies = copies;
  }

  // Children before their container, so a set or map is built from members already restored.
  applyAnnotation(annotation: unknown, path: string[]): void {
    if (!Array.isArray(annotation) || annotation.length < 1 || annotation.length > 2) {
      throw new Error(`Malformed annotation at ${describePath(path)}`);
    }
    const type: unknown = annotation[0];
    const inner: unknown = annotation[1];
    if (inner !== undefined) {
      if (!isPlainObject(inner)) throw new Error(`Malformed annotation at ${describePath(path)}`);
      this.applyInner(inner, path);
    }
    if (path.length === 0) {
      this.root = restoreValue(type, this.root, path, this.copies);
      return;
    }
    const last = path.length - 1;
    const parent = nodeAt(this.root, path, last);
    const current = child(parent, path, last);
    assignChild(parent, path[last], restoreValue(type, current, path, this.copies), path);
  }

  applyInner(inner: Record<string, unknown>, origin: string[]): void {
    const keys = Object.keys(inner);
    for (let i = 0; i < keys.length; i++) {
      const relative = parsePath(keys[i]);
      // The origin was checked on its own way here, so the keys below it are all that is new.
      validatePath(relative);
      this.applyAnnotation(
        inner[keys[i]],
        origin.length === 0 ? relative : origin.concat(relative),
      );
    }
  }
}

interface EqualityGroup {
  representative: string[];
  others: string[][];
}

function equalityGroups(equalities: unknown): EqualityGroup[] {
  const malformed = () => new Error('Malformed referential equalities');
  const readList = (list: unknown): string[][] => {
    if (!Array.isArray(list) || !list.every((p) => typeof p === 'string')) throw malformed();
    return list.map(parsePath);
  };
  const readTable = (table: unknown): EqualityGroup[] => {
    if (!isPlainObject(table)) throw malformed();
    return Object.entries(table).map(([representative, others]) => ({
      representative: parsePath(representative),
      others: readList(others),
    }));
  };
  if (Array.isArray(equalities)) {
    if (equalities.length < 1 || equalities.length > 2) throw malformed();
    const rootGroup = { representative: [], others: readList(equalities[0]) };
    return equalities.length === 2 ? [rootGroup, ...readTable(equalities[1])] : [rootGroup];
  }
  return readTable(equalities);
}

// Every listed path is resolved against the graph as it will finally be, not edited one table
// entry at a time: a path may pass through a position that another entry redirects (a second copy
// of a shared object, or the null left where a cycle was cut), and editing in sequence could then
// fix up a copy that a later entry throws away.
interface Equalities {
  groups: EqualityGroup[];
  copies: Copies;
}

function readEqualities(equalities: unknown): Equalities {
  const groups = equalities === undefined || equalities === null ? [] : equalityGroups(equalities);
  const copies = new Copies(groups);
  groups.forEach((group, index) => {
    validatePath(group.representative);
    for (const other of group.others) {
      validatePath(other);
      if (other.length === 0) throw new Error('The root cannot be listed as a copy');
      let node = copies.paths;
      for (const key of other) node = node.step(key);
      node.group = index;
    }
  });
  return { groups, copies };
}

function applyEqualities(root: unknown, { groups, copies }: Equalities): unknown {
  if (groups.length === 0) return root;
  const canonical = new Map<number, unknown>();
  const resolving = new Set<number>();
  const canonicalOf = (index: number): unknown => {
    if (canonical.has(index)) return canonical.get(index);
    if (resolving.has(index)) throw new Error('Circular referential equalities');
    resolving.add(index);
    const representative = groups[index].representative;
    const node = resolve(representative, representative.length);
    resolving.delete(index);
    canonical.set(index, node);
    return node;
  };
  const resolve = (path: readonly string[], end: number): unknown => {
    let node = root;
    let copy: CopyPaths | undefined = copies.paths;
    for (let i = 0; i < end; i++) {
      copy = copy?.next?.get(path[i]);
      node = copy?.group === undefined ? child(node, path, i) : canonicalOf(copy.group);
    }
    return node;
  };

  const assignments: { parent: unknown; key: string; value: unknown; path: string[] }[] = [];
  groups.forEach((group, index) => {
    const value = canonicalOf(index);
    for (const path of group.others) {
      assignments.push({
        parent: resolve(path, path.length - 1),
        key: path[path.length - 1],
        value,
        path,
      });
    }
  });
  for (const { parent, key, value, path } of assignments) assignChild(parent, key, value, path);
  return root;
}

function restore(root: unknown, meta: unknown): unknown {
  if (meta === undefined || meta === null) return root;
  if (!isPlainObject(meta)) throw new Error('Not a TypedJson document');

  // Read first: restoring sets and maps needs to know which of their members are copies.
  const equalities = readEqualities(meta.referentialEqualities);
  const values = meta.values;
  if (values !== undefined && values !== null) {
    const restorer = new Restorer(root, equalities.copies);
    if (Array.isArray(values)) restorer.applyAnnotation(values, []);
    else if (isPlainObject(values)) restorer.applyInner(values, []);
    else throw new Error('Malformed annotation at (root)');
    root = restorer.root;
  }
  return applyEqualities(root, equalities);
}

function isDocument(value: unknown): value is Record<string, unknown> {
  return isPlainObject(value) && Object.hasOwn(value, 'json');
}

/** Rebuilds the value described by a TypedJson document. */
export function deserialize(document: unknown): unknown {
  if (!isDocument(document)) throw new Error('Not a TypedJson document');
  // The document belongs to the caller, so its JSON form is copied before anything is restored.
  return restore(copyJson(document.json), document.meta);
}

/** Reads TypedJson text back into a value. */
export function parse(text: string): unknown {
  const document: unknown = JSON.parse(text);
  if (!isDocument(document)) throw new Error('Not a TypedJson document');
  // JSON.parse built this tree for this call alone; a copy would be the same tree again.
  return restore(document.json, document.meta);
}
